#include "ui/editor/UIPreferences.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string>

#include "core/DefaultBank.h"
#include "core/Plug.h"
#include "core/StateChunk.h"
#include "core/UIPrefsTree.h"
#include "platform/gui/CDrawContext.h"
#include "platform/win/Files.h"
#include "ui/framework/PrefsWidgets.h"
#include "ui/framework/TextDrawing.h"

using namespace VSTGUI;

namespace {

constexpr float kHeadingSize = 15.f;
constexpr int32_t kHeadingColour = 0xE0E0E0;
constexpr CColor kNameColour = {87, 133, 166, 255};
constexpr CColor kBlack = {0, 0, 0, 255};
constexpr double kArrowRadius = 4.0;
constexpr double kTurnRight = 0.0;
constexpr double kTurnDown = -0.25;
constexpr const char* kSectionMenuText = "Load/Save...";
// The section menu's entries by index (2 is the separator).
enum : int32_t { kSaveSection = 0, kRestoreSection = 1, kSaveAll = 3, kRestoreAll = 4 };

void forgetMenu(COptionMenu*& menu) {
  if (menu != nullptr) menu->forget();
  menu = nullptr;
}

bool isOpenMember(const JSONValue* member) {
  return member->name != nullptr && std::strcmp(member->name, "open") == 0;
}

void setWhole(JSONValue* node, int32_t number) {
  node->valueInt = number;
  node->valueDouble = number;
}

}  // namespace

void drawSectionArrow(CDrawContext* context, double centreX, double centreY, double turn, double radius) {
  if (context == nullptr) return;
  CPoint corners[3];
  for (int i = 0; i < 3; ++i) {
    const double angle = (i + turn) * 2.0 * std::numbers::pi / 3.0;
    corners[i] = CPoint(std::trunc(centreX + radius * std::cos(angle)),
                        std::trunc(centreY + radius * std::sin(angle)));
  }
  context->drawPolygon(corners, 3, kDrawFilled);
}

UIPreferences::UIPreferences(const CRect& size, int32_t tag, CControlListener* listener, Plug* effect,
                             const stbtt_fontinfo* font, JSONValue* tree)
    : nControl(size, listener, tag), font(font), effect(effect) {
  choiceMenu = new COptionMenu(size, this, -1);
  sectionMenu = new COptionMenu(size, this, -1);
  setTransparency(true);
  setPrefsTree(tree);
}

UIPreferences::UIPreferences(const UIPreferences& other)
    : nControl(other),
      CControlListener(other),
      font(other.font),
      contentHeight(other.contentHeight),
      dragging(false),
      effect(other.effect),
      tree(other.tree),
      rows(other.rows),
      rowPositions(other.rowPositions),
      sections(other.sections),
      sectionPositions(other.sectionPositions),
      treeLock(other.treeLock) {
  // The copy's menus are its own, closed, and report to the copy.
  choiceMenu = static_cast<COptionMenu*>(other.choiceMenu->newCopy());
  sectionMenu = static_cast<COptionMenu*>(other.sectionMenu->newCopy());
  choiceMenu->setListener(this);
  sectionMenu->setListener(this);
}

UIPreferences::~UIPreferences() {
  forgetMenu(sectionMenu);
  forgetMenu(choiceMenu);
}

void UIPreferences::setPrefsTree(JSONValue* newTree) {
  auto guard = lockTree();
  if (newTree == tree) return;
  tree = newTree;
  if (jsonKind(tree) == kJSONObject)
    for (JSONValue* section = tree->child; section != nullptr; section = section->next)
      if (jsonKind(section) == kJSONObject && jsonGetMember(section, "open") == nullptr)
        jsonAddMember(section, "open", jsonNewNumber(0));
  guard.unlock();
  rebuildRows();
}

void UIPreferences::rebuildRows() {
  auto guard = lockTree();
  ++layoutGeneration;
  rows.clear();
  rowPositions.clear();
  sections.clear();
  sectionPositions.clear();
  int32_t y = kTopMargin;
  if (jsonKind(tree) == kJSONObject)
    for (JSONValue* section = tree->child; section != nullptr; section = section->next) {
      sections.push_back(section);
      sectionPositions.push_back(y);
      y += kHeadingHeight;
      const JSONValue* open = jsonGetMember(section, "open");
      if (open == nullptr || open->valueInt == 0 || jsonKind(section) != kJSONObject) continue;
      for (JSONValue* pref = section->child; pref != nullptr; pref = pref->next) {
        if (isOpenMember(pref)) continue;
        rows.push_back(pref);
        rowPositions.push_back(y);
        y += kRowHeight;
      }
    }
  contentHeight = y;
}

void UIPreferences::draw(CDrawContext* context) {
  if (context == nullptr) return;
  const int32_t left = size.left, top = size.top;
  const int32_t offset = prefs::scrollOffset(contentHeight, size.height(), value);
  context->pushClipRect(size);
  prefs::drawScrollBar(context, size, contentHeight, value);

  auto guard = lockTree();
  for (std::size_t s = 0; s < sections.size(); ++s) {
    const JSONValue* section = sections[s];
    const int32_t y = top + sectionPositions[s] - offset;
    drawText(context, CRect(left + 22, y + 3, left + 122, y + 20), font, section->name, kHeadingSize, false,
             false, kHeadingColour);
    const JSONValue* open = jsonGetMember(section, "open");
    context->setFillColor(kNameColour);
    drawSectionArrow(context, left + 15.5, y + 10.5,
                     open != nullptr && open->valueInt != 0 ? kTurnDown : kTurnRight, kArrowRadius);
    prefs::drawChoiceBox(context, left + kSectionMenuLeft, y, kSectionMenuWidth, kSectionMenuText, false);
    context->setFillColor(kBlack);
    drawSectionArrow(context, left + 405.5, y + 10.5, kTurnDown, kArrowRadius);
  }

  for (std::size_t r = 0; r < rows.size(); ++r) {
    const JSONValue* pref = rows[r];
    const int32_t y = top + rowPositions[r] - offset;
    context->setFont(kNormalFontSmall);
    context->setFontColor(kNameColour);
    if (pref->name != nullptr) context->drawString(pref->name, CPoint(left + 10, y + 16));
    const JSONValue* current = jsonGetMember(pref, "value");
    const int32_t choice = current != nullptr ? current->valueInt : -1;
    const JSONValue* values = jsonGetMember(pref, "values");
    const int32_t choices = jsonKind(values) == kJSONArray ? jsonArraySize(values) : 0;
    if (choices >= kMenuChoices) {
      // A stored index outside the choices shows an empty box rather than another choice's text.
      const JSONValue* text = choice >= 0 && choice < choices ? jsonGetArrayItem(values, choice) : nullptr;
      prefs::drawChoiceBox(context, left + prefs::kChoiceLeft, y, prefs::kChoiceWidth,
                           text != nullptr && text->valueString != nullptr ? text->valueString : "", true);
      context->setFillColor(kBlack);
      drawSectionArrow(context, left + 198.5, y + 10.5, kTurnDown, kArrowRadius);
    } else {
      int32_t j = 0;
      for (const JSONValue* text = values != nullptr ? values->child : nullptr; text != nullptr;
           text = text->next, ++j)
        prefs::drawChoiceBox(context, left + prefs::kChoiceLeft + prefs::kChoicePitch * j, y,
                             prefs::kChoiceWidth, text->valueString != nullptr ? text->valueString : "",
                             j == choice);
    }
  }
  guard.unlock();
  context->popClipRect();
  setDirty(false);
}

CMouseEventResult UIPreferences::openMenu(COptionMenu* menu, CPoint& where, const CButtonState& buttons) {
  menu->setViewSize(CRect(where.h, where.v, where.h + 1, where.v + 1), false);
  menu->setMouseableArea(CRect(where.h, where.v, where.h + 1, where.v + 1));
  return menu->onMouseDown(where, buttons);
}

CMouseEventResult UIPreferences::onMouseDown(CPoint& where, const CButtonState& buttons) {
  if (!(buttons & kLButton)) return kMouseEventNotHandled;
  const int32_t x = where.h - size.left;
  if (x >= size.width() - prefs::kScrollBarWidth) {
    dragging = true;
    prefs::scrollToPointer(*this, where.v);
    return kMouseEventHandled;
  }
  const int32_t contentY = where.v - size.top + prefs::scrollOffset(contentHeight, size.height(), value);

  auto guard = lockTree();
  const int32_t row = prefs::rowAt(rowPositions, contentY, kRowHeight);
  if (row >= 0) {
    JSONValue* pref = rows[static_cast<std::size_t>(row)];
    const JSONValue* values = jsonGetMember(pref, "values");
    const int32_t choices = jsonKind(values) == kJSONArray ? jsonArraySize(values) : 0;
    if (choices >= kMenuChoices) {
      if (x < prefs::kChoiceLeft || x >= kMenuBoxRight) return kMouseEventHandled;
      choiceMenu->removeAllEntry();
      choiceMenu->setTag(row);
      menuGeneration = layoutGeneration;
      for (const JSONValue* text = values->child; text != nullptr; text = text->next)
        choiceMenu->addEntry(text->valueString != nullptr ? text->valueString : "");
      guard.unlock();
      return openMenu(choiceMenu, where, buttons);
    }
    const int32_t k = prefs::choiceAt(x, choices);
    JSONValue* current = jsonGetMember(pref, "value");
    if (k >= 0 && current != nullptr) {
      setWhole(current, k);
      guard.unlock();
      tellListener();
      setDirty(true);
    }
    return kMouseEventHandled;
  }

  const int32_t section = prefs::rowAt(sectionPositions, contentY, kHeadingHeight);
  if (section >= 0) {
    JSONValue* heading = sections[static_cast<std::size_t>(section)];
    if (x >= kSectionMenuLeft) {
      const char* name = heading->name != nullptr ? heading->name : "";
      sectionMenu->removeAllEntry();
      char entry[256];
      std::snprintf(entry, sizeof entry, "Save settings for %s as default", name);
      sectionMenu->addEntry(entry);
      std::snprintf(entry, sizeof entry, "Restore settings for %s to default", name);
      sectionMenu->addEntry(entry);
      sectionMenu->addSeparator();
      sectionMenu->addEntry("Save all UI settings as Default");
      sectionMenu->addEntry("Restore all UI settings to Default");
      sectionMenu->setTag(section);
      menuGeneration = layoutGeneration;
      guard.unlock();
      return openMenu(sectionMenu, where, buttons);
    }
    if (JSONValue* open = jsonGetMember(heading, "open")) setWhole(open, open->valueInt != 0 ? 0 : 1);
    guard.unlock();
    rebuildRows();
    setDirty(true);
  }
  return kMouseEventHandled;
}

CMouseEventResult UIPreferences::onMouseMoved(CPoint& where, const CButtonState&) {
  if (dragging) prefs::scrollToPointer(*this, where.v);
  return kMouseEventHandled;
}

CMouseEventResult UIPreferences::onMouseUp(CPoint&, const CButtonState&) {
  dragging = false;
  return kMouseEventHandled;
}

bool UIPreferences::onWheel(const CPoint&, const CMouseWheelAxis& axis, const float& distance,
                            const CButtonState&) {
  if (axis != kMouseWheelAxisY) return false;
  prefs::scrollByWheel(*this, distance);
  return true;
}

bool UIPreferences::onWheel(const CPoint& where, const float& distance, const CButtonState& buttons) {
  return onWheel(where, kMouseWheelAxisY, distance, buttons);
}

bool UIPreferences::attached(CView* parent) {
  if (parent != nullptr) {
    choiceMenu->attached(parent);
    sectionMenu->attached(parent);
  }
  return nControl::attached(parent);
}

bool UIPreferences::removed(CView* parent) {
  // An open pop-up must not outlive the page it reports to.
  sectionMenu->removed(parent);
  choiceMenu->removed(parent);
  return nControl::removed(parent);
}

bool UIPreferences::isTypeOf(const char* type) const {
  return type != nullptr && (std::strcmp(type, "UIPreferences") == 0 || std::strcmp(type, "CControl") == 0 ||
                             std::strcmp(type, "CView") == 0);
}

void UIPreferences::tellListener() {
  if (listener != nullptr) listener->valueChanged(this);
}

void UIPreferences::valueChanged(CControl* control) {
  const int32_t chosen = static_cast<int32_t>(control->getValue());
  // Rows laid out again while the pop-up was open: its index may name another row now.
  if (menuGeneration != layoutGeneration) {
    setDirty(true);
    return;
  }
  if (control == choiceMenu) {
    const int32_t row = choiceMenu->getTag();
    bool changed = false;
    {
      auto guard = lockTree();
      if (row >= 0 && static_cast<std::size_t>(row) < rows.size()) {
        JSONValue* pref = rows[static_cast<std::size_t>(row)];
        JSONValue* current = jsonGetMember(pref, "value");
        if (current != nullptr && chosen >= 0 && chosen < jsonArraySize(jsonGetMember(pref, "values"))) {
          setWhole(current, chosen);
          changed = true;
        }
      }
    }
    if (changed) tellListener();
  } else if (control == sectionMenu) {
    const int32_t section = sectionMenu->getTag();
    switch (chosen) {
      case kSaveSection:
        saveSectionDefaults(section);
        break;
      case kRestoreSection:
        loadSectionDefaults(section);
        break;
      case kSaveAll:
        saveDefaultsToBank();
        break;
      case kRestoreAll:
        loadDefaultsFromBank();
        break;
      default:
        break;
    }
  }
  setDirty(true);
}

// Default UI settings

JSONValue* UIPreferences::readDefaults() {
  if (effect == nullptr) return nullptr;
  // Never under the tree lock: writing a missing file takes the editor's state, which takes the lock.
  effect->ensureDefaultBankFile();
  std::vector<char> bytes;
  if (!readWholeFile(effect->getDefaultBankPath(), kMaxBankFileSize, bytes)) return nullptr;
  JSONValue* bank = nullptr;
  if (isCompressedChunk(bytes.data(), bytes.size())) {
    std::vector<char> text;
    if (inflateChunkData(bytes.data(), bytes.size(), text)) bank = jsonParse(text.data(), text.size());
  } else {
    bank = jsonParse(bytes.data(), bytes.size());
  }
  // Only a bank (an object) can hold the settings; anything else is not ours to write over.
  if (bank != nullptr && jsonKind(bank) != kJSONObject) {
    jsonFree(bank);
    bank = nullptr;
  }
  return bank;
}

bool UIPreferences::writeDefaults(const JSONValue* bank) {
  if (effect == nullptr || bank == nullptr) return false;
  JSONText text;
  {
    // The bank may hold references into the live tree.
    auto guard = lockTree();
    text.reset(jsonPrint(bank, 0, true));
  }
  if (!text) return false;
  // One replacing write: a failed one leaves the old bank whole.
  return writeFileAtomically(effect->getDefaultBankPath(), text.get(), std::strlen(text.get()));
}

void UIPreferences::saveDefaultsToBank() {
  JSONTree bank(readDefaults());
  if (!bank) return;
  if (tree == nullptr) return;
  jsonDeleteMember(bank.get(), "uiprefs");
  // A reference: freeing the read bank leaves the live tree alone.
  jsonAddMemberReference(bank.get(), "uiprefs", tree);
  writeDefaults(bank.get());
}

void UIPreferences::saveSectionDefaults(int32_t section) {
  if (section < 0 || static_cast<std::size_t>(section) >= sections.size()) return;
  JSONTree bank(readDefaults());
  if (!bank) return;
  JSONValue* stored = jsonGetMember(bank.get(), "uiprefs");
  if (jsonKind(stored) != kJSONObject) return;
  const JSONValue* live = sections[static_cast<std::size_t>(section)];
  jsonDeleteMember(stored, live->name);
  jsonAddMemberReference(stored, live->name, live);
  writeDefaults(bank.get());
}

void UIPreferences::loadDefaultsFromBank() {
  JSONTree bank(readDefaults());
  if (!bank) return;
  const JSONValue* stored = jsonGetMember(bank.get(), "uiprefs");
  if (jsonKind(stored) != kJSONObject) return;
  {
    auto guard = lockTree();
    mergeUIPrefsSections(stored, tree);
  }
  bank.reset();
  tellListener();
  setDirty(true);
}

void UIPreferences::loadSectionDefaults(int32_t section) {
  if (section < 0 || static_cast<std::size_t>(section) >= sections.size()) return;
  JSONTree bank(readDefaults());
  if (!bank) return;
  const JSONValue* stored = jsonGetMember(bank.get(), "uiprefs");
  if (jsonKind(stored) != kJSONObject) return;
  {
    auto guard = lockTree();
    JSONValue* live = sections[static_cast<std::size_t>(section)];
    const JSONValue* storedSection = jsonGetMember(stored, live->name);
    if (storedSection == nullptr) return;
    mergeUIPrefsTree(storedSection, live);
  }
  bank.reset();
  tellListener();
  setDirty(true);
}
