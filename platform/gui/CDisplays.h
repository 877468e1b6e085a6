#pragma once
// The kit's picture controls, none of which the user edits by dragging:
//
// - CMovieBitmap: shows one image of a strip (IMultiBitmapControl) chosen by the value; no mouse.
// - CAutoAnimation: a strip played by its owner. A left click starts it (value the maximum) or stops it
//   (the minimum), as one edit gesture. While running it shows its current image, which nextPixmap and
//   previousPixmap step round the strip; stopped it shows nothing. The animation range is the image size
//   times the image count.
// - CSplashScreen: a click (left) shows the background over the splash rectangle (given like the
//   control's own rectangle, in its parent's coordinates) as the frame's modal view, and sets the value to
//   the maximum; a click on the splash closes it again and sets the minimum. Each change is one edit
//   gesture. The control itself draws nothing; an empty splash rectangle shows nothing and changes nothing.
//   Taken out of the tree, the control closes its splash without a report.
// - CVuMeter: `nbLed` segments lit from the bottom (vertical, the default) or from the left: the value's
//   share of the range rounded to whole segments. The lit part comes from the "on" bitmap, the rest from
//   the "off" bitmap, each from the same place in its bitmap as on the meter. No listener, no tag, no mouse.
//   Without segments nothing is drawn; a missing bitmap leaves its part undrawn.
//
// Images and geometry that do not fit draw nothing or are clipped, as IMultiBitmapControl says.
//
// User-interface thread only.
#include <cstdint>

#include "platform/gui/CControl.h"
#include "platform/gui/IMultiBitmapControl.h"

namespace VSTGUI {

// The pixels of `length` that `segments` segments light for a normalised value (clamped; NaN as 0).
CCoord vuLitPixels(float normalised, int32_t segments, CCoord length);

class CMovieBitmap : public CControl, public IMultiBitmapControl {
 public:
  CMovieBitmap(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
               const CPoint& offset = CPoint(0, 0));
  CMovieBitmap(const CRect& size, CControlListener* listener, int32_t tag, int32_t subPixmaps,
               CCoord heightOfOneImage, CBitmap* background, const CPoint& offset = CPoint(0, 0));

  void draw(CDrawContext* context) override;
  bool isTypeOf(const char* type) const override;
  CView* newCopy() const override { return new CMovieBitmap(*this); }
};

class CAutoAnimation : public CControl, public IMultiBitmapControl {
 public:
  CAutoAnimation(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                 const CPoint& offset = CPoint(0, 0));
  CAutoAnimation(const CRect& size, CControlListener* listener, int32_t tag, int32_t subPixmaps,
                 CCoord heightOfOneImage, CBitmap* background, const CPoint& offset = CPoint(0, 0));

  void draw(CDrawContext* context) override;
  CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;

  virtual void openWindow();
  virtual void closeWindow();
  bool isWindowOpened() const { return running; }
  virtual void nextPixmap();
  virtual void previousPixmap();
  int32_t getCurrentImage() const { return current; }
  int64_t getAnimationRange() const { return int64_t(heightOfOneImage) * subPixmaps; }

  bool isTypeOf(const char* type) const override;
  CView* newCopy() const override { return new CAutoAnimation(*this); }

 protected:
  bool running = false;
  int32_t current = 0;
};

class CSplashScreen : public CControl {
 public:
  CSplashScreen(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                const CRect& toDisplay, const CPoint& offset = CPoint(0, 0));
  CSplashScreen(const CSplashScreen& other);
  ~CSplashScreen() override;

  void draw(CDrawContext* context) override;
  CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
  bool removed(CView* parent) override;

  // Closes the splash (as a click on it does).
  virtual void unSplash();
  bool isSplashed() const;
  const CRect& getSplashRect() const { return toDisplay; }
  const CPoint& getOffset() const { return offset; }

  bool isTypeOf(const char* type) const override;
  CView* newCopy() const override { return new CSplashScreen(*this); }

 private:
  class SplashView;
  void report(float newValue);

  CRect toDisplay;
  CPoint offset;
  SplashView* splash = nullptr;
};

class CVuMeter : public CControl {
 public:
  CVuMeter(const CRect& size, CBitmap* onBitmap, CBitmap* offBitmap, int32_t nbLed,
           int32_t style = kVertical);
  CVuMeter(const CVuMeter& other);
  ~CVuMeter() override;

  void draw(CDrawContext* context) override;
  void setOnBitmap(CBitmap* bitmap);
  void setOffBitmap(CBitmap* bitmap);
  CBitmap* getOnBitmap() const { return onBitmap; }
  CBitmap* getOffBitmap() const { return offBitmap; }
  void setNbLed(int32_t count) {
    nbLed = count;
    setDirty(true);
  }
  int32_t getNbLed() const { return nbLed; }
  int32_t getStyle() const { return style; }

  bool isTypeOf(const char* type) const override;
  CView* newCopy() const override { return new CVuMeter(*this); }

 private:
  CBitmap* onBitmap = nullptr;
  CBitmap* offBitmap = nullptr;
  int32_t nbLed = 0;
  int32_t style = kVertical;
};

}  // namespace VSTGUI
