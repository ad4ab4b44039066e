/*
 * Chooses the concrete row coder for an image header and holds the 8-bit RGBA row transfer, which
 * has a fast path. Both factories join colour type and bit depth into one number and switch on it.
 * The decoder factory also picks between the plain and the Adam7 class through MakeDecoder.
 * Combinations without a class end in EPngError, before any row is read or written.
 */
#include "png/Kiv_GuiPngCoderClasses.h"

#include "png/Kiv_GuiPngResourceStrings.h"

namespace kiv {

void TPngTrueColorAlpha8bitBGRADecoder::TransferData(const std::uint8_t* Source, void* Destination) {
  auto* out = static_cast<std::uint8_t*>(Destination);
  const std::size_t width = static_cast<std::size_t>(FHeader.GetWidth());
  // When the table changes nothing, the lookups can be skipped and whole pixels handled as 32-bit
  // words.
  if (FIdentityMapping) {
    // R, G, B, A to B, G, R, A: swap bytes 0 and 2 of every 32-bit pixel.
    for (std::size_t k = 0; k < width; ++k) {
      std::uint32_t pixel;
      // Copying through memcpy allows rows at any alignment.
      std::memcpy(&pixel, Source + 4 * k, 4);
      // Assumes little-endian order, with R in the lowest byte. The bytes 1, 2, 3, 4 load as
      // 0x04030201; G and A stay in place, R moves up and B moves down, giving 0x04010203, which
      // is stored as 3, 2, 1, 4.
      pixel = (pixel & 0xFF00FF00u) | ((pixel & 0xFFu) << 16) | ((pixel >> 16) & 0xFFu);
      std::memcpy(out + 4 * k, &pixel, 4);
    }
    return;
  }
  // Takes the slower way, one pixel at a time, with the gamma-corrected table at hand.
  const TPngTrueColorAlphaSamples<1> samples{FMappingTable.data()};
  for (std::size_t k = 0; k < width; ++k) samples(Source, static_cast<std::int64_t>(k), out + 4 * k);
}

namespace {

// Both classes must accept the same four constructor arguments, and both must derive from
// TCustomPngDecoder for the returned pointer to convert.
template <class TNonInterlaced, class TAdam7>
std::unique_ptr<TCustomPngDecoder> MakeDecoder(bool Adam7, TPngInflater& Stream, const TChunkPngImageHeader& Header,
                                               const TChunkPngGamma* Gamma, const TChunkPngPalette* Palette) {
  if (Adam7) return std::make_unique<TAdam7>(Stream, Header, Gamma, Palette);
  return std::make_unique<TNonInterlaced>(Stream, Header, Gamma, Palette);
}

}  // namespace

std::unique_ptr<TCustomPngDecoder> CreatePngDecoder(TPngInflater& Stream, const TChunkPngImageHeader& Header,
                                                    const TChunkPngGamma* Gamma, const TChunkPngPalette* Palette) {
  const auto interlace = static_cast<std::uint8_t>(Header.GetInterlaceMethod());
  // Only 0 (none) and 1 (Adam7) are known. Checking first means that every case below can treat
  // the method as a plain yes or no.
  if (interlace > 1) throw EPngError(RCStrUnsupportedFormat);
  const bool a = interlace == 1;
  auto& s = Stream;
  const auto& h = Header;
  // The hundreds hold the colour type and the rest the depth: type 6 with 8 bits gives 608, and
  // greyscale, being type 0, leaves the depth alone. The parts stay apart as long as the depth is
  // below 100.
  switch (Header.GetColorType() * 100 + Header.GetBitDepth()) {
    case 1:
      return MakeDecoder<TPngGrayscale1bitRGBADecoder, TPngAdam7Grayscale1bitRGBADecoder>(a, s, h, Gamma, Palette);
    case 2:
      return MakeDecoder<TPngGrayscale2bitRGBADecoder, TPngAdam7Grayscale2bitRGBADecoder>(a, s, h, Gamma, Palette);
    case 4:
      return MakeDecoder<TPngGrayscale4bitRGBADecoder, TPngAdam7Grayscale4bitRGBADecoder>(a, s, h, Gamma, Palette);
    case 8:
      return MakeDecoder<TPngGrayscale8bitRGBADecoder, TPngAdam7Grayscale8bitRGBADecoder>(a, s, h, Gamma, Palette);
    case 16:
      return MakeDecoder<TPngGrayscale16bitRGBADecoder, TPngAdam7Grayscale16bitRGBADecoder>(a, s, h, Gamma, Palette);
    case 208:
      return MakeDecoder<TPngTrueColor8bitBGRADecoder, TPngAdam7TrueColor8bitBGRADecoder>(a, s, h, Gamma, Palette);
    case 216:
      return MakeDecoder<TPngTrueColor16bitBGRADecoder, TPngAdam7TrueColor16bitBGRADecoder>(a, s, h, Gamma, Palette);
    // Indexed images stop at 8 bits, matching the 256 entries of their mapping table, so 316 falls
    // through to the default.
    case 301: return MakeDecoder<TPngPalette1bitBGRADecoder, TPngAdam7Palette1bitBGRADecoder>(a, s, h, Gamma, Palette);
    case 302: return MakeDecoder<TPngPalette2bitBGRADecoder, TPngAdam7Palette2bitBGRADecoder>(a, s, h, Gamma, Palette);
    case 304: return MakeDecoder<TPngPalette4bitBGRADecoder, TPngAdam7Palette4bitBGRADecoder>(a, s, h, Gamma, Palette);
    case 308: return MakeDecoder<TPngPalette8bitBGRADecoder, TPngAdam7Palette8bitBGRADecoder>(a, s, h, Gamma, Palette);
    case 408:
      return MakeDecoder<TPngGrayscaleAlpha8bitRGBADecoder, TPngAdam7GrayscaleAlpha8bitRGBADecoder>(a, s, h, Gamma,
                                                                                                    Palette);
    case 416:
      return MakeDecoder<TPngGrayscaleAlpha16bitRGBADecoder, TPngAdam7GrayscaleAlpha16bitRGBADecoder>(a, s, h, Gamma,
                                                                                                      Palette);
    case 608:
      return MakeDecoder<TPngTrueColorAlpha8bitBGRADecoder, TPngAdam7TrueColorAlpha8bitBGRADecoder>(a, s, h, Gamma,
                                                                                                    Palette);
    case 616:
      return MakeDecoder<TPngTrueColorAlpha16bitBGRADecoder, TPngAdam7TrueColorAlpha16bitBGRADecoder>(a, s, h, Gamma,
                                                                                                      Palette);
    // Reached, for example, by 204, true colour with 4 bits, which PNG does not define.
    default: throw EPngError(RCStrUnsupportedFormat);
  }
}

// Uses the same key as CreatePngDecoder but covers fewer formats: no 16-bit depth has an encoder,
// so an image decoded from 216 or 616 needs a header with another depth to be written. The
// interlace method is not consulted.
std::unique_ptr<TCustomPngEncoder> CreatePngEncoder(TChunkWriter& Stream, const TChunkPngImageHeader& Header,
                                                    const TChunkPngGamma* Gamma, const TChunkPngPalette* Palette) {
  auto& s = Stream;
  const auto& h = Header;
  switch (Header.GetColorType() * 100 + Header.GetBitDepth()) {
    case 1: return std::make_unique<TPngRGBAGrayscale1bitEncoder>(s, h, Gamma, Palette);
    case 2: return std::make_unique<TPngRGBAGrayscale2bitEncoder>(s, h, Gamma, Palette);
    case 4: return std::make_unique<TPngRGBAGrayscale4bitEncoder>(s, h, Gamma, Palette);
    case 8: return std::make_unique<TPngRGBAGrayscale8bitEncoder>(s, h, Gamma, Palette);
    case 408: return std::make_unique<TPngRGBAGrayscaleAlpha8bitEncoder>(s, h, Gamma, Palette);
    case 208: return std::make_unique<TPngBGRATrueColor8bitEncoder>(s, h, Gamma, Palette);
    case 608: return std::make_unique<TPngBGRATrueColorAlpha8bitEncoder>(s, h, Gamma, Palette);
    // The indexed encoders need the palette passed in here to find colours; with a null one the
    // base class's lookup answers -1 for every pixel.
    case 301: return std::make_unique<TPngBGRAPalette1bitEncoder>(s, h, Gamma, Palette);
    case 302: return std::make_unique<TPngBGRAPalette2bitEncoder>(s, h, Gamma, Palette);
    case 304: return std::make_unique<TPngBGRAPalette4bitEncoder>(s, h, Gamma, Palette);
    case 308: return std::make_unique<TPngBGRAPalette8bitEncoder>(s, h, Gamma, Palette);
    default: throw EPngError(RCStrUnsupportedFormat);
  }
}

}  // namespace kiv
