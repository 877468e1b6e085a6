#pragma once
// The setup window's "GUI" page: the editor's UI preference tree as collapsible sections ("Layout",
// "Graph", ...) of rows, one per preference with its choices. A choice is stored as the preference's
// "value" in the live tree and reported to the listener under the control's tag (kGUIUIPrefsChange), so
// the editor applies its preferences. Each heading's "Load/Save..." menu saves the section, or the whole
// tree, as the user's default UI settings (the member "uiprefs" of the bank JSON in the default bank file)
// or restores them from there. The page adds a number "open" to every section; it is saved with the tree
// but never restored. The control's value (0..1) is the scroll position; the tree is bound, not owned.
//
// User-interface thread only. The tree lock, when given, is the editor's: held around every read and
// write of the tree, never while calling the listener or the effect.
#include <cstdint>
#include <mutex>
#include <vector>

#include "core/JSONValue.h"
#include "platform/gui/COptionMenu.h"
#include "ui/framework/ControlBase.h"

class Plug;
struct stbtt_fontinfo;

// A triangle filled in the context's fill colour, its corners at angle (i + turn) × 2π / 3 (i = 0, 1, 2)
// around the centre at `radius`, truncated to whole pixels: turn 0 points right, −0.25 down.
void drawSectionArrow(VSTGUI::CDrawContext* context, double centreX, double centreY, double turn,
                      double radius);

class UIPreferences : public nControl, public VSTGUI::CControlListener {
 public:
  static constexpr int32_t kTopMargin = 10;
  static constexpr int32_t kHeadingHeight = 24;
  static constexpr int32_t kRowHeight = 22;
  // Preferences with this many choices or more show one box and a menu.
  static constexpr int32_t kMenuChoices = 5;
  static constexpr int32_t kMenuBoxRight = 220;
  static constexpr int32_t kSectionMenuLeft = 320;
  static constexpr int32_t kSectionMenuWidth = 90;

  UIPreferences(const VSTGUI::CRect& size, int32_t tag, VSTGUI::CControlListener* listener, Plug* effect,
                const stbtt_fontinfo* font, JSONValue* tree);
  UIPreferences(const UIPreferences& other);
  ~UIPreferences() override;

  void draw(VSTGUI::CDrawContext* context) override;
  VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
  VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
  VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
  bool onWheel(const VSTGUI::CPoint& where, const VSTGUI::CMouseWheelAxis& axis, const float& distance,
               const VSTGUI::CButtonState& buttons) override;
  bool onWheel(const VSTGUI::CPoint& where, const float& distance,
               const VSTGUI::CButtonState& buttons) override;
  bool attached(VSTGUI::CView* parent) override;
  bool removed(VSTGUI::CView* parent) override;
  bool isTypeOf(const char* type) const override;
  VSTGUI::CView* newCopy() const override { return new UIPreferences(*this); }

  // Binds the tree (nothing when it is bound already), gives every section without one "open" = 0 and
  // lays the rows out again.
  virtual void setPrefsTree(JSONValue* tree);
  void setTreeLock(std::mutex* lock) { treeLock = lock; }
  void rebuildRows();

  // The two menus' results.
  void valueChanged(VSTGUI::CControl* control) override;

  // The default bank file as a JSON tree (the caller frees it), null when it cannot be read or parsed.
  JSONValue* readDefaults();
  // The tree printed formatted, written without a NUL over the default bank file; whether it was written.
  bool writeDefaults(const JSONValue* tree);
  void saveDefaultsToBank();
  void loadDefaultsFromBank();
  void saveSectionDefaults(int32_t section);
  void loadSectionDefaults(int32_t section);

  int32_t getContentHeight() const { return contentHeight; }
  bool isDragging() const { return dragging; }
  const std::vector<JSONValue*>& getRows() const { return rows; }
  const std::vector<int32_t>& getRowPositions() const { return rowPositions; }
  const std::vector<JSONValue*>& getSections() const { return sections; }
  const std::vector<int32_t>& getSectionPositions() const { return sectionPositions; }
  VSTGUI::COptionMenu* getChoiceMenu() const { return choiceMenu; }
  VSTGUI::COptionMenu* getSectionMenu() const { return sectionMenu; }

 private:
  std::unique_lock<std::mutex> lockTree() const {
    return treeLock != nullptr ? std::unique_lock<std::mutex>(*treeLock) : std::unique_lock<std::mutex>();
  }
  void tellListener();
  VSTGUI::CMouseEventResult openMenu(VSTGUI::COptionMenu* menu, VSTGUI::CPoint& where,
                                     const VSTGUI::CButtonState& buttons);

  VSTGUI::COptionMenu* choiceMenu = nullptr;
  VSTGUI::COptionMenu* sectionMenu = nullptr;
  const stbtt_fontinfo* font = nullptr;
  int32_t contentHeight = kTopMargin;
  bool dragging = false;
  Plug* effect = nullptr;
  JSONValue* tree = nullptr;
  std::vector<JSONValue*> rows;
  std::vector<int32_t> rowPositions;
  std::vector<JSONValue*> sections;
  std::vector<int32_t> sectionPositions;
  std::mutex* treeLock = nullptr;
  // Counts the layouts, so a pop-up's result from before the last one is not applied to other rows.
  uint32_t layoutGeneration = 0;
  uint32_t menuGeneration = 0;
};
