#pragma once
// The horizontally scrolling panel of band strips below the graph: one strip per band in use (its
// background, number, type button, subtype and group menus, and knobs or text fields for gain, frequency,
// Q and the extra control or slope), an optional label column, a 13-pixel scroll bar, wheel scrolling,
// marquee selection, a double-click that adds a band and a right-click that re-sorts the strips by
// frequency at the next rebuild.
//
// The strips' controls are ordinary parameter controls reporting to the editor's listener; they live from
// one rebuild to the next (every rebuild deletes them all and makes new ones), and the editor registers
// them again through the two kGUIStripsChanged messages each rebuild sends. The band order is the
// editor's: it gives it before a rebuild and reads it back after. GUI messages go to the listener through
// a temporary on/off button over the panel. A null effect builds no strips; a null listener hears nothing.
//
// Geometry (scrollPlacement, scrollThumb) is pure arithmetic, tested apart from the panel.
//
// User-interface thread only.
#include <array>
#include <cstdint>

#include "ui/framework/Pages.h"

class EQ;
class Plug;

// The panel's height for a LayoutFlags word: the header rows (on/type, number, subtype, groups), three
// value rows (four with the extra row), the text mode's margin and the scroll bar's room; 0 when the
// strips are hidden. Pure arithmetic; any thread.
int32_t bandStripsHeight(uint32_t layoutFlags);

inline constexpr int32_t kBandStripWidth = 65;
inline constexpr int32_t kBandStripPitch = 66;
inline constexpr int32_t kBandStripLabelWidth = 66;
inline constexpr int32_t kBandStripScrollBarHeight = 13;

// The pixel shift of the strips for a scroll position over an overflow (content width − view width):
// int(overflow × position), 0 for an overflow that is not positive.
int32_t scrollShift(int32_t overflow, float position);
// The scroll bar's thumb in the panel's parent coordinates, for the panel rectangle, the content width
// and the position.
VSTGUI::CRect scrollThumb(const VSTGUI::CRect& panel, int32_t contentWidth, float position);

// A band and its frequency, for sorting the strips.
struct BandFrequency {
  int32_t band;
  float frequency;
};
// −1, 0 or 1 as a's frequency is below, equal to or above b's.
int32_t compareByFrequency(const BandFrequency& a, const BandFrequency& b);

class bandStrips : public nPage {
 public:
  static constexpr int32_t kMaxStrips = 32;

  // An nPage with the tag kGUIStripsChanged, page 0 and no background.
  bandStrips(const VSTGUI::CRect& size, VSTGUI::CFrame* frame, Plug* effect,
             VSTGUI::CControlListener* listener);

  virtual void setDragging(bool dragging);
  // Copies the order out (the strip count's bands) and answers its count.
  virtual int32_t getBandOrder(int32_t* order);
  // Copies `count` bands in (clamped to 0..32; a null order is an empty order).
  virtual void setBandOrder(const int32_t* order, int32_t count);
  // Scrolls to a fraction 0..1 of the overflow (NaN as 0; 0 while the content fits). Every position is
  // stored; the strips move only when the whole-pixel shift changes, by that change.
  virtual void scrollTo(float position);
  virtual void drawScrollBar(VSTGUI::CDrawContext* context);
  // position + distance × 0.01 on the vertical axis, − distance × 0.01 on the horizontal; true.
  virtual bool scrollBy(const VSTGUI::CPoint& where, const VSTGUI::CMouseWheelAxis& axis, float distance);
  // Scrolls to where `where` (the parent's coordinates) lies along the bar.
  virtual void scrollToX(const VSTGUI::CPoint& where);
  virtual void drawMarquee(VSTGUI::CDrawContext* context);

  void draw(VSTGUI::CDrawContext* context) override;
  // The container's drawing of the rectangle, then the scroll bar and the marquee over it.
  void drawRect(VSTGUI::CDrawContext* context, const VSTGUI::CRect& updateRect) override;
  VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
  VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
  VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
  bool onWheel(const VSTGUI::CPoint& where, const float& distance,
               const VSTGUI::CButtonState& buttons) override;
  bool onWheel(const VSTGUI::CPoint& where, const VSTGUI::CMouseWheelAxis& axis, const float& distance,
               const VSTGUI::CButtonState& buttons) override;
  // Null while the rebuild takes the old strips down, so the editor registers none of them.
  VSTGUI::CCView* getChildList() override;
  bool isTypeOf(const char* type) const override;

  // Deletes every strip and builds one per band in use, in the band order (see the .cpp for the steps).
  void rebuildStrips(uint32_t layoutFlags);

  Plug* getEffect() const { return effect; }
  VSTGUI::CControlListener* getListener() const { return listener; }
  bool isDragging() const { return scrollDrag; }
  bool isTextMode() const { return textMode; }
  bool isMarqueeOn() const { return marquee; }
  bool isResortRequested() const { return resortRequested; }
  int32_t getContentWidth() const { return contentWidth; }
  float getScrollPosition() const { return scrollPosition; }
  // The strips' current whole-pixel shift to the left.
  int32_t getScrollShift() const { return appliedShift; }
  int32_t rebuildCalls() const { return rebuilds; }

 protected:
  // Tells the listener `value` under `tag` through a temporary on/off button over the panel.
  void sendMessage(int32_t tag, float value);
  void moveChildren(int32_t dx);
  void buildLabels(uint32_t layoutFlags);
  // Builds band b's strip at x0; answers the bottom of its lowest value row (r + 15).
  int32_t buildStrip(int32_t band, int32_t x0, uint32_t layoutFlags, EQ& model);
  void updateOrder();
  bool overScrollBar(const VSTGUI::CPoint& where) const;

  int32_t contentWidth = 0;
  float scrollPosition = 0.f;
  Plug* effect;
  bool scrollDrag = false;
  bool textMode = false;
  std::array<int32_t, kMaxStrips> bandOrder{};
  int32_t stripCount = 0;
  bool resortRequested = false;
  bool marquee = false;
  VSTGUI::CPoint marqueeStart;
  VSTGUI::CPoint marqueeEnd;
  VSTGUI::CControlListener* listener;
  int32_t appliedShift = 0;
  bool childListHidden = false;
  int32_t rebuilds = 0;
};
