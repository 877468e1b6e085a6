#pragma once
// The grid of channels against groups (and mid/side pairs) on the setup page. STAND-IN: until the
// matrix's own issue lands it keeps its effect, font and channel count and draws a labelled box; a null
// effect gives no channels.
//
// User-interface thread only.
#include <cstdint>

#include "platform/gui/CControl.h"

class Plug;
struct stbtt_fontinfo;

class RoutingMatrix : public VSTGUI::CControl, public VSTGUI::CControlListener {
 public:
  RoutingMatrix(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag, Plug* effect,
                const stbtt_fontinfo* font);

  void draw(VSTGUI::CDrawContext* context) override;
  bool isTypeOf(const char* type) const override;
  VSTGUI::CView* newCopy() const override { return new RoutingMatrix(*this); }
  // Its name editor.
  void valueChanged(VSTGUI::CControl* control) override;

  Plug* getEffect() const { return effect; }
  const stbtt_fontinfo* getFont() const { return font; }
  int32_t getChannelCount() const { return channels; }

 protected:
  Plug* effect;
  const stbtt_fontinfo* font;  // from the font cache
  int32_t channels;
};
