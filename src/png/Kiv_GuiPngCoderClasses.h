/*
 * Turns PNG rows into 4-byte B, G, R, A pixels and back, one row per call. A small sample type
 * knows where one pixel lies in a row; a driver template walks the columns and calls it, so each
 * template alias is a pairing of the two. The decoder templates give the sample type a pointer
 * into the inherited FMappingTable, while the encoder hands itself to a static Pack, which lets
 * the palette packer look up colours. Lengths are not checked here: the source row must hold
 * GetWidth() pixels and the destination must have room for as many.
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
  // Must have 256 entries, since the scaled sample runs from 0 to 255. The pointer is borrowed and
  // has to stay valid while the row is decoded.
  const std::uint8_t* Table;
  void operator()(const std::uint8_t* Row, std::int64_t K, std::uint8_t* Out) const {
    constexpr unsigned mask = (1u << BitDepth) - 1;
    const std::int64_t bit = K * BitDepth;
    // Pixels are packed from the high bits down. With 2 bits and K = 5, bit is 10, so the sample
    // sits in byte 1 and is shifted right by 8 - 2 - 2 = 4; a sample of 2 then becomes 2 * 85 =
    // 170 before the table lookup.
    const unsigned sample = (Row[bit >> 3] >> (8 - BitDepth - (bit & 7))) & mask;
    const std::uint8_t v = Table[sample * (255 / mask)];
    Out[0] = Out[1] = Out[2] = v;
    Out[3] = 255;
  }
};

// Greyscale of 8 or 16 bits (16: the high byte).
template <int Stride>
struct TPngGrayscaleSamples {
  // Indexed by the raw byte, so it needs 256 entries too.
  const std::uint8_t* Table;
  void operator()(const std::uint8_t* Row, std::int64_t K, std::uint8_t* Out) const {
    const std::uint8_t v = Table[Row[K * Stride]];
    Out[0] = Out[1] = Out[2] = v;
    Out[3] = 255;
  }
};

// Grey and alpha pairs, Stride bytes per sample. With a Stride of 2 a pixel takes 4 bytes, and
// bytes 0 and 2 are read, the high halves of the two big-endian samples.
template <int Stride>
struct TPngGrayscaleAlphaSamples {
  const std::uint8_t* Table;
  void operator()(const std::uint8_t* Row, std::int64_t K, std::uint8_t* Out) const {
    const std::uint8_t* s = Row + K * 2 * Stride;
    Out[0] = Out[1] = Out[2] = Table[s[0]];
    // Alpha bypasses the table: the mapping applies to colour values, not to coverage.
    Out[3] = s[Stride];
  }
};

// R, G, B triples with Stride bytes per sample. The file order is red first and the output order
// blue first, so the outer two are exchanged; alpha is always opaque.
template <int Stride>
struct TPngTrueColorSamples {
  const std::uint8_t* Table;
  void operator()(const std::uint8_t* Row, std::int64_t K, std::uint8_t* Out) const {
    const std::uint8_t* s = Row + K * 3 * Stride;
    Out[0] = Table[s[2 * Stride]];
    Out[1] = Table[s[Stride]];
    Out[2] = Table[s[0]];
    Out[3] = 255;
  }
};

// R, G, B, A with Stride bytes per sample. At a Stride of 2 pixel 3 starts at byte 24 and its
// alpha is read from byte 30; only the three colours go through the table.
template <int Stride>
struct TPngTrueColorAlphaSamples {
  const std::uint8_t* Table;
  void operator()(const std::uint8_t* Row, std::int64_t K, std::uint8_t* Out) const {
    const std::uint8_t* s = Row + K * 4 * Stride;
    Out[0] = Table[s[2 * Stride]];
    Out[1] = Table[s[Stride]];
    Out[2] = Table[s[0]];
    Out[3] = s[3 * Stride];
  }
};

// Indexed of 1, 2, 4 or 8 bits: R, G, B from the table entry of the index.
template <int BitDepth>
struct TPngPaletteSamples {
  // Unlike in the other layouts this holds R, G, B triples, not a 256-byte curve. It needs three
  // bytes for each index the bit depth can express (768 at 8 bits), because the index is used as
  // it comes from the row.
  const std::uint8_t* Table;
  void operator()(const std::uint8_t* Row, std::int64_t K, std::uint8_t* Out) const {
    constexpr unsigned mask = (1u << BitDepth) - 1;
    const std::int64_t bit = K * BitDepth;
    const unsigned index = (Row[bit >> 3] >> (8 - BitDepth - (bit & 7))) & mask;
    const std::uint8_t* rgb = Table + 3 * index;
    Out[0] = rgb[2];
    Out[1] = rgb[1];
    Out[2] = rgb[0];
    Out[3] = 255;
  }
};

// Driver for images without interlacing: the k-th sample of the row is also the k-th pixel of the
// output.
template <class TSamples>
class TPngNonInterlacedDecoderOf final : public TCustomPngNonInterlacedDecoder {
 public:
  using TCustomPngNonInterlacedDecoder::TCustomPngNonInterlacedDecoder;

 protected:
  void TransferData(const std::uint8_t* Source, void* Destination) override {
    auto* out = static_cast<std::uint8_t*>(Destination);
    const std::int64_t width = FHeader.GetWidth();
    // Built anew for each row, so it follows the table's current storage. The braces fill Table as
    // an aggregate, which requires a sample type to have that pointer as its first member.
    const TSamples samples{FMappingTable.data()};
    for (std::int64_t k = 0; k < width; ++k) samples(Source, k, out + 4 * k);
  }
};

// Driver for one row of one Adam7 pass. The samples lie densely in the source but are spread over
// the full-width output row, and columns belonging to other passes are left untouched.
template <class TSamples>
class TPngAdam7DecoderOf final : public TCustomPngAdam7Decoder {
 public:
  using TCustomPngAdam7Decoder::TCustomPngAdam7Decoder;

 protected:
  void TransferData(std::int32_t Pass, const std::uint8_t* Source, void* Destination) override {
    auto* out = static_cast<std::uint8_t*>(Destination);
    const std::int64_t width = FHeader.GetWidth();
    const TSamples samples{FMappingTable.data()};
    std::int64_t column = Adam7ColumnStart[Pass];
    // The limit is the image width, not a count of samples. For a start of 4, a step of 8 and a
    // width of 20, samples 0 and 1 go to columns 4 and 12, and column 20 ends the loop; a pass
    // starting beyond the width writes nothing.
    for (std::int64_t k = 0; column < width; ++k, column += Adam7ColumnIncrement[Pass])
      samples(Source, k, out + 4 * column);
  }
};

// Plain 8-bit truecolour with alpha: a byte swap when no gamma applies.
class TPngTrueColorAlpha8bitBGRADecoder final : public TCustomPngNonInterlacedDecoder {
 public:
  using TCustomPngNonInterlacedDecoder::TCustomPngNonInterlacedDecoder;

 protected:
  // Overrides the row transfer directly instead of using a sample type; the interlaced form of
  // this format goes through TPngAdam7DecoderOf.
  void TransferData(const std::uint8_t* Source, void* Destination) override;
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
  // Passes the encoder along with each pixel because TPngPalettePack needs its palette lookup; the
  // other packers ignore it. The row start is passed unchanged, as only the packer knows how wide
  // its samples are.
  void TransferData(const std::uint8_t* Source, std::uint8_t* Destination) override {
    const std::int64_t width = FHeader.GetWidth();
    for (std::int64_t k = 0; k < width; ++k) TPack::Pack(*this, Source + 4 * k, k, Destination);
  }
  // Gives the packer the encoder's own access rights, so it can call inherited members that are
  // not public.
  friend TPack;
};

// Replaces the k-th BitDepth-wide sample of a row, most significant bits first.
template <int BitDepth>
inline void PutBits(std::uint8_t* Row, std::int64_t K, unsigned Value) {
  constexpr unsigned mask = (1u << BitDepth) - 1;
  const std::int64_t bit = K * BitDepth;
  const int shift = 8 - BitDepth - static_cast<int>(bit & 7);
  std::uint8_t& byte = Row[bit >> 3];
  // Clears only the sample's own bits, so neighbours and unused bits at the row's end keep their
  // values. With 2 bits, K = 1 and Value 2, the shift is 4 and a byte of 0xFF becomes 0xCF | 0x20
  // = 0xEF.
  byte = static_cast<std::uint8_t>((byte & ~(mask << shift)) | ((Value & mask) << shift));
}

// Takes the grey level from the red byte alone, so the pixels are expected to be grey already.
template <int BitDepth>
struct TPngGrayscaleBitsPack {
  template <class E>
  static void Pack(E&, const std::uint8_t* Bgra, std::int64_t K, std::uint8_t* Row) {
    if constexpr (BitDepth == 8) {
      Row[K] = Bgra[2];
    } else {
      // Keeps the top bits without rounding: at 4 bits 200 is stored as 12, which the decoder
      // scales back to 12 * 17 = 204.
      PutBits<BitDepth>(Row, K, Bgra[2] >> (8 - BitDepth));
    }
  }
};

struct TPngGrayscaleAlphaPack {
  template <class E>
  static void Pack(E&, const std::uint8_t* Bgra, std::int64_t K, std::uint8_t* Row) {
    Row[2 * K] = Bgra[2];
    Row[2 * K + 1] = Bgra[3];
  }
};

struct TPngTrueColorPack {
  template <class E>
  static void Pack(E&, const std::uint8_t* Bgra, std::int64_t K, std::uint8_t* Row) {
    Row[3 * K] = Bgra[2];
    Row[3 * K + 1] = Bgra[1];
    Row[3 * K + 2] = Bgra[0];
  }
};

struct TPngTrueColorAlphaPack {
  template <class E>
  static void Pack(E&, const std::uint8_t* Bgra, std::int64_t K, std::uint8_t* Row) {
    Row[4 * K] = Bgra[2];
    Row[4 * K + 1] = Bgra[1];
    Row[4 * K + 2] = Bgra[0];
    Row[4 * K + 3] = Bgra[3];
  }
};

// Stores the palette position of each colour. Below 8 bits PutBits cuts the index to BitDepth
// bits, so the palette may not have more than 2^BitDepth entries.
template <int BitDepth>
struct TPngPalettePack {
  template <class E>
  static void Pack(E& Encoder, const std::uint8_t* Bgra, std::int64_t K, std::uint8_t* Row) {
    const unsigned index = static_cast<unsigned>(Encoder.FindPaletteIndex(Bgra));
    if constexpr (BitDepth == 8) {
      Row[K] = static_cast<std::uint8_t>(index);
    } else {
      PutBits<BitDepth>(Row, K, index);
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
