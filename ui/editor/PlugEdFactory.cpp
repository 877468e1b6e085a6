// The editor's view factory: the layout elements the builder does not know itself become the framework's
// widgets, the equaliser's views and the setup pages. One row per element name, compared without regard
// to case in table order; nothing of an element's attributes is validated (a missing image or font is
// passed on as null, and the view then draws nothing for it).
#include <strings.h>

#include <new>
#include <vector>

#include "core/Plug.h"
#include "core/TagRegistry.h"
#include "platform/gui/CFrame.h"
#include "platform/gui/CTextLabel.h"
#include "ui/editor/PlugEd.h"
#include "ui/editor/Preferences.h"
#include "ui/editor/UIPreferences.h"
#include "ui/editor/SetupWindow.h"
#include "ui/editor/SetupWizard.h"
#include "ui/framework/Buttons.h"
#include "ui/framework/CDIB.h"
#include "ui/framework/CEQKnob.h"
#include "ui/framework/CEQSlider.h"
#include "ui/framework/CEQText.h"
#include "ui/framework/Containers.h"
#include "ui/framework/KickButton.h"
#include "ui/framework/Menus.h"
#include "ui/framework/Pages.h"
#include "ui/framework/ResourceCache.h"
#include "ui/framework/ScrollBox.h"
#include "ui/views/AnalyserButton.h"
#include "ui/views/BandButton.h"
#include "ui/views/BandStrips.h"
#include "ui/views/EQGraph.h"
#include "ui/views/IRGraph.h"
#include "ui/views/Keyboard.h"
#include "ui/views/MeterSection.h"
#include "ui/views/Meters.h"
#include "ui/views/PhaseGraph.h"
#include "ui/views/RoutingMatrix.h"

using namespace VSTGUI;

namespace {

// Fixed images and font of the factory's rows.
constexpr int32_t kFontStrip = 101;
constexpr int32_t kKnobStrip = 700;
constexpr const char* kPageFont = "FUTURAB";
// The wizard's title bar (logo and fill), picture and previews.
constexpr int32_t kWizardBar = 900;
constexpr int32_t kWizardLogo = 901;
constexpr int32_t kWizardPicture = 902;
constexpr int32_t kWizardPreviews = 903;
// The keyboard marks every band.
constexpr int32_t kBandsShown = 32;

// What one row reads: the builder's arguments and the element's attributes.
struct Inputs {
  PlugEd& editor;
  const CRect& rect;
  CControlListener* listener;
  int32_t tag;
  CFrame* frame;
  const CPoint& offset;
  const CPoint& secondOffset;
  char** attributes;

  Plug* effect() const { return &editor.plug(); }
  CDIB* bitmap(const char* name) const { return editor.getAttributeBitmap(attributes, name); }
  int32_t number(const char* name) const { return editor.getAttributeInt(attributes, name); }
  bool flag(const char* name) const { return editor.getAttributeBool(attributes, name); }
  const char* text(const char* name) const { return editor.getAttribute(attributes, name); }
  // An alternate tag by its registry name; -1 when absent or unregistered.
  int32_t altTag() const { return tagRegistry().indexOf(text("alttag")); }
};

// The settings every nPage-like row shares: transparent, so the parent's picture shows where the page
// has no background.
template <class Page>
Page* transparent(Page* page) {
  page->setTransparency(true);
  return page;
}

template <class Slider>
CView* makeSlider(const Inputs& in) {
  return new Slider(in.rect, in.listener, in.tag, in.secondOffset, in.number("rangehandle"),
                    in.bitmap("handle"), in.bitmap("background"), getBitmap(kFontStrip), &in.editor,
                    in.offset, in.number("style"));
}

template <class Page>
CView* makePage(const Inputs& in) {
  return transparent(new Page(in.rect, in.frame, in.bitmap("background"), in.tag, in.number("pagenumber")));
}

CView* makeTiled(const Inputs& in, nTiled* tiled) {
  if (in.flag("clickthru")) {
    tiled->setMouseEnabled(false);
    tiled->setMouseableArea(CRect(0, 0, 0, 0));
  }
  return tiled;
}

CView* makeText(const Inputs& in, const CEQTextSettings& settings, bool withEditor) {
  return new CEQText(in.rect, in.listener, in.tag, getBitmap(kFontStrip), withEditor ? &in.editor : nullptr,
                     settings);
}

struct Row {
  const char* name;
  CView* (*make)(const Inputs& in);
};

const Row kRows[] = {
    {"nCGViewContainer",
     [](const Inputs& in) -> CView* { return new nCGViewContainer(in.rect, in.frame, in.flag("hide")); }},
    {"EQGraph",
     [](const Inputs& in) -> CView* {
       return new EQGraph(in.rect, in.tag, in.listener, in.effect(), in.bitmap("font"), in.bitmap("font2"));
     }},
    {"TextLabel",
     [](const Inputs& in) -> CView* {
       auto* label = new CTextLabel(in.rect, in.text("txt"), nullptr, 0);
       label->setFont(kNormalFontSmall);
       label->setFontColor(kWhiteCColor);
       label->setTransparency(true);
       return label;
     }},
    {"CEQKnob",
     [](const Inputs& in) -> CView* {
       return new CEQKnob(in.rect, in.listener, in.tag, kBandHoverBase, in.number("band"),
                          getBitmap(kKnobStrip));
     }},
    {"CEQText",
     [](const Inputs& in) -> CView* {
       return makeText(in, CEQTextSettings::layoutText(in.number("band")), true);
     }},
    {"CEQTextG",
     [](const Inputs& in) -> CView* {
       return makeText(in, CEQTextSettings::layoutTextG(in.number("band")), true);
     }},
    {"SOptionMenu",
     [](const Inputs& in) -> CView* {
       auto* menu = new SOptionMenu(in.rect, in.listener, in.tag, in.bitmap("background"), in.altTag());
       addMenuEntries(menu, in.text("txt"));
       return menu;
     }},
    {"SGroupMenu",
     [](const Inputs& in) -> CView* {
       return new SGroupMenu(in.rect, in.listener, in.tag, in.bitmap("background"), in.altTag(),
                             in.effect()->getNumOutputs());
     }},
    {"TOptionMenu",
     [](const Inputs& in) -> CView* {
       auto* menu = new TOptionMenu(in.rect, in.listener, in.tag);
       addMenuEntries(menu, in.text("txt"));
       return menu;
     }},
    {"CopyToMenu",
     [](const Inputs& in) -> CView* {
       auto* menu = new CopyToMenu(in.rect, in.listener, in.tag, in.bitmap("background"));
       addMenuEntries(menu, in.text("txt"));
       return menu;
     }},
    {"nVU",
     [](const Inputs& in) -> CView* { return new nVU(in.rect, in.listener, in.tag, in.bitmap("font")); }},
    {"nPage", &makePage<nPage>},
    {"nPageR", &makePage<nPageR>},
    {"nClickThruPage", &makePage<nClickThruPage>},
    {"nDraggablePage",
     [](const Inputs& in) -> CView* {
       return new nDraggablePageTiled(in.rect, in.frame, in.bitmap("background"), in.tag,
                                      in.number("pagenumber"));
     }},
    {"nPageSelect",
     [](const Inputs& in) -> CView* {
       auto* select = new nPageSelect(in.rect, in.listener, in.tag, nullptr);
       select->setSelectValue(in.number("val"));
       return select;
     }},
    {"nHighlightSheet",
     [](const Inputs& in) -> CView* {
       return new nHighlightSheet(in.rect, in.frame, in.tag, in.bitmap("highlight"), in.number("band"),
                                  in.number("num"));
     }},
    {"CEQVSlider", &makeSlider<CEQVSlider>},
    {"CEQHSlider", &makeSlider<CEQHSlider>},
    {"CPresetMenu",
     [](const Inputs& in) -> CView* {
       return new CPresetMenu(in.rect, in.listener, in.tag, nullptr, in.bitmap("background"),
                              in.bitmap("font"));
     }},
    {"BandButton",
     [](const Inputs& in) -> CView* {
       return new CBandButton(in.rect, in.listener, in.tag, in.altTag(), in.number("num"),
                              in.bitmap("background"));
     }},
    {"SetupWindow",
     [](const Inputs& in) -> CView* {
       return new SetupWindow(in.rect, in.tag, in.listener, getFont(kPageFont));
     }},
    {"nKickButton2",
     [](const Inputs& in) -> CView* {
       auto* button = new nKickButton(in.rect, in.listener, in.tag, in.number("heightOfOneImage"),
                                      in.bitmap("background"), CPoint(0, 0));
       button->setEnabled(true);
       return button;
     }},
    {"Preferences",
     [](const Inputs& in) -> CView* {
       return new Preferences(in.rect, in.listener, kGUIPrefsChange, in.effect(), getFont(kPageFont));
     }},
    {"UIPreferences",
     [](const Inputs& in) -> CView* {
       auto* page = new UIPreferences(in.rect, kGUIUIPrefsChange, in.listener, in.effect(),
                                      getFont(kPageFont), nullptr);
       // Locked from the first touch: binding adds the "open" flags.
       page->setTreeLock(&in.editor.prefsTreeMutex());
       page->setPrefsTree(in.editor.uiPrefs.get());
       in.editor.uiPreferencesPage = page;
       return page;
     }},
    {"TextDisplay",
     [](const Inputs& in) -> CView* { return makeText(in, CEQTextSettings::textDisplay(), false); }},
    {"CMovieButton3",
     [](const Inputs& in) -> CView* {
       return new CMovieButton3(in.rect, in.listener, in.tag, in.bitmap("background"));
     }},
    {"CMovieButton4",
     [](const Inputs& in) -> CView* {
       return new CMovieButton4(in.rect, in.listener, in.tag, in.bitmap("background"));
     }},
    {"nTiled",
     [](const Inputs& in) -> CView* {
       return makeTiled(in, new nTiled(in.rect, nullptr, in.tag, in.bitmap("background")));
     }},
    {"nTiledV",
     [](const Inputs& in) -> CView* {
       return makeTiled(in, new nTiledV(in.rect, nullptr, in.tag, in.bitmap("background")));
     }},
    {"BandStrips",
     [](const Inputs& in) -> CView* {
       auto* strips = new bandStrips(in.rect, in.frame, in.effect(), in.listener);
       in.editor.bandStripsView = strips;
       return strips;
     }},
    {"meterSection",
     [](const Inputs& in) -> CView* {
       auto* section = new meterSection(in.rect, in.frame, in.effect(), &in.editor, in.editor.layoutFlags);
       in.editor.meterSectionView = section;
       return section;
     }},
    {"nFaded", [](const Inputs& in) -> CView* { return new nFaded(in.rect, in.frame, in.tag); }},
    {"nTextDisplay",
     [](const Inputs& in) -> CView* {
       return new nTextDisplay(in.rect, in.tag, in.text("text"), getFont(kPageFont), 15.f, false, false,
                               0xFFFFFF);
     }},
    {"nTextDisplayC",
     [](const Inputs& in) -> CView* {
       return new nTextDisplay(in.rect, in.tag, in.text("text"), getFont(kPageFont), 12.f, true, false,
                               0xA6A6A6);
     }},
    {"nDarken", [](const Inputs& in) -> CView* { return new nDarken(in.rect, in.tag, in.listener); }},
    {"nScrollBox",
     [](const Inputs& in) -> CView* { return transparent(new nScrollBox(in.rect, in.frame, in.tag)); }},
    {"nTTMenu",
     [](const Inputs& in) -> CView* {
       auto* menu = new nTTMenu(in.rect, in.listener, in.tag);
       addMenuEntries(menu, in.text("txt"));
       return menu;
     }},
    {"PhaseGraph",
     [](const Inputs& in) -> CView* {
       return new PhaseGraph(in.rect, in.tag, in.listener, in.effect(), in.bitmap("font"),
                             in.bitmap("font2"));
     }},
    {"IRGraph",
     [](const Inputs& in) -> CView* {
       return new IRGraph(in.rect, in.tag, in.listener, in.effect(), in.bitmap("font"), in.bitmap("font2"));
     }},
    {"RoutingMatrix",
     [](const Inputs& in) -> CView* {
       return new RoutingMatrix(in.rect, in.listener, in.tag, in.effect(), getFont(kPageFont));
     }},
    {"nAnalyserButton",
     [](const Inputs& in) -> CView* {
       return new nAnalyserButton(in.rect, in.listener, in.tag, in.bitmap("background"), in.effect());
     }},
    {"Keyboard",
     [](const Inputs& in) -> CView* {
       return new nKeyboard(in.rect, in.listener, in.tag, in.effect(), kBandHoverBase, kBandsShown,
                            getBitmap(kFontStrip));
     }},
    {"SpecialArrows",
     [](const Inputs& in) -> CView* {
       return new SpecialArrows(in.rect, in.listener, in.tag, in.number("heightOfOneImage"),
                                in.bitmap("background"));
     }},
    {"SetupWizard",
     [](const Inputs& in) -> CView* {
       return new SetupWizard(in.rect, in.listener, in.tag, getBitmap(kWizardLogo), getBitmap(kWizardBar),
                              getFont(kPageFont), getBitmap(kWizardPicture), kGUIWizardCompleted,
                              getBitmap(kWizardPreviews));
     }},
};

}  // namespace

const std::vector<const char*>& viewFactoryNames() {
  static const std::vector<const char*> names = [] {
    std::vector<const char*> all;
    for (const Row& row : kRows) all.push_back(row.name);
    return all;
  }();
  return names;
}

CView* PlugEd::createView(const char* name, const CRect& rect, CControlListener* listener, int32_t tag,
                          CFrame* frame, const CPoint& offset, const CPoint& secondOffset,
                          char** attributes) {
  if (name == nullptr) return nullptr;
  const Inputs in{*this, rect, listener, tag, frame, offset, secondOffset, attributes};
  for (const Row& row : kRows) {
    if (strcasecmp(row.name, name) != 0) continue;
    try {
      return row.make(in);
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
  }
  return nullptr;
}
