#pragma once
// The scrolling panel of band strips below the graph. STAND-IN: until the strips' own issue lands it keeps
// the band order it is given (rebuilding keeps it as it is), makes no strips and draws a labelled box.
// bandStripsHeight is the panel's own. A null effect and an empty order are fine.
//
// User-interface thread only.
#include <array>
#include <cstdint>

#include "ui/framework/Pages.h"

class Plug;

// The panel's height for a LayoutFlags word: the header rows (on/type, number, subtype, groups), three
// value rows (four with the extra row), the text mode's margin and the scroll bar's room; 0 when the
// strips are hidden. Pure arithmetic; any thread.
int32_t bandStripsHeight(uint32_t layoutFlags);

class bandStrips : public nPage {
 public:
  static constexpr int32_t kMaxStrips = 32;

  // An nPage with the tag kGUIStripsChanged, page 0 and no background.
  bandStrips(const VSTGUI::CRect& size, VSTGUI::CFrame* frame, Plug* effect,
             VSTGUI::CControlListener* listener);

  void drawBackgroundRect(VSTGUI::CDrawContext* context, const VSTGUI::CRect& updateRect) override;

  virtual void setDragging(bool dragging);
  // Copies the order out (up to 32 bands) and answers its count.
  virtual int32_t getBandOrder(int32_t* order);
  // Copies `count` bands in (at most 32; a null order or a count below 1 is an empty order).
  virtual void setBandOrder(const int32_t* order, int32_t count);
  void rebuildStrips(uint32_t layoutFlags);

  // What the stand-in was given.
  Plug* getEffect() const { return effect; }
  VSTGUI::CControlListener* getListener() const { return listener; }
  bool isDragging() const { return scrollDrag; }
  uint32_t getRebuildFlags() const { return rebuildFlags; }
  int32_t rebuildCalls() const { return rebuilds; }

 protected:
  Plug* effect;
  VSTGUI::CControlListener* listener;
  bool scrollDrag = false;
  std::array<int32_t, kMaxStrips> bandOrder{};
  int32_t stripCount = 0;
  uint32_t rebuildFlags = 0;
  int32_t rebuilds = 0;
};
