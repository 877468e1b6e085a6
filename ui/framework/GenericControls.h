#pragma once
// The generic editor's controls, for an editor without a layout: a parameter's name, a line dial and a
// value text that opens a text field on a click. All three draw in software with the bitmap-strip font and
// show the host's highlights. User-interface thread only.
#include <cstdint>
#include <memory>

#include "platform/gui/CKnob.h"
#include "platform/gui/CTextEdit.h"
#include "ui/framework/ControlBase.h"
#include "ui/framework/OwnedBitmap.h"

class BitmapFont;
class CDIB;
class VGEditor;

// The name of the parameter of its tag, centred, shortened to fit (permanently) and without a final stop.
class CParamName : public nControl, public CHighlightControl {
 public:
  CParamName(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag, CDIB* fontStrip,
             VGEditor* editor);
  CParamName(const CParamName& other);
  ~CParamName() override;

  void draw(VSTGUI::CDrawContext* context) override;
  bool isTypeOf(const char* type) const override;
  VSTGUI::CView* newCopy() const override;

  const char* getName() const { return name; }

 private:
  VGEditor* editor;
  char name[256] = {};
  std::unique_ptr<BitmapFont> font;
};

// The rectangle a control was built with and the two opaque bitmaps of its size that it composes in: the
// backdrop (cleared to 0) copied into the work bitmap at the start of each picture. A copy makes bitmaps
// of its own.
struct ControlSurfaces {
  explicit ControlSurfaces(const VSTGUI::CRect& size);
  ControlSurfaces(const ControlSurfaces& other) : ControlSurfaces(other.bounds) {}
  ControlSurfaces& operator=(const ControlSurfaces&) = delete;
  // Copies the backdrop into the work bitmap; false (nothing to draw in) when either has no pixels.
  bool begin();

  VSTGUI::CRect bounds;
  int32_t width;
  int32_t height;
  int32_t stride;
  OwnedDIB work;
  OwnedDIB backdrop;
};

// A knob drawn as a ring of grey dots open at the bottom with a white pointer; the kit knob's mouse.
class CLineDial : public VSTGUI::CKnob, public CHighlightControl {
 public:
  CLineDial(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag);
  CLineDial(const CLineDial& other);
  ~CLineDial() override;

  void draw(VSTGUI::CDrawContext* context) override;
  bool isTypeOf(const char* type) const override;
  VSTGUI::CView* newCopy() const override;

 private:
  ControlSurfaces surfaces;
};

// The parameter's display text; a left click opens the kit's text field, and a number typed there and
// ended with Return goes to the editor as the parameter's text.
class CText : public VSTGUI::CTextEdit, public CHighlightControl {
 public:
  CText(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag, CDIB* fontStrip,
        VGEditor* editor);
  CText(const CText& other);
  ~CText() override;

  void draw(VSTGUI::CDrawContext* context) override;
  VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
  void looseFocus() override;
  bool isTypeOf(const char* type) const override;
  VSTGUI::CView* newCopy() const override;
  void setValue(float value) override;

 private:
  void refreshText();

  VGEditor* editor;
  std::unique_ptr<BitmapFont> font;
  VSTGUI::CControlListener* reportTo;
  ControlSurfaces surfaces;
};
