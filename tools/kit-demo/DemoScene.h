#pragma once
// The demo's view tree: a panel with a slider, a toggle, a label, a triangle, a translucent veil, an
// option menu with a submenu whose choice paints a swatch, and a text edit.
// The geometry below is what the demo test checks pixels against.
#include "platform/gui/CControl.h"
#include "platform/gui/CFrame.h"

namespace kitdemo {

constexpr VSTGUI::CCoord kWidth = 320;
constexpr VSTGUI::CCoord kHeight = 200;

// Frame-coordinate rectangles of the parts.
inline const VSTGUI::CRect kPanel(10, 10, 310, 190);  // dark blue-grey panel
inline const VSTGUI::CRect kSlider(30, 40, 60, 160);  // vertical slider, value 0.5 at start
inline const VSTGUI::CRect kToggle(90, 40, 150, 70);  // toggle, off at start
inline const VSTGUI::CRect kLabel(90, 90, 290, 110);  // text
inline const VSTGUI::CRect kTriangle(170, 120, 230, 180);
inline const VSTGUI::CRect kVeil(240, 30, 300, 90);  // half-transparent white over the panel
inline const VSTGUI::CRect kMenu(160, 40, 230, 60);  // "Red", "Green", a separator, "More" > three colours
inline const VSTGUI::CRect kTextEdit(70, 125, 160, 145);  // "Edit me"
inline const VSTGUI::CRect kSwatch(240, 150, 300, 180);   // the colour chosen in the menu, red at start

// Tags of the demo's controls.
enum DemoTag : int32_t { kSliderTag = 1, kToggleTag = 2, kMenuTag = 3, kTextTag = 4, kMoreTag = 5 };

// Fills a frame (of kWidth x kHeight) with the demo views; the frame owns them. Every edit the controls
// report is also passed on to `observer` (when given), which must outlive the frame's views.
void buildScene(VSTGUI::CFrame& frame, VSTGUI::CControlListener* observer = nullptr);

}  // namespace kitdemo
