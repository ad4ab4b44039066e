/*
 * Holds the PNG codec's message texts as pointers to string literals, which live as long as the
 * program and need no copying or freeing. Being inline constexpr, each has one definition however
 * many sources include the header. Most are complete sentences or phrases; a few need an argument
 * or further text from the code that uses them.
 */
#pragma once
// Message texts of the PNG codec.

namespace kiv {

inline constexpr const char* RCStrNotAValidPNGFile = "Not a valid PNG file";
inline constexpr const char* RCStrCRCError = "CRC Error";
inline constexpr const char* RCStrHeaderInvalid = "The provided header is not valid!";
inline constexpr const char* RCStrChunkSizeTooSmall = "Chunk size too small!";
// The valid depths depend on the colour type: the decoders cover 1, 2, 4 and 8 bits for indexed
// pixels, but 8 and 16 for truecolour.
inline constexpr const char* RCStrWrongBitdepth = "Wrong Bitdepth";
inline constexpr const char* RCStrUnsupportedCompressionMethod = "Unsupported compression method";
// Concerns the method, for which TFilterMethod has the single value 0, not the row filter types 0
// to 4 of TAdaptiveFilterMethod.
inline constexpr const char* RCStrUnsupportedFilterMethod = "Unsupported filter method";
inline constexpr const char* RCStrUnsupportedInterlaceMethod = "Unsupported interlace method";
// TColorType has gaps at 1 and 5, so a test for a range of 0 to 6 would not be enough to find a
// bad value.
inline constexpr const char* RCStrUnknownColorType = "Unknown color type!";
inline constexpr const char* RCStrPaletteIncomplete = "Palette is incomplete";
// An index has at most 8 bits, hence 256 entries.
inline constexpr const char* RCStrPaletteLimited = "Palette is limited to 256 entries";
// A format string: it has to be expanded with exactly one int, the offending index.
inline constexpr const char* RCStrIndexOutOfBounds = "Index out of bounds (%d)";
inline constexpr const char* RCStrEmptyChunkList = "Chunk list is empty";
inline constexpr const char* RCStrWrongTransparencyFormat = "Wrong transparency format";
inline constexpr const char* RCStrNotYetImplemented = "Not yet implemented";
// Ends with an open quote; the code that uses it has to append the chunk name and the closing
// quote.
inline constexpr const char* RCStrChunkNameMustBe = "Chunk name must always be '";
inline constexpr const char* RCStrInflateError = "Error during decompression";
inline constexpr const char* RCStrDeflateError = "Error during compression";
inline constexpr const char* RCStrStreamValidationError = "Error on stream validation";
// From here to RCStrSeveralPaletteChunks the texts concern chunks that PNG allows once per file at
// most.
inline constexpr const char* RCStrSeveralGammaChunks = "Gamma chunk defined twice!";
inline constexpr const char* RCStrSeveralChromaChunks = "Primary chromaticities chunk defined twice!";
inline constexpr const char* RCStrSeveralTimeChunks = "Time chunk appears twice!";
inline constexpr const char* RCStrSeveralSignificantBitsChunks = "Several significant bits chunks found";
inline constexpr const char* RCStrSeveralPhysicalChunks = "Several physical pixel dimenson chunks found";
inline constexpr const char* RCStrSeveralPaletteChunks = "Palette chunk defined twice!";
inline constexpr const char* RCStrUnknownAncillaryChunk = "Unknown chunk is marked as ancillary";
inline constexpr const char* RCStrUnknownCriticalChunk = "Unknown critical chunk";
// Differs in wording from RCStrUnsupportedCompressionMethod, so code comparing message texts has
// to treat them as two.
inline constexpr const char* RCStrCompressionMethodNotSupported = "Compression method not supported!";
inline constexpr const char* RCStrUnsupportedFormat = "Unsupported Format";
inline constexpr const char* RCStrUnsupportedFilter = "Unsupported Filter";
inline constexpr const char* RCStrDataIncomplete = "Data not complete";
inline constexpr const char* RCStrImageTooLarge = "Image dimensions exceed the supported limit";
inline constexpr const char* RCStrNewWidthNotSupported = "Width may not be specified directly yet!";
inline constexpr const char* RCStrNewHeightNotSupported = "Height may not be specified directly yet!";
inline constexpr const char* RCStrBitDepthTranscodingError = "Bit depth may not be specified directly yet!";
inline constexpr const char* RCStrDirectCompressionMethodSetError =
    "Compression Method may not be specified directly yet!";
inline constexpr const char* RCStrDirectFilterMethodSetError = "Filter Method may not be specified directly yet!";
inline constexpr const char* RCStrDirectInterlaceMethodSetError = "Interlace Method may not be specified directly yet!";
inline constexpr const char* RCStrDirectGammaSetError = "Gamma may not be specified directly yet!";
inline constexpr const char* RCStrPixelsPerUnitZero = "Pixel per unit may not be zero!";
inline constexpr const char* RCStrUnspecifiedPixelUnit = "Unspecified unit";
inline constexpr const char* RCStrInvalidCompressionLevel = "Invalid compression level";

}  // namespace kiv
