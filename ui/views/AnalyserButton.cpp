#include "ui/views/AnalyserButton.h"

#include <cstdio>
#include <string>
#include <vector>

#include "core/InstanceRegistry.h"
#include "core/Plug.h"
#include "core/TagEnumeration.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CDrawContext.h"
#include "ui/views/EQGraph.h"

using namespace VSTGUI;

namespace {

constexpr int32_t kMenuStyle = 1025;
constexpr int32_t kOwnItems = 256;
constexpr const char* kTypeNames[] = {"Analyser",     "1/3 Octave",      "1/12 Octave",
                                      "Spectrograph", "Brightness Bars", "Brightness/Analyser"};

// Makes an entry current, ticked and the menu's value.
void mark(COptionMenu* menu, int32_t index) {
  if (menu == nullptr || menu->getEntry(index) == nullptr) return;
  menu->setCurrent(index);
  menu->checkEntry(index, true);
  menu->setValue(float(index));
}

const char* channelName(Plug* effect, int32_t channel) {
  const char* name = effect != nullptr ? effect->getChannelName(channel) : nullptr;
  return name != nullptr ? name : "";
}

}  // namespace

nAnalyserButton::nAnalyserButton(const CRect& size, CControlListener* listener, int32_t tag,
                                 CBitmap* background, Plug* effect)
    : COptionMenu(size, listener, tag, background, nullptr, kMenuStyle),
      notifyTag(kGUIAnalyserUpdated),
      effect(effect) {}

void nAnalyserButton::draw(CDrawContext* context) {
  if (background != nullptr && context != nullptr)
    background->draw(context, size, CPoint(0, value != 0.0f ? size.height() : 0));
  setDirty(false);
}

// ---- Mouse ----------------------------------------------------------------------------------------------

CMouseEventResult nAnalyserButton::onMouseDown(CPoint& where, const CButtonState& buttons) {
  if (buttons & (kRButton | kControl)) {
    valueAtMouseDown = value;
    return openMenus(where, buttons);
  }
  if (!(buttons & kLButton)) return kMouseEventNotHandled;
  valueAtMouseDown = value;
  beginEdit();
  onMouseMoved(where, buttons);
  return kMouseEventHandled;
}

CMouseEventResult nAnalyserButton::onMouseMoved(CPoint& where, const CButtonState& buttons) {
  if (!(buttons & kLButton)) return kMouseEventNotHandled;
  const float toggled = valueAtMouseDown != 0.0f ? 0.0f : 1.0f;
  const float next = size.pointInside(where) ? toggled : valueAtMouseDown;
  if (next != value) {
    value = next;
    if (listener != nullptr) listener->valueChanged(this);
    invalid();
  }
  return kMouseEventHandled;
}

CMouseEventResult nAnalyserButton::onMouseUp(CPoint&, const CButtonState&) {
  endEdit();
  return kMouseEventHandled;
}

// ---- Menus ----------------------------------------------------------------------------------------------

COptionMenu* nAnalyserButton::buildSourceMenu(CControlListener* menuListener, int32_t kind) {
  auto* menu = new COptionMenu(CRect(0, 0, 0, 0), menuListener, kind, nullptr, nullptr, kMenuStyle);
  const int32_t channels = effect != nullptr ? effect->getNumChannels() : 0;
  for (int32_t c = 0; c < channels; ++c) menu->addEntry(channelName(effect, c));
  for (int32_t c = 0; c < channels; ++c) {
    char text[300];
    std::snprintf(text, sizeof text, "%s (pre)", channelName(effect, c));
    menu->addEntry(text);
  }
  if (effect == nullptr) return menu;
  const InstanceRegistry& registry = instanceRegistry();
  const std::vector<std::string> names = registry.otherInstanceNames(effect);
  if (names.empty()) return menu;
  menu->addSeparator();
  for (int32_t i = 0; i < int32_t(names.size()); ++i) {
    auto* other = dynamic_cast<Plug*>(registry.otherInstance(effect, i));
    auto* sub = new COptionMenu(CRect(0, 0, 0, 0), menuListener, kind + kOwnItems * (i + 1), nullptr, nullptr,
                                kMenuStyle);
    const int32_t count = other != nullptr ? other->getNumChannels() : 0;
    for (int32_t c = 0; c < count; ++c) sub->addEntry(channelName(other, c));
    menu->addEntry(sub, names[std::size_t(i)].c_str());
    sub->forget();
  }
  return menu;
}

void nAnalyserButton::markSource(COptionMenu* menu, int32_t code) {
  if (menu == nullptr || code < 0) return;
  const int32_t instance = code / kOwnItems;
  const int32_t item = code % kOwnItems;
  if (instance == 0) {
    mark(menu, item);
    return;
  }
  // The other instances' submenus follow the 2C channel entries and the separator.
  const int32_t channels = effect != nullptr ? effect->getNumChannels() : 0;
  const int32_t entry = 2 * channels + 1 + (instance - 1);
  COptionMenu* sub = menu->getSubMenu(entry);
  if (sub == nullptr) return;
  mark(menu, entry);
  mark(sub, item);
}

CMouseEventResult nAnalyserButton::openMenus(CPoint& where, const CButtonState& buttons) {
  removeAllEntry();
  COptionMenu* primary = buildSourceMenu(this, kPrimaryMenu);
  markSource(primary, graph != nullptr ? graph->getPrimarySource() : -1);
  addEntry(primary, "Primary Signal");
  primary->forget();

  const int32_t type = graph != nullptr ? graph->getAnalyserType() : 0;
  auto* types = new COptionMenu(CRect(0, 0, 0, 0), this, kTypeMenu, nullptr, nullptr, kMenuStyle);
  for (const char* name : kTypeNames) types->addEntry(name);
  mark(types, type);
  addEntry(types, "Display Type");
  types->forget();

  if (type == 0) {
    COptionMenu* secondary = buildSourceMenu(this, kSecondaryMenu);
    markSource(secondary, graph != nullptr ? graph->getSecondarySource() : -1);
    addEntry(secondary, "Secondary Signal");
    secondary->forget();
  }
  // The kit's own opening: the gesture and the pop-up; no moves or release follow.
  return COptionMenu::onMouseDown(where, buttons);
}

void nAnalyserButton::valueChanged(CControl* control) {
  value = valueAtMouseDown;
  if (control == nullptr) return;
  if (graph != nullptr) {
    const int32_t menuTag = control->getTag();
    const float chosen = control->getValue();
    const int32_t code = int32_t(chosen) + kOwnItems * (menuTag / kOwnItems);
    switch (menuTag % kOwnItems) {
      case kPrimaryMenu:
        graph->setPrimarySource(code);
        break;
      case kTypeMenu:
        graph->setAnalyserType(int32_t(chosen));
        break;
      case kSecondaryMenu:
        graph->setSecondarySource(code);
        break;
      default:
        break;
    }
    graph->setDirty(true);
  }
  const int32_t ownTag = tag;
  tag = notifyTag;
  if (listener != nullptr) listener->valueChanged(this);
  tag = ownTag;
}
