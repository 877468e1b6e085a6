#include "EditorHarness.h"

#include <algorithm>

#include "core/DefaultBank.h"
#include "core/PlugBaseJSON.h"
#include "platform/vst/AEffGUIEditor.h"
#include "ui/editor/PlugEd.h"
#include "ui/framework/VGEditor.h"

using namespace VSTGUI;

namespace testsupport {

namespace {

constexpr std::uint32_t kStepMs = 10;

EditorHarness*& currentHarness() {
  static EditorHarness* harness = nullptr;
  return harness;
}

}  // namespace

void HarnessEffect::onTimer() {
  timerTimes.push_back(UiLoop::get().nowMs());
  Plug::onTimer();
}

FakeViewHooks::FakeViewHooks(Plug& effect) : AEffEditor(&effect) {}

int32_t FakeViewHooks::bandColour(int32_t band) {
  ++colourCalls;
  return band >= 0 && band < int32_t(colours.size()) ? colours[std::size_t(band)] : 0;
}

float FakeViewHooks::getParameterDefault(int32_t index) {
  ++defaultCalls;
  if (auto found = defaults.find(index); found != defaults.end()) return found->second;
  return static_cast<Plug*>(effect)->getParameterDefault(index);
}

EditorHarness::Options EditorHarness::viewHooksOptions() {
  Options options;
  options.editor = [](Plug& effect) { return std::make_unique<FakeViewHooks>(effect); };
  return options;
}

EditorHarness::Options EditorHarness::plugEditorOptions(bool firstRun) {
  Options options;
  options.firstRun = firstRun;
  options.editor = [](Plug& effect) { return makePlugEditor(effect); };
  return options;
}

EditorHarness::EditorHarness() : EditorHarness(Options{}) {}

EditorHarness::EditorHarness(Options options)
    : options_(std::move(options)),
      previousClock_(UiLoop::get().manualClock()),
      previousFactory_(plugEditorFactory()) {
  EXPECT_EQ(currentHarness(), nullptr) << "one editor harness at a time";
  currentHarness() = this;
  UiLoop::get().setClock(&clock_);
  if (!options_.layout.empty())
    resources_.push_back(std::make_unique<ScopedResourceOverride>("ui", "xml", options_.layout));
  if (!options_.firstRun) writeDefaultBank();
  host_.calls.clear();
}

EditorHarness::~EditorHarness() {
  kit_.drive(nullptr);
  // Views mounted alone may hold the effects; they go first.
  kit_.dropFrame();
  for (auto& e : effects_)
    if (AEffEditor* ed = e->getEditor()) ed->close();
  effects_.clear();
  registerPlugEditorFactory(previousFactory_);
  UiLoop::get().setClock(previousClock_);
  currentHarness() = nullptr;
}

void EditorHarness::writeDefaultBank() {
  // The bank a first run writes: the state of an effect just built, with no editor to ask.
  registerPlugEditorFactory(nullptr);
  {
    Plug first(plugtest::Host::callback());
    EXPECT_TRUE(first.ensureDefaultBankFile()) << "no default bank at " << defaultBankPath();
  }
  registerPlugEditorFactory(previousFactory_);
}

std::filesystem::path EditorHarness::defaultBankPath() const {
  return std::filesystem::path(defaultProductFolder(kVendorName, kProductName)) / kDefaultBankFileName;
}

std::unique_ptr<AEffEditor> EditorHarness::makeEditor(Plug& effect) {
  EditorHarness* harness = currentHarness();
  if (harness == nullptr || !harness->options_.editor) return nullptr;
  return harness->options_.editor(effect);
}

HarnessEffect& EditorHarness::addEffect(std::int32_t channels) {
  // Registered again for every effect: whatever registered a factory since does not decide our editors.
  registerPlugEditorFactory(&EditorHarness::makeEditor);
  auto effect = std::make_unique<HarnessEffect>(plugtest::Host::callback());
  if (channels != effect->getNumOutputs() || channels != effect->getNumInputs()) {
    effect->getEffectRecord()->numInputs = channels;
    effect->getEffectRecord()->numOutputs = channels;
    effect->resume();
  }
  effects_.push_back(std::move(effect));
  return *effects_.back();
}

VGEditor* EditorHarness::vgEditor(std::size_t index) { return dynamic_cast<VGEditor*>(editor(index)); }

PlugEd* EditorHarness::plugEd(std::size_t index) { return dynamic_cast<PlugEd*>(editor(index)); }

FakeViewHooks* EditorHarness::viewHooks(std::size_t index) {
  return dynamic_cast<FakeViewHooks*>(editor(index));
}

bool EditorHarness::open(std::size_t index) {
  auto* ed = dynamic_cast<AEffGUIEditor*>(editor(index));
  if (ed == nullptr) return false;
  ed->open(nullptr);
  if (ed->getFrame() == nullptr) return false;
  kit_.drive(ed->getFrame());
  return true;
}

void EditorHarness::close(std::size_t index) {
  auto* ed = dynamic_cast<AEffGUIEditor*>(editor(index));
  if (ed == nullptr) return;
  if (kit_.hasFrame() && &kit_.frame() == ed->getFrame()) kit_.drive(nullptr);
  ed->close();
}

void EditorHarness::drive(std::size_t index) {
  auto* ed = dynamic_cast<AEffGUIEditor*>(editor(index));
  kit_.drive(ed != nullptr ? ed->getFrame() : nullptr);
}

KitHarness& EditorHarness::viewFrame(CCoord width, CCoord height) {
  kit_.makeFrame(width, height);
  return kit_;
}

int EditorHarness::pump(std::uint32_t ms) {
  int steps = 0;
  while (ms > 0) {
    const std::uint32_t step = std::min(ms, kStepMs);
    ms -= step;
    UiLoop::get().advanceBy(step);
    services().ticks = static_cast<std::uint32_t>(clock_.nowMs());
    kit_.answerMenus();
    for (auto& e : effects_)
      if (AEffEditor* ed = e->getEditor(); ed != nullptr && ed->isOpen()) ed->idle();
    ++steps;
  }
  return steps;
}

std::int32_t EditorHarness::findControl(std::int32_t tag, std::int32_t after, std::size_t index) {
  VGEditor* ed = vgEditor(index);
  return ed != nullptr ? ed->findControl(tag, after) : -1;
}

CControl* EditorHarness::getControl(std::int32_t registryIndex, std::size_t index) {
  VGEditor* ed = vgEditor(index);
  return ed != nullptr && registryIndex >= 0 ? ed->getControl(registryIndex) : nullptr;
}

CControl* EditorHarness::control(std::int32_t tag, std::size_t index) {
  return getControl(findControl(tag, -1, index), index);
}

void EditorHarness::addViewToEditor(CView* view, std::size_t index) {
  VGEditor* ed = vgEditor(index);
  EXPECT_TRUE(ed != nullptr && ed->getFrame() != nullptr) << "addView needs an open editor";
  if (ed == nullptr || ed->getFrame() == nullptr) {
    view->forget();
    return;
  }
  ed->getFrame()->addView(view);
  ed->afterBuild();
}

void EditorHarness::supplyResource(const char* name, const char* type, std::string bytes) {
  resources_.push_back(std::make_unique<ScopedResourceOverride>(name, type, std::move(bytes)));
}

void EditorHarness::hideResource(const char* name, const char* type) {
  resources_.push_back(std::make_unique<ScopedResourceOverride>(name, type, kHiddenResource));
}

::testing::AssertionResult EditorHarness::gesturesBalanced() const {
  ::testing::AssertionResult hostSide = host_.gesturesBalanced();
  if (!hostSide) return hostSide;
  return kit_.gesturesBalanced();
}

}  // namespace testsupport
