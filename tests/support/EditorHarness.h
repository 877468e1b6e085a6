#pragma once
// The one harness every editor and view test drives real effects and their editors through, built on the
// kit harness. Per harness: a fresh home folder (settings store and preset folder), the kit's fake
// platform services (cursor, tick, desktop, wall clock) and scripted pop-ups and files, a manual clock for
// the user-interface loop, and a recording host (plugtest::Host) with its gesture balance check.
//
// Before the first effect a default bank file is written, so effects start as after their first run and
// the editor opens on its main page; the first-run option leaves it out (the effect then asks its editor
// for the setup wizard). Effects are real Plugs; the editor factory is the harness's for its whole life,
// so each new effect gets the editor the options make (none when they make none). Editors open headless,
// and the kit harness drives the frame of the editor opened (or chosen) last.
//
// pump(ms) plays the host: in 10 ms steps it moves the manual clock (the kit's tick follows it), runs the
// loop's due timers (the effects' 10 ms timer), answers scripted pop-ups, then calls every open editor's
// idle, as the host's GUI timer does. The wall clock moves only when a test sets it.
//
// Test layouts: the options' layout text stands in for the resource "ui" (type "xml") for the harness's
// life; views the layout builder cannot make yet are built in code and added with addView.
//
// Test thread only (it is the user-interface thread); one harness at a time.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/EditorInterface.h"
#include "core/Plug.h"
#include "core/test_plug_support.h"
#include "platform/win/Resources.h"
#include "platform/win/UiLoop.h"
#include "support/KitHarness.h"
#include "support/TestSupport.h"
#include "ui/framework/BandColour.h"

class PlugEd;
class VGEditor;

namespace testsupport {

// What a view asks of the editor it sits in, faked for views mounted alone: band colours and reset values
// a test sets, and the questions counted. An effect gets one as its editor through viewHooksOptions().
class FakeViewHooks : public AEffEditor, public EditorViewHooks {
 public:
  explicit FakeViewHooks(Plug& effect);
  // colours[band] (0 outside 0..31).
  int32_t bandColour(int32_t band) override;
  // defaults[index] when set, else the parameter's own default.
  float getParameterDefault(int32_t index) override;

  std::array<int32_t, 32> colours{};
  std::map<int32_t, float> defaults;
  int colourCalls = 0;
  int defaultCalls = 0;
};

// Makes the editor of a new effect (null: none).
using EditorMaker = std::function<std::unique_ptr<AEffEditor>(Plug& effect)>;

// A real effect that also notes its timer ticks and the loop's time at each.
class HarnessEffect : public Plug {
 public:
  using Plug::Plug;
  void onTimer() override;
  std::vector<std::uint64_t> timerTimes;
};

class EditorHarness {
 public:
  struct Options {
    // Leave out the default bank file: the effects start as on a first run.
    bool firstRun = false;
    EditorMaker editor;
    // Stands in for the resource "ui" when not empty.
    std::string layout;
  };

  // The options of an effect with the equaliser's own editor (PlugEd through makePlugEditor).
  static Options plugEditorOptions(bool firstRun = false);
  // The options of an effect whose editor is a FakeViewHooks (for views mounted alone in viewFrame).
  static Options viewHooksOptions();

  EditorHarness();
  explicit EditorHarness(Options options);
  ~EditorHarness();
  EditorHarness(const EditorHarness&) = delete;
  EditorHarness& operator=(const EditorHarness&) = delete;

  // A new effect with `channels` inputs and outputs (resumed); answers it. The harness owns it.
  HarnessEffect& addEffect(std::int32_t channels = 2);
  HarnessEffect& effect(std::size_t index = 0) { return *effects_.at(index); }
  std::size_t effectCount() const { return effects_.size(); }
  AEffEditor* editor(std::size_t index = 0) { return effect(index).getEditor(); }
  VGEditor* vgEditor(std::size_t index = 0);
  // The effect's PlugEd, with its value cache (cachedValue, isCacheDirty); null for another editor.
  PlugEd* plugEd(std::size_t index = 0);
  // The effect's FakeViewHooks; null for another editor.
  FakeViewHooks* viewHooks(std::size_t index = 0);

  // Opens the effect's editor headless and drives its frame; false without an editor or a frame.
  bool open(std::size_t index = 0);
  void close(std::size_t index = 0);
  // Drives the frame of that effect's open editor.
  void drive(std::size_t index);

  // Views in the harness: a headless frame of the kit harness's own (width x height, its recording editor
  // and listener, the fake wall clock and cursor) for a view mounted alone with kit().add(), beside real
  // effects from addEffect. The kit harness drives it from then on; it goes before the effects do.
  KitHarness& viewFrame(VSTGUI::CCoord width = 200, VSTGUI::CCoord height = 200);

  // Plays the host for `ms` milliseconds (see above); answers the steps taken.
  int pump(std::uint32_t ms);

  // Input, pop-up and file scripts, pixels and PNGs of the frame driven, and the fake services.
  KitHarness& kit() { return kit_; }
  VSTGUI::CFrame& frame() { return kit_.frame(); }
  VSTGUI::FakePlatformServices& services() { return kit_.services(); }
  plugtest::Host& host() { return host_; }
  ManualUiClock& clock() { return clock_; }
  const std::filesystem::path& home() const { return home_.path(); }
  // Where the effects look for their default bank.
  std::filesystem::path defaultBankPath() const;

  // Controls of the driven editor (or of effect `index`'s) by tag: the first registered one after
  // `after`, -1 for none; and the control at a registry index (null outside it).
  std::int32_t findControl(std::int32_t tag, std::int32_t after = -1, std::size_t index = 0);
  VSTGUI::CControl* getControl(std::int32_t registryIndex, std::size_t index = 0);
  // The first control with the tag, or null.
  VSTGUI::CControl* control(std::int32_t tag, std::size_t index = 0);
  // Adds a view built in code to the editor's frame (which takes the caller's reference) and registers
  // the frame's controls again; answers the view.
  template <class View>
  View* addView(View* view, std::size_t index = 0) {
    addViewToEditor(view, index);
    return view;
  }

  // A resource read as these bytes, or as missing, for the harness's life (after the layout's).
  void supplyResource(const char* name, const char* type, std::string bytes);
  void hideResource(const char* name, const char* type);

  // The host's edit gestures are balanced, and so are the kit's records.
  ::testing::AssertionResult gesturesBalanced() const;

 private:
  void writeDefaultBank();
  void addViewToEditor(VSTGUI::CView* view, std::size_t index);
  static std::unique_ptr<AEffEditor> makeEditor(Plug& effect);

  ScopedTempHome home_;
  Options options_;
  ManualUiClock clock_;
  ManualUiClock* previousClock_;
  plugtest::Host host_;
  KitHarness kit_{KitHarness::NoFrame{}};
  std::vector<std::unique_ptr<ScopedResourceOverride>> resources_;
  PlugEditorFactory previousFactory_;
  std::vector<std::unique_ptr<HarnessEffect>> effects_;
};

}  // namespace testsupport
