#pragma once
// Adding a band from a view: the graph, the band strips and the keyboard all write a new band the same
// way, one parameter at a time through the editor's listener, as a control bound to each parameter would,
// so the editor applies (and records) every value and the host sees one gesture per parameter.
//
// User-interface thread only.
#include <cstdint>

namespace VSTGUI {
class CControl;
class CControlListener;
}  // namespace VSTGUI
class Plug;

// Writes a complete band of Type `type` (1 peak .. the band parameter's numbering) at `gainDb`,
// `frequencyHz` and `q` into the lowest band whose State is 0, through `listener`: for each parameter
// `control` takes it as its tag, begins an edit, takes the value, tells the listener and ends the edit;
// State goes last, so the band becomes active with all its values in place. The control's tag is restored.
// Answers the band, or -1 (and writes nothing) when every band is in use or an argument is missing.
int32_t addBand(VSTGUI::CControl* control, VSTGUI::CControlListener* listener, Plug* effect, int32_t type,
                float gainDb, float frequencyHz, float q);
