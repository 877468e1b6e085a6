// The editor's value cache and idle: setParameter from a thread that is not the editor's (the cost the
// host's automation and the audio thread's MIDI work pay), idle between refresh ticks, and idle applying
// every one of the 750 cache entries. Read the last against one 30-Hz period (33 ms).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "bench/BenchHome.h"
#include "core/EditorInterface.h"
#include "core/Plug.h"
#include "platform/win/UiLoop.h"
#include "ui/editor/PlugEd.h"

namespace {

const bench::TempHome home;

// An effect with its PlugEd open headless on the manual clock.
struct OpenEditor {
  OpenEditor() {
    UiLoop::get().setClock(&clock);
    registerPlugEditorFactory(&makePlugEditor);
    plug = std::make_unique<Plug>(nullptr);
    editor = dynamic_cast<PlugEd*>(plug->getEditor());
    editor->open(nullptr);
    editor->wizardOpen = false;
  }
  ~OpenEditor() {
    plug.reset();
    registerPlugEditorFactory(nullptr);
    UiLoop::get().setClock(nullptr);
  }
  ManualUiClock clock;
  std::unique_ptr<Plug> plug;
  PlugEd* editor = nullptr;
};

void BM_SetParameterFromAnotherThread(benchmark::State& state) {
  static OpenEditor* shared = nullptr;
  if (state.thread_index() == 0) shared = new OpenEditor;
  // Every thread of the run is a caller other than the editor's UI thread.
  int32_t index = 0;
  for (auto _ : state) {
    shared->editor->setParameter(index, 0.5f);
    index = index == 749 ? 0 : index + 1;
  }
  if (state.thread_index() == 0) {
    delete shared;
    shared = nullptr;
  }
}
BENCHMARK(BM_SetParameterFromAnotherThread)->Threads(1)->Threads(2);

void BM_IdleBetweenTicks(benchmark::State& state) {
  OpenEditor open;
  open.clock.set(1000);
  open.editor->idle();
  for (auto _ : state) open.editor->idle();
}
BENCHMARK(BM_IdleBetweenTicks);

void BM_IdleApplyingEveryEntry(benchmark::State& state) {
  OpenEditor open;
  std::uint64_t now = 1000;
  for (auto _ : state) {
    state.PauseTiming();
    for (int32_t i = 0; i < PlugEd::kCacheSize; ++i) open.editor->setParameter(i, 0.25f);
    now += 40;
    open.clock.set(now);
    state.ResumeTiming();
    open.editor->idle();
  }
}
BENCHMARK(BM_IdleApplyingEveryEntry)->Unit(benchmark::kMicrosecond);

}  // namespace
