#pragma once
// The layout elements that name the kit's standard controls, and how each is built from its attributes.
// Used by the layout builder; user-interface thread only.
#include <cstdint>

#include "platform/gui/CControl.h"

class VGEditor;
namespace VSTGUI {
class CFrame;
}

// What every element gives its builder.
struct KitElementInputs {
  VGEditor* editor = nullptr;
  char** attributes = nullptr;
  VSTGUI::CRect rect;
  VSTGUI::CControlListener* listener = nullptr;
  int32_t tag = -1;
  VSTGUI::CFrame* frame = nullptr;
  VSTGUI::CPoint offset;        // "xoff", "yoff"
  VSTGUI::CPoint secondOffset;  // "offsetx", "offsety"
};

struct KitElement {
  const char* name;
  VSTGUI::CView* (*build)(const KitElementInputs& in);
};

// The kit element of that name (compared without regard to case), or null.
const KitElement* findKitElement(const char* name);
// Every kit element, ended by a null name.
const KitElement* kitElements();
