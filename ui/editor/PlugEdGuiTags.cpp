// The editor actions of the GUI tags.
#include "platform/gui/CControl.h"
#include "ui/editor/PlugEd.h"

using namespace VSTGUI;

bool PlugEd::guiTagAction(CControl*, int32_t, float) { return false; }
