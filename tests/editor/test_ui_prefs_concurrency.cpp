// The editor's saved state loaded off the UI thread (run under ThreadSanitizer too): a chunk set on the
// loading thread while idle runs changes the preferences at once, and they show after the next idle.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core/JSONValue.h"
#include "support/EditorHarness.h"
#include "ui/editor/PlugEd.h"

using testsupport::EditorHarness;

TEST(UIPrefsConcurrency, AChunkSetOffTheUiThreadAppliesAfterTheNextIdle) {
  EditorHarness harness(EditorHarness::plugEditorOptions());
  harness.addEffect();
  ASSERT_TRUE(harness.open());
  PlugEd* ed = harness.plugEd();
  ASSERT_NE(ed, nullptr);
  ASSERT_EQ(ed->layoutFlags & 0x1u, 0x1u);

  // The state to load: the graph hidden, the analyser off, analyser type 4.
  JSONTree state(jsonParse(R"({"settings":{"analyserState":false,"prePost":true,"analyserType":4},)"
                           R"("uiprefs":{"Layout":{"Graph":{"value":0}},"Meters":{"Scale":{"value":3}}}})"));
  ASSERT_NE(state, nullptr);

  std::atomic<bool> done{false};
  std::thread loader([&] {
    for (int i = 0; i < 50; ++i) ed->readState(state.get(), false);
    // Right after the load the state written holds the loaded values.
    JSONTree written(jsonNewObject());
    ed->writeState(written.get(), false);
    const JSONValue* graph = jsonGetMember(
        jsonGetMember(jsonGetMember(jsonGetMember(written.get(), "uiprefs"), "Layout"), "Graph"), "value");
    EXPECT_EQ(graph != nullptr ? graph->valueInt : -1, 0);
    EXPECT_EQ(jsonGetMember(jsonGetMember(written.get(), "settings"), "analyserType")->valueInt, 4);
    done = true;
  });
  while (!done) {
    harness.pump(20);
    (void)ed->getUIPref("Layout", "Graph");
  }
  loader.join();
  harness.pump(40);
  EXPECT_EQ(ed->getUIPref("Layout", "Graph"), 0);
  EXPECT_EQ(ed->layoutFlags & 0x1u, 0u);
  EXPECT_EQ(ed->meterMode, 3);
  EXPECT_FALSE(ed->analyserState);
  EXPECT_TRUE(ed->prePost);
  EXPECT_EQ(ed->analyserType, 4);
}
