/*
 * Builds a small scene of controls and plain views inside one panel. User input changes a control,
 * which reports to the swatch as its listener; the swatch recolours itself for menu choices and
 * forwards the report to the outside observer. Views draw from their own state and clear their
 * dirty flag at the end of draw. Creation order matters, since it decides both what is painted on
 * top and what is torn down last.
 */
#include "DemoScene.h"

#include "platform/gui/CControl.h"
#include "platform/gui/CDrawContext.h"
#include "platform/gui/COptionMenu.h"
#include "platform/gui/CTextEdit.h"

namespace kitdemo {

using namespace VSTGUI;

namespace {

const CColor kPanelColour = MakeCColor(40, 48, 60);
const CColor kTrackColour = MakeCColor(20, 20, 24);
const CColor kAccent = MakeCColor(87, 133, 166);

// Drag up or turn the wheel to raise the value; the lower part of the track fills with it.
class DemoSlider : public CControl {
 public:
  using CControl::CControl;
  void draw(CDrawContext* context) override {
    context->setFillColor(kTrackColour);
    context->fillRect(size);
    // Treats value as a fraction from 0 to 1: at 0.5 a track 100 high is filled 50 up from its
    // bottom edge.
    const CCoord fill = static_cast<CCoord>(value * size.height());
    context->setFillColor(kAccent);
    context->fillRect(CRect(size.left, size.bottom - fill, size.right, size.bottom));
    context->setFrameColor(kWhiteCColor);
    context->drawRect(size);
    setDirty(false);
  }
  CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override {
    if (!(buttons & kLButton)) return kMouseEventNotHandled;
    // A click that resets to the default ends here, before beginEdit. It asks for no move or up
    // events, so onMouseUp has no edit of this slider's to close.
    if (checkDefaultValue(buttons)) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    lastY_ = where.v;
    beginEdit();
    return kMouseEventHandled;
  }
  CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override {
    if (!(buttons & kLButton)) return kMouseEventHandled;
    // Vertical coordinates grow downwards, so moving up gives a positive difference. Dragging the
    // full height changes the value by 1; 10 up on a track 100 high adds 0.1.
    value += static_cast<float>(lastY_ - where.v) / size.height();
    // Each move is measured from the previous one, not from the press. After overshooting an end,
    // the value therefore responds as soon as the drag turns back.
    lastY_ = where.v;
    bounceValue();
    if (isDirty() && listener != nullptr) listener->valueChanged(this);
    return kMouseEventHandled;
  }
  CMouseEventResult onMouseUp(CPoint&, const CButtonState&) override {
    endEdit();
    return kMouseEventHandled;
  }
  bool onWheel(const CPoint&, const float& distance, const CButtonState&) override {
    value += distance * wheelInc;
    bounceValue();
    setDirty();
    return true;
  }

 private:
  CCoord lastY_ = 0;
};

// Click to switch; it lights up while the pointer is over it.
class DemoToggle : public CControl {
 public:
  using CControl::CControl;
  void draw(CDrawContext* context) override {
    context->setFillColor(value > 0.5f ? kAccent : kTrackColour);
    context->setFrameColor(hover_ ? kYellowCColor : kWhiteCColor);
    context->drawRect(size, kDrawFilledAndStroked);
    context->setFont(kNormalFontSmall);
    context->setFontColor(kWhiteCColor);
    context->drawString(value > 0.5f ? "On" : "Off", size);
    setDirty(false);
  }
  CMouseEventResult onMouseDown(CPoint&, const CButtonState& buttons) override {
    if (!(buttons & kLButton)) return kMouseEventNotHandled;
    // The whole edit happens within the press: begin, change, report, end. That is why no up event
    // is requested.
    beginEdit();
    value = value > 0.5f ? 0.f : 1.f;
    if (listener != nullptr) listener->valueChanged(this);
    endEdit();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
  }
  CMouseEventResult onMouseEntered(CPoint&, const CButtonState&) override {
    hover_ = true;
    // Hovering leaves value alone, so the redraw for the new frame colour has to be requested
    // explicitly.
    setDirty();
    return kMouseEventHandled;
  }
  CMouseEventResult onMouseExited(CPoint&, const CButtonState&) override {
    hover_ = false;
    setDirty();
    return kMouseEventHandled;
  }

 private:
  bool hover_ = false;
};

// Transparent because only the glyphs are painted; the panel behind must show through around them.
class DemoLabel : public CView {
 public:
  DemoLabel(const CRect& r, const char* text) : CView(r), text_(text) { setTransparency(true); }
  void draw(CDrawContext* context) override {
    context->setFont(kNormalFontSmall);
    context->setFontColor(kWhiteCColor);
    context->drawString(text_, size, false, kLeftText);
    setDirty(false);
  }

 private:
  // Only the pointer is kept, so the text must outlive the view. buildScene passes a string
  // literal.
  const char* text_;
};

// A right-angled triangle with its square corner at the bottom left. The other half of the
// rectangle stays unpainted, hence the transparency.
class DemoTriangle : public CView {
 public:
  explicit DemoTriangle(const CRect& r) : CView(r) { setTransparency(true); }
  void draw(CDrawContext* context) override {
    const CPoint corners[] = {{size.left, size.bottom}, {size.right, size.bottom}, {size.left, size.top}};
    context->setFillColor(MakeCColor(166, 60, 40));
    context->drawPolygon(corners, 3, kDrawFilled);
    setDirty(false);
  }
};

// A white wash at alpha 128 of 255, about half opaque. It takes no mouse input, so it doesn't
// block the views it covers, and it is added after the slider, toggle, label and triangle so that
// it paints over them where they overlap.
class DemoVeil : public CView {
 public:
  explicit DemoVeil(const CRect& r) : CView(r) {
    setTransparency(true);
    setMouseEnabled(false);
  }
  void draw(CDrawContext* context) override {
    context->setFillColor(MakeCColor(255, 255, 255, 128));
    context->fillRect(size);
    setDirty(false);
  }
};

// The colour chosen in the menu. It is also the demo's listener: it repaints on a menu choice and passes
// every report on to the observer.
class DemoSwatch : public CView, public CControlListener {
 public:
  // The observer may be null, and each use tests for that. It is not owned and must stay valid as
  // long as controls can report.
  DemoSwatch(const CRect& r, CControlListener* observer) : CView(r), observer_(observer) {}
  void draw(CDrawContext* context) override {
    context->setFillColor(colour_);
    context->setFrameColor(kWhiteCColor);
    context->drawRect(size, kDrawFilledAndStroked);
    setDirty(false);
  }
  void valueChanged(CControl* control) override {
    // A menu's value is the index of its chosen entry. Other controls pass through here too: a
    // slider at 0.7 also gives 0, so the tag must be tested before the index is taken as a colour.
    const int32_t index = static_cast<int32_t>(control->getValue());
    // Ticks are the owner's to move: the chosen entry alone is ticked in its menu.
    if (auto* menu = dynamic_cast<COptionMenu*>(control)) menu->checkEntryAlone(index);
    // The tag tells the two menus apart: index 1 is green in the main menu but magenta in the
    // submenu. Indices outside the colour entries leave the swatch as it is.
    if (control->getTag() == kMenuTag && index >= 0 && index < 2)
      setColour(index == 0 ? kRedCColor : kGreenCColor);
    if (control->getTag() == kMoreTag && index >= 0 && index < 3) {
      const CColor more[] = {kCyanCColor, kMagentaCColor, kYellowCColor};
      setColour(more[index]);
    }
    if (observer_ != nullptr) observer_->valueChanged(control);
  }
  void controlBeginEdit(CControl* control) override {
    if (observer_ != nullptr) observer_->controlBeginEdit(control);
  }
  void controlEndEdit(CControl* control) override {
    if (observer_ != nullptr) observer_->controlEndEdit(control);
  }

 private:
  void setColour(const CColor& c) {
    colour_ = c;
    setDirty(true);
  }
  CColor colour_ = kRedCColor;
  CControlListener* observer_;
};

// The layout rectangles share the panel's coordinate space, while a container's children are
// placed relative to its corner. With a panel at left 10, a view at left 30 gets 20.
CRect inPanel(const CRect& r) {
  CRect local = r;
  local.offset(-kPanel.left, -kPanel.top);
  return local;
}

}  // namespace

// Views made with new are handed over by addView, the panel to the frame and the rest to the
// panel, so nothing is deleted here. The observer is only borrowed and may be null.
void buildScene(CFrame& frame, CControlListener* observer) {
  frame.setBackgroundColor(kBlackCColor);
  auto* panel = new CViewContainer(kPanel, &frame);
  panel->setBackgroundColor(kPanelColour);
  frame.addView(panel);
  // First in the panel, so that it is the last to go when the panel empties: the controls report to it.
  auto* swatch = new DemoSwatch(inPanel(kSwatch), observer);
  panel->addView(swatch);
  auto* slider = new DemoSlider(inPanel(kSlider), swatch, kSliderTag);
  slider->setValue(0.5f);
  slider->setDefaultValue(0.5f);
  slider->setWheelInc(0.05f);
  panel->addView(slider);
  panel->addView(new DemoToggle(inPanel(kToggle), swatch, kToggleTag));
  panel->addView(new DemoLabel(inPanel(kLabel), "Halvorstine kit: drag, click, wheel"));
  panel->addView(new DemoTriangle(inPanel(kTriangle)));
  panel->addView(new DemoVeil(inPanel(kVeil)));

  auto* menu = new COptionMenu(inPanel(kMenu), swatch, kMenuTag, nullptr, nullptr, kCheckStyle);
  menu->addEntry("Red");
  menu->addEntry("Green");
  menu->addSeparator();
  // The submenu opens from its parent's entry, so it needs no rectangle and is not added to the
  // panel. It has its own tag but the same listener.
  auto* more = new COptionMenu(CRect(), swatch, kMoreTag, nullptr, nullptr, kCheckStyle);
  more->addEntry("Cyan");
  more->addEntry("Magenta");
  more->addEntry("Yellow");
  menu->addEntry(more, "More");
  more->forget();  // the menu keeps its own reference
  // Value and tick are separate, so both are set. Entry 0 is Red, matching the swatch's initial
  // colour.
  menu->setValue(0.f);
  menu->checkEntry(0, true);
  menu->setBackColor(MakeCColor(230, 230, 230));
  panel->addView(menu);

  auto* text = new CTextEdit(inPanel(kTextEdit), swatch, kTextTag, "Edit me");
  panel->addView(text);
}

}  // namespace kitdemo
