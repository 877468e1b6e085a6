// The two section sizes the editor's layout rests on: the band strips' height and the meter section's
// width for LayoutFlags words and channel counts, as tables, and the meter section answering for the
// channel count of a real effect.
#include <gtest/gtest.h>

#include <cstdint>

#include "support/EditorHarness.h"
#include "ui/framework/LayoutFlags.h"
#include "ui/views/BandStrips.h"
#include "ui/views/MeterSection.h"

using namespace LayoutFlags;

namespace {

TEST(SectionSizes, BandStripsHeightByRows) {
  struct Case {
    uint32_t flags;
    int32_t height;
  };
  const Case cases[] = {
      {0, 0},
      {~kStrips, 0},  // every other bit: still hidden
      // Text strips with Subtype, Groups, Extra and Labels (the default): 85 + 66 + 8 + 39 + 10 + 2.
      {kStrips | kTextStrips | kSubtypeRow | kGroupsRow | kExtraRow | kLabels, 210},
      // Knobs with subtype and groups: 85 + 189 + 8 + 2.
      {kStrips | kSubtypeRow | kGroupsRow, 284},
      {kStrips, 41 + 189 + 8 + 2},
      {kStrips | kTextStrips, 41 + 66 + 8 + 10 + 2},
      {kStrips | kNumberRow, 61 + 189 + 8 + 2},
      {kStrips | kExtraRow, 41 + 189 + 8 + 63 + 17 + 2},
      {kStrips | kTextStrips | kExtraRow, 41 + 66 + 8 + 22 + 17 + 10 + 2},
      // Everything on: the tallest panel.
      {kStrips | kSubtypeRow | kGroupsRow | kExtraRow | kNumberRow, 105 + 189 + 8 + 80 + 2},
      // Bits that do not change the height: labels, meters, keyboard, subtype menu.
      {kStrips | kLabels | kKeyboard | kSubtypeMenu | kAnyMeters | kGraph, 240},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << "flags 0x" << c.flags);
    EXPECT_EQ(bandStripsHeight(c.flags), c.height);
  }
}

TEST(SectionSizes, MeterSectionWidthByMetersAndChannels) {
  struct Case {
    uint32_t flags;
    int32_t channels;
    int32_t width;
  };
  const Case cases[] = {
      {kMasterMeters, 2, 130},                      // large master only
      {kMasterMeters | kSmallMasterMeters, 2, 66},  // small master only
      {kChannelMeters, 1, 66},                      // channel meters only: 66 n
      {kChannelMeters, 6, 396},
      {kChannelMeters | kMasterMeters, 8, 658},  // 66 n + 130
      {kChannelMeters | kMasterMeters, 1, 196},
      {kChannelMeters | kMasterMeters | kSmallMasterMeters, 2, 198},  // 66 n + 66
      {0, 2, -3},                                                     // neither
      {kSmallMasterMeters, 2, 0},                                     // neither, with the small bit
      {kChannelMeters | kSmallMasterMeters, 3, 198},  // small without master: channel meters alone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << std::hex << "flags 0x" << c.flags << std::dec << ", " << c.channels << " channels");
    EXPECT_EQ(meterSectionWidth(c.flags, c.channels), c.width);
  }
}

TEST(SectionSizes, MeterSectionCountsTheEffectsChannels) {
  testsupport::EditorHarness harness;
  for (int32_t channels : {1, 2, 6, 8}) {
    SCOPED_TRACE(channels);
    Plug& effect = harness.addEffect(channels);
    meterSection section(VSTGUI::CRect(0, 0, 200, 280), nullptr, &effect, nullptr,
                         kChannelMeters | kMasterMeters);
    EXPECT_EQ(section.getWidth(), 66 * channels + 130);
    section.setLayoutFlags(kChannelMeters);
    EXPECT_EQ(section.getWidth(), 66 * channels);
  }
  // Without an effect there are no channels to meter.
  meterSection alone(VSTGUI::CRect(0, 0, 200, 280), nullptr, nullptr, nullptr,
                     kChannelMeters | kMasterMeters);
  EXPECT_EQ(alone.getWidth(), 130);
}

}  // namespace
