#pragma once
// The equaliser's editor: one per effect, made by the effect's editor factory and living as long as the
// effect. It has no window until the host opens the GUI; then it builds the layout "ui" and keeps every
// control in step with the effect through a value cache that idle applies at the UI refresh rate, drives
// the preset box and scale tray slides, rebuilds the band strips and meter section when flagged, and
// refreshes graphs, meters, clip light and peak readout.
//
// Threads: setParameter may come on any thread (host automation and state loading, the effect's timer,
// the audio thread's MIDI work). It takes no lock, never blocks and allocates nothing: it stores the value
// (one atomic 32-bit store) and then raises the entry's dirty flag with release ordering; idle takes each
// flag with acquire ordering before it reads the value, so the last value always wins. Everything else
// runs on the editor's user-interface thread: the thread that constructs, opens and idles it. Work that
// arrives elsewhere for the views (a state load, a program change) goes through postToUiThread, whose
// queue is under a mutex the audio thread never takes.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/EditorInterface.h"
#include "core/JSONValue.h"
#include "core/Parameters.h"
#include "platform/gui/GuiTypes.h"
#include "ui/editor/LinkedGestures.h"
#include "ui/editor/Presets.h"
#include "ui/framework/BandColour.h"
#include "ui/framework/VGEditor.h"

class Plug;
class CPresetMenu;
class EQGraph;
class PhaseGraph;
class IRGraph;
class meterSection;
class nKeyboard;
class SGroupMenu;
class nVU;
class bandStrips;
class UIPreferences;
class SetupWizard;
namespace VSTGUI {
class CTextEdit;
}

// The rectangle of the kGUIMeterFade view for a LayoutFlags word and the meter section's width and
// rectangle: beside the meter section down to the strips' foot, or empty (0, 0, 0, 0) when the strips are
// hidden, the section has no width, or the meters sit by a shown graph.
VSTGUI::CRect meterFadeRect(uint32_t layoutFlags, int32_t sectionWidth, const VSTGUI::CRect& section);
// One step of a slide animation: `position` moves `step` px towards `target`, never past it.
int32_t slideStep(int32_t position, int32_t target, int32_t step);
// The level the first master meter shows: with the small master meters (one bar for both) the larger
// in magnitude of the two, else the first channel's own.
float firstMasterMeterLevel(float m0, float m1, uint32_t layoutFlags);
// The refresh tick of a millisecond clock reading at `refreshRate` ticks per second.
int32_t refreshTick(int32_t refreshRate, uint32_t nowMs);
// A parameter change the editor makes of its own accord, as one closed edit gesture: no control's
// gesture covers it, and the one the effect would open for an automated change would stay open in the
// host and fold every later change of the parameter into one undo step.
void automateOnce(Plug& effect, int32_t index, float normalised);

class PlugEd : public VGEditor, public PlugEditorHooks, public EditorViewHooks {
 public:
  static constexpr int32_t kCacheSize = 750;
  static constexpr int32_t kMaxBands = 32;

  explicit PlugEd(Plug& effect);
  // Closes an open editor first: the views point at this editor.
  ~PlugEd() override;

  bool open(void* parentWindow) override;
  void close() override;
  void idle() override;
  // Any thread: stores the value and marks it for the next idle; indices outside 0..749 are ignored.
  void setParameter(int32_t index, float value) override;
  void getParameterDisplay(int32_t index, char* text, bool asNote = false) override;
  VSTGUI::CView* createView(const char* name, const VSTGUI::CRect& rect, VSTGUI::CControlListener* listener,
                            int32_t tag, VSTGUI::CFrame* frame, const VSTGUI::CPoint& offset,
                            const VSTGUI::CPoint& secondOffset, char** attributes) override;

  // A control's edit: linked band edits, selection, channel links, then the tag table; anything else
  // is forwarded to the effect as an automated change (PlugEdDispatch.cpp).
  void valueChanged(VSTGUI::CControl* control) override;
  // The editor actions of the GUI tags (500 and up) from the tag table; answers false for a tag that is
  // not one of them, which valueChanged then forwards (PlugEdGuiTags.cpp).
  virtual bool guiTagAction(VSTGUI::CControl* control, int32_t tag, float value);
  // The preset box's and the file dialogs' rows of the tag table (kGUIPresetMenu, kGUIPresetPrev,
  // kGUIPresetNext, kGUIPresetName, kGUISave, kGUILoad, kGUISavePreset, kGUILoadPreset); answers whether
  // the tag was one of them (PlugEdPresets.cpp).
  virtual bool presetAction(VSTGUI::CControl* control, int32_t tag, float value);
  // kGUIAbout: the setup window opened on its last page (PlugEdSetup.cpp).
  virtual void openAboutPage();
  // kGUIWizardCompleted from the setup wizard: its answers applied (PlugEdWizard.cpp). Any other
  // control sending the tag changes nothing.
  virtual void wizardCompleted(VSTGUI::CControl* control);
  // The wizard's answers made the editor's preferences and the effect's processing, the UI size fitted
  // to the desktop, and the result written as the default bank (PlugEdPresets.cpp).
  virtual void applyWizardAnswers(const SetupWizard& wizard);
  // The normalised value a control of the parameter resets to.
  float getParameterDefault(int32_t index) override;
  // The parameter the host is told for a mouse-down: the control's tag, or the band parameter under the
  // point of a graph (frame coordinates).
  void getTagAt(int32_t x, int32_t y, int32_t& tag) override;
  // Typed text of a value field: the instance name, a channel level in dB, a note name, or a number with
  // "k" for thousands (PlugEdText.cpp).
  void setParameterText(int32_t index, const char* text, bool asNote = false) override;
  // A control's edit gesture: band gestures open and close the other selected bands' too, and the end
  // also closes what the gesture's linked writes opened (PlugEdDispatch.cpp).
  void beginEdit(int32_t index) override;
  void endEdit(int32_t index) override;
  // 0: the kit handles modified clicks itself.
  int32_t controlModifierClicked(VSTGUI::CControl* control, VSTGUI::CButtonState buttons) override;
  // resetFrequencies from every band's current normalised Frequency.
  void cacheResetFrequencies();

  // The effect's hooks.
  void writeState(JSONValue* root, bool isPreset) override;
  void readState(const JSONValue* root, bool isPreset) override;
  void globalPrefsChanged() override;
  // On another thread than the editor's, posted whole to it.
  void programChanged(int32_t program) override;
  // A new object filled from the folder by scanPresetDirectory, without menus.
  virtual JSONTree scanPresetFolder(const std::string& folder);
  int getUIPreference(const char* section, const char* name) override;
  void openWizardAtFirstOpening() override;

  // Every cache entry to 0 and every flag cleared.
  void clearParameterCache();
  // Applies one value to the controls with its tag, with the side effects of its kind.
  virtual void updateControls(int32_t tag, float value);
  // The undo and redo buttons follow the effect's history.
  void updateUndoButtons();
  // Width and height of the desktop.
  void getDesktopSize(int32_t& width, int32_t& height);

  // Places the sections; sizes the editor; a band's colour; the stereo menu's entries; the preset menu's
  // tree; the UI and mouse preferences onto the views.
  virtual void layoutEditor();
  virtual void computeEditorSize();
  int32_t bandColour(int32_t band) override;
  virtual void updateStereoMenu();
  virtual void buildPresetMenu(CPresetMenu* menu);
  // Loads entry `index` of a node of the preset tree (or of a loaded bank's list) into the current
  // program; in the tree itself 0..19 are the programs and kNumPrograms + m its member m.
  virtual void selectPreset(JSONValue* node, int32_t index);
  // The preset menu's program entries show the programs' names (through presetMenuMap).
  void refreshProgramNames(CPresetMenu* menu);
  // Previous and next enabled as far as the browse list reaches.
  virtual void updatePresetButtons();
  virtual void applyUIPrefs();
  virtual void applyMousePrefs();
  // A preference's choice index (0 when missing), and setting one (nothing when the path is missing).
  int32_t getUIPref(const char* section, const char* name);
  // The lock over the preference tree, for the views that share the tree.
  std::mutex& prefsTreeMutex() const { return stateMutex_; }
  void setUIPref(const char* section, const char* name, int32_t value);

  // Runs `work` at once on the UI thread; from any other thread queues it for the start of the next idle
  // (or the end of the next open), in the order posted.
  void postToUiThread(std::function<void()> work);

  // The cache as idle will see it (for checks; any thread).
  float cachedValue(int32_t index) const;
  bool isCacheDirty(int32_t index) const;

  Plug& plug() { return plug_; }

  // ---- Editor state (UI thread). The view pointers are borrowed from the frame and forgotten by close.
  CPresetMenu* presetMenu = nullptr;
  JSONTree presetTree;
  // What each top-level entry of the preset menu stands for; built with the menu.
  PresetMenuMap presetMenuMap;
  // The list of the bank loaded last with the load button (browsed by previous and next).
  JSONTree bankList;
  JSONValue* presetListNode = nullptr;
  int32_t presetListIndex = 0;
  bool presetListDirty = true;
  EQGraph* eqGraph = nullptr;
  PhaseGraph* phaseGraph = nullptr;
  IRGraph* irGraph = nullptr;
  meterSection* meterSectionView = nullptr;
  nKeyboard* keyboard = nullptr;
  uint32_t layoutFlags = 15;
  uint32_t appliedLayoutFlags = 15;
  SGroupMenu* stereoMenu = nullptr;
  int32_t visitedABMask = 0;
  int32_t abToggleMode = 1;
  VSTGUI::CTextEdit* meterReadout = nullptr;
  bool redrawViews = true;
  std::array<int32_t, kMaxBands> bandOrder{};
  int32_t bandOrderCount = 0;
  std::array<float, kMaxBands> resetFrequencies{};
  std::array<float, kMaxBands> frequencySnapshot{};
  bool analyserState = false;
  bool prePost = false;
  int32_t analyserSourceChn1 = 0;
  int32_t analyserSourceChn2 = 1;
  int32_t analyserType = 0;
  std::string analyserSourceInst1;
  std::string analyserSourceInst2;
  nVU* vuMeter = nullptr;
  bandStrips* bandStripsView = nullptr;
  int32_t scaleTrayTop = 0;
  JSONTree uiPrefs;
  bool setupOpen = false;
  bool presetBoxOpen = false;
  bool scaleTrayOpen = false;
  UIPreferences* uiPreferencesPage = nullptr;
  int32_t refreshRate = 30;
  uint64_t selectionMask = 0;
  uint64_t stickySelection = 0;
  int32_t lastTick = 0;
  int32_t uiSize = 2;
  int32_t requestedUISize = 2;
  int32_t graphRange = 3;
  int32_t presetBoxTargetY = -29;
  int32_t presetBoxY = -29;
  int32_t lastAB = 1;
  int32_t scaleTrayX = -116;
  int32_t scaleTrayTargetX = -116;
  bool stripsDirty = true;
  bool metersDirty = true;
  int32_t editorWidth = kDefaultWidth;
  uint32_t graphDisplayFlags = 0;
  uint32_t graphEditFlags = 0;
  double analyserDecay = 0.0;
  int32_t meterMode = 0;
  bool wizardOpen = false;
  LinkedGestures linkedGestures;

 protected:
  bool onUiThread() const;
  void runPosted();
  // Moves a tagged view for a slide: new position, mouse area, and the union of old and new redrawn.
  void placeView(int32_t tag, const VSTGUI::CRect& rect);
  bool viewRect(int32_t tag, VSTGUI::CRect& rect);
  bool popupOpen();
  void rebuildStrips();
  void rebuildMeters();
  void refreshMeters();
  // Enables or disables the nKickButtons with the tag (only those whose state changes).
  void setKickButtonsEnabled(int32_t tag, bool enabled);
  // The load buttons' work once a file was chosen.
  void loadBankFile(const std::string& path);
  void loadPresetFile(const std::string& path);
  // kGUIABMenuAlt: to the slot the A/B toggle mode picks. kGUIAnalyserUpdated: the graph's sources noted.
  void toggleAB();
  void analyserUpdated();

 private:
  static constexpr int32_t kFlagWords = (kCacheSize + 31) / 32;

  Plug& plug_;
  // Fixed at construction, never resized: setParameter only ever touches these.
  std::array<std::atomic<float>, kCacheSize> valueCache{};
  std::array<std::atomic<uint32_t>, kFlagWords> dirtyFlags{};

  std::atomic<std::thread::id> uiThread_;
  std::mutex postedMutex_;
  // Guards the preference tree and the saved settings fields while readState runs off the UI thread;
  // taken by the UI-thread readers of them. Never held while calling into the effect.
  mutable std::mutex stateMutex_;
  std::vector<std::function<void()>> posted_;
  // The rectangles the views moved by a fixed offset for one input channel were built with, so every
  // layout starts from them and never moves them twice (PlugEdLayout.cpp). Forgotten by close.
  std::vector<std::pair<const void*, VSTGUI::CRect>> builtRects_;
};

// The editor factory the effect asks at construction (the harness registers it).
std::unique_ptr<AEffEditor> makePlugEditor(Plug& effect);
// The layout element names PlugEd::createView knows, in the order it compares them.
const std::vector<const char*>& viewFactoryNames();
