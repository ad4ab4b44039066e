/*
 * Converts single PNG rows between the samples of the file and pixels of four bytes in B, G, R, A
 * order. For decoding, a driver's TransferData picks the pixels of a row and where they go, and a
 * small functor holding a table pointer turns packed pixel k into four bytes. Since k counts
 * pixels of the packed row, not image columns, the same functor serves the plain and the Adam7
 * driver. Encoding mirrors this without interlacing: TPngEncoderOf walks the row and a static Pack
 * writes the samples.
 */
#pragma once
// The concrete decoders and encoders: one sample layout each, run by the
// plain or the Adam7 driver.

#include <cstdint>
#include <cstring>

#include "png/Kiv_GuiPngCoder.h"

namespace kiv {

// ---- sample layouts of the decoders: the k-th pixel of a row to B, G, R, A

// Greyscale of 1, 2 or 4 bits: scaled to 0..255 (x 255, 85, 17), mapped.
template <int BitDepth>
struct TPngGrayscaleBitsSamples {
  // Borrowed from the driver and indexed by the scaled sample, so it must hold 256 entries
  // whatever the bit depth.
  const std::uint8_t* Table;
  void operator()(const std::uint8_t* row, std::int64_t k, std::uint8_t* out) const {
    constexpr unsigned mask = (1u << BitDepth) - 1;
    const std::int64_t bit = k * BitDepth;
    // PNG packs the leftmost pixel into the highest bits. For BitDepth 2 and k = 5, bit is 10:
    // byte 1, shifted right by 8 - 2 - 2 = 4, gives its bits 5 and 4.
    const unsigned sample = (row[bit >> 3] >> (8 - BitDepth - (bit & 7))) & mask;
    // 255 / mask is exact for these depths, so the largest sample reaches 255; a 2-bit sample of 2
    // becomes 2 * 85 = 170.
    const std::uint8_t v = Table[sample * (255 / mask)];
    out[0] = out[1] = out[2] = v;
    out[3] = 255;
  }
};

// Greyscale of 8 or 16 bits (16: the high byte).
template <int Stride>
struct TPngGrayscaleSamples {
  const std::uint8_t* Table;
  void operator()(const std::uint8_t* row, std::int64_t k, std::uint8_t* out) const {
    // Stride is the number of bytes per sample. PNG stores 16-bit samples high byte first, so with
    // Stride 2 pixel 3 is read at byte 6 and its low byte at 7 is ignored.
    const std::uint8_t v = Table[row[k * Stride]];
    out[0] = out[1] = out[2] = v;
    out[3] = 255;
  }
};

// Grey and alpha of 8 or 16 bits each, interleaved, so a pixel takes 2 * Stride bytes.
template <int Stride>
struct TPngGrayscaleAlphaSamples {
  const std::uint8_t* Table;
  void operator()(const std::uint8_t* row, std::int64_t k, std::uint8_t* out) const {
    const std::uint8_t* s = row + k * 2 * Stride;
    out[0] = out[1] = out[2] = Table[s[0]];
    // Alpha skips the table, since PNG gamma applies to the colour samples alone.
    out[3] = s[Stride];
  }
};

template <int Stride>
struct TPngTrueColorSamples {
  const std::uint8_t* Table;
  void operator()(const std::uint8_t* row, std::int64_t k, std::uint8_t* out) const {
    // With Stride 2 pixel 1 starts at byte 6, and the high bytes of its R, G and B lie at 6, 8 and
    // 10.
    const std::uint8_t* s = row + k * 3 * Stride;
    out[0] = Table[s[2 * Stride]];
    out[1] = Table[s[Stride]];
    out[2] = Table[s[0]];
    out[3] = 255;
  }
};

template <int Stride>
struct TPngTrueColorAlphaSamples {
  const std::uint8_t* Table;
  void operator()(const std::uint8_t* row, std::int64_t k, std::uint8_t* out) const {
    const std::uint8_t* s = row + k * 4 * Stride;
    out[0] = Table[s[2 * Stride]];
    out[1] = Table[s[Stride]];
    out[2] = Table[s[0]];
    // Alpha is the fourth sample and is copied unmapped; with Stride 2 its high byte is at offset
    // 6.
    out[3] = s[3 * Stride];
  }
};

// Indexed of 1, 2, 4 or 8 bits: R, G, B from the table entry of the index.
template <int BitDepth>
struct TPngPaletteSamples {
  // Here the table holds R, G, B triplets, not a 256-byte curve. It must cover each index the bits
  // can form, 3 << BitDepth bytes or 768 for 8 bits, since a row may hold any of them.
  const std::uint8_t* Table;
  void operator()(const std::uint8_t* row, std::int64_t k, std::uint8_t* out) const {
    constexpr unsigned mask = (1u << BitDepth) - 1;
    const std::int64_t bit = k * BitDepth;
    // With BitDepth 8 the shift is 0 and the mask 255, so the same line reads whole bytes.
    const unsigned index = (row[bit >> 3] >> (8 - BitDepth - (bit & 7))) & mask;
    const std::uint8_t* rgb = Table + 3 * index;
    out[0] = rgb[2];
    out[1] = rgb[1];
    out[2] = rgb[0];
    out[3] = 255;
  }
};

template <class TSamples>
class TPngNonInterlacedDecoderOf final : public TCustomPngNonInterlacedDecoder {
 public:
  using TCustomPngNonInterlacedDecoder::TCustomPngNonInterlacedDecoder;

 protected:
  void TransferData(const std::uint8_t* source, void* destination) override {
    auto* out = static_cast<std::uint8_t*>(destination);
    const std::int64_t width = FHeader.GetWidth();
    // The functor lives for one row only, so it uses whatever storage the table has at that
    // moment.
    const TSamples samples{FMappingTable.data()};
    // The destination needs room for 4 * width bytes; a width of 0 writes nothing.
    for (std::int64_t k = 0; k < width; ++k) samples(source, k, out + 4 * k);
  }
};

// Spreads the packed pixels of one reduced Adam7 row over their columns in a full-width
// destination row.
template <class TSamples>
class TPngAdam7DecoderOf final : public TCustomPngAdam7Decoder {
 public:
  using TCustomPngAdam7Decoder::TCustomPngAdam7Decoder;

 protected:
  void TransferData(std::int32_t pass, const std::uint8_t* source, void* destination) override {
    auto* out = static_cast<std::uint8_t*>(destination);
    const std::int64_t width = FHeader.GetWidth();
    const TSamples samples{FMappingTable.data()};
    std::int64_t column = Adam7ColumnStart[pass];
    // k steps through the packed source while column steps through the image. A pass starting at
    // column 4 with step 8 puts pixels 0 and 1 of a 13-pixel-wide image at columns 4 and 12. A
    // start at or past the width writes nothing, and columns of other passes keep their contents.
    for (std::int64_t k = 0; column < width; ++k, column += Adam7ColumnIncrement[pass])
      samples(source, k, out + 4 * column);
  }
};

// Plain 8-bit truecolour with alpha: a byte swap when no gamma applies.
class TPngTrueColorAlpha8bitBGRADecoder final : public TCustomPngNonInterlacedDecoder {
 public:
  using TCustomPngNonInterlacedDecoder::TCustomPngNonInterlacedDecoder;

 protected:
  // Serves the non-interlaced case only; interlaced 8-bit RGBA goes through the Adam7 driver with
  // TPngTrueColorAlphaSamples<1>.
  void TransferData(const std::uint8_t* source, void* destination) override;
};

using TPngGrayscale1bitRGBADecoder = TPngNonInterlacedDecoderOf<TPngGrayscaleBitsSamples<1>>;
using TPngGrayscale2bitRGBADecoder = TPngNonInterlacedDecoderOf<TPngGrayscaleBitsSamples<2>>;
using TPngGrayscale4bitRGBADecoder = TPngNonInterlacedDecoderOf<TPngGrayscaleBitsSamples<4>>;
using TPngGrayscale8bitRGBADecoder = TPngNonInterlacedDecoderOf<TPngGrayscaleSamples<1>>;
using TPngGrayscale16bitRGBADecoder = TPngNonInterlacedDecoderOf<TPngGrayscaleSamples<2>>;
using TPngTrueColor8bitBGRADecoder = TPngNonInterlacedDecoderOf<TPngTrueColorSamples<1>>;
using TPngTrueColor16bitBGRADecoder = TPngNonInterlacedDecoderOf<TPngTrueColorSamples<2>>;
using TPngPalette1bitBGRADecoder = TPngNonInterlacedDecoderOf<TPngPaletteSamples<1>>;
using TPngPalette2bitBGRADecoder = TPngNonInterlacedDecoderOf<TPngPaletteSamples<2>>;
using TPngPalette4bitBGRADecoder = TPngNonInterlacedDecoderOf<TPngPaletteSamples<4>>;
using TPngPalette8bitBGRADecoder = TPngNonInterlacedDecoderOf<TPngPaletteSamples<8>>;
using TPngGrayscaleAlpha8bitRGBADecoder = TPngNonInterlacedDecoderOf<TPngGrayscaleAlphaSamples<1>>;
using TPngGrayscaleAlpha16bitRGBADecoder = TPngNonInterlacedDecoderOf<TPngGrayscaleAlphaSamples<2>>;
using TPngTrueColorAlpha16bitBGRADecoder = TPngNonInterlacedDecoderOf<TPngTrueColorAlphaSamples<2>>;

using TPngAdam7Grayscale1bitRGBADecoder = TPngAdam7DecoderOf<TPngGrayscaleBitsSamples<1>>;
using TPngAdam7Grayscale2bitRGBADecoder = TPngAdam7DecoderOf<TPngGrayscaleBitsSamples<2>>;
using TPngAdam7Grayscale4bitRGBADecoder = TPngAdam7DecoderOf<TPngGrayscaleBitsSamples<4>>;
using TPngAdam7Grayscale8bitRGBADecoder = TPngAdam7DecoderOf<TPngGrayscaleSamples<1>>;
using TPngAdam7Grayscale16bitRGBADecoder = TPngAdam7DecoderOf<TPngGrayscaleSamples<2>>;
using TPngAdam7TrueColor8bitBGRADecoder = TPngAdam7DecoderOf<TPngTrueColorSamples<1>>;
using TPngAdam7TrueColor16bitBGRADecoder = TPngAdam7DecoderOf<TPngTrueColorSamples<2>>;
using TPngAdam7Palette1bitBGRADecoder = TPngAdam7DecoderOf<TPngPaletteSamples<1>>;
using TPngAdam7Palette2bitBGRADecoder = TPngAdam7DecoderOf<TPngPaletteSamples<2>>;
using TPngAdam7Palette4bitBGRADecoder = TPngAdam7DecoderOf<TPngPaletteSamples<4>>;
using TPngAdam7Palette8bitBGRADecoder = TPngAdam7DecoderOf<TPngPaletteSamples<8>>;
using TPngAdam7GrayscaleAlpha8bitRGBADecoder = TPngAdam7DecoderOf<TPngGrayscaleAlphaSamples<1>>;
using TPngAdam7GrayscaleAlpha16bitRGBADecoder = TPngAdam7DecoderOf<TPngGrayscaleAlphaSamples<2>>;
using TPngAdam7TrueColorAlpha8bitBGRADecoder = TPngAdam7DecoderOf<TPngTrueColorAlphaSamples<1>>;
using TPngAdam7TrueColorAlpha16bitBGRADecoder = TPngAdam7DecoderOf<TPngTrueColorAlphaSamples<2>>;

// ---- encoders: B, G, R, A pixels to the samples of one format

template <class TPack>
class TPngEncoderOf final : public TCustomPngNonInterlacedEncoder {
 public:
  using TCustomPngNonInterlacedEncoder::TCustomPngNonInterlacedEncoder;

 protected:
  void TransferData(const std::uint8_t* source, std::uint8_t* destination) override {
    const std::int64_t width = FHeader.GetWidth();
    // Pack gets the row start and k instead of a ready output pointer, because below 8 bits
    // several pixels share a byte.
    for (std::int64_t k = 0; k < width; ++k) TPack::Pack(*this, source + 4 * k, k, destination);
  }
  // Lets Pack, which receives the encoder under its concrete type, use the encoder's non-public
  // members.
  friend TPack;
};

// Replaces the k-th BitDepth-wide sample of a row, most significant bits first.
template <int BitDepth>
inline void PutBits(std::uint8_t* row, std::int64_t k, unsigned value) {
  constexpr unsigned mask = (1u << BitDepth) - 1;
  const std::int64_t bit = k * BitDepth;
  const int shift = 8 - BitDepth - static_cast<int>(bit & 7);
  std::uint8_t& byte = row[bit >> 3];
  // Clears the target bits before setting them, so neighbours in the byte survive and old sample
  // bits do not show through. For BitDepth 2, k = 1 and value 3 the shift is 4, and a byte of 0x00
  // becomes 0x30.
  byte = static_cast<std::uint8_t>((byte & ~(mask << shift)) | ((value & mask) << shift));
}

// Takes red as the grey level, so the pixels should already be grey; alpha is dropped.
template <int BitDepth>
struct TPngGrayscaleBitsPack {
  template <class E>
  static void Pack(E&, const std::uint8_t* bgra, std::int64_t k, std::uint8_t* row) {
    if constexpr (BitDepth == 8) {
      row[k] = bgra[2];
    } else {
      // Keeps the top bits without rounding: 200 at 4 bits is stored as 12, which the decoder
      // scales back to 12 * 17 = 204 before mapping.
      PutBits<BitDepth>(row, k, bgra[2] >> (8 - BitDepth));
    }
  }
};

struct TPngGrayscaleAlphaPack {
  template <class E>
  static void Pack(E&, const std::uint8_t* bgra, std::int64_t k, std::uint8_t* row) {
    row[2 * k] = bgra[2];
    row[2 * k + 1] = bgra[3];
  }
};

struct TPngTrueColorPack {
  template <class E>
  static void Pack(E&, const std::uint8_t* bgra, std::int64_t k, std::uint8_t* row) {
    // Swaps to the R, G, B order of the file; alpha is not written, so translucency is lost in
    // this format.
    row[3 * k] = bgra[2];
    row[3 * k + 1] = bgra[1];
    row[3 * k + 2] = bgra[0];
  }
};

struct TPngTrueColorAlphaPack {
  template <class E>
  static void Pack(E&, const std::uint8_t* bgra, std::int64_t k, std::uint8_t* row) {
    row[4 * k] = bgra[2];
    row[4 * k + 1] = bgra[1];
    row[4 * k + 2] = bgra[0];
    // Alpha is stored as given, and the colours are not multiplied by it.
    row[4 * k + 3] = bgra[3];
  }
};

template <int BitDepth>
struct TPngPalettePack {
  template <class E>
  static void Pack(E& encoder, const std::uint8_t* bgra, std::int64_t k, std::uint8_t* row) {
    // The index must fit in BitDepth bits, since PutBits keeps just the low ones: 5 at BitDepth 2
    // would be stored as 1.
    const unsigned index = static_cast<unsigned>(encoder.FindPaletteIndex(bgra));
    if constexpr (BitDepth == 8) {
      row[k] = static_cast<std::uint8_t>(index);
    } else {
      PutBits<BitDepth>(row, k, index);
    }
  }
};

using TPngRGBAGrayscale1bitEncoder = TPngEncoderOf<TPngGrayscaleBitsPack<1>>;
using TPngRGBAGrayscale2bitEncoder = TPngEncoderOf<TPngGrayscaleBitsPack<2>>;
using TPngRGBAGrayscale4bitEncoder = TPngEncoderOf<TPngGrayscaleBitsPack<4>>;
using TPngRGBAGrayscale8bitEncoder = TPngEncoderOf<TPngGrayscaleBitsPack<8>>;
using TPngRGBAGrayscaleAlpha8bitEncoder = TPngEncoderOf<TPngGrayscaleAlphaPack>;
using TPngBGRATrueColor8bitEncoder = TPngEncoderOf<TPngTrueColorPack>;
using TPngBGRATrueColorAlpha8bitEncoder = TPngEncoderOf<TPngTrueColorAlphaPack>;
using TPngBGRAPalette1bitEncoder = TPngEncoderOf<TPngPalettePack<1>>;
using TPngBGRAPalette2bitEncoder = TPngEncoderOf<TPngPalettePack<2>>;
using TPngBGRAPalette4bitEncoder = TPngEncoderOf<TPngPalettePack<4>>;
using TPngBGRAPalette8bitEncoder = TPngEncoderOf<TPngPalettePack<8>>;

}  // namespace kiv
