#pragma once
// The editor's software drawing surface: a 32-bit top-down bitmap (bytes blue, green, red, alpha per
// pixel, rows without gaps) whose pixels the views write directly, with the few primitives they compose
// their pictures from. A view draws into one of its own size and shows it through the kit's bitmap drawing;
// skin images are held as copies of the decoded PNG so views can blend from them pixel by pixel.
//
// Colour words are 0x00BBGGRR (red in the low byte), the reverse of the pixel's byte order.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gui/CBitmap.h"
#include "platform/gui/CView.h"

class BitmapFont;

class CDIB : public VSTGUI::CBitmap {
 public:
  // A work surface of that size, every byte 0; its pixels are what the kit's draw shows. With alpha 0 the
  // kit copies it opaquely, else it blends it with its premultiplied per-pixel alpha.
  CDIB(int32_t width, int32_t height, int32_t alpha);
  // A blended surface filled from an 8-bit coverage mask of width x height bytes (see fillFromCoverage).
  CDIB(const uint8_t* mask, int32_t width, int32_t height, int32_t colour);
  // A private copy of PNG resource `resourceNumber` as the kit decoded it (premultiplied). Writes to the
  // copy are not what the kit's own draw shows. A missing or broken resource gives no pixels.
  explicit CDIB(int32_t resourceNumber);
  ~CDIB() override;
  CDIB(const CDIB&) = delete;
  CDIB& operator=(const CDIB&) = delete;

  // First byte of the top row; null when the bitmap has no pixels.
  uint8_t* pixels() { return pixels_; }
  const uint8_t* pixels() const { return pixels_; }
  // Bytes per row: 4 x width, 0 without pixels.
  int32_t stride() const { return stride_; }
  // True for a work surface (the kit shows these pixels), false for a copy of a resource image.
  bool ownsDibSection() const { return ownsDibSection_ != 0; }
  int32_t width() const { return getWidth(); }
  int32_t height() const { return getHeight(); }
  uint8_t* pixelAt(int32_t x, int32_t y) { return pixels_ + std::ptrdiff_t(y) * stride_ + 4 * x; }
  const uint8_t* pixelAt(int32_t x, int32_t y) const { return pixels_ + std::ptrdiff_t(y) * stride_ + 4 * x; }

  // Blends this bitmap, tinted by `colour`, into `destination` at `destinationRect`'s top-left corner,
  // reading from `sourcePoint`. The source's premultiplied colour acts as a coverage mask a second time;
  // an opaque destination fades towards the tinted source by the source alpha / 256.
  void blitTinted(CDIB* destination, const VSTGUI::CRect& destinationRect, const VSTGUI::CPoint& sourcePoint,
                  int32_t colour) const;
  // Sets every pixel to the premultiplied colour at the mask's coverage.
  void fillFromCoverage(const uint8_t* mask, int32_t colour);
  // An area-weighted point over the four pixels around (x, y); opacities 0..255 per channel. Alpha stays.
  void plotSubPixel(float x, float y, float red, float green, float blue, float blueOpacity,
                    float greenOpacity, float redOpacity);
  // Sub-pixel points from (x1, y1) towards (x2, y2), the colour running from start to end.
  void drawGradientLine(float x1, float y1, float x2, float y2, int32_t startColour, int32_t endColour);
  // A one-pixel Bresenham line; alpha stays.
  void drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour);
  // The segment widened by half `width` on each side, square ends at the endpoints, each pixel blended by
  // its exact covered area times `opacity` (0..1). Channels 0..255. Alpha stays.
  void drawThickLine(float x1, float y1, float x2, float y2, float width, int32_t red, int32_t green,
                     int32_t blue, float opacity);
  void drawThickVerticalLine(float x, float y1, float y2, float width, int32_t red, int32_t green,
                             int32_t blue, float opacity);
  void drawThickHorizontalLine(float x1, float x2, float y, float width, int32_t red, int32_t green,
                               int32_t blue, float opacity);
  // Vertical lines of width 1 at x = j + 0.5 for the columns j = 0 .. count - 1, column j from tops[j] to
  // bottoms[j] in colours[j] (0x00BBGGRR), all at one opacity: the pixels drawThickVerticalLine draws line
  // by line, filled row by row (the way the memory runs). Its working arrays are kept, so only a larger
  // call than any before allocates.
  void fillColumnSpans(const float* tops, const float* bottoms, const int32_t* colours, int32_t count,
                       float opacity);
  // The same with every column running from top to bottom: each row blends all its columns by one weight.
  // Both fills record their blends (row by row, left to right) while a blend record is set.
  void fillColumnBand(float top, float bottom, const int32_t* colours, int32_t count, float opacity);

  // The graph views' composite shapes (drawn with drawThickLine and a BitmapFont).
  void drawRoundedBox(float opacity, float centreX, float centreY, int32_t colour, int32_t halfWidth,
                      int32_t height);
  void fillRoundedBar(float opacity, float centreX, float centreY, int32_t colour, float xLimit,
                      float rowLimit, int32_t halfWidth, int32_t height);
  void drawZoomBar(double low, double high, double maximum, int32_t width, int32_t height,
                   uint32_t displayFlags, bool wideMargin);
  void drawHandleDisc(double x, double y, double radius, float red, float green, float blue, float opacity,
                      float ringGrey);
  void drawValueLabel(float opacity, float x, float y, const char* text, const BitmapFont& font,
                      int32_t boxColour, int32_t halfWidth, bool withBox);

  // A record of the thick primitives' blends (the thick lines and rectangles, and the shapes made of
  // them): while one is set, each blend is appended to it as it is made, as the pixel's byte offset, the
  // weight and the colour (0x00BBGGRR). replayBlends makes the recorded blends again, in order, on a
  // surface of the same size.
  struct Blend {
    uint32_t offset;
    int32_t weight;
    uint32_t colour;
  };
  void setBlendRecord(std::vector<Blend>* record) { blendRecord_ = record; }
  void replayBlends(const std::vector<Blend>& record);

 private:
  // Blends one pixel by a 16.16 weight towards (red, green, blue); alpha stays.
  void blendThick(uint8_t* pixel, int32_t weight, int32_t red, int32_t green, int32_t blue);
  void drawThickRectangle(float left, float right, float top, float bottom, int32_t red, int32_t green,
                          int32_t blue, float opacity);
  // Row `row` of a fill through blendThick, so each blend is recorded: column j by weights[j x weightStep].
  void recordedRowBlend(int32_t row, const int32_t* colours, const int32_t* weights, int32_t weightStep,
                        int32_t count);

  uint8_t* pixels_ = nullptr;
  int32_t stride_ = 0;
  int32_t ownsDibSection_ = 0;
  std::unique_ptr<uint8_t[]> resourceCopy_;  // the pixels of a resource image
  std::vector<Blend>* blendRecord_ = nullptr;

  // fillColumnSpans' working arrays: the weight changes sorted by row (where each row's changes start,
  // then the changes), and every column's weight in force, as it is and as the row blend reads it (see
  // CDIB.cpp).
  struct SpanChange {
    int32_t column, weight;
  };
  std::vector<int32_t> spanRowStarts_;
  std::vector<SpanChange> spanChanges_;
  std::vector<int32_t> spanWeights_;
  std::vector<uint64_t> spanWeightLow_, spanWeightHigh_;
};

// Kinds of ancestor background that copyFromAncestorBackground accepts.
enum AncestorBackgroundKind : int32_t {
  kAnyBackground = -1,       // any CDIB
  kResourceBackground = 0,   // a copy of a resource image
  kDibSectionBackground = 1  // a work surface
};

// Finds the nearest ancestor of `view` whose background is a CDIB of the accepted kind and copies the
// view's rectangle of that background into `destination` (from its top-left corner; may be null). Answers
// that ancestor's CDIB, or null when no ancestor qualifies.
CDIB* copyFromAncestorBackground(VSTGUI::CView* view, CDIB* destination, int32_t kind);
