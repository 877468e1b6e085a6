// The preset box: folder scan, preset menu, browsing, preset and bank files.
#include "platform/gui/CControl.h"
#include "ui/editor/PlugEd.h"

using namespace VSTGUI;

bool PlugEd::presetAction(CControl*, int32_t, float) { return true; }
