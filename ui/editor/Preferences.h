#pragma once
// The global preferences page of the setup window: every setting of GlobalSettings with its choices,
// grouped under "Mouse and Meter" and "Misc" by the definitions' "page", and a "Save" box that stores the
// instance's current bank as the default bank every new instance starts from. A choice is stored in
// GlobalSettings at once (and so in the settings store) and reported to the listener under the control's
// tag, so the editor can have the effect apply it. The rows are laid out once from the definitions and
// scrolled by the page's own bar; the current choices are read at every redraw, so a change made by another
// instance's page shows at the next one. The control's value (0..1) is the scroll position.
//
// User-interface thread only; GlobalSettings keeps its own lock.
#include <cstdint>
#include <string>
#include <vector>

#include "ui/framework/ControlBase.h"

class Plug;
struct stbtt_fontinfo;

// The page's rows laid out from the definitions' pages (in definition order), content y = 0 at the top:
// for each section s from 0 to the highest page, a 24-pixel heading band (heading position = its top +
// 12), then a 22-pixel row for each definition on page s. Pages below 0 or above kMaxPrefsPage are listed
// nowhere.
inline constexpr int32_t kMaxPrefsPage = 63;
struct PrefsLayout {
  int32_t contentHeight = 0;
  int32_t sectionCount = 0;
  std::vector<int32_t> headingPositions;
  std::vector<int32_t> rowSettings;
  std::vector<int32_t> rowPositions;
};
PrefsLayout layoutPrefsRows(const std::vector<int32_t>& pages);

class Preferences : public nControl {
 public:
  static constexpr int32_t kHeadingHeight = 24;
  static constexpr int32_t kRowHeight = 22;
  // The "Save" box, from the page's left and bottom edges.
  static constexpr int32_t kSaveLeft = 180;
  static constexpr int32_t kSaveBottomOffset = 28;

  // The font belongs to the font cache; the effect gives the state "Save" writes.
  Preferences(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag, Plug* effect,
              const stbtt_fontinfo* font);
  Preferences(const Preferences& other) = default;
  ~Preferences() override;

  void draw(VSTGUI::CDrawContext* context) override;
  // Left button only: the scroll bar (a click starts a drag), a choice box (stores the choice and tells
  // the listener), the "Save" box (writes the default bank); other points change nothing.
  VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
  VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
  VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
  bool onWheel(const VSTGUI::CPoint& where, const VSTGUI::CMouseWheelAxis& axis, const float& distance,
               const VSTGUI::CButtonState& buttons) override;
  bool onWheel(const VSTGUI::CPoint& where, const float& distance,
               const VSTGUI::CButtonState& buttons) override;
  bool isTypeOf(const char* type) const override;
  VSTGUI::CView* newCopy() const override { return new Preferences(*this); }

  int32_t getContentHeight() const { return contentHeight; }
  int32_t getSectionCount() const { return sectionCount; }
  bool isSaved() const { return saved; }
  bool isDragging() const { return dragging; }
  const std::vector<int32_t>& getHeadingPositions() const { return headingPositions; }
  const std::vector<int32_t>& getRowSettings() const { return rowSettings; }
  const std::vector<int32_t>& getRowPositions() const { return rowPositions; }

  // A section's heading: "Mouse and Meter", "Misc", empty for any other.
  static const char* sectionName(int32_t section);

 protected:
  // Writes the effect's bank to the default bank path in one replacing write: a failed write leaves the
  // old file whole. Answers whether it was written.
  virtual bool saveDefaultBank();

  const stbtt_fontinfo* font = nullptr;
  int32_t contentHeight = 0;
  int32_t sectionCount = 0;
  bool saved = false;
  bool dragging = false;
  Plug* effect = nullptr;
  std::vector<int32_t> headingPositions;
  std::vector<int32_t> rowSettings;
  std::vector<int32_t> rowPositions;
};
