#pragma once
// The generic editor's controls, for an editor without a layout: a parameter's name, a line dial and a
// value text that opens a text field on a click. All three draw in software with the bitmap-strip font and
// show the host's highlights. User-interface thread only.
#include <cstdint>
#include <memory>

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
