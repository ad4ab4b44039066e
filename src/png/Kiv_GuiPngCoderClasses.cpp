#include "png/Kiv_GuiPngCoderClasses.h"

#include "png/Kiv_GuiPngResourceStrings.h"

namespace kiv {

void TPngTrueColorAlpha8bitBGRADecoder::TransferData(const std::uint8_t* source, void* destination) {
  auto* out = static_cast<std::uint8_t*>(destination);
  const std::size_t width = static_cast<std::size_t>(FHeader.GetWidth());
  if (FIdentityMapping) {
    // R, G, B, A to B, G, R, A: swap bytes 0 and 2 of every 32-bit pixel.
    for (std::size_t k = 0; k < width; ++k) {
      std::uint32_t pixel;
      std::memcpy(&pixel, source + 4 * k, 4);
      pixel = (pixel & 0xFF00FF00u) | ((pixel & 0xFFu) << 16) | ((pixel >> 16) & 0xFFu);
      std::memcpy(out + 4 * k, &pixel, 4);
    }
    return;
  }
  const TPngTrueColorAlphaSamples<1> samples{FMappingTable.data()};
  for (std::size_t k = 0; k < width; ++k) samples(source, static_cast<std::int64_t>(k), out + 4 * k);
}

namespace {

template <class TNonInterlaced, class TAdam7>
std::unique_ptr<TCustomPngDecoder> MakeDecoder(bool adam7, TPngInflater& stream, const TChunkPngImageHeader& header,
                                               const TChunkPngGamma* gamma, const TChunkPngPalette* palette) {
  if (adam7) return std::make_unique<TAdam7>(stream, header, gamma, palette);
  return std::make_unique<TNonInterlaced>(stream, header, gamma, palette);
}

}  // namespace

std::unique_ptr<TCustomPngDecoder> CreatePngDecoder(TPngInflater& stream, const TChunkPngImageHeader& header,
                                                    const TChunkPngGamma* gamma, const TChunkPngPalette* palette) {
  const auto interlace = static_cast<std::uint8_t>(header.GetInterlaceMethod());
  if (interlace > 1) throw EPngError(RCStrUnsupportedFormat);
  const bool a = interlace == 1;
  auto& s = stream;
  const auto& h = header;
  switch (header.GetColorType() * 100 + header.GetBitDepth()) {
    case 1:
      return MakeDecoder<TPngGrayscale1bitRGBADecoder, TPngAdam7Grayscale1bitRGBADecoder>(a, s, h, gamma, palette);
    case 2:
      return MakeDecoder<TPngGrayscale2bitRGBADecoder, TPngAdam7Grayscale2bitRGBADecoder>(a, s, h, gamma, palette);
    case 4:
      return MakeDecoder<TPngGrayscale4bitRGBADecoder, TPngAdam7Grayscale4bitRGBADecoder>(a, s, h, gamma, palette);
    case 8:
      return MakeDecoder<TPngGrayscale8bitRGBADecoder, TPngAdam7Grayscale8bitRGBADecoder>(a, s, h, gamma, palette);
    case 16:
      return MakeDecoder<TPngGrayscale16bitRGBADecoder, TPngAdam7Grayscale16bitRGBADecoder>(a, s, h, gamma, palette);
    case 208:
      return MakeDecoder<TPngTrueColor8bitBGRADecoder, TPngAdam7TrueColor8bitBGRADecoder>(a, s, h, gamma, palette);
    case 216:
      return MakeDecoder<TPngTrueColor16bitBGRADecoder, TPngAdam7TrueColor16bitBGRADecoder>(a, s, h, gamma, palette);
    case 301: return MakeDecoder<TPngPalette1bitBGRADecoder, TPngAdam7Palette1bitBGRADecoder>(a, s, h, gamma, palette);
    case 302: return MakeDecoder<TPngPalette2bitBGRADecoder, TPngAdam7Palette2bitBGRADecoder>(a, s, h, gamma, palette);
    case 304: return MakeDecoder<TPngPalette4bitBGRADecoder, TPngAdam7Palette4bitBGRADecoder>(a, s, h, gamma, palette);
    case 308: return MakeDecoder<TPngPalette8bitBGRADecoder, TPngAdam7Palette8bitBGRADecoder>(a, s, h, gamma, palette);
    case 408:
      return MakeDecoder<TPngGrayscaleAlpha8bitRGBADecoder, TPngAdam7GrayscaleAlpha8bitRGBADecoder>(a, s, h, gamma,
                                                                                                    palette);
    case 416:
      return MakeDecoder<TPngGrayscaleAlpha16bitRGBADecoder, TPngAdam7GrayscaleAlpha16bitRGBADecoder>(a, s, h, gamma,
                                                                                                      palette);
    case 608:
      return MakeDecoder<TPngTrueColorAlpha8bitBGRADecoder, TPngAdam7TrueColorAlpha8bitBGRADecoder>(a, s, h, gamma,
                                                                                                    palette);
    case 616:
      return MakeDecoder<TPngTrueColorAlpha16bitBGRADecoder, TPngAdam7TrueColorAlpha16bitBGRADecoder>(a, s, h, gamma,
                                                                                                      palette);
    default: throw EPngError(RCStrUnsupportedFormat);
  }
}

std::unique_ptr<TCustomPngEncoder> CreatePngEncoder(TChunkWriter& stream, const TChunkPngImageHeader& header,
                                                    const TChunkPngGamma* gamma, const TChunkPngPalette* palette) {
  auto& s = stream;
  const auto& h = header;
  switch (header.GetColorType() * 100 + header.GetBitDepth()) {
    case 1: return std::make_unique<TPngRGBAGrayscale1bitEncoder>(s, h, gamma, palette);
    case 2: return std::make_unique<TPngRGBAGrayscale2bitEncoder>(s, h, gamma, palette);
    case 4: return std::make_unique<TPngRGBAGrayscale4bitEncoder>(s, h, gamma, palette);
    case 8: return std::make_unique<TPngRGBAGrayscale8bitEncoder>(s, h, gamma, palette);
    case 408: return std::make_unique<TPngRGBAGrayscaleAlpha8bitEncoder>(s, h, gamma, palette);
    case 208: return std::make_unique<TPngBGRATrueColor8bitEncoder>(s, h, gamma, palette);
    case 608: return std::make_unique<TPngBGRATrueColorAlpha8bitEncoder>(s, h, gamma, palette);
    case 301: return std::make_unique<TPngBGRAPalette1bitEncoder>(s, h, gamma, palette);
    case 302: return std::make_unique<TPngBGRAPalette2bitEncoder>(s, h, gamma, palette);
    case 304: return std::make_unique<TPngBGRAPalette4bitEncoder>(s, h, gamma, palette);
    case 308: return std::make_unique<TPngBGRAPalette8bitEncoder>(s, h, gamma, palette);
    default: throw EPngError(RCStrUnsupportedFormat);
  }
}

}  // namespace kiv
