// Adding a band from a view: which band it takes, and the parameters it writes through the listener, in
// order, each inside a begin/end of its own, with the values converted by the effect in its current state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Parameters.h"
#include "core/TagEnumeration.h"
#include "support/EditorHarness.h"
#include "ui/views/AddBand.h"

using namespace VSTGUI;
using testsupport::EditorHarness;
using testsupport::RecordingListener;

namespace {

struct Heard {
  RecordingListener::Kind kind;
  int32_t tag;
  float value;
  bool operator==(const Heard&) const = default;
};

TEST(AddBand, WritesEveryParameterOfTheLowestFreeBandInOrderWithStateLast) {
  const struct {
    const char* what;
    std::vector<int32_t> used;
    float scale, shift;  // dB, percent
    int32_t type;
    float gain, hz, q;
    int32_t band;
  } table[] = {
      {"empty set", {}, 18, 100, 1, 0, 440, 0.707f, 0},
      {"after the used ones", {0, 1, 2}, 18, 100, 3, 6, 80, 0.7f, 3},
      {"a gap first", {1, 2, 5}, 18, 100, 4, -3, 8000, 1.2f, 0},
      {"the last band", {}, 24, 100, 6, -12, 1000, 4, 31},
      {"under a shift and scale", {0}, 24, 150, 1, 9, 2500, 2, 1},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.what);
    EditorHarness harness{EditorHarness::viewHooksOptions()};
    Plug& fx = harness.addEffect();
    RecordingListener listener;
    CControl control(CRect(0, 0, 10, 10), &listener, 1234);
    fx.setParameter(kScale, fx.valueToNormalised(kScale, row.scale));
    fx.setParameter(kFShift, fx.valueToNormalised(kFShift, row.shift));
    std::vector<int32_t> used = row.used;
    if (row.band == 31)
      for (int32_t b = 0; b < 31; ++b) used.push_back(b);
    for (int32_t b : used) fx.setParameter(bandParam(b, kBandState), 1.0f);

    EXPECT_EQ(addBand(&control, &listener, &fx, row.type, row.gain, row.hz, row.q), row.band);
    EXPECT_EQ(control.getTag(), 1234);
    const int32_t p = bandParam(row.band, 0);
    const std::vector<std::pair<int32_t, float>> writes = {
        {p + kBandGroups, -1.0f},
        {p + kBandType, float(row.type - 1)},
        {p + kBandSubtype, 0.0f},
        {p + kBandGain, fx.valueToNormalised(p + kBandGain, row.gain)},
        {p + kBandFrequency, fx.valueToNormalised(p + kBandFrequency, row.hz)},
        {p + kBandQ, fx.valueToNormalised(p + kBandQ, row.q)},
        {p + kBandShift, fx.getParameterDefault(p + kBandShift)},
        {p + kBandSlope, fx.getParameterDefault(p + kBandSlope)},
        {p + kBandPhase, 1.0f},
        {kGUIReloadFreqDefault, float(row.band)},
        {p + kBandState, 1.0f}};
    std::vector<Heard> expected;
    for (const auto& w : writes) {
      expected.push_back({RecordingListener::kBegin, w.first, 0});
      expected.push_back({RecordingListener::kChanged, w.first, w.second});
      expected.push_back({RecordingListener::kEnd, w.first, 0});
    }
    std::vector<Heard> heard;
    for (const auto& e : listener.events)
      heard.push_back({e.kind, e.tag, e.kind == RecordingListener::kChanged ? e.value : 0.0f});
    EXPECT_EQ(heard, expected);
    // The frequency the effect shows for the value sent is the one asked for, whatever the shift.
    EXPECT_NEAR(fx.normalisedToValue(p + kBandFrequency, writes[4].second) / row.hz, 1.0, 1e-5);
    // The function only reports: the editor does the writing.
    EXPECT_EQ(fx.getParameter(p + kBandState), 0.0f);
  }
}

TEST(AddBand, AFullSetOrAMissingPieceWritesNothing) {
  EditorHarness harness{EditorHarness::viewHooksOptions()};
  Plug& fx = harness.addEffect();
  RecordingListener listener;
  CControl control(CRect(0, 0, 10, 10), &listener, 77);
  for (int32_t b = 0; b < kMaxBands; ++b) fx.setParameter(bandParam(b, kBandState), 0.5f);
  EXPECT_EQ(addBand(&control, &listener, &fx, 1, 0, 440, 0.707f), -1);
  fx.setParameter(bandParam(9, kBandState), 0.0f);
  EXPECT_EQ(addBand(nullptr, &listener, &fx, 1, 0, 440, 0.707f), -1);
  EXPECT_EQ(addBand(&control, nullptr, &fx, 1, 0, 440, 0.707f), -1);
  EXPECT_EQ(addBand(&control, &listener, nullptr, 1, 0, 440, 0.707f), -1);
  EXPECT_TRUE(listener.events.empty());
  EXPECT_EQ(control.getTag(), 77);
  EXPECT_EQ(addBand(&control, &listener, &fx, 1, 0, 440, 0.707f), 9);
}

}  // namespace
