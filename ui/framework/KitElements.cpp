#include "ui/framework/KitElements.h"

#include <strings.h>

#include "platform/gui/CButtons.h"
#include "platform/gui/COptionMenu.h"
#include "platform/gui/CTextEdit.h"
#include "platform/gui/CTextLabel.h"
#include "ui/framework/CDIB.h"
#include "ui/framework/Containers.h"
#include "ui/framework/VGEditor.h"

using namespace VSTGUI;

namespace {

CDIB* bitmap(const KitElementInputs& in, const char* name) {
  return in.editor->getAttributeBitmap(in.attributes, name);
}
int32_t number(const KitElementInputs& in, const char* name) {
  return in.editor->getAttributeInt(in.attributes, name);
}
const char* text(const KitElementInputs& in, const char* name) {
  return in.editor->getAttribute(in.attributes, name);
}
bool flag(const KitElementInputs& in, const char* name) {
  return in.editor->getAttributeBool(in.attributes, name);
}

CView* buildGViewContainer(const KitElementInputs& in) {
  return new CGViewContainer(in.rect, in.frame, bitmap(in, "background"), flag(in, "hide"));
}

CView* buildOnOffButton(const KitElementInputs& in) {
  return new COnOffButton(in.rect, in.listener, in.tag, bitmap(in, "background"), number(in, "style"));
}

CView* buildTextLabel(const KitElementInputs& in) {
  return new CTextLabel(in.rect, text(in, "txt"), bitmap(in, "background"), number(in, "style"));
}

CView* buildTextEdit(const KitElementInputs& in) {
  return new CTextEdit(in.rect, in.listener, in.tag, text(in, "txt"), bitmap(in, "background"),
                       number(in, "style"));
}

CView* buildOptionMenu(const KitElementInputs& in) {
  return new COptionMenu(in.rect, in.listener, in.tag, bitmap(in, "background"), bitmap(in, "bgclicked"),
                         number(in, "style"));
}

CView* buildKickButton(const KitElementInputs& in) {
  return new CKickButton(in.rect, in.listener, in.tag, in.rect.height(), bitmap(in, "background"), in.offset);
}

CView* buildKickButton2(const KitElementInputs& in) {
  return new CKickButton(in.rect, in.listener, in.tag, number(in, "heightofoneimage"),
                         bitmap(in, "background"), in.offset);
}

CView* buildMovieButton(const KitElementInputs& in) {
  return new CMovieButton(in.rect, in.listener, in.tag, in.rect.height(), bitmap(in, "background"),
                          in.offset);
}

CView* buildMovieButton2(const KitElementInputs& in) {
  return new CMovieButton(in.rect, in.listener, in.tag, number(in, "heightofoneimage"),
                          bitmap(in, "background"), in.offset);
}

const KitElement kElements[] = {
    {"CGViewContainer", buildGViewContainer}, {"COnOffButton", buildOnOffButton},
    {"CTextLabel", buildTextLabel},           {"CTextEdit", buildTextEdit},
    {"COptionMenu", buildOptionMenu},         {"CMovieButton", buildMovieButton},
    {"CMovieButton2", buildMovieButton2},     {"CKickButton", buildKickButton},
    {"CKickButton2", buildKickButton2},       {nullptr, nullptr},
};

}  // namespace

const KitElement* kitElements() { return kElements; }

const KitElement* findKitElement(const char* name) {
  if (name == nullptr) return nullptr;
  for (const KitElement* e = kElements; e->name != nullptr; ++e)
    if (strcasecmp(e->name, name) == 0) return e;
  return nullptr;
}
