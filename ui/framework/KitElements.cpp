#include "ui/framework/KitElements.h"

#include <strings.h>

#include "ui/framework/CDIB.h"
#include "ui/framework/Containers.h"
#include "ui/framework/VGEditor.h"

using namespace VSTGUI;

namespace {

CDIB* bitmap(const KitElementInputs& in, const char* name) {
  return in.editor->getAttributeBitmap(in.attributes, name);
}
bool flag(const KitElementInputs& in, const char* name) {
  return in.editor->getAttributeBool(in.attributes, name);
}

CView* buildGViewContainer(const KitElementInputs& in) {
  return new CGViewContainer(in.rect, in.frame, bitmap(in, "background"), flag(in, "hide"));
}

const KitElement kElements[] = {
    {"CGViewContainer", buildGViewContainer},
    {nullptr, nullptr},
};

}  // namespace

const KitElement* kitElements() { return kElements; }

const KitElement* findKitElement(const char* name) {
  if (name == nullptr) return nullptr;
  for (const KitElement* e = kElements; e->name != nullptr; ++e)
    if (strcasecmp(e->name, name) == 0) return e;
  return nullptr;
}
