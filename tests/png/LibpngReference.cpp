/*
 * Decodes PNG bytes in memory with libpng and encodes pixels back to PNG bytes, both through
 * callbacks on a vector instead of a file. The two public functions create the libpng structs and
 * own the C++ objects, then pass pointers to a helper that sets the setjmp target. A libpng error
 * jumps back there, the helper returns false, and the public function still frees the structs.
 * Failure therefore shows as a false Ok or as an empty vector.
 */
#include "LibpngReference.h"

#include <png.h>

#include <cstring>

namespace {

struct TMemoryInput {
  const std::vector<std::uint8_t>* Data;
  std::size_t Position;
};

void ReadFromMemory(png_structp Png, png_bytep Out, png_size_t Count) {
  auto* input = static_cast<TMemoryInput*>(png_get_io_ptr(Png));
  // png_error does not return: it jumps to the setjmp in Decode, so the copy below runs only with
  // enough bytes left.
  if (input->Position + Count > input->Data->size()) png_error(Png, "read past end");
  std::memcpy(Out, input->Data->data() + input->Position, Count);
  input->Position += Count;
}

// Serves for errors and warnings alike. When an error handler returns, libpng itself makes the
// jump, so staying silent here loses no failure.
void Quiet(png_structp, png_const_charp) {}

// Kept free of C++ objects with destructors between setjmp and longjmp.
bool Decode(png_structp Png, png_infop Info, TMemoryInput* Input, TReferenceImage* Image,
            std::vector<png_bytep>* Rows) {
  if (setjmp(png_jmpbuf(Png))) return false;
  png_set_read_fn(Png, Input, ReadFromMemory);
  png_read_info(Png, Info);
  png_uint_32 width, height;
  int bitDepth, colorType, interlace;
  png_get_IHDR(Png, Info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
  png_fixed_point gamma = 0;
  if (png_get_gAMA_fixed(Png, Info, &gamma)) Image->Gamma = static_cast<std::uint32_t>(gamma);
  if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(Png);
  if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(Png);
  if (bitDepth == 16) png_set_strip_16(Png);
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(Png);
  // Brings three-byte pixels to the four bytes that Pixels is sized for. A palette with tRNS gets
  // its alpha from the expansion above instead, which the loop at the end overwrites with 255.
  if (!(colorType & PNG_COLOR_MASK_ALPHA)) png_set_filler(Png, 0xFF, PNG_FILLER_AFTER);
  png_set_bgr(Png);
  png_set_interlace_handling(Png);
  png_read_update_info(Png, Info);
  Image->Width = width;
  Image->Height = height;
  // Sized before the row pointers are taken, as a later resize could move the buffer under them.
  Image->Pixels.resize(static_cast<std::size_t>(width) * height * 4);
  Rows->resize(height);
  for (png_uint_32 y = 0; y < height; ++y) (*Rows)[y] = Image->Pixels.data() + static_cast<std::size_t>(y) * width * 4;
  png_read_image(Png, Rows->data());
  png_read_end(Png, nullptr);
  // tRNS does not enter decoding: images without an alpha channel are opaque.
  if (!(colorType & PNG_COLOR_MASK_ALPHA))
    for (std::size_t i = 3; i < Image->Pixels.size(); i += 4) Image->Pixels[i] = 0xFF;
  return true;
}

}  // namespace

TReferenceImage LibpngDecode(const std::vector<std::uint8_t>& File) {
  TReferenceImage image;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Quiet, Quiet);
  png_infop info = png_create_info_struct(png);
  TMemoryInput input{&File, 0};
  std::vector<png_bytep> rows;
  image.Ok = Decode(png, info, &input, &image, &rows);
  png_destroy_read_struct(&png, &info, nullptr);
  return image;
}

namespace {

void WriteToVector(png_structp Png, png_bytep Data, png_size_t Count) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(Png));
  out->insert(out->end(), Data, Data + Count);
}

void FlushNothing(png_structp) {}

bool Encode(png_structp Png, png_infop Info, std::vector<std::uint8_t>* Out, std::uint32_t Width, std::uint32_t Height,
            std::vector<png_bytep>* Rows, int Level) {
  if (setjmp(png_jmpbuf(Png))) return false;
  png_set_write_fn(Png, Out, WriteToVector, FlushNothing);
  png_set_compression_level(Png, Level);
  png_set_IHDR(Png, Info, Width, Height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_bgr(Png);
  png_write_info(Png, Info);
  png_write_image(Png, Rows->data());
  png_write_end(Png, nullptr);
  return true;
}

}  // namespace

std::vector<std::uint8_t> LibpngEncodeRGBA(std::uint32_t Width, std::uint32_t Height,
                                           const std::vector<std::uint8_t>& Bgra, int Level) {
  std::vector<std::uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, Quiet, Quiet);
  png_infop info = png_create_info_struct(png);
  std::vector<png_bytep> rows(Height);
  // The row type of libpng is not const, but writing only reads the rows. Bgra must hold Width x
  // Height x 4 bytes.
  for (std::uint32_t y = 0; y < Height; ++y)
    rows[y] = const_cast<png_bytep>(Bgra.data()) + static_cast<std::size_t>(y) * Width * 4;
  if (!Encode(png, info, &out, Width, Height, &rows, Level)) out.clear();
  png_destroy_write_struct(&png, &info);
  return out;
}
