#include "LibpngReference.h"

#include <png.h>

#include <cstring>

namespace {

struct TMemoryInput {
  const std::vector<std::uint8_t>* Data;
  std::size_t Position;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
  auto* input = static_cast<TMemoryInput*>(png_get_io_ptr(png));
  if (input->Position + count > input->Data->size()) png_error(png, "read past end");
  std::memcpy(out, input->Data->data() + input->Position, count);
  input->Position += count;
}

void Quiet(png_structp, png_const_charp) {}

// Kept free of C++ objects with destructors between setjmp and longjmp.
bool Decode(png_structp png, png_infop info, TMemoryInput* input, TReferenceImage* image,
            std::vector<png_bytep>* rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_fn(png, input, ReadFromMemory);
  png_read_info(png, info);
  png_uint_32 width, height;
  int bitDepth, colorType, interlace;
  png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
  png_fixed_point gamma = 0;
  if (png_get_gAMA_fixed(png, info, &gamma)) image->Gamma = static_cast<std::uint32_t>(gamma);
  if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (bitDepth == 16) png_set_strip_16(png);
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  if (!(colorType & PNG_COLOR_MASK_ALPHA)) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_bgr(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  image->Width = width;
  image->Height = height;
  image->Pixels.resize(static_cast<std::size_t>(width) * height * 4);
  rows->resize(height);
  for (png_uint_32 y = 0; y < height; ++y) (*rows)[y] = image->Pixels.data() + static_cast<std::size_t>(y) * width * 4;
  png_read_image(png, rows->data());
  png_read_end(png, nullptr);
  // tRNS does not enter decoding: images without an alpha channel are opaque.
  if (!(colorType & PNG_COLOR_MASK_ALPHA))
    for (std::size_t i = 3; i < image->Pixels.size(); i += 4) image->Pixels[i] = 0xFF;
  return true;
}

}  // namespace

TReferenceImage LibpngDecode(const std::vector<std::uint8_t>& file) {
  TReferenceImage image;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Quiet, Quiet);
  png_infop info = png_create_info_struct(png);
  TMemoryInput input{&file, 0};
  std::vector<png_bytep> rows;
  image.Ok = Decode(png, info, &input, &image, &rows);
  png_destroy_read_struct(&png, &info, nullptr);
  return image;
}

namespace {

void WriteToVector(png_structp png, png_bytep data, png_size_t count) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + count);
}

void FlushNothing(png_structp) {}

bool Encode(png_structp png, png_infop info, std::vector<std::uint8_t>* out, std::uint32_t width, std::uint32_t height,
            std::vector<png_bytep>* rows, int level) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, out, WriteToVector, FlushNothing);
  png_set_compression_level(png, level);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_bgr(png);
  png_write_info(png, info);
  png_write_image(png, rows->data());
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

std::vector<std::uint8_t> LibpngEncodeRGBA(std::uint32_t width, std::uint32_t height,
                                           const std::vector<std::uint8_t>& bgra, int level) {
  std::vector<std::uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, Quiet, Quiet);
  png_infop info = png_create_info_struct(png);
  std::vector<png_bytep> rows(height);
  for (std::uint32_t y = 0; y < height; ++y)
    rows[y] = const_cast<png_bytep>(bgra.data()) + static_cast<std::size_t>(y) * width * 4;
  if (!Encode(png, info, &out, width, height, &rows, level)) out.clear();
  png_destroy_write_struct(&png, &info);
  return out;
}
