#pragma once
// Geometry, colours, mouse and key codes and the reference count shared by every class of the GUI kit.
// Coordinates are whole pixels; a rectangle covers left <= x < right, top <= y < bottom.
#include <algorithm>
#include <cstdint>

namespace VSTGUI {

using CCoord = int32_t;

// The largest side of any picture the kit holds (bitmaps, frames); larger requests get no pixels.
inline constexpr CCoord kMaxPictureSide = 16384;

struct CPoint {
  CPoint() = default;
  CPoint(CCoord x, CCoord y) : h(x), v(y) {}
  CPoint& offset(CCoord dx, CCoord dy) {
    h += dx;
    v += dy;
    return *this;
  }
  bool operator==(const CPoint& o) const { return h == o.h && v == o.v; }
  bool operator!=(const CPoint& o) const { return !(*this == o); }
  CPoint operator+(const CPoint& o) const { return CPoint(h + o.h, v + o.v); }
  CPoint operator-(const CPoint& o) const { return CPoint(h - o.h, v - o.v); }
  CCoord x() const { return h; }
  CCoord y() const { return v; }

  CCoord h = 0;  // horizontal
  CCoord v = 0;  // vertical
};

struct CRect {
  CRect() = default;
  CRect(CCoord l, CCoord t, CCoord r, CCoord b) : left(l), top(t), right(r), bottom(b) {}
  CRect(const CPoint& origin, const CPoint& size)
      : left(origin.h), top(origin.v), right(origin.h + size.h), bottom(origin.v + size.v) {}

  CCoord width() const { return right - left; }
  CCoord height() const { return bottom - top; }
  CCoord getWidth() const { return width(); }
  CCoord getHeight() const { return height(); }
  CRect& setWidth(CCoord w) {
    right = left + w;
    return *this;
  }
  CRect& setHeight(CCoord h) {
    bottom = top + h;
    return *this;
  }
  CPoint getTopLeft() const { return CPoint(left, top); }
  CPoint getBottomRight() const { return CPoint(right, bottom); }
  CPoint getSize() const { return CPoint(width(), height()); }

  CRect& offset(CCoord dx, CCoord dy) {
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
    return *this;
  }
  CRect& moveTo(CCoord x, CCoord y) { return offset(x - left, y - top); }
  CRect& inset(CCoord dx, CCoord dy) {
    left += dx;
    right -= dx;
    top += dy;
    bottom -= dy;
    return *this;
  }
  // Clips this rectangle to another; an empty result keeps right >= left and bottom >= top.
  CRect& bound(const CRect& o) {
    left = std::max(left, o.left);
    top = std::max(top, o.top);
    right = std::min(right, o.right);
    bottom = std::min(bottom, o.bottom);
    if (right < left) right = left;
    if (bottom < top) bottom = top;
    return *this;
  }
  // The smallest rectangle holding both; an empty rectangle adds nothing.
  CRect& unite(const CRect& o) {
    if (o.isEmpty()) return *this;
    if (isEmpty()) return *this = o;
    left = std::min(left, o.left);
    top = std::min(top, o.top);
    right = std::max(right, o.right);
    bottom = std::max(bottom, o.bottom);
    return *this;
  }
  bool isEmpty() const { return right <= left || bottom <= top; }
  bool pointInside(const CPoint& p) const { return p.h >= left && p.h < right && p.v >= top && p.v < bottom; }
  bool rectOverlap(const CRect& o) const {
    return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
  }
  bool operator==(const CRect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
  bool operator!=(const CRect& o) const { return !(*this == o); }

  CCoord left = 0;
  CCoord top = 0;
  CCoord right = 0;
  CCoord bottom = 0;
};

// A colour with straight (not premultiplied) alpha; 255 is opaque.
struct CColor {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  uint8_t alpha = 255;
  bool operator==(const CColor& o) const {
    return red == o.red && green == o.green && blue == o.blue && alpha == o.alpha;
  }
  bool operator!=(const CColor& o) const { return !(*this == o); }
};

constexpr CColor MakeCColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) { return CColor{r, g, b, a}; }

inline constexpr CColor kTransparentCColor = {255, 255, 255, 0};
inline constexpr CColor kBlackCColor = {0, 0, 0, 255};
inline constexpr CColor kWhiteCColor = {255, 255, 255, 255};
inline constexpr CColor kGreyCColor = {127, 127, 127, 255};
inline constexpr CColor kRedCColor = {255, 0, 0, 255};
inline constexpr CColor kGreenCColor = {0, 255, 0, 255};
inline constexpr CColor kBlueCColor = {0, 0, 255, 255};
inline constexpr CColor kYellowCColor = {255, 255, 0, 255};
inline constexpr CColor kCyanCColor = {0, 255, 255, 255};
inline constexpr CColor kMagentaCColor = {255, 0, 255, 255};

// Mouse buttons and modifier keys as one bit set, as every mouse handler receives them.
using CButtonState = int32_t;
enum : CButtonState {
  kLButton = 1 << 1,
  kMButton = 1 << 2,
  kRButton = 1 << 3,
  kShift = 1 << 4,
  kControl = 1 << 5,
  kAlt = 1 << 6,
  kApple = 1 << 7,
  kDoubleClick = 1 << 10,
};

// What a mouse handler answers. Handled captures the following moves and the mouse-up; not implemented
// and not handled let the view below try.
enum CMouseEventResult : int32_t {
  kMouseEventNotImplemented = 0,
  kMouseEventHandled = 1,
  kMouseEventNotHandled = 2,
  kMouseDownEventHandledButDontNeedMovedOrUpEvents = 3,
};

enum CMouseWheelAxis : int32_t { kMouseWheelAxisX = 0, kMouseWheelAxisY = 1 };

// A key: its character (0 for keys without one), a virtual code for the keys that have none, and the
// modifiers held.
enum VirtualKey : uint8_t {
  kVKeyNone = 0,
  kVKeyBack = 1,
  kVKeyTab = 2,
  kVKeyReturn = 4,
  kVKeyEscape = 6,
  kVKeySpace = 7,
  kVKeyEnd = 9,
  kVKeyHome = 10,
  kVKeyLeft = 11,
  kVKeyUp = 12,
  kVKeyRight = 13,
  kVKeyDown = 14,
  kVKeyPageUp = 15,
  kVKeyPageDown = 16,
  kVKeyEnter = 19,
  kVKeyDelete = 22,
};
enum KeyModifier : uint8_t {
  kKeyModifierShift = 1,
  kKeyModifierAlternate = 2,
  kKeyModifierCommand = 4,
  kKeyModifierControl = 8,
};
struct CKeyCode {
  int32_t character = 0;
  uint8_t virt = kVKeyNone;
  uint8_t modifier = 0;
};

// Objects shared by several owners (bitmaps, views, menus) count their owners: a new object has one,
// remember adds one, forget drops one and deletes the object with the last.
class CReferenceCounter {
 public:
  CReferenceCounter() = default;
  CReferenceCounter(const CReferenceCounter&) : count_(1) {}
  CReferenceCounter& operator=(const CReferenceCounter&) { return *this; }
  virtual ~CReferenceCounter() = default;

  void remember() { ++count_; }
  void forget() {
    if (--count_ == 0) delete this;
  }
  int32_t getNbReference() const { return count_; }

 private:
  int32_t count_ = 1;
};

}  // namespace VSTGUI
