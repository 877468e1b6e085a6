// Colours from hue, saturation and value: the packed colour against Python's colorsys over every sector
// edge and inside each sector, the components form against the packed one, and hues, saturations and
// values that are not numbers or out of range.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "ui/framework/BandColour.h"

namespace {

struct ColorsysCase {
  double hue, saturation, value;
  int32_t colour;
};

constexpr ColorsysCase kColorsys[] = {
#include "reference/hsv_colorsys_table.inc"
};

TEST(HsvColour, MatchesColorsysTruncatedToBytes) {
  for (const ColorsysCase& c : kColorsys) {
    SCOPED_TRACE(::testing::Message() << "hsv " << c.hue << " " << c.saturation << " " << c.value);
    EXPECT_EQ(hsvToRgb(c.hue, c.saturation, c.value), c.colour);
  }
}

TEST(HsvColour, ComponentsAreThePackedColourBeforeScaling) {
  for (const ColorsysCase& c : kColorsys) {
    float red = -1, green = -1, blue = -1;
    hsvToRgbComponents(red, green, blue, c.hue, c.saturation, c.value);
    SCOPED_TRACE(::testing::Message() << "hsv " << c.hue << " " << c.saturation << " " << c.value);
    for (float component : {red, green, blue}) {
      EXPECT_GE(component, 0.0f);
      EXPECT_LE(component, 1.0f);
    }
    // The packed bytes are the components scaled, within the float's rounding of the component.
    EXPECT_NEAR(red * 255.0f, c.colour & 0xFF, 1.0);
    EXPECT_NEAR(green * 255.0f, (c.colour >> 8) & 0xFF, 1.0);
    EXPECT_NEAR(blue * 255.0f, (c.colour >> 16) & 0xFF, 1.0);
  }
  float red, green, blue;
  hsvToRgbComponents(red, green, blue, 120.0, 1.0, 1.0);
  EXPECT_EQ(red, 0.0f);
  EXPECT_EQ(green, 1.0f);
  EXPECT_EQ(blue, 0.0f);
}

TEST(HsvColour, InputsThatAreNotNumbersOrOutOfRangeStayInTheColourCube) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  struct Case {
    double hue, saturation, value;
    int32_t colour;
  };
  const Case cases[] = {
      {kNaN, 1, 1, 0x0000FF},  // a hue that is not finite is red
      {kInf, 1, 1, 0x0000FF},    {-kInf, 1, 1, 0x0000FF},
      {120, kNaN, 1, 0xFFFFFF},                          // no saturation: grey at the value
      {120, 1, kNaN, 0x000000},  {120, 7, 1, 0x00FF00},  // saturation and value held to 0..1
      {120, -2, 0.5, 0x7F7F7F},  {120, 1, kInf, 0x00FF00},
      {120, 1, -kInf, 0x000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "hsv " << c.hue << " " << c.saturation << " " << c.value);
    EXPECT_EQ(hsvToRgb(c.hue, c.saturation, c.value), c.colour);
    float red, green, blue;
    hsvToRgbComponents(red, green, blue, c.hue, c.saturation, c.value);
    for (float component : {red, green, blue}) EXPECT_TRUE(component >= 0.0f && component <= 1.0f);
  }
}

}  // namespace
