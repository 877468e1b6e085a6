#pragma once
// Small pieces the frequency-response graph's source files share (EQGraph.cpp, EQGraphMouse.cpp,
// EQGraphPanel.cpp, EQGraphAnalyser.cpp, EQGraphCurves.cpp). Not for other views.
//
// Pure; any thread.
#include <cstdint>

#include "platform/gui/GuiTypes.h"

namespace eqgraph {

// Band Type values (the band parameter's numbering).
inline constexpr int32_t kTypeHighPass = 2;
inline constexpr int32_t kTypeLowPass = 5;
// The plain wheel takes a handle within 10 px.
inline constexpr double kWheelHandleDistanceSquared = 100.0;

// A modifier mask is held when the buttons have any of its bits (0x88: the right button or the Apple key).
inline bool holds(VSTGUI::CButtonState buttons, int32_t mask) { return mask != 0 && (buttons & mask) != 0; }

}  // namespace eqgraph
