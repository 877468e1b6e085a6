#pragma once
// The editor's embedded images and TrueType fonts, loaded once and shared while editors exist, and the
// text rasteriser that turns a UTF-8 text into one 8-bit coverage mask.
//
// Objects handed out stay valid until the caches are released, which the editor base does when the last
// editor goes. User-interface thread only; the caches have no lock.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CDIB;
struct stbtt_fontinfo;

// Copies resource (name, type) of the library into a new buffer of length + 1 bytes ending in a NUL.
// False, with the buffer null and the length 0, when there is no such resource.
bool loadResource(const char* name, const char* type, std::unique_ptr<char[]>& buffer, std::size_t& length);

// Skin images by PNG resource number, in order of first use.
class BitmapCache {
 public:
  BitmapCache() = default;
  ~BitmapCache();
  BitmapCache(const BitmapCache&) = delete;
  BitmapCache& operator=(const BitmapCache&) = delete;

  // Number 0 gives null. A missing or undecodable resource still gives (and keeps) a CDIB without pixels.
  CDIB* get(int32_t resourceNumber);
  // Deletes every image; a later get loads afresh.
  void release();
  std::size_t size() const { return numbers_.size(); }

 private:
  std::vector<int32_t> numbers_;
  std::vector<CDIB*> bitmaps_;  // one reference each, deleted outright on release
};

// TrueType fonts by resource name (type "TTF"), compared exactly.
class FontCache {
 public:
  // Where the font files come from: the library's resources, or a test's own.
  using Loader = bool (*)(const char* name, const char* type, std::unique_ptr<char[]>& buffer,
                          std::size_t& length);
  explicit FontCache(Loader loader = loadResource);
  ~FontCache();
  FontCache(const FontCache&) = delete;
  FontCache& operator=(const FontCache&) = delete;

  // Null, and nothing kept, when the resource is missing, empty or not a font stb_truetype accepts.
  const stbtt_fontinfo* get(const char* name);
  void release();
  std::size_t size() const { return names_.size(); }

 private:
  struct Font;
  Loader loader_;
  std::vector<std::string> names_;
  std::vector<std::unique_ptr<Font>> fonts_;
};

// The process-wide caches.
BitmapCache& bitmapCache();
FontCache& fontCache();

CDIB* getBitmap(int32_t resourceNumber);
inline CDIB* loadBitmap(int32_t resourceNumber) { return getBitmap(resourceNumber); }
const stbtt_fontinfo* getFont(const char* name);
void releaseBitmapCache();
void releaseFontCache();

// Reads one code point of UTF-8 and advances the cursor past it. Answers 0 at the terminating NUL (the
// cursor stays there); a malformed sequence (stray continuation, overlong form, surrogate, beyond
// U+10FFFF, cut short) reads as U+FFFD and the cursor moves past its longest valid beginning only.
uint32_t decodeUtf8(const char*& cursor);

// Rasterises a UTF-8 text at a pixel height (ascent to descent) into a coverage buffer of width x height
// bytes, rows top-down, stride = width: width = the advance of the whole text rounded up, height = the
// baseline (the ascent in whole pixels) + the deepest descent of its glyphs + 1. Glyphs accumulate
// (saturating) and are clipped to the buffer. The out-values are written also when the answer is null:
// an empty text or a font without ink (width or height 0), a missing font or a pixel height that is not
// positive, or a failed allocation.
std::unique_ptr<uint8_t[]> renderText(const stbtt_fontinfo* font, float pixelHeight, const char* text,
                                      float startX, float verticalShift, int32_t* outWidth,
                                      int32_t* outHeight);
inline std::unique_ptr<uint8_t[]> renderTextDefault(const stbtt_fontinfo* font, float pixelHeight,
                                                    const char* text, int32_t* outWidth, int32_t* outHeight) {
  return renderText(font, pixelHeight, text, 0.0f, 0.0f, outWidth, outHeight);
}
