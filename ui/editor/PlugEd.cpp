#include "ui/editor/PlugEd.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/GlobalSettings.h"
#include "core/InstanceRegistry.h"
#include "core/Plug.h"
#include "core/PlugDsp.h"
#include "core/UIPrefsTree.h"
#include "platform/gui/CFrame.h"
#include "platform/gui/COptionMenu.h"
#include "platform/gui/CTextEdit.h"
#include "platform/gui/PlatformServices.h"
#include "platform/win/Resources.h"
#include "platform/win/UiLoop.h"
#include "ui/framework/CEQSlider.h"
#include "ui/framework/Containers.h"
#include "ui/framework/ControlBase.h"
#include "ui/framework/KickButton.h"
#include "ui/framework/Menus.h"
#include "ui/framework/ModifierMasks.h"
#include "ui/framework/TypeButton.h"
#include "ui/views/BandStrips.h"
#include "ui/views/EQGraph.h"
#include "ui/views/IRGraph.h"
#include "ui/views/Keyboard.h"
#include "ui/views/MeterSection.h"
#include "ui/views/Meters.h"
#include "ui/views/PhaseGraph.h"

using namespace VSTGUI;

namespace {

constexpr int32_t kBandParamCount = kMaxBands * kParamsPerBand;

bool isBandParameter(int32_t tag) {
  return tag >= kFirstBandParam && tag < kFirstBandParam + kBandParamCount;
}

// LayoutFlags bits read here.
constexpr uint32_t kLayoutGraph = 0x1;
constexpr uint32_t kLayoutStrips = 0x2;
constexpr uint32_t kLayoutSmallMasterMeters = 0x10;
constexpr uint32_t kLayoutGroupsRow = 0x80;
constexpr uint32_t kLayoutMetersByGraph = 0x1000;

}  // namespace

CRect meterFadeRect(uint32_t flags, int32_t sectionWidth, const CRect& section) {
  const bool byShownGraph = (flags & kLayoutMetersByGraph) && (flags & kLayoutGraph);
  if (sectionWidth <= 0 || !(flags & kLayoutStrips) || byShownGraph) return CRect(0, 0, 0, 0);
  const CCoord left = section.left - 20;
  return CRect(left, section.top, left + 44, section.top + bandStripsHeight(flags) - 13);
}

int32_t slideStep(int32_t position, int32_t target, int32_t step) {
  if (position < target) return position + step < target ? position + step : target;
  if (position > target) return position - step > target ? position - step : target;
  return position;
}

float firstMasterMeterLevel(float m0, float m1, uint32_t layoutFlags) {
  return (layoutFlags & kLayoutSmallMasterMeters) && std::fabs(m1) > std::fabs(m0) ? m1 : m0;
}

int32_t refreshTick(int32_t refreshRate, uint32_t nowMs) {
  return static_cast<int32_t>(std::trunc(refreshRate * (static_cast<double>(nowMs) * 0.001)));
}

PlugEd::PlugEd(Plug& effect) : VGEditor(&effect), plug_(effect), uiThread_(std::this_thread::get_id()) {
  if (const ResourceEntry* resource = findResource("uisettings", "json")) {
    const auto* bytes = static_cast<const char*>(loadResource(resource));
    const std::string text(bytes != nullptr ? bytes : "", bytes != nullptr ? sizeofResource(resource) : 0);
    uiPrefs.reset(jsonParse(text.c_str()));
  }
  cacheResetFrequencies();
  layoutFlags = 15;
  appliedLayoutFlags = 15;
  clearParameterCache();
}

PlugEd::~PlugEd() {
  // The base's close would run after this object's views lost their editor.
  if (getFrame() != nullptr) close();
  std::lock_guard<std::mutex> guard(postedMutex_);
  posted_.clear();
}

bool PlugEd::open(void* parentWindow) {
  uiThread_.store(std::this_thread::get_id());
  close();
  openLayout(parentWindow, "ui");
  uiSize = requestedUISize;
  visitedABMask = 1 << (plug_.getCurrentABSlot() & 31);
  layoutEditor();
  if (presetMenu != nullptr) buildPresetMenu(presetMenu);
  applyUIPrefs();
  runPosted();
  return getFrame() != nullptr;
}

void PlugEd::close() {
  VGEditor::close();
  clearRegistry();
  clearParameterCache();
  presetTree.reset();
  presetMenuMap.clear();
  bankList.reset();
  presetListNode = nullptr;
  eqGraph = nullptr;
  phaseGraph = nullptr;
  irGraph = nullptr;
  presetMenu = nullptr;
  stereoMenu = nullptr;
  meterReadout = nullptr;
  vuMeter = nullptr;
  bandStripsView = nullptr;
  meterSectionView = nullptr;
  uiPreferencesPage = nullptr;
  keyboard = nullptr;
  selectionMask = 0;
  stickySelection = 0;
  builtRects_.clear();
}

void PlugEd::setParameter(int32_t index, float value) {
  if (index < 0 || index >= kCacheSize) return;
  const auto i = static_cast<std::size_t>(index);
  valueCache[i].store(value, std::memory_order_relaxed);
  dirtyFlags[i / 32].fetch_or(1u << (i % 32), std::memory_order_release);
}

void PlugEd::clearParameterCache() {
  for (auto& v : valueCache) v.store(0.0f, std::memory_order_relaxed);
  for (auto& f : dirtyFlags) f.store(0, std::memory_order_release);
}

float PlugEd::cachedValue(int32_t index) const {
  if (index < 0 || index >= kCacheSize) return 0.0f;
  return valueCache[static_cast<std::size_t>(index)].load(std::memory_order_relaxed);
}

bool PlugEd::isCacheDirty(int32_t index) const {
  if (index < 0 || index >= kCacheSize) return false;
  const auto i = static_cast<std::size_t>(index);
  return (dirtyFlags[i / 32].load(std::memory_order_acquire) >> (i % 32)) & 1u;
}

void PlugEd::getParameterDisplay(int32_t index, char* text, bool asNote) {
  plug_.getParameterDisplayText(index, text, asNote);
}

namespace {

// A stored integer within lo..hi, or nothing.
bool storedInt(const JSONValue* node, int32_t lo, int32_t hi, int32_t& out) {
  if (jsonKind(node) != kJSONNumber || !std::isfinite(node->valueDouble)) return false;
  const double v = node->valueDouble;
  if (v != std::trunc(v) || v < lo || v > hi) return false;
  out = static_cast<int32_t>(v);
  return true;
}

// True unless the member is the literal false.
bool storedFlag(const JSONValue* node) { return jsonKind(node) != kJSONFalse; }

// A deep copy of a tree: nothing of it is shared with the source.
JSONValue* copyTree(const JSONValue* node) {
  if (!node) return nullptr;
  JSONText printed(jsonPrintCompact(node));
  return printed ? jsonParse(printed.get()) : nullptr;
}

}  // namespace

void PlugEd::writeState(JSONValue* root, bool isPreset) {
  if (!root) return;
  const int32_t currentAB = isPreset ? 0 : plug_.getCurrentABSlot();
  const int32_t program = isPreset ? 0 : plug_.getProgram();
  std::lock_guard<std::mutex> guard(stateMutex_);
  JSONValue* settings = jsonNewObject();
  if (!settings) return;
  if (!isPreset) {
    jsonAddMember(settings, "currentAB", jsonNewNumber(currentAB));
    jsonAddMember(settings, "lastAB", jsonNewNumber(lastAB));
    jsonAddMember(settings, "currentPreset", jsonNewNumber(program));
  }
  jsonAddMember(settings, "analyserState", jsonNewBool(analyserState));
  jsonAddMember(settings, "prePost", jsonNewBool(prePost));
  jsonAddMember(settings, "analyserType", jsonNewNumber(analyserType));
  jsonAddMember(settings, "analyserSourceChn1",
                jsonNewNumber(static_cast<uint32_t>(analyserSourceChn1) & 0xff));
  jsonAddMember(settings, "analyserSourceChn2",
                jsonNewNumber(static_cast<uint32_t>(analyserSourceChn2) & 0xff));
  jsonAddMember(settings, "analyserSourceInst1", jsonNewString(analyserSourceInst1.c_str()));
  jsonAddMember(settings, "analyserSourceInst2", jsonNewString(analyserSourceInst2.c_str()));
  jsonAddMember(root, "settings", settings);
  if (uiPrefs)
    if (JSONValue* copy = copyTree(uiPrefs.get())) jsonAddMember(root, "uiprefs", copy);
}

void PlugEd::readState(const JSONValue* root, bool isPreset) {
  if (!root) return;
  const bool uiThread = onUiThread();
  const JSONValue* settings = jsonGetMember(root, "settings");
  if (jsonKind(settings) == kJSONObject) {
    int32_t n = 0;
    if (!isPreset) {
      if (storedInt(jsonGetMember(settings, "currentPreset"), 0, 19, n)) {
        plug_.setCurrentProgramIndex(n);
        programChanged(n);
        setParameter(kGUIPresetMenu, static_cast<float>(n));
      }
      if (storedInt(jsonGetMember(settings, "currentAB"), 0, 7, n)) {
        plug_.loadABSlot(n);
        setParameter(kGUIABMenu, static_cast<float>(n));
        // The reset frequencies are the UI thread's; the slot's values are read there.
        postToUiThread([this] { cacheResetFrequencies(); });
      }
      if (storedInt(jsonGetMember(settings, "lastAB"), 0, 7, n)) {
        std::lock_guard<std::mutex> guard(stateMutex_);
        lastAB = n;
      }
    }
    bool analyser = false;
    bool meterPrePost = false;
    {
      std::lock_guard<std::mutex> guard(stateMutex_);
      if (const JSONValue* m = jsonGetMember(settings, "analyserState")) analyserState = storedFlag(m);
      if (const JSONValue* m = jsonGetMember(settings, "prePost")) prePost = storedFlag(m);
      if (storedInt(jsonGetMember(settings, "analyserType"), 0, 5, n)) analyserType = n;
      analyser = analyserState;
      meterPrePost = prePost;
    }
    const bool hasAnalyser = jsonGetMember(settings, "analyserState") != nullptr;
    const bool hasPrePost = jsonGetMember(settings, "prePost") != nullptr;
    if (hasAnalyser) setParameter(kGUIAnalyser, analyser ? 1.0f : 0.0f);
    if (hasPrePost) {
      setParameter(kGUIMeterPrePost, meterPrePost ? 1.0f : 0.0f);
      plug_.setMeterPrePost(meterPrePost);
    }
    // The sources name their instance; the code's instance part is its place among the others.
    const std::vector<std::string> others = instanceRegistry().otherInstanceNames(&plug_);
    auto restoreSource = [&](const char* chnName, const char* instName, int32_t& channel, std::string& inst,
                             bool& restored) {
      int32_t chn = 0;
      const JSONValue* instNode = jsonGetMember(settings, instName);
      if (!storedInt(jsonGetMember(settings, chnName), 0, 255, chn) || jsonKind(instNode) != kJSONString)
        return;
      const int32_t part = chn == 255 ? -1 : chn;
      for (std::size_t i = 0; i < others.size(); ++i)
        if (others[i] == instNode->valueString) {
          channel = (part & 0xff) | static_cast<int32_t>((i + 1) << 8);
          inst = instNode->valueString;
          restored = true;
        }
    };
    bool primary = false;
    bool secondary = false;
    int32_t primaryCode = 0;
    int32_t secondaryCode = 0;
    int32_t type = 0;
    {
      std::lock_guard<std::mutex> guard(stateMutex_);
      restoreSource("analyserSourceChn1", "analyserSourceInst1", analyserSourceChn1, analyserSourceInst1,
                    primary);
      restoreSource("analyserSourceChn2", "analyserSourceInst2", analyserSourceChn2, analyserSourceInst2,
                    secondary);
      primaryCode = analyserSourceChn1;
      secondaryCode = analyserSourceChn2;
      type = analyserType;
    }
    const bool hasType = jsonGetMember(settings, "analyserType") != nullptr;
    postToUiThread(
        [this, hasAnalyser, analyser, hasType, type, primary, primaryCode, secondary, secondaryCode] {
          if (eqGraph == nullptr) return;
          if (hasAnalyser) eqGraph->setAnalyserOn(analyser);
          if (hasType) eqGraph->setAnalyserType(type);
          if (primary) eqGraph->setPrimarySource(primaryCode);
          if (secondary) eqGraph->setSecondarySource(secondaryCode);
        });
  }
  const JSONValue* stored = jsonGetMember(root, "uiprefs");
  if (jsonKind(stored) == kJSONObject) {
    {
      std::lock_guard<std::mutex> guard(stateMutex_);
      mergeUIPrefsSections(stored, uiPrefs.get());
    }
    if (uiThread) {
      applyUIPrefs();
    } else {
      postToUiThread([this] { applyUIPrefs(); });
    }
  }
}

void PlugEd::globalPrefsChanged() {
  GlobalSettings& settings = globalSettings();
  abToggleMode = settings.get("A/B Toggle");
  if (settings.get("ProTools Opt/Shift") != 0)
    ModifierMasks::set(kControl, kShift, kAlt);
  else
    ModifierMasks::set(kShift, kAlt, kControl);
}
int PlugEd::getUIPreference(const char* section, const char* name) { return getUIPref(section, name); }

int32_t PlugEd::getUIPref(const char* section, const char* name) {
  std::lock_guard<std::mutex> guard(stateMutex_);
  return uiPrefValue(uiPrefs.get(), section, name);
}

void PlugEd::setUIPref(const char* section, const char* name, int32_t value) {
  std::lock_guard<std::mutex> guard(stateMutex_);
  setUIPrefValue(uiPrefs.get(), section, name, value);
}
void PlugEd::openWizardAtFirstOpening() { wizardOpen = true; }

void PlugEd::applyUIPrefs() {
  static constexpr double kDecays[4] = {0.0, 0.9, 0.99, 0.999};
  static constexpr int32_t kRefreshRates[4] = {10, 20, 30, 50};
  int32_t decay = 0;
  int32_t sliderLabels = 0;
  {
    std::lock_guard<std::mutex> guard(stateMutex_);
    const JSONValue* tree = uiPrefs.get();
    const UIPrefLookup pref = [tree](const char* s, const char* n) { return uiPrefValue(tree, s, n); };
    decay = std::clamp(pref("Analyser", "Decay"), 0, 3);
    layoutFlags = packLayoutFlags(pref);
    requestedUISize = pref("Layout", "UI Size");
    graphRange = pref("Graph", "Range");
    graphDisplayFlags = packGraphDisplayFlags(pref);
    graphEditFlags = packGraphEditFlags(pref);
    refreshRate = kRefreshRates[pref("Misc", "Refresh Rate") & 3];
    sliderLabels = pref("Misc", "Slider Labels");
    meterMode = packMeterMode(pref);
  }
  // 1
  analyserDecay = kDecays[decay];
  if (eqGraph != nullptr) eqGraph->setAnalyserDecay(analyserDecay);
  // 2
  if (layoutFlags != appliedLayoutFlags) layoutEditor();
  // 4, 5
  if (eqGraph != nullptr) {
    eqGraph->setRangeIndex(graphRange);
    eqGraph->setDisplayFlags(graphDisplayFlags);
    eqGraph->setEditFlags(graphEditFlags);
    eqGraph->setGridDirty(true);
  }
  // 7
  for (int32_t i = 0; i < getControlCount(); ++i)
    if (auto* slider = dynamic_cast<CEQSlider*>(getControl(i))) slider->setLabelMode(sliderLabels);
  // 8
  applyMousePrefs();
  // 9
  for (int32_t i = 0; i < getControlCount(); ++i)
    if (auto* meter = dynamic_cast<nVU*>(getControl(i))) meter->setMeterMode(meterMode);
  // 10
  for (int32_t p = kFirstBandParam; p < kFirstBandParam + kBandParamCount; ++p)
    setParameter(p, plug_.getParameter(p));
  // 11
  if (getFrame() != nullptr) getFrame()->invalid();
  plug_.readUISettings();
}

void PlugEd::applyMousePrefs() {
  const int32_t sensitivity = getUIPref("Misc", "MouseWheel Sensitivity");
  const bool hideMouse = getUIPref("Misc", "Hide Mouse") != 0;
  const float step = sensitivity == 0 ? 4.0f : sensitivity == 1 ? 1.0f : 0.1f;
  for (int32_t i = 0; i < getControlCount(); ++i) {
    CControl* control = getControl(i);
    if (control == nullptr) continue;
    control->setWheelInc(dynamic_cast<CSlider*>(control) != nullptr ? step * 0.01f : step);
    if (auto* mouse = dynamic_cast<nControlMouse*>(control)) mouse->setHideMouse(hideMouse);
  }
}

void PlugEd::getDesktopSize(int32_t& width, int32_t& height) {
  const CPoint size = platformServices().getDesktopSize();
  width = static_cast<int32_t>(size.h);
  height = static_cast<int32_t>(size.v);
}

void PlugEd::updateUndoButtons() {
  const bool undo = plug_.canUndo();
  const bool redo = plug_.canRedo();
  setKickButtonsEnabled(kGUIUndo, undo);
  setKickButtonsEnabled(kGUIRedo, redo);
}

void PlugEd::setKickButtonsEnabled(int32_t tag, bool enabled) {
  for (int32_t i = findControl(tag, -1); i >= 0; i = findControl(tag, i))
    if (auto* button = dynamic_cast<nKickButton*>(getControl(i)); button && button->isEnabled() != enabled)
      button->setEnabled(enabled);
}

void PlugEd::updateControls(int32_t tag, float value) {
  // 1-2: what redraws the graphs, and the menus whose index is the value in units.
  if (isBandParameter(tag) || tag == kScale || tag == kFShift) redrawViews = true;
  switch (tag) {
    case kParallel:
    case kIRLength:
    case kIRWindow:
    case kIRPhase:
    case kIRPad:
    case kDPlusLen:
      value = plug_.normalisedToValue(tag, value);
      redrawViews = true;
      break;
    case kIRWindowParam:
      redrawViews = true;
      break;
    default:
      break;
  }

  // 3
  if (tag == kGUIGroupNamesChanged) {
    stripsDirty = true;
    if (eqGraph != nullptr) eqGraph->fillGroupMenu();
    updateStereoMenu();
    layoutEditor();
  }
  if ((tag == kMode || tag == kIRPhase) && phaseGraph != nullptr)
    phaseGraph->setPhaseEditable(plug_.getParameterValue(kMode) == 1.0f &&
                                 plug_.getParameterValue(kIRPhase) == 4.0f);

  // 4
  const int32_t band = isBandParameter(tag) ? (tag - kFirstBandParam) / kParamsPerBand : -1;
  const int32_t field = band >= 0 ? (tag - kFirstBandParam) % kParamsPerBand : -1;
  float oldState = -1.0f;
  if (field == kBandState) oldState = getTagValue(tag);
  // The preset menu's entries are not numbered by program once programs named "-" are left out.
  if (tag == kGUIPresetMenu && !presetMenuMap.empty())
    value = static_cast<float>(presetMenuMap.entryOfProgram(
        value >= 0.0f && value < static_cast<float>(kNumPrograms) ? static_cast<int32_t>(value) : -1));
  if (field == kBandSubtype)
    VGEditor::setParameter(tag, plug_.normalisedToValue(tag, value) - 1.0f);
  else if (field != kBandGroups)
    VGEditor::setParameter(tag, value);

  // 5
  if (tag >= 0 && tag < kNumParams) updateUndoButtons();

  // 6
  switch (field) {
    case kBandState: {
      const bool wasOn = !(oldState == 0.0f || oldState == -1.0f);
      const bool isOn = value != 0.0f;
      if (wasOn != isOn) stripsDirty = true;
      break;
    }
    case kBandType:
    case kBandSubtype:
      stripsDirty = true;
      break;
    case kBandGroups:
      for (int32_t i = findControl(tag, -1); i >= 0; i = findControl(tag, i))
        if (auto* menu = dynamic_cast<nGroupMenu*>(getControl(i))) menu->setCheckedFromValue(value);
      break;
    case kBandFrequency: {
      // The type buttons mute the colour themselves and redraw only when it changed.
      const int32_t typeTag = bandParam(band, kBandType);
      const int32_t colour = bandColour(band);
      for (int32_t i = findControl(typeTag, -1); i >= 0; i = findControl(typeTag, i))
        if (auto* button = dynamic_cast<CTypeButton*>(getControl(i))) button->setColour(colour);
      break;
    }
    default:
      break;
  }

  // 7
  if (tag == kMode) setParameter(kGUIProcessMode, plug_.normalisedToValue(kMode, value));
  if (tag == kMsState) {
    setParameter(kGUIUseMS1, static_cast<float>(1 - (plug_.syncMidSidePairs() & 1)));
    if (layoutFlags & kLayoutGroupsRow) stripsDirty = true;
  }
}

bool PlugEd::onUiThread() const { return uiThread_.load() == std::this_thread::get_id(); }

void PlugEd::postToUiThread(std::function<void()> work) {
  if (!work) return;
  if (onUiThread()) {
    work();
    return;
  }
  std::lock_guard<std::mutex> guard(postedMutex_);
  posted_.push_back(std::move(work));
}

void PlugEd::runPosted() {
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard<std::mutex> guard(postedMutex_);
    batch.swap(posted_);
  }
  for (auto& work : batch) work();
}

bool PlugEd::viewRect(int32_t tag, CRect& rect) {
  CControl* view = getControl(findControl(tag, -1));
  if (view == nullptr) return false;
  if (auto* wrapper = dynamic_cast<iControlWrapper*>(view))
    rect = wrapper->getWrapped()->getViewSize();
  else
    rect = view->getViewSize();
  return true;
}

void PlugEd::placeView(int32_t tag, const CRect& rect) {
  CControl* view = getControl(findControl(tag, -1));
  CRect old;
  if (view == nullptr || !viewRect(tag, old)) return;
  view->setViewSize(rect);
  view->setMouseableArea(rect);
  CRect both = old;
  both.unite(rect);
  getFrame()->invalidRect(both);
}

bool PlugEd::popupOpen() {
  CFrame* f = getFrame();
  return f != nullptr && dynamic_cast<COptionMenu*>(f->getFocusView()) != nullptr;
}

void PlugEd::rebuildStrips() {
  bandStripsView->setBandOrder(bandOrder.data(), bandOrderCount);
  bandStripsView->rebuildStrips(layoutFlags);
  const int32_t count = bandStripsView->getBandOrder(bandOrder.data());
  // A strip panel answering more than it holds must not send the fill below past the order's end.
  bandOrderCount = count < 0 ? 0 : (count > kMaxBands ? kMaxBands : count);
  for (int32_t i = bandOrderCount; i < kMaxBands; ++i) bandOrder[static_cast<std::size_t>(i)] = -1;
  std::array<int32_t, kBandOrderSize> order{};
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = bandOrder[i];
  plug_.setBandOrder(plug_.getProgram(), order);
  for (int32_t p = kFirstBandParam; p < kFirstBandParam + kBandParamCount; ++p)
    updateControls(p, plug_.getParameter(p));
  for (int32_t b = 0; b < kMaxBands; ++b)
    updateControls(kGUISelectedBand + b, ((selectionMask >> b) & 1u) ? 1.0f : 0.0f);
  applyMousePrefs();
  getFrame()->invalid();
  stripsDirty = false;
}

void PlugEd::rebuildMeters() {
  meterSectionView->rebuild();
  updateControls(kGain, plug_.getParameter(kGain));
  for (int32_t p = kChannel1Level; p <= kChannel8Solo; ++p) updateControls(p, plug_.getParameter(p));
  vuMeter = dynamic_cast<nVU*>(getControl(findControl(kGUIVU, -1)));
  if (vuMeter != nullptr) {
    vuMeter->setMeterMode(meterMode);
    vuMeter->setDirty();
  }
  meterReadout = dynamic_cast<CTextEdit*>(getControl(findControl(kGUIMeterReadout, -1)));
  bool meterPrePost = false;
  {
    std::lock_guard<std::mutex> guard(stateMutex_);
    meterPrePost = prePost;
  }
  setParameter(kGUIMeterPrePost, meterPrePost ? 1.0f : 0.0f);
  placeView(kGUIMeterFade,
            meterFadeRect(layoutFlags, meterSectionView->getWidth(), meterSectionView->getViewSize()));
  getFrame()->invalid();
  metersDirty = false;
}

void PlugEd::refreshMeters() {
  const float m1 = plug_.getMasterMeter(1);
  const float m0 = firstMasterMeterLevel(plug_.getMasterMeter(0), m1, layoutFlags);
  updateControls(kGUIMasterMeter1, m0);
  updateControls(kGUIMasterMeter2, m1);
  const int32_t channels = plug_.getNumChannels();
  if (vuMeter != nullptr) {
    vuMeter->setChannelCount(channels);
    vuMeter->setLevels(m0, m1, channels);
  }
  if (plug_.getClipFlag() && getTagValue(kGUIClip) == 0.0f) updateControls(kGUIClip, 1.0f);
  for (int32_t c = 0; c < channels && c < 8; ++c)
    updateControls(kGUIChannel1Meter + c, plug_.getChannelMeter(c));
  if (vuMeter != nullptr && meterReadout != nullptr) meterReadout->setText(vuMeter->getPeakText());
}

void PlugEd::idle() {
  uiThread_.store(std::this_thread::get_id());
  runPosted();
  CFrame* f = getFrame();
  if (f == nullptr) return;

  // 1: a size change relayouts at once, between ticks too.
  if (requestedUISize != uiSize) {
    uiSize = requestedUISize;
    layoutEditor();
    f->invalid();
  }

  // 2
  const int32_t tick = refreshTick(refreshRate, static_cast<uint32_t>(UiLoop::get().nowMs()));
  if (tick == lastTick) return;
  lastTick = tick;

  // 3
  if (!wizardOpen) {
    if (presetBoxY != presetBoxTargetY) {
      presetBoxY = slideStep(presetBoxY, presetBoxTargetY, 10);
      CRect r;
      if (viewRect(kGUIPresetBox, r)) {
        const CCoord width = r.getWidth();
        const CCoord height = r.getHeight();
        const CCoord left = static_cast<CCoord>(static_cast<int32_t>(editorWidth - width) / 2);
        placeView(kGUIPresetBox, CRect(left, presetBoxY, left + width, presetBoxY + height));
      }
    }
    if (scaleTrayX != scaleTrayTargetX) {
      scaleTrayX = slideStep(scaleTrayX, scaleTrayTargetX, 20);
      CRect r;
      if (viewRect(kGUIScaleTray, r))
        placeView(kGUIScaleTray,
                  CRect(scaleTrayX, scaleTrayTop, scaleTrayX + r.getWidth(), scaleTrayTop + r.getHeight()));
    }
    if (presetListDirty) {
      presetListDirty = false;
      if (presetMenu != nullptr) {
        char name[kProgramNameSize] = {};
        plug_.getProgramName(name);
        presetMenu->setPresetName(name);
        presetMenu->setValue(-1.0f);
        presetMenu->checkNode(presetTree.get(), presetMenuMap.entryOfProgram(plug_.getProgram()));
        f->invalid();
      }
    }
    const bool menuOpen = popupOpen();
    if (stripsDirty && bandStripsView != nullptr && !menuOpen) rebuildStrips();
    if (metersDirty && meterSectionView != nullptr && !menuOpen) rebuildMeters();
  }

  // 4: dirty entries in increasing order; an entry raised meanwhile further on is still met in this pass.
  for (std::size_t w = 0; w < dirtyFlags.size(); ++w) {
    uint32_t from = 0;
    for (uint32_t pending = dirtyFlags[w].load(std::memory_order_relaxed); from < 32;
         pending = dirtyFlags[w].load(std::memory_order_relaxed)) {
      const uint32_t bits = pending & (~0u << from);
      if (bits == 0) break;
      const auto bit = static_cast<uint32_t>(std::countr_zero(bits));
      dirtyFlags[w].fetch_and(~(1u << bit), std::memory_order_acquire);
      const std::size_t index = w * 32 + bit;
      updateControls(static_cast<int32_t>(index), valueCache[index].load(std::memory_order_relaxed));
      from = bit + 1;
    }
  }

  // 5
  if (!wizardOpen) {
    CPoint where;
    f->getCurrentLocation(where);
    const CButtonState buttons = f->getCurrentMouseButtons();
    if (!setupOpen) {
      if (eqGraph != nullptr) eqGraph->trackHover(where, buttons);
    } else if (phaseGraph != nullptr) {
      phaseGraph->trackHover(where, buttons);
    }
    bool analyserOn = false;
    {
      std::lock_guard<std::mutex> guard(stateMutex_);
      analyserOn = analyserState;
    }
    if (analyserOn && eqGraph != nullptr) eqGraph->setDirty();
    if (redrawViews) {
      if (eqGraph != nullptr) eqGraph->setDirty();
      if (phaseGraph != nullptr) phaseGraph->setDirty();
      if (irGraph != nullptr) irGraph->setDirty();
      if (keyboard != nullptr) keyboard->setDirty();
      redrawViews = false;
    }
    refreshMeters();
  }

  // 6
  VGEditor::idle();
}

std::unique_ptr<AEffEditor> makePlugEditor(Plug& effect) { return std::make_unique<PlugEd>(effect); }
