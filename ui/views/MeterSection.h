#pragma once
// The meter section at the right of the band strips: a transparent page the editor rebuilds whenever its
// layout flags or the effect's channel count change. It holds up to two groups: the master group at its
// right (large: output gain, the two-bar meter, two readouts and the pre/post switch; small: gain, one
// thin meter, one readout and the switch) and the channel group from its left (one 66-pixel column per
// channel: level fader and text, thin meter, readout, mute, solo, polarity, and a link button between the
// two channels of each pair). The groups draw their skins (a head, a middle repeated every 264 rows, a
// foot), the fader tracks and the labels, then their controls.
//
// The control and background tables are pure functions (below), so the geometry is tested without a frame.
// A group shorter than its tables assume gets empty controls and tiles nothing; a missing skin draws no
// background while the controls still stand. A null effect or editor is fine: no channel group then.
//
// User-interface thread only. The meters are fed by the editor's idle, which copies the effect's meter
// followers in; nothing here reads the audio.
#include <cstdint>
#include <vector>

#include "platform/gui/GuiTypes.h"
#include "ui/framework/Pages.h"

class CDIB;
class Plug;
class VGEditor;
struct stbtt_fontinfo;
namespace VSTGUI {
class CControlListener;
class CDrawContext;
}  // namespace VSTGUI

// ----- the tables (pure) -----

// The group pages' tags.
inline constexpr int32_t kMasterMetersTag = 800;
inline constexpr int32_t kMiniMasterMetersTag = 801;
inline constexpr int32_t kGroupMetersTag = 802;
// The width of one channel column and of each master group.
inline constexpr int32_t kMeterColumnStep = 66;
inline constexpr int32_t kMasterGroupWidth = 133;
inline constexpr int32_t kMiniMasterGroupWidth = 66;
// The skins.
inline constexpr int32_t kMeterColumnSkin = 605;
inline constexpr int32_t kMasterMeterSkin = 606;
inline constexpr int32_t kMeterFaderHandle = 607;
inline constexpr int32_t kMeterTrackStrip = 608;
inline constexpr int32_t kMuteButtonSkin = 610;
inline constexpr int32_t kLinkButtonSkin = 611;
inline constexpr int32_t kPolarityButtonSkin = 612;
inline constexpr int32_t kPrePostButtonSkin = 613;
inline constexpr int32_t kSoloButtonSkin = 614;
inline constexpr int32_t kMeterValueFont = 101;
// The rows the skins' middle pieces repeat in.
inline constexpr int32_t kMeterSkinTileRows = 264;
inline constexpr int32_t kMeterLabelSize = 12;
inline constexpr int32_t kMeterGroupLabelColour = 0xA6A6A6;

// The groups a rebuild makes, in the section's coordinates; a rectangle left empty is a group not made.
struct MeterGroupRects {
  VSTGUI::CRect master;  // tag: `masterTag`
  int32_t masterTag = 0;
  VSTGUI::CRect channels;
  int32_t channelCount = 0;
};
// For a LayoutFlags word, the section's width (as getWidth answers it), its height and the channel count
// (held to 1..8; 0 for no effect, which makes no channel group).
MeterGroupRects meterGroupRects(uint32_t layoutFlags, int32_t sectionWidth, int32_t sectionHeight,
                                int32_t channels);

enum class MeterControlKind { kFader, kValueText, kVU, kMicroMeter, kReadout, kButton };
// One control of a group's table: its rectangle in the group, its tag, the button's image or the point of
// the group's skin the text takes its background from, and a value text's display settings.
struct MeterControlRow {
  MeterControlKind kind = MeterControlKind::kFader;
  VSTGUI::CRect rect;
  int32_t tag = 0;
  int32_t bitmap = 0;        // buttons: the PNG with 19-pixel rows
  VSTGUI::CPoint skinPoint;  // value texts and readouts
  int32_t displayMode = 0;   // value texts
  bool numberOnly = false;   // value texts: number only, shortened to fit
};
// The tables of the three groups for a group rectangle in the section (L, T, B where the tables use them;
// H its height). Every rectangle is held to a non-negative size.
std::vector<MeterControlRow> masterMeterControls(const VSTGUI::CRect& group);
std::vector<MeterControlRow> miniMasterMeterControls(const VSTGUI::CRect& group);
std::vector<MeterControlRow> channelMeterControls(const VSTGUI::CRect& group);

// One piece of a group's background: the rows of the skin (from `sourceTop`) shown over `dest`, in the
// section's coordinates.
struct MeterSkinPiece {
  VSTGUI::CRect dest;
  int32_t sourceTop;
};
// A column of a skin over (left, top)..(left + width, bottom): the head rows, the middle (from row `head`)
// repeated every 264 rows over what lies between head and foot, and the foot (from row
// `head` + 264) at bottom - `foot`. A column too short for its head and foot tiles nothing.
std::vector<MeterSkinPiece> meterSkinColumn(int32_t left, int32_t top, int32_t bottom, int32_t width,
                                            int32_t head, int32_t foot);

// Draws a meter label: the text at size `size` in grey 0xA6A6A6 with its top-left at (x, y), or centred on
// it (half the text's size, truncated toward zero, to the left and up), cut by the context's clip.
void drawMeterLabel(VSTGUI::CDrawContext* context, const char* text, int32_t x, int32_t y,
                    const stbtt_fontinfo* font, int32_t size, bool centred);

// The meter section's width for a LayoutFlags word and a channel count: 66 per channel meter, then the
// master group (133 large, 66 small), the large group overlapping the channel meters by 3. The editor's
// size and layout rest on it. Pure arithmetic; any thread.
int32_t meterSectionWidth(uint32_t layoutFlags, int32_t channels);

// ----- the groups -----

// The large master group; the base of the other two.
class masterMeters : public nPage {
 public:
  // A shown page (page number 0) with transparency on; `skinNumber` its background skin.
  masterMeters(const VSTGUI::CRect& size, VSTGUI::CFrame* frame, int32_t tag, int32_t skinNumber,
               Plug* effect, VGEditor* editor);
  ~masterMeters() override;

  // The skin, the track strips and the labels, then the controls.
  void drawRect(VSTGUI::CDrawContext* context, const VSTGUI::CRect& updateRect) override;
  // Removes and releases every control, then makes the table's.
  void buildControls();

  CDIB* getSkin() const { return skin; }

 protected:
  // Makes the controls of a table (after removing the old ones).
  void buildFromTable(const std::vector<MeterControlRow>& table);
  // Clips to the part of the update that lies in the group; false (nothing pushed) when hidden or none.
  bool pushGroupClip(VSTGUI::CDrawContext* context, const VSTGUI::CRect& updateRect);
  // The skin pieces, then one track strip per column, as the section sees them.
  void drawColumn(VSTGUI::CDrawContext* context, int32_t left, int32_t width, int32_t head, int32_t foot,
                  int32_t trackX, int32_t trackTop, int32_t trackBottomGap);

  CDIB* skin;        // cached, not owned
  CDIB* trackStrip;  // cached, not owned
  Plug* effect;
  VGEditor* editor;
  VSTGUI::CControlListener* listener;
  const stbtt_fontinfo* labelFont;  // cached, not owned
};

class miniMasterMeters : public masterMeters {
 public:
  miniMasterMeters(const VSTGUI::CRect& size, VSTGUI::CFrame* frame, Plug* effect, VGEditor* editor);

  void drawRect(VSTGUI::CDrawContext* context, const VSTGUI::CRect& updateRect) override;
  void buildControls();
};

class groupMeters : public masterMeters {
 public:
  groupMeters(const VSTGUI::CRect& size, VSTGUI::CFrame* frame, Plug* effect, VGEditor* editor);

  void drawRect(VSTGUI::CDrawContext* context, const VSTGUI::CRect& updateRect) override;
  void buildControls();
};

// ----- the section -----

class meterSection : public nPage {
 public:
  // An nPage with the tag kGUIMeterSection, page 0, no background, transparency on.
  meterSection(const VSTGUI::CRect& size, VSTGUI::CFrame* frame, Plug* effect, VGEditor* editor,
               uint32_t layoutFlags);

  void setLayoutFlags(uint32_t flags) { layoutFlags = flags; }
  uint32_t getLayoutFlags() const { return layoutFlags; }
  // The section's width for its flags and the effect's channel count.
  int32_t getWidth();
  // Releases the focus, tells the editor (with the section emptied) that its controls go, replaces the
  // groups for the current flags and channel count, and tells the editor again.
  void rebuild();

  Plug* getEffect() const { return effect; }
  VGEditor* getEditor() const { return editor; }

 protected:
  Plug* effect;
  VGEditor* editor;
  uint32_t layoutFlags;
};
