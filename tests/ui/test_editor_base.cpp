// The editor base: its control registry and parameter forwarding, host highlights, keys, the frame
// callback and CGFrame's click offer and wheel, the layout builder's tree and diagnostics, the live-editor
// count with the caches, and typed parameter texts.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/TagRegistry.h"
#include "platform/gui/CButtons.h"
#include "platform/gui/CDisplays.h"
#include "platform/gui/CDrawContext.h"
#include "platform/gui/CFileSelector.h"
#include "platform/gui/CKnob.h"
#include "platform/gui/COptionMenu.h"
#include "platform/gui/CParamDisplay.h"
#include "platform/gui/CSlider.h"
#include "platform/gui/CSwitches.h"
#include "platform/gui/CTextEdit.h"
#include "platform/vst/AudioEffectX.h"
#include "platform/win/Ole.h"
#include "support/KitHarness.h"
#include "ui/framework/CGFrame.h"
#include "ui/framework/Containers.h"
#include "ui/framework/ControlBase.h"
#include "ui/framework/ResourceCache.h"
#include "ui/framework/VGEditor.h"
#include "ui/framework/XmlReader.h"

using namespace VSTGUI;
using testsupport::KitHarness;

namespace {

// An effect of a few parameters that keeps their values and every automated change.
class Effect : public AudioEffectX {
 public:
  // The same count goes to the base class and to the vector, so the checks against numParams below
  // also keep every index within values. All parameters start at 0.
  explicit Effect(int32_t params = 8) : AudioEffectX(nullptr, 1, params), values(params, 0.0f) {}
  void setParameter(int32_t index, float value) override {
    if (index >= 0 && index < numParams) values[index] = value;
  }
  float getParameter(int32_t index) override { return index >= 0 && index < numParams ? values[index] : 0; }
  // Records the change before passing it on. The base class then calls setParameter, so an
  // automated change ends up in values as well. The record also takes an index that setParameter
  // would ignore.
  void setParameterAutomated(int32_t index, float value) override {
    automated.push_back({index, value});
    AudioEffectX::setParameterAutomated(index, value);
  }
  // Both text methods write up to 32 bytes including the terminator, so the caller's buffer must
  // hold at least that many.
  void getParameterName(int32_t index, char* text) override { std::snprintf(text, 32, "Param %d", index); }
  void getParameterDisplay(int32_t index, char* text) override {
    std::snprintf(text, 32, "%.2f", getParameter(index));
  }
  std::vector<float> values;
  std::vector<std::pair<int32_t, float>> automated;
};

// Goes up in Probe's constructor and down in its destructor. It is shared by all tests in the
// file, so it shows whether a view was really destroyed and not merely taken out of the frame.
int liveProbes = 0;

// A control that keeps what the editor gives it and which mouse-downs reached it.
class Probe : public CControl, public CHighlightControl {
 public:
  Probe(const CRect& r, CControlListener* l, int32_t tag) : CControl(r, l, tag) { ++liveProbes; }
  ~Probe() override { --liveProbes; }
  // With capture on, the probe keeps the mouse and goes on to get the moves and the release. With
  // it off, the result says the click was used but no further events are wanted.
  CMouseEventResult onMouseDown(CPoint&, const CButtonState& buttons) override {
    downs.push_back(buttons);
    return capture ? kMouseEventHandled : kMouseDownEventHandledButDontNeedMovedOrUpEvents;
  }
  CMouseEventResult onMouseUp(CPoint&, const CButtonState&) override { return kMouseEventHandled; }
  CMouseEventResult onMouseMoved(CPoint&, const CButtonState&) override { return kMouseEventHandled; }
  // Adds up the distances, so several turns show as one sum, and returns true to report the turn
  // as used.
  bool onWheel(const CPoint&, const CMouseWheelAxis&, const float& distance, const CButtonState&) override {
    wheel += distance;
    return true;
  }
  // Keeps just the virtual key code, so a plain character key is recorded as 0. The result 1 marks
  // the key as used.
  int32_t onKeyDown(CKeyCode& key) override {
    keys.push_back(key.virt);
    return 1;
  }
  // Paints nothing but clears the dirty mark, so a drawn probe becomes dirty again only through a
  // later change.
  void draw(CDrawContext*) override { setDirty(false); }
  bool isHighlighted() const { return highlighted; }
  CColor getHighlightColour() const { return highlightColour; }
  bool isSelected() const { return selected; }
  CColor getSelectedColour() const { return selectedColour; }
  std::vector<CButtonState> downs;
  std::vector<uint8_t> keys;
  float wheel = 0;
  bool capture = true;
};

// A page: a container with a control face.
class Page : public CGViewContainer, public iControl {
 public:
  // A page is a view and an iControl but not a CControl, so the editor's registry can hold it only
  // through a wrapper control. The rectangle goes to both bases.
  Page(const CRect& r, CFrame* f, int32_t tag) : CGViewContainer(r, f), iControl(tag, r) {}
  void setValue(float v) override { iControl::setValue(v); }
};

// Builds "Probe", "Page" and "Box" elements; "n" overrides the tag with a plain number.
class Editor : public VGEditor {
 public:
  using VGEditor::VGEditor;
  // Every name is noted before anything is built, so offered also holds the names this factory
  // refuses. Returning null is how it refuses; the builder then skips the element together with
  // its children. The list is not cleared between layouts.
  CView* createView(const char* name, const CRect& r, CControlListener* listener, int32_t tag, CFrame* f,
                    const CPoint&, const CPoint&, char** attributes) override {
    offered.push_back(name);
    // Replacing the tag before the view is made lets the layouts use plain numbers without
    // depending on the names in the tag registry.
    if (getAttribute(attributes, "n") != nullptr) tag = getAttributeInt(attributes, "n");
    const std::string n = name;
    if (n == "Probe") return new Probe(r, listener, tag);
    if (n == "Page") return new Page(r, f, tag);
    if (n == "Box") return new CGViewContainer(r, f);
    return nullptr;
  }
  // Opens headless and builds a layout text.
  void openWith(const std::string& layout) {
    // Opening a layout that does not exist still creates the frame, only without views, so the
    // text built next is the sole source of its contents.
    openLayout(nullptr, "no such layout");
    // buildFromText takes a writable buffer, so the caller's constant text is copied first.
    std::string text = layout;
    buildFromText(text.data(), text.size());
  }
  std::vector<std::string> offered;
};

// A host adapter's side of the frame callback.
class HostSide : public iVSTFrameCallbackInterface {
 public:
  // The event is recorded whether or not it is taken. A result of 1 tells the editor that the host
  // used the click, and 0 lets it go on to the control.
  int32_t frameCallback(int32_t event, int32_t value) override {
    events.push_back({event, value});
    return takeClicks ? 1 : 0;
  }
  std::vector<std::pair<int32_t, int32_t>> events;
  bool takeClicks = false;
};

class EditorBase : public ::testing::Test {
 protected:
  // The effect is declared before the editor pointer, so it already exists when the editor is
  // built on its address. Each test starts with the editor closed and without a frame.
  EditorBase() : editor(new Editor(&effect)) {}
  // Yields null for an index without a control and for a control that is not a Probe. The tests
  // dereference the result at once, so they must pass an index whose control they know.
  Probe* probe(int32_t index) { return dynamic_cast<Probe*>(editor->getControl(index)); }

  Effect effect;
  Editor* editor;  // owned by the effect
};

TEST_F(EditorBase, RegistryFindsEveryControlOfATagInOrder) {
  editor->openWith(
      "<ui><Probe n=5 x=0 width=10 height=10/><Probe n=7 x=10 width=10 height=10/>"
      "<Probe n=5 x=20 width=10 height=10/></ui>");
  ASSERT_EQ(editor->getControlCount(), 3);
  // The second argument is the index after which the search starts, so -1 searches from the
  // beginning. Feeding each result back in walks through all controls of a tag: for tag 5 it goes
  // -1, 0, 2 and then -1, meaning no more.
  EXPECT_EQ(editor->findControl(5, -1), 0);
  EXPECT_EQ(editor->findControl(5, 0), 2);
  EXPECT_EQ(editor->findControl(5, 2), -1);
  EXPECT_EQ(editor->findControl(7, -1), 1);
  EXPECT_EQ(editor->findControl(9, -1), -1);

  // One parameter change must reach both controls of tag 5, at indexes 0 and 2, and leave the one
  // of tag 7 at 0. Reading an unknown tag gives -1, which lies outside the normal 0 to 1 range.
  editor->setParameter(5, 0.3f);
  EXPECT_FLOAT_EQ(probe(0)->getValue(), 0.3f);
  EXPECT_FLOAT_EQ(probe(1)->getValue(), 0.0f);
  EXPECT_FLOAT_EQ(probe(2)->getValue(), 0.3f);
  EXPECT_TRUE(probe(2)->isDirty());
  EXPECT_FLOAT_EQ(editor->getTagValue(5), 0.3f);
  EXPECT_FLOAT_EQ(editor->getTagValue(9), -1.0f);

  // Out of range: -1 tags, and past the registry the frame's direct children (here the same probes).
  struct Lookup {
    int32_t index;
    int32_t tag;
    bool control;
  } lookups[] = {{-1, -1, false}, {3, -1, false}, {INT_MIN, -1, false}, {INT_MAX, -1, false}};
  // Index 3 is one past the three probes. The two extreme values would overflow if the lookup did
  // arithmetic on the index before checking its range.
  for (const Lookup& l : lookups) {
    EXPECT_EQ(editor->getControlTag(l.index), l.tag) << l.index;
    EXPECT_EQ(editor->getControl(l.index) != nullptr, l.control) << l.index;
  }
  // A tag changed later is seen only after the tag list is rebuilt.
  probe(1)->setTag(5);
  // The tag list is a separate copy of the controls' tags, so the search still skips index 1 even
  // though that probe now has tag 5. After the rebuild the same search stops there.
  EXPECT_EQ(editor->findControl(5, 0), 2);
  editor->rebuildTagList();
  EXPECT_EQ(editor->findControl(5, 0), 1);
}

TEST_F(EditorBase, GetControlFallsBackToTheFramesDirectChildren) {
  editor->openWith("<ui/>");
  // These views go straight into the frame and bypass the builder, so the registry stays empty and
  // the lookup by index has to use the frame's own children.
  editor->getCGFrame()->addView(new Probe(CRect(0, 0, 5, 5), nullptr, 3));
  editor->getCGFrame()->addView(new CView(CRect(0, 0, 5, 5)));
  ASSERT_EQ(editor->getControlCount(), 0);
  EXPECT_NE(editor->getControl(0), nullptr);
  EXPECT_EQ(editor->getControl(1), nullptr);  // not a control
  EXPECT_EQ(editor->getControl(2), nullptr);
  EXPECT_EQ(editor->getControl(-1), nullptr);
  editor->close();
  EXPECT_EQ(editor->getControl(0), nullptr);  // no frame
}

TEST_F(EditorBase, PagesAreWrappedAndTheirChildrenRegistered) {
  editor->openWith(
      "<ui><Page n=40 x=5 y=5 width=50 height=50><Probe n=41 width=10 height=10/>"
      "<Box width=20 height=20><Probe n=42 width=5 height=5/></Box></Page></ui>");
  // Parents are registered before their children and nested containers are searched too, which
  // gives the order 40, 41, 42. The Box has no control face and takes no index, though the probe
  // inside it does.
  ASSERT_EQ(editor->getControlCount(), 3);
  EXPECT_EQ(editor->getControlTag(0), 40);  // the page, through its wrapper
  EXPECT_EQ(editor->getControlTag(1), 41);
  EXPECT_EQ(editor->getControlTag(2), 42);  // inside a container inside the page
  // The wrapper must pass for a CControl and report the page's own rectangle, (5, 5) to (5 + 50, 5
  // + 50).
  EXPECT_TRUE(editor->getControl(0)->isTypeOf("CControl"));
  EXPECT_EQ(editor->getControl(0)->getViewSize(), CRect(5, 5, 55, 55));
  // The value travels through the wrapper into the page and is read back both from the page and by
  // tag. It arrives as 2.0, so nothing on the way limits it to 1.
  editor->setParameter(40, 2.0f);
  // The frame's first child is the page itself and not the wrapper, which exists only for the
  // registry.
  auto* page = dynamic_cast<Page*>(editor->getCGFrame()->getView(0));
  ASSERT_NE(page, nullptr);
  EXPECT_FLOAT_EQ(page->getValue(), 2.0f);
  EXPECT_FLOAT_EQ(editor->getTagValue(40), 2.0f);
}

TEST_F(EditorBase, ControlEditsReachTheEffectAsAutomation) {
  editor->openWith("<ui><Probe n=3 width=10 height=10/></ui>");
  // Setting the value does not by itself inform the effect; the change goes out through
  // valueChanged, called here the way a control would call its listener. The control's tag, 3,
  // becomes the parameter index.
  probe(0)->setValue(0.75f);
  editor->valueChanged(probe(0));
  ASSERT_EQ(effect.automated.size(), 1u);
  EXPECT_EQ(effect.automated[0], (std::pair<int32_t, float>(3, 0.75f)));
  EXPECT_FLOAT_EQ(editor->getParameter(3), 0.75f);
  char text[64] = {};
  editor->getParameterName(3, text);
  EXPECT_STREQ(text, "Param 3");
  editor->getParameterDisplay(3, text, true);
  EXPECT_STREQ(text, "0.75");
}

TEST_F(EditorBase, TypedParameterTextsAreNumbersLimitedToTheRange) {
  struct Case {
    // The value is compared only when a change is expected. For the refused texts the effect must
    // not hear anything at all.
    const char* text;
    // Text is read like a C number: leading spaces are skipped, reading stops at the first
    // character that does not fit, and a text without digits counts as 0 and is still written.
    // Finite numbers are limited, so 2 becomes 1 and -3 becomes 0. Results that are not finite are
    // dropped and not limited, including 1e999, which is too large for a double.
    bool changes;
    float value;
  } cases[] = {{"0.25", true, 0.25f}, {"2", true, 1.0f},     {"-3", true, 0.0f},
               {"abc", true, 0.0f},   {" 0.5x", true, 0.5f}, {"nan", false, 0.0f},
               {"inf", false, 0.0f},  {"-inf", false, 0.0f}, {"1e999", false, 0.0f}};
  for (const Case& c : cases) {
    // The record is emptied for each text, so its size afterwards is the number of changes made by
    // that one call.
    effect.automated.clear();
    editor->setParameterText(1, c.text);
    ASSERT_EQ(effect.automated.size(), c.changes ? 1u : 0u) << c.text;
    if (c.changes) {
      EXPECT_EQ(effect.automated[0].second, c.value) << c.text;
    }
  }
}

TEST_F(EditorBase, HighlightsUseTheHostColoursAndSurviveReopening) {
  struct Colour {
    int32_t index;
    CColor colour;
  } colours[] = {{-1, kBlackCColor},      {0, kRedCColor},        {1, kBlueCColor}, {2, kGreenCColor},
                 {3, kYellowCColor},      {4, kBlackCColor},      {5, kRedCColor},  {-2, kYellowCColor},
                 {INT_MIN, kGreenCColor}, {INT_MAX, kGreenCColor}};
  // The colours repeat every five indexes in the order black, red, blue, green, yellow, picked by
  // (index + 1) modulo 5 with a remainder that is not negative. For -2 that is -1, which wraps to
  // 4 and gives yellow. For INT_MAX, 2147483648 leaves 3 and gives green; adding the 1 in 32 bits
  // would overflow.
  for (const Colour& c : colours) EXPECT_EQ(highlightColourOf(c.index), c.colour) << c.index;

  const std::string layout = "<ui><Probe n=2 width=10 height=10/><Probe n=4 x=10 width=10 height=10/></ui>";
  editor->openWith(layout);
  // The arguments are the tag, on or off, and the host's colour index, so tag 2 turns blue. Tag 4
  // is switched on and off again, which must also remove it from what the editor remembers for the
  // next opening.
  editor->setHighlight(2, true, 1);
  editor->setHighlight(4, true, 3);
  editor->setHighlight(4, false, 3);
  EXPECT_TRUE(probe(0)->isHighlighted());
  EXPECT_EQ(probe(0)->getHighlightColour(), kBlueCColor);
  EXPECT_FALSE(probe(1)->isHighlighted());
  editor->setSelected(4, true, true);
  EXPECT_TRUE(probe(1)->isSelected());
  EXPECT_EQ(probe(1)->getSelectedColour(), kMagentaCColor);

  // Closing destroys the probes, so the blue highlight seen after reopening has to come from the
  // editor's own memory, applied to newly built controls.
  editor->close();
  editor->setHighlight(7, true, 0);  // while closed: only remembered
  // Tag 7 has no control in this layout, so applying the remembered highlights must cope with an
  // entry that matches nothing.
  editor->openWith(layout);
  EXPECT_TRUE(probe(0)->isHighlighted());
  EXPECT_EQ(probe(0)->getHighlightColour(), kBlueCColor);
  EXPECT_FALSE(probe(1)->isHighlighted());
  EXPECT_FALSE(probe(1)->isSelected());  // selections are not remembered
}

TEST_F(EditorBase, TabIsLeftToTheHostOtherKeysGoToTheFrame) {
  // The first field is the character and the second the virtual key code. The letter has no
  // virtual code, which is why the probe will record it as 0.
  EditorKeyCode tab{0, kVKeyTab, 0}, letter{'a', 0, 0}, enter{0, kVKeyReturn, 0};
  EXPECT_FALSE(editor->onKeyDown(letter));  // no frame
  editor->openWith("<ui><Probe n=1 width=10 height=10/></ui>");
  // The frame passes keys to its focus view, so the probe needs the focus before anything can
  // reach it.
  editor->getCGFrame()->setFocusView(probe(0));
  // A result of false tells the host that the key is still free, so it can use Tab itself. The key
  // list at the end also shows that the probe did not see it.
  EXPECT_FALSE(editor->onKeyDown(tab));
  EXPECT_FALSE(editor->onKeyUp(tab));
  EXPECT_TRUE(editor->onKeyDown(letter));
  EXPECT_TRUE(editor->onKeyDown(enter));
  EXPECT_EQ(probe(0)->keys, (std::vector<uint8_t>{0, kVKeyReturn}));
}

TEST_F(EditorBase, ClicksOnParameterControlsAreOfferedToTheHostFirst) {
  editor->openWith(
      "<ui><Probe n=6 width=20 height=20/><Box x=30 width=40 height=40>"
      "<Probe n=8 x=5 y=5 width=10 height=10/></Box></ui>");
  HostSide host;
  editor->setHostCallback(&host);
  // Wraps the editor's existing frame instead of making one, so the simulated mouse events run
  // through the real CGFrame.
  KitHarness kit(*editor->getCGFrame());

  int32_t tag = 99;
  // Child positions count from their container, so the probe at (5, 5) in the box at x = 30 covers
  // (35, 5) to (45, 15) in the frame, and (36, 6) falls inside it. The starting value 99 shows
  // whether the tag was written.
  editor->getTagAt(36, 6, tag);  // the deepest view: the probe inside the box
  EXPECT_EQ(tag, 8);
  tag = 99;
  editor->getTagAt(60, 30, tag);  // the box itself is no control: left as given
  EXPECT_EQ(tag, 99);

  host.takeClicks = true;
  // When the host takes the click, the frame reports it as used with no moves or release to
  // follow, and the probe does not see it.
  EXPECT_EQ(kit.down(5, 5, kRButton | kShift), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
  EXPECT_TRUE(probe(0)->downs.empty());
  host.takeClicks = false;
  kit.down(5, 5, kRButton);
  kit.up(5, 5, kRButton);
  EXPECT_EQ(probe(0)->downs.size(), 1u);
  kit.click(36, 6);
  EXPECT_EQ(probe(1)->downs.size(), 1u);
  // The three offers are the click that was taken, the one that was refused and the one on the
  // nested probe. Each carries event 0 and the tag of the control; the release adds no entry.
  EXPECT_EQ(host.events, (std::vector<std::pair<int32_t, int32_t>>{{0, 6}, {0, 6}, {0, 8}}));
  kit.click(100, 100);  // nothing there: not offered
  EXPECT_EQ(host.events.size(), 3u);

  // Other frame events go to the host as well. The size change arrives as event 1, and the host's
  // own answer, 0 here, is returned.
  EXPECT_EQ(editor->frameCallback(kFrameEventSizeChanged, 0), 0);
  EXPECT_EQ(host.events.back(), (std::pair<int32_t, int32_t>(1, 0)));
  // Without a callback the answer is 0, so clicks go on to the controls. Clearing it also matters
  // for lifetime: the host object is a local and is gone before the fixture's editor is.
  editor->setHostCallback(nullptr);
  EXPECT_EQ(editor->frameCallback(kFrameEventMouseDown, 6), 0);
}

TEST_F(EditorBase, TheWheelReachesTheViewUnderThePointerDuringADrag) {
  editor->openWith("<ui><Probe n=1 width=20 height=20/><Probe n=2 x=30 width=20 height=20/></ui>");
  KitHarness kit(*editor->getCGFrame());
  kit.down(5, 5);
  // The first probe took the press and holds the drag, yet the wheel is aimed by position, and x =
  // 35 lies within the second probe, which spans 30 to 50.
  kit.move(35, 5, kLButton);
  EXPECT_TRUE(kit.wheel(35, 5, 1.0f, kLButton));
  EXPECT_FLOAT_EQ(probe(1)->wheel, 1.0f);
  EXPECT_FLOAT_EQ(probe(0)->wheel, 0.0f);
  kit.up(35, 5);
  EXPECT_FALSE(kit.wheel(100, 100, 1.0f));  // no child there
  // An open modal view takes every turn, wherever the pointer is.
  auto* modal = new Probe(CRect(200, 200, 220, 220), nullptr, 9);
  // The modal probe lies at (200, 200), far from the turn at (5, 5), so only its modal state can
  // bring the wheel to it. The probe under the pointer must get nothing.
  editor->getCGFrame()->setModalView(modal);
  EXPECT_TRUE(kit.wheel(5, 5, -2.0f));
  EXPECT_FLOAT_EQ(modal->wheel, -2.0f);
  EXPECT_FLOAT_EQ(probe(0)->wheel, 0.0f);
  // The frame has to let go of the modal view before the test releases it, so that it is not left
  // holding a destroyed view.
  editor->getCGFrame()->setModalView(nullptr);
  modal->forget();
}

TEST_F(EditorBase, TheLayoutBuilderKeepsDocumentOrderAndSkipsWhatItCannotBuild) {
  // Capturing starts before the layout is built, because the builder writes its messages to stderr
  // while it builds.
  testing::internal::CaptureStderr();
  editor->openWith(
      "<ui><Probe n=1 x=1 y=2 width=3 height=4/>"
      "<Probe n=2 x=5 width=5 height=5><Probe n=3/></Probe>"
      "<CViewContainer width=50 height=50><Probe n=4/></CViewContainer>"
      "<Unknown><Probe n=5/></Unknown>"
      "<Probe n=6 x=\"10\" y=10 width=10 height=10/>"
      "<Probe n=7 x=10 y=-5 width=2147483647 height=-2147483648/></ui>");
  // There is a single message, for the child placed inside the second probe, which was built but
  // is no container. The elements the factory refuses are skipped without one.
  const std::string messages = testing::internal::GetCapturedStderr();
  EXPECT_EQ(messages,
            "XML is wrong! Trying to add child controls to a non ViewContainer class. Did you forget a /?\n");
  // The factory was offered the container and the unknown class, and none of their children.
  EXPECT_EQ(editor->offered,
            (std::vector<std::string>{"Probe", "Probe", "CViewContainer", "Unknown", "Probe", "Probe"}));
  // Probes 1, 2, 6 and 7 are built; 3, 4 and 5 sit inside something that cannot take them. The
  // survivors keep their order in the text, so index 2 belongs to tag 6.
  ASSERT_EQ(editor->getControlCount(), 4);
  EXPECT_EQ(editor->getControlTag(0), 1);
  EXPECT_EQ(editor->getControlTag(1), 2);
  EXPECT_EQ(editor->getControlTag(2), 6);
  // Width and height are added to the origin, so 1 + 3 = 4 and 2 + 4 = 6.
  EXPECT_EQ(editor->getControl(0)->getViewSize(), CRect(1, 2, 4, 6));
  // A quoted x="10" reads the same as a bare one. For the probe after it, 10 + 2147483647 would
  // pass the upper end of the int range and -5 - 2147483648 the lower one.
  EXPECT_EQ(editor->getControl(2)->getViewSize(), CRect(10, 10, 20, 20));
  // Edges beyond the int range stop at its ends.
  EXPECT_EQ(editor->getControl(3)->getViewSize(), CRect(10, -5, INT32_MAX, INT32_MIN));
  // Compares with an absolute number, so it also depends on earlier tests having released all of
  // their probes.
  EXPECT_EQ(liveProbes, 4);
}

TEST_F(EditorBase, AViewWithoutAParentIsReportedAndReleased) {
  editor->openWith("<ui/>");
  std::string text = "<ui><Probe tag=kGUISetup/></ui>";
  XmlDocumentPtr document(parseXml(text.data(), text.size()));
  testing::internal::CaptureStderr();
  const int before = liveProbes;
  // Passes null where the parent container belongs. The probe is created before the missing parent
  // is noticed, so the builder has to release it again, and the live count must come back to its
  // earlier value.
  editor->buildViews(document->child, editor->getCGFrame(), nullptr, editor);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Something very odd happened. name=Probe, tag=" +
                                                        std::to_string(tagNumberOf("kGUISetup")) + "\n");
  EXPECT_EQ(liveProbes, before);
}

TEST_F(EditorBase, TagNamesGoThroughTheCaseSensitiveRegistry) {
  // The second tag differs from the first only in case and is therefore unknown. Quotes around a
  // name make no difference, and an unknown name and a missing tag both give -1, though the
  // control is built all the same.
  editor->openWith(
      "<ui><Probe tag=kGUISetup/><Probe tag=KGUISETUP/><Probe tag=\"kBand1Gain\"/><Probe/></ui>");
  ASSERT_EQ(editor->getControlCount(), 4);
  EXPECT_EQ(editor->getControlTag(0), tagNumberOf("kGUISetup"));
  // Makes sure the name is really registered. Without this, two failed lookups would both give -1
  // and the comparison above would pass.
  EXPECT_NE(editor->getControlTag(0), -1);
  EXPECT_EQ(editor->getControlTag(1), -1);
  EXPECT_EQ(editor->getControlTag(2), tagNumberOf("kBand1Gain"));
  EXPECT_EQ(editor->getControlTag(3), -1);
}

TEST_F(EditorBase, NullOrEmptyTextsAndMissingLayoutsBuildNothing) {
  // A missing layout is no reason to stay closed: the frame is still made, has no views and
  // reports its events to the editor.
  editor->openLayout(nullptr, "no such layout");
  ASSERT_NE(editor->getCGFrame(), nullptr);
  EXPECT_EQ(editor->getCGFrame()->getNbViews(), 0);
  EXPECT_EQ(editor->getCGFrame()->getFrameCallback(), editor);
  EXPECT_EQ(AEffGUIEditor::knobMode, kLinearMode);
  // The null pointer comes with a length of 10 and the valid text below with a length of 0, so
  // each has to be refused on its own account.
  editor->buildFromText(nullptr, 10);
  std::string text = "<ui><Probe/></ui>";
  editor->buildFromText(text.data(), 0);
  EXPECT_EQ(editor->getCGFrame()->getNbViews(), 0);
  std::string broken = "<ui><Probe n=1/><Probe";
  editor->buildFromText(broken.data(), broken.size());  // what was read before the error is built
  EXPECT_EQ(editor->getControlCount(), 1);
}

TEST(MenuEntries, TypedLineBreaksSplitALayoutText) {
  struct Case {
    // In the C++ source a doubled backslash and n stand for two typed characters, not a line
    // break, and that pair is what splits the text. It separates entries and does not end them, so
    // a trailing pair leaves one last empty entry.
    const char* text;
    std::vector<std::string> entries;
  } cases[] = {{"a\\nb\\nc", {"a", "b", "c"}}, {"a\\n", {"a", ""}}, {"single", {"single"}}};
  for (const Case& c : cases) {
    auto* menu = new COptionMenu(CRect(0, 0, 10, 10), nullptr, 0);
    addMenuEntries(menu, c.text);
    std::vector<std::string> got;
    for (int32_t i = 0; i < menu->getNbEntries(); ++i) got.push_back(menu->getEntry(i)->getTitle());
    EXPECT_EQ(got, c.entries) << c.text;
    menu->forget();
  }
  // A null menu must be accepted and ignored.
  addMenuEntries(nullptr, "a");
}

TEST_F(EditorBase, KitElementNamesMatchWithoutRegardToCase) {
  // Case is ignored for the element names only: the second button is built, but its tag KGUISETUP
  // stays unknown and gives -1. The third button is no container, so the probe inside it is
  // dropped without being offered to the factory, and the count stays at 3.
  editor->openWith(
      "<ui><ckickbutton2 tag=kGUISetup x=1 y=2 width=20 height=10 heightofoneimage=10/>"
      "<CKickButton2 tag=KGUISETUP width=20 height=10/>"
      "<CKickButton2 width=20 height=10><Probe/></CKickButton2></ui>");
  ASSERT_EQ(editor->getControlCount(), 3);
  auto* kick = dynamic_cast<CKickButton*>(editor->getControl(0));
  ASSERT_NE(kick, nullptr);
  EXPECT_EQ(kick->getTag(), tagNumberOf("kGUISetup"));
  EXPECT_EQ(kick->getHeightOfOneImage(), 10);
  EXPECT_EQ(kick->getViewSize(), CRect(1, 2, 21, 12));
  EXPECT_EQ(kick->getListener(), editor);
  EXPECT_EQ(editor->getControl(1)->getTag(), -1);
  EXPECT_TRUE(editor->offered.empty()) << "kit elements never reach the factory";
}

TEST_F(EditorBase, KitElementsTakeTheAttributesOfTheirRows) {
  CDIB* skin = getBitmap(101);  // any skin image of a known size will do
  ASSERT_NE(skin, nullptr);
  // The expected counts are worked out from the image's real height, so the test does not depend
  // on the size of that skin image.
  const int32_t h = skin->getHeight(), w = skin->getWidth();
  ASSERT_GT(h, 0);
  editor->openWith(
      "<ui><CAnimKnob background=101 width=10 height=3/>"
      "<CAnimKnob2 background=101 width=10 height=3 heightofoneimage=2 subpixmaps=99/>"
      "<CAnimKnob2 width=10 height=3 heightofoneimage=2 subpixmaps=7/>"
      "<CVerticalSwitch background=101 width=10 height=3/>"
      "<CHorizontalSwitch2 background=101 width=10 height=3 subpixmaps=4 heightofoneimage=5 maxpositions=3/>"
      "<CVerticalSlider minpos=1 maxpos=20 style=4 width=10 height=30/>"
      "<CHorizontalSlider2 offsetx=3 offsety=4 rangehandle=17 width=30 height=10/>"
      "<CTextEdit txt=\"hello\" width=30 height=10/>"
      "<CAnimKnob width=10 height=0/>"
      "<CKnob xoff=2 yoff=3 width=10 height=10/>"
      "<CGViewContainer hide=TRUE width=5 height=5/><CGViewContainer hide=0 width=5 height=5/></ui>");
  // The layout has twelve elements, but the two containers at the end are not controls, which
  // leaves ten in the registry.
  ASSERT_EQ(editor->getControlCount(), 10);
  auto* knob = dynamic_cast<CAnimKnob*>(editor->getControl(0));
  ASSERT_NE(knob, nullptr);
  // Without a given image height the view's own height of 3 is used, and the number of images is
  // how many of those fit into the background's height.
  EXPECT_EQ(knob->getNumSubPixmaps(), h / 3);
  EXPECT_EQ(knob->getHeightOfOneImage(), 3);
  EXPECT_FALSE(knob->getInverseBitmap());
  // When there is a background, its height divided by the given image height decides, so the
  // subpixmaps=99 in the layout is overruled. The knob after it has no background to measure, and
  // there the given 7 stands.
  EXPECT_EQ(dynamic_cast<CAnimKnob*>(editor->getControl(1))->getNumSubPixmaps(), h / 2);
  EXPECT_EQ(dynamic_cast<CAnimKnob*>(editor->getControl(2))->getNumSubPixmaps(), 7);  // no background
  auto* vertical = dynamic_cast<CVerticalSwitch*>(editor->getControl(3));
  ASSERT_NE(vertical, nullptr);
  // A switch without numbers of its own gets as many positions as it has images.
  EXPECT_EQ(vertical->getNumSubPixmaps(), h / 3);
  EXPECT_EQ(vertical->getNumPositions(), h / 3);
  auto* horizontal = dynamic_cast<CHorizontalSwitch*>(editor->getControl(4));
  ASSERT_NE(horizontal, nullptr);
  // The numbered switch form takes its three numbers as written and does not derive the count from
  // the background, unlike the numbered knob above.
  EXPECT_EQ(horizontal->getNumSubPixmaps(), 4);
  EXPECT_EQ(horizontal->getHeightOfOneImage(), 5);
  EXPECT_EQ(horizontal->getNumPositions(), 3);
  (void)w;
  auto* slider = dynamic_cast<CVerticalSlider*>(editor->getControl(5));
  ASSERT_NE(slider, nullptr);
  // The mask looks at two bits only: whatever style the layout gives, a vertical slider must have
  // its direction set, and here the left edge as its start.
  EXPECT_EQ(slider->getStyle() & (kVertical | kLeft), kVertical | kLeft);
  auto* slider2 = dynamic_cast<CHorizontalSlider*>(editor->getControl(6));
  ASSERT_NE(slider2, nullptr);
  EXPECT_EQ(slider2->getOffsetHandle(), CPoint(3, 4));
  EXPECT_EQ(slider2->getRangeHandle(), 17);
  EXPECT_TRUE(slider2->getStyle() & kHorizontal);
  EXPECT_STREQ(dynamic_cast<CTextEdit*>(editor->getControl(7))->getText(), "hello");
  EXPECT_EQ(dynamic_cast<CAnimKnob*>(editor->getControl(8))->getNumSubPixmaps(), 0);  // zero divisor
  CFrame* frame = editor->getCGFrame();
  // The frame's children include the ten controls, so the two containers are reached by counting
  // back from the end. The attribute hides on TRUE and does not on 0.
  auto* hidden = dynamic_cast<CGViewContainer*>(frame->getView(frame->getNbViews() - 2));
  auto* shown = dynamic_cast<CGViewContainer*>(frame->getView(frame->getNbViews() - 1));
  ASSERT_TRUE(hidden != nullptr && shown != nullptr);
  EXPECT_TRUE(hidden->isHidden());
  EXPECT_FALSE(hidden->isVisible());
  EXPECT_FALSE(shown->isHidden());
}

TEST_F(EditorBase, FileSelectionAsksTheChooserAndCopiesTheAnswer) {
  editor->openWith("<ui/>");
  // Stands in for the system's file dialog. The answers are queued up front and used in order, one
  // for each selection made below.
  KitHarness kit(*editor->getCGFrame());
  kit.files().answer("/presets/warm.hvp");
  kit.files().answerCancel();
  kit.files().answer(std::string(40, 'p'));
  // Starts with a known text, so a selection that failed to write the path would be noticed.
  char path[kFileSelectorPathSize] = "untouched";
  EXPECT_EQ(runFileSelectorWithPath(&effect, true, "Load preset", "/presets", path, "hvp"), 1);
  EXPECT_STREQ(path, "/presets/warm.hvp");
  ASSERT_EQ(kit.files().requests.size(), 1u);
  // This refers into the list of requests, so all checks on it are made before the next selection
  // adds to that list.
  const CFileSelect& asked = kit.files().requests[0];
  EXPECT_EQ(asked.command, kFileLoad);
  EXPECT_EQ(asked.title, "Load preset");
  EXPECT_EQ(asked.initialPath, "/presets");
  ASSERT_EQ(asked.fileTypes.size(), 1u);
  EXPECT_EQ(asked.fileTypes[0].dosType, "hvp");
  EXPECT_EQ(asked.fileTypes[0].unixType, "hvp");
  EXPECT_EQ(asked.fileTypes[0].macType, "hvp");

  const CFileType bank{"Bank", "", "hvk", "hvk", "", ""};
  // The queued cancel gives the result 0 and empties the path, so the earlier file name cannot be
  // mistaken for a new choice. Passing false asks for saving instead of loading.
  EXPECT_EQ(runFileSelector(&effect, false, "Save bank", "", path, bank), 0);
  EXPECT_STREQ(path, "");
  EXPECT_EQ(kit.files().requests[1].command, kFileSave);
  // The queued answer has 40 characters and the buffer 8 bytes, so 7 of them fit with the
  // terminator. The selection still counts as made, and the size must be passed for the cut to
  // happen in the right place.
  char shortPath[8];
  EXPECT_EQ(runFileSelector(&effect, true, "Load", "", shortPath, bank, sizeof shortPath), 1);
  EXPECT_STREQ(shortPath, "ppppppp");
}

TEST_F(EditorBase, DisplayElementsTakeTheirImagesAndAreas) {
  const int32_t h = getBitmap(101)->getHeight();
  editor->openWith(
      "<ui><CMovieBitmap background=101 width=10 height=4 tag=kGUISetup/>"
      "<CAutoAnimation background=101 width=10 height=4/>"
      "<CAutoAnimation2 heightofoneimage=6 subpixmaps=5 width=10 height=4/>"
      "<CSplashScreen background=101 dleft=50 dright=10 dtop=5 dbottom=40 width=10 height=10/>"
      "<CVuMeter on=101 off=101 nbled=12 style=1 width=10 height=40 tag=kGUISetup/>"
      "<CParamDisplay style=32 width=20 height=10 tag=kGUISetup/></ui>");
  ASSERT_EQ(editor->getControlCount(), 6);
  auto* movie = dynamic_cast<CMovieBitmap*>(editor->getControl(0));
  ASSERT_NE(movie, nullptr);
  // The view's height of 4 serves as the image height, and the whole images in the background give
  // the count.
  EXPECT_EQ(movie->getNumSubPixmaps(), h / 4);
  EXPECT_EQ(movie->getHeightOfOneImage(), 4);
  EXPECT_EQ(movie->getTag(), tagNumberOf("kGUISetup"));
  auto* animation = dynamic_cast<CAutoAnimation*>(editor->getControl(1));
  ASSERT_NE(animation, nullptr);
  // The range is the image height times the number of images. Dividing first drops a last image
  // that is not complete. The second animation has no background and uses its attributes: 6 * 5 =
  // 30.
  EXPECT_EQ(animation->getAnimationRange(), int64_t(4) * (h / 4));
  EXPECT_FALSE(animation->isWindowOpened());
  EXPECT_EQ(dynamic_cast<CAutoAnimation*>(editor->getControl(2))->getAnimationRange(), 30);
  auto* splash = dynamic_cast<CSplashScreen*>(editor->getControl(3));
  ASSERT_NE(splash, nullptr);
  // The attributes stand as left, right, top, bottom in the layout, while the rectangle takes
  // left, top, right, bottom.
  EXPECT_EQ(splash->getSplashRect(), CRect(10, 5, 50, 40));
  auto* meter = dynamic_cast<CVuMeter*>(editor->getControl(4));
  ASSERT_NE(meter, nullptr);
  EXPECT_EQ(meter->getNbLed(), 12);
  EXPECT_EQ(meter->getStyle(), 1);
  EXPECT_NE(meter->getOnBitmap(), nullptr);
  // The meter and the parameter display only show values, so they are given no listener, unlike
  // the kick button, whose listener is the editor.
  EXPECT_EQ(meter->getListener(), nullptr);
  EXPECT_NE(meter->getTag(), tagNumberOf("kGUISetup")) << "a meter takes no tag";
  auto* display = dynamic_cast<CParamDisplay*>(editor->getControl(5));
  ASSERT_NE(display, nullptr);
  EXPECT_EQ(display->getStyle(), 32);
  EXPECT_EQ(display->getListener(), nullptr);
}

TEST(EditorLifetime, TheLastEditorReleasesTheCachesAndClosesWhatIsOpen) {
  // The counts are compared with what was there at the start, so editors left alive elsewhere do
  // not disturb the test.
  const int32_t editorsBefore = VGEditor::liveEditorCount();
  const int32_t oleBefore = oleInitializeCount();
  // Held by pointer so that the test can choose when each effect, and with it its editor, is
  // destroyed.
  auto first = std::make_unique<Effect>();
  auto second = std::make_unique<Effect>();
  auto* a = new Editor(first.get());
  // Not kept in a variable because the effect takes ownership of the editor. Both counters go up
  // with the editor's creation, before any layout is opened.
  new Editor(second.get());
  EXPECT_EQ(VGEditor::liveEditorCount(), editorsBefore + 2);
  EXPECT_EQ(oleInitializeCount(), oleBefore + 2);
  a->openWith("<ui><Probe n=1/></ui>");
  // Ensures that the cache holds at least one entry, so the later checks on its size have
  // something to lose.
  getBitmap(9999);  // a number without a resource is cached all the same
  ASSERT_GT(bitmapCache().size(), 0u);
  const int probes = liveProbes;
  // Destroying the effect destroys its editor, which has to close its own frame first; the probe
  // count falling by one shows that the views went too.
  first.reset();  // the effect goes with its editor still open
  EXPECT_EQ(liveProbes, probes - 1);
  EXPECT_GT(bitmapCache().size(), 0u) << "the second editor still uses the caches";
  second.reset();
  EXPECT_EQ(VGEditor::liveEditorCount(), editorsBefore);
  EXPECT_EQ(oleInitializeCount(), oleBefore);
  // The caches are emptied when the count of live editors reaches zero. If others existed before
  // this test, the count does not get there and the cache may rightly still hold entries.
  if (editorsBefore == 0) {
    EXPECT_EQ(bitmapCache().size(), 0u);
  }
}

}  // namespace
