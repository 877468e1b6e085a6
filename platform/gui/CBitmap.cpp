#include "platform/gui/CBitmap.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "platform/gui/CDrawContext.h"
#include "platform/win/Resources.h"

namespace VSTGUI {

namespace {

// Skins are small; a larger claim in a header is a broken or hostile file, refused before any allocation.
constexpr png_uint_32 kMaxSide = kMaxPictureSide;

struct MemoryReader {
  const png_byte* data;
  std::size_t size;
  std::size_t position;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t length) {
  auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
  if (length > reader->size - reader->position) png_error(png, "read past the end of the data");
  std::memcpy(out, reader->data + reader->position, length);
  reader->position += length;
}

void quietWarning(png_structp, png_const_charp) {}
void failDecode(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// The decoded rows go into a buffer owned by the caller so that nothing with a destructor lives in the
// frame that libpng may jump back into.
struct DecodeTarget {
  std::vector<uint8_t>* pixels;
  std::vector<png_bytep>* rows;
  png_uint_32 width;
  png_uint_32 height;
};

bool decodeInto(const void* data, std::size_t size, DecodeTarget* target) {
  if (data == nullptr || size < 8 || png_sig_cmp(static_cast<png_const_bytep>(data), 0, 8) != 0) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, failDecode, quietWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  MemoryReader reader{static_cast<const png_byte*>(data), size, 0};
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_user_limits(png, kMaxSide, kMaxSide);
  png_set_read_fn(png, &reader, readFromMemory);
  png_read_info(png, info);

  const int colorType = png_get_color_type(png, info);
  const int bitDepth = png_get_bit_depth(png, info);
  if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (bitDepth == 16) png_set_strip_16(png);
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  png_set_bgr(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);  // no effect when the image already has alpha
  png_set_interlace_handling(png);
  png_read_update_info(png, info);

  target->width = png_get_image_width(png, info);
  target->height = png_get_image_height(png, info);
  if (png_get_rowbytes(png, info) != std::size_t(target->width) * 4) png_error(png, "unexpected row layout");
  target->pixels->assign(std::size_t(target->width) * target->height * 4, 0);
  target->rows->resize(target->height);
  for (png_uint_32 y = 0; y < target->height; ++y)
    (*target->rows)[y] = target->pixels->data() + std::size_t(y) * target->width * 4;
  png_read_image(png, target->rows->data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace

bool decodePng(const void* data, std::size_t size, std::vector<uint8_t>& bgra, CCoord& width,
               CCoord& height) {
  std::vector<png_bytep> rows;
  DecodeTarget target{&bgra, &rows, 0, 0};
  if (!decodeInto(data, size, &target) || target.width == 0 || target.height == 0) {
    bgra.clear();
    width = height = 0;
    return false;
  }
  width = static_cast<CCoord>(target.width);
  height = static_cast<CCoord>(target.height);
  // Premultiplied as the drawing code expects: (c * a) >> 8, so even opaque white becomes 254.
  for (std::size_t i = 0; i < bgra.size(); i += 4) {
    const unsigned a = bgra[i + 3];
    for (int c = 0; c < 3; ++c) bgra[i + c] = static_cast<uint8_t>((bgra[i + c] * a) >> 8);
  }
  return true;
}

namespace {

bool writeRows(std::FILE* file, const uint8_t* bgra, CCoord width, CCoord height, int32_t stride,
               bool withAlpha, std::vector<uint8_t>* line) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, failDecode, quietWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, width, height, 8, withAlpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const int channels = withAlpha ? 4 : 3;
  for (CCoord y = 0; y < height; ++y) {
    const uint8_t* src = bgra + std::size_t(y) * stride;
    for (CCoord x = 0; x < width; ++x) {
      uint8_t* out = line->data() + std::size_t(x) * channels;
      out[0] = src[4 * x + 2];
      out[1] = src[4 * x + 1];
      out[2] = src[4 * x + 0];
      if (withAlpha) out[3] = src[4 * x + 3];
    }
    png_write_row(png, line->data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool writePng(const char* path, const uint8_t* bgra, CCoord width, CCoord height, int32_t stride,
              bool withAlpha) {
  if (path == nullptr || bgra == nullptr || width <= 0 || height <= 0 || stride < 4 * width) return false;
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr) return false;
  std::vector<uint8_t> line(std::size_t(width) * 4);
  const bool ok = writeRows(file, bgra, width, height, stride, withAlpha, &line);
  const bool closed = std::fclose(file) == 0;
  return ok && closed;
}

CBitmap::CBitmap() = default;

CBitmap::CBitmap(int32_t resourceNumber) { loadFromResource(resourceNumber); }

CBitmap::CBitmap(CCoord width, CCoord height) { allocate(width, height); }

CBitmap::CBitmap(const void* pngData, std::size_t size) { loadFromPng(pngData, size); }

CBitmap::~CBitmap() = default;

void CBitmap::allocate(CCoord width, CCoord height) {
  if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide) {
    pixels_.clear();
    width_ = height_ = 0;
    return;
  }
  width_ = width;
  height_ = height;
  pixels_.assign(std::size_t(width) * height * 4, 0);
}

bool CBitmap::loadFromResource(int32_t resourceNumber) {
  resourceNumber_ = resourceNumber;
  const ResourceEntry* entry = findResource(resourceNumber, "PNG");
  if (entry == nullptr) {
    pixels_.clear();
    width_ = height_ = 0;
    return false;
  }
  return decodePng(loadResource(entry), sizeofResource(entry), pixels_, width_, height_);
}

bool CBitmap::loadFromPng(const void* data, std::size_t size) {
  return decodePng(data, size, pixels_, width_, height_);
}

void CBitmap::draw(CDrawContext* context, const CRect& rect, const CPoint& offset) {
  if (context == nullptr || !isLoaded()) return;
  context->drawPixels(getBits(), width_, height_, getStride(), rect, offset,
                      noAlpha_ ? CDrawContext::kBlitCopy : CDrawContext::kBlitBlend, 255, transparentColor_);
}

void CBitmap::drawTransparent(CDrawContext* context, const CRect& rect, const CPoint& offset) {
  if (context == nullptr || !isLoaded()) return;
  context->drawPixels(getBits(), width_, height_, getStride(), rect, offset, CDrawContext::kBlitKeyed, 255,
                      transparentColor_);
}

void CBitmap::drawAlphaBlend(CDrawContext* context, const CRect& rect, const CPoint& offset, uint8_t alpha) {
  if (context == nullptr || !isLoaded()) return;
  context->drawPixels(getBits(), width_, height_, getStride(), rect, offset, CDrawContext::kBlitBlend, alpha,
                      transparentColor_);
}

}  // namespace VSTGUI
