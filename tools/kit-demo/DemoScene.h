#pragma once
// The demo's view tree: a panel with a slider, a toggle, a label, a triangle and a translucent veil.
// The geometry below is what the demo test checks pixels against.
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

// Fills a frame (of kWidth x kHeight) with the demo views; the frame owns them.
void buildScene(VSTGUI::CFrame& frame);

}  // namespace kitdemo
