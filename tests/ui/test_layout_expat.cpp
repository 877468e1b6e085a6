// A layout of kit elements: the view tree the editor builds (class, order, nesting, rectangles) equals
// the element tree libexpat reads from the same text.
#include <expat.h>
#include <gtest/gtest.h>
#include <strings.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/CSlider.h"
#include "platform/vst/AudioEffectX.h"
#include "ui/framework/CGFrame.h"
#include "ui/framework/KitElements.h"
#include "ui/framework/VGEditor.h"

using namespace VSTGUI;

namespace {

struct Element {
  std::string name;
  CRect rect;
  std::vector<Element> children;
};

// libexpat's reading of the layout: every element below the root with its rectangle.
class ExpatTree {
 public:
  explicit ExpatTree(const std::string& text) {
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, this);
    XML_SetElementHandler(parser, &ExpatTree::start, &ExpatTree::end);
    ok = XML_Parse(parser, text.data(), int(text.size()), 1) == XML_STATUS_OK;
    XML_ParserFree(parser);
  }
  Element root;
  bool ok = false;

 private:
  static void start(void* self, const XML_Char* name, const XML_Char** attributes) {
    auto* tree = static_cast<ExpatTree*>(self);
    if (tree->open.empty()) {
      tree->open.push_back(&tree->root);
      return;
    }
    int x = 0, y = 0, w = 0, h = 0;
    for (int i = 0; attributes[i] != nullptr; i += 2) {
      const int v = std::atoi(attributes[i + 1]);
      if (strcasecmp(attributes[i], "x") == 0) x = v;
      if (strcasecmp(attributes[i], "y") == 0) y = v;
      if (strcasecmp(attributes[i], "width") == 0) w = v;
      if (strcasecmp(attributes[i], "height") == 0) h = v;
    }
    Element* parent = tree->open.back();
    parent->children.push_back({name, CRect(x, y, x + w, y + h), {}});
    tree->open.push_back(&parent->children.back());
  }
  static void end(void* self, const XML_Char*) { static_cast<ExpatTree*>(self)->open.pop_back(); }
  std::vector<Element*> open;
};

// The kit class an element name builds ("2" variants build the same class).
std::string kitClassOf(std::string element) {
  if (!element.empty() && element.back() == '2') element.pop_back();
  if (strcasecmp(element.c_str(), "CGViewContainer") == 0) return "CViewContainer";
  return element;
}

// The view is of the kit class the element names. The direction sliders answer the kit's type query as
// sliders, so their own class is checked by type.
bool isOfKitClass(CView* view, const std::string& kitClass) {
  if (kitClass == "CVerticalSlider") return dynamic_cast<CVerticalSlider*>(view) != nullptr;
  if (kitClass == "CHorizontalSlider") return dynamic_cast<CHorizontalSlider*>(view) != nullptr;
  return view->isTypeOf(kitClass.c_str());
}

void expectSameTree(const Element& expected, CViewContainer& container, const std::string& path) {
  ASSERT_EQ(container.getNbViews(), int32_t(expected.children.size())) << path;
  for (std::size_t i = 0; i < expected.children.size(); ++i) {
    const Element& e = expected.children[i];
    CView* view = container.getView(int32_t(i));
    const std::string here = path + "/" + e.name + "[" + std::to_string(i) + "]";
    ASSERT_NE(view, nullptr) << here;
    EXPECT_TRUE(isOfKitClass(view, kitClassOf(e.name))) << here;
    EXPECT_EQ(view->getViewSize(), e.rect) << here;
    if (auto* inner = dynamic_cast<CViewContainer*>(view))
      expectSameTree(e, *inner, here);
    else
      EXPECT_TRUE(e.children.empty()) << here;
  }
}

class Effect : public AudioEffectX {
 public:
  Effect() : AudioEffectX(nullptr, 1, 4) {}
};

TEST(LayoutAgainstExpat, TheBuiltTreeIsTheDocumentsTree) {
  // Every kit element the builder knows, nested in containers, in a well-formed layout.
  std::string body;
  int x = 0;
  for (const KitElement* k = kitElements(); k->name != nullptr; ++k, x += 3) {
    if (strcasecmp(k->name, "CGViewContainer") == 0) continue;
    body += "<" + std::string(k->name) + " x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(x / 2) +
            "\" width=\"" + std::to_string(10 + x % 7) + "\" height=\"" + std::to_string(8 + x % 5) +
            "\" heightofoneimage=\"4\" nbled=\"3\" tag=\"kGUISetup\"/>\n";
  }
  const std::string layout =
      "<ui>\n" + body + "<CGViewContainer x=\"100\" y=\"50\" width=\"300\" height=\"200\">\n" + body +
      "  <cgviewcontainer x=\"5\" y=\"6\" width=\"70\" height=\"80\" hide=\"true\">" + body +
      "</cgviewcontainer>\n  <CTextLabel x=\"1\" y=\"2\" width=\"3\" height=\"4\" txt=\"a\"/>\n"
      "</CGViewContainer>\n<COptionMenu x=\"9\" y=\"9\" width=\"30\" height=\"12\"/>\n</ui>\n";

  ExpatTree expat(layout);
  ASSERT_TRUE(expat.ok);
  Effect effect;
  auto* editor = new VGEditor(&effect);
  editor->openLayout(nullptr, "no such layout");
  std::string text = layout;
  editor->buildFromText(text.data(), text.size());
  expectSameTree(expat.root, *editor->getCGFrame(), "ui");
  editor->close();
}

}  // namespace
