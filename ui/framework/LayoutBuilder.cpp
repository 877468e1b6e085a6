// The layout builder: turns the elements of a parsed layout into views, the kit's standard controls here
// and everything else through the editor's view factory.
#include <strings.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "core/TagRegistry.h"
#include "platform/gui/CFrame.h"
#include "ui/framework/CDIB.h"
#include "ui/framework/KitElements.h"
#include "ui/framework/VGEditor.h"
#include "ui/framework/XmlReader.h"

using namespace VSTGUI;

namespace {

// A rectangle's far edge; a layout's numbers may be anything, so the sum is kept inside the int range.
CCoord farEdge(int32_t origin, int32_t extent) {
  const int64_t edge = int64_t(origin) + extent;
  return CCoord(std::clamp<int64_t>(edge, INT32_MIN, INT32_MAX));
}

}  // namespace

void VGEditor::buildViews(XmlNode* element, CFrame* frame, CViewContainer* parent,
                          CControlListener* listener) {
  for (XmlNode* node = element; node != nullptr; node = node->ordered) {
    char** attributes = node->attributes;
    const int32_t x = getAttributeInt(attributes, "x");
    const int32_t y = getAttributeInt(attributes, "y");
    const int32_t height = getAttributeInt(attributes, "height");
    const int32_t width = getAttributeInt(attributes, "width");
    const char* tagText = getAttribute(attributes, "tag");
    KitElementInputs in;
    in.editor = this;
    in.attributes = attributes;
    in.rect = CRect(x, y, farEdge(x, width), farEdge(y, height));
    in.listener = listener;
    in.tag = tagText != nullptr ? tagNumberOf(tagText) : -1;
    in.frame = frame;
    in.offset = CPoint(getAttributeInt(attributes, "xoff"), getAttributeInt(attributes, "yoff"));
    in.secondOffset = CPoint(getAttributeInt(attributes, "offsetx"), getAttributeInt(attributes, "offsety"));

    CView* view = nullptr;
    if (const KitElement* kit = findKitElement(node->name))
      view = kit->build(in);
    else
      view = createView(node->name, in.rect, listener, in.tag, frame, in.offset, in.secondOffset, attributes);
    if (view == nullptr) continue;  // unknown: the element and its children leave a gap

    if (parent != nullptr) {
      parent->addView(view);
    } else {
      std::fprintf(stderr, "Something very odd happened. name=%s, tag=%d\n", node->name, in.tag);
    }
    if (node->child != nullptr) {
      if (auto* container = dynamic_cast<CViewContainer*>(view))
        buildViews(node->child, frame, container, listener);
      else
        std::fprintf(stderr,
                     "XML is wrong! Trying to add child controls to a non ViewContainer class. Did you "
                     "forget a /?\n");
    }
    // A view that went nowhere would otherwise be lost with its reference.
    if (parent == nullptr) view->forget();
  }
}
