#pragma once
// The setup window's left column: five page rows ("DSP", "GUI", "Routing", "Global Prefs",
// "About/Credits"), 25 pixels each below a first band the instance-name field lies over, and the
// "Setup Wizard..." entry in the last 25 pixels. The control's value is the selected row, which is the page
// number of the setup pages beside it (they share its tag); a click on "Setup Wizard..." reports the
// wizard tag with the value 1 instead. Transparent: the panel shows through, and the selected row is the
// one band left without the blue tint.
//
// User-interface thread only; no locks.
#include <cstdint>

#include "platform/gui/CControl.h"

struct stbtt_fontinfo;

class SetupWindow : public VSTGUI::CControl {
 public:
  static constexpr int32_t kRowHeight = 25;
  static constexpr int32_t kListWidth = 150;

  // The font belongs to the font cache.
  SetupWindow(const VSTGUI::CRect& size, int32_t tag, VSTGUI::CControlListener* listener,
              const stbtt_fontinfo* font);

  void draw(VSTGUI::CDrawContext* context) override;
  // Left button inside the rectangle (edges included): a row selects its page and tells the listener;
  // the last 25 pixels report the wizard tag with 1, then the tag and value are put back.
  VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
  bool isTypeOf(const char* type) const override;
  VSTGUI::CView* newCopy() const override { return new SetupWindow(*this); }

  // Selects a row without telling the listener (−1: the last row) and redraws; other numbers are ignored.
  virtual void selectPage(int32_t row);

  int32_t getRowCount() const { return rowCount; }
  int32_t getWizardTag() const { return wizardTag; }

  // The row under a point `y` pixels below the control's top, or −1 (the name band, the separator under
  // the last row and everything below it).
  static int32_t rowAt(int32_t y);
  // The line of pixel row `y` of the list's bands with `selectedRow` selected: false for a row left clear
  // (the selected row's band).
  struct BandLine {
    int32_t red, green, blue;
    float opacity;
  };
  static bool bandLine(int32_t y, int32_t selectedRow, BandLine& line);

 protected:
  int32_t rowCount = 5;
  const stbtt_fontinfo* font = nullptr;
  int32_t wizardTag = 561;
};

// One horizontal line over the list's width (x = 0 to 149 from the context's offset) in the colour with
// alpha = opacity × 255, at every pixel row from `yFrom` to `yTo`, both included.
void drawSeparatorLine(VSTGUI::CDrawContext* context, int32_t yFrom, int32_t yTo, int32_t red, int32_t green,
                       int32_t blue, float opacity);
