#pragma once
// Colours from hue, saturation and value for the views: the band colours and the meters' segment ramp.
//
// Pure arithmetic; any thread.
#include <cstdint>

// The 0x00BBGGRR colour of a hue in degrees (sectors of 60 from red at 0), saturation and value in 0..1:
// each component times 255, truncated. A hue that is not finite counts as 0, and saturation and value are
// held to 0..1, so no NaN or infinity ever reaches an integer.
int32_t hsvToRgb(double hue, double saturation, double value);
