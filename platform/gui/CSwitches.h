#pragma once
// Switches, drawn as one image of a strip (IMultiBitmapControl) chosen by the value.
//
// CVerticalSwitch and CHorizontalSwitch: `positions` evenly spread values, position p of n being
// min + p / (n - 1) x (max - min). The control is cut into n equal bands (rows from the top, or columns
// from the left); a press selects the band under the pointer, moves select the band they reach (clamped to
// the first and last when outside) and the release ends the edit; the listener hears of each change. The
// vertical switch's images lie one below the other; the horizontal switch's side by side, each
// `heightOfOneImage` wide. Built from the rectangle alone, one image is the rectangle's height (or width)
// and there are as many images and positions as the background holds.
//
// CRockerSwitch: springs back to the middle of its range (its value at rest). Pressed in its first half
// (left, or bottom when vertical) it goes to the minimum, in its second half (right, or top) to the
// maximum; while held outside it shows the rest value; the release returns to rest and ends the edit. Three
// images one below the other: minimum, rest, maximum. Horizontal unless the style has kVertical.
//
// A switch without positions (or without size) changes nothing: the press is swallowed without an edit.
// Without images, or with an image size of 0, it draws nothing. Only the left button presses.
//
// User-interface thread only.
#include <cstdint>

#include "platform/gui/CControl.h"
#include "platform/gui/IMultiBitmapControl.h"

namespace VSTGUI {

// The position (0..positions-1) of a coordinate along a control of `length` pixels starting at `start`,
// clamped to the ends; -1 without positions or length.
int32_t switchPositionAt(CCoord coordinate, CCoord start, CCoord length, int32_t positions);

// What the two stepped switches share; `across` says which way the bands and images run.
class CSwitchBase : public CControl, public IMultiBitmapControl {
 public:
  void draw(CDrawContext* context) override;
  CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
  CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
  CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;

  int32_t getNumPositions() const { return positions; }
  virtual void setNumPositions(int32_t count) { positions = count; }

 protected:
  CSwitchBase(const CRect& size, CControlListener* listener, int32_t tag, int32_t subPixmaps,
              CCoord heightOfOneImage, int32_t positions, CBitmap* background, const CPoint& offset,
              bool across);
  CSwitchBase(const CSwitchBase& other) = default;
  void selectAt(const CPoint& where);

  int32_t positions = 0;
  bool across = false;
};

class CVerticalSwitch : public CSwitchBase {
 public:
  CVerticalSwitch(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                  const CPoint& offset = CPoint(0, 0));
  CVerticalSwitch(const CRect& size, CControlListener* listener, int32_t tag, int32_t subPixmaps,
                  CCoord heightOfOneImage, int32_t positions, CBitmap* background,
                  const CPoint& offset = CPoint(0, 0));
  bool isTypeOf(const char* type) const override;
  CView* newCopy() const override { return new CVerticalSwitch(*this); }
};

class CHorizontalSwitch : public CSwitchBase {
 public:
  CHorizontalSwitch(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                    const CPoint& offset = CPoint(0, 0));
  CHorizontalSwitch(const CRect& size, CControlListener* listener, int32_t tag, int32_t subPixmaps,
                    CCoord heightOfOneImage, int32_t positions, CBitmap* background,
                    const CPoint& offset = CPoint(0, 0));
  bool isTypeOf(const char* type) const override;
  CView* newCopy() const override { return new CHorizontalSwitch(*this); }
};

class CRockerSwitch : public CControl, public IMultiBitmapControl {
 public:
  CRockerSwitch(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                const CPoint& offset = CPoint(0, 0), int32_t style = kHorizontal);
  CRockerSwitch(const CRect& size, CControlListener* listener, int32_t tag, CCoord heightOfOneImage,
                CBitmap* background, const CPoint& offset = CPoint(0, 0), int32_t style = kHorizontal);

  void draw(CDrawContext* context) override;
  CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
  CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
  CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;

  float restValue() const { return vmin + (vmax - vmin) / 2; }
  int32_t getStyle() const { return style; }

  bool isTypeOf(const char* type) const override;
  CView* newCopy() const override { return new CRockerSwitch(*this); }

 protected:
  // The value a point shows while the rocker is held.
  float valueAt(const CPoint& where) const;

  int32_t style = kHorizontal;
};

}  // namespace VSTGUI
