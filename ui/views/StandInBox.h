#pragma once
// The picture every stand-in view draws until its own drawing exists: a dark box with a grey frame and the
// view's class name centred in it, so a test layout shows where each view sits. User-interface thread.
#include "platform/gui/GuiTypes.h"

namespace VSTGUI {
class CDrawContext;
}

void drawStandInBox(VSTGUI::CDrawContext* context, const VSTGUI::CRect& rect, const char* label);
