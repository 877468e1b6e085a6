#include "ui/editor/PlugEd.h"

#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/Plug.h"
#include "platform/gui/CFrame.h"
#include "platform/gui/COptionMenu.h"
#include "platform/gui/CTextEdit.h"
#include "platform/gui/PlatformServices.h"
#include "platform/win/Resources.h"
#include "platform/win/UiLoop.h"
#include "ui/framework/Containers.h"
#include "ui/framework/KickButton.h"
#include "ui/framework/Menus.h"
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
constexpr uint32_t kLayoutTextStrips = 0x20;
constexpr uint32_t kLayoutNameRow = 0x40;
constexpr uint32_t kLayoutGroupsRow = 0x80;
constexpr uint32_t kLayoutExtraRow = 0x100;
constexpr uint32_t kLayoutTallHeader = 0x200;
constexpr uint32_t kLayoutMetersByGraph = 0x1000;

}  // namespace

CRect meterFadeRect(uint32_t flags, int32_t sectionWidth, const CRect& section) {
  int32_t stripHeight = 0;
  if (flags & kLayoutStrips) {
    const int32_t k = (flags & kLayoutTextStrips) ? 22 : 63;
    stripHeight = ((flags & kLayoutTallHeader) ? 61 : 41) + ((flags & kLayoutNameRow) ? 22 : 0) +
                  ((flags & kLayoutGroupsRow) ? 22 : 0) + 3 * k + 8 +
                  ((flags & kLayoutExtraRow) ? k + 17 : 0) + ((flags & kLayoutTextStrips) ? 10 : 0) + 2;
  }
  const bool byShownGraph = (flags & kLayoutMetersByGraph) && (flags & kLayoutGraph);
  if (sectionWidth <= 0 || !(flags & kLayoutStrips) || byShownGraph) return CRect(0, 0, 0, 0);
  const CCoord left = section.left - 20;
  return CRect(left, section.top, left + 44, section.top + stripHeight - 13);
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
  for (int32_t b = 0; b < kMaxBands; ++b)
    resetFrequencies[static_cast<std::size_t>(b)] =
        plug_.getParameter(kFirstBandParam + kParamsPerBand * b + kBandFrequency);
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

CView* PlugEd::createView(const char*, const CRect&, CControlListener*, int32_t, CFrame*, const CPoint&,
                          const CPoint&, char**) {
  return nullptr;
}

void PlugEd::writeState(JSONValue*, bool) {}
void PlugEd::readState(const JSONValue*, bool) {}
void PlugEd::globalPrefsChanged() {}
void PlugEd::programChanged(int32_t) {}
void PlugEd::scanPresetFolder() {}
int PlugEd::getUIPreference(const char*, const char*) { return 0; }
void PlugEd::openWizardAtFirstOpening() { wizardOpen = true; }

void PlugEd::layoutEditor() {}
void PlugEd::computeEditorSize() {}
int32_t PlugEd::bandColour(int32_t) { return 0; }
void PlugEd::updateStereoMenu() {}
void PlugEd::buildPresetMenu(CPresetMenu*) {}
void PlugEd::applyUIPrefs() {}
void PlugEd::applyMousePrefs() {}

void PlugEd::getDesktopSize(int32_t& width, int32_t& height) {
  const CPoint size = platformServices().getDesktopSize();
  width = static_cast<int32_t>(size.h);
  height = static_cast<int32_t>(size.v);
}

void PlugEd::updateUndoButtons() {
  const bool undo = plug_.canUndo();
  const bool redo = plug_.canRedo();
  for (const auto& [tag, wanted] : {std::pair{kGUIUndo, undo}, std::pair{kGUIRedo, redo}}) {
    for (int32_t i = findControl(tag, -1); i >= 0; i = findControl(tag, i))
      if (auto* button = dynamic_cast<nKickButton*>(getControl(i)); button && button->isEnabled() != wanted)
        button->setEnabled(wanted);
  }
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
  setParameter(kGUIMeterPrePost, prePost ? 1.0f : 0.0f);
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
        presetMenu->checkNode(presetTree.get(), plug_.getProgram());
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
    if (analyserState && eqGraph != nullptr) eqGraph->setDirty();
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
