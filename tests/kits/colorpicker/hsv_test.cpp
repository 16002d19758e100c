// The picker's colour conversions against colours whose hue, saturation and
// value are known, both ways, and what they make of inputs no picker should
// send (NaN, out of range).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "kits/colorpicker/color_picker.h"

namespace {

using eng::Color;

// Runs kit::hsv_to_rgb and kit::rgb_to_hsv on hues in degrees and on saturation, value and
// channels from 0 to 1. A table of known colours is checked in both directions, followed by hues
// outside the circle, a grid of round trips and unusable inputs. Colour results go through
// expect_channels, which compares alpha too.
struct Known {
  const char* name;
  float h, s, v;
  Color rgb;
};

// Dark teal by hand: value is the largest channel, 0.6; saturation is (0.6 - 0.3) / 0.6 = 0.5; hue
// is 240 + 60 * (0.3 - 0.5) / 0.3 = 200. White, grey and black have no hue, and 0 is expected for
// them.
const Known kKnown[] = {
    {"red", 0, 1, 1, Color::red},
    {"green", 120, 1, 1, Color::green},
    {"blue", 240, 1, 1, Color::blue},
    {"yellow", 60, 1, 1, Color::yellow},
    {"cyan", 180, 1, 1, Color::cyan},
    {"magenta", 300, 1, 1, Color::magenta},
    {"orange", 30, 1, 1, {1.0f, 0.5f, 0.0f, 1}},
    {"dark teal", 200, 0.5f, 0.6f, {0.3f, 0.5f, 0.6f, 1}},
    {"white", 0, 0, 1, Color::white},
    {"grey", 0, 0, 0.5f, Color::gray},
    {"black", 0, 0, 0, Color::black},
};

void expect_channels(Color got, Color want, float tolerance) {
  EXPECT_NEAR(got.r, want.r, tolerance);
  EXPECT_NEAR(got.g, want.g, tolerance);
  EXPECT_NEAR(got.b, want.b, tolerance);
  EXPECT_NEAR(got.a, want.a, tolerance);
}

TEST(Hsv, KnownColoursConvertBothWays) {
  for (const Known& k : kKnown) {
    SCOPED_TRACE(k.name);
    expect_channels(kit::hsv_to_rgb(k.h, k.s, k.v), k.rgb, 1e-5f);
    // -1 is no valid result, so an output left unwritten fails.
    float h = -1, s = -1, v = -1;
    kit::rgb_to_hsv(k.rgb, h, s, v);
    EXPECT_NEAR(h, k.h, 1e-3f);
    EXPECT_NEAR(s, k.s, 1e-5f);
    EXPECT_NEAR(v, k.v, 1e-5f);
  }
}

TEST(Hsv, HueWrapsAroundTheCircle) {
  // -120 + 360 is 240, blue. 359.5 is half a degree short of red, which leaves 0.5 / 60 = 1/120 of
  // blue.
  const struct {
    float hue;
    Color rgb;
  } cases[] = {{360, Color::red},   {720, Color::red},     {-120, Color::blue},
               {480, Color::green}, {-300, Color::yellow}, {359.5f, {1, 0, 1.0f / 120, 1}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hue);
    expect_channels(kit::hsv_to_rgb(c.hue, 1, 1), c.rgb, 1e-5f);
  }
  // Just under red from below: the hue read back stays under 360.
  float h, s, v;
  // This lies 0.000006 degrees below 360, less than the gap between neighbouring floats there, so
  // a plain 360 minus it would round to 360.
  kit::rgb_to_hsv({1, 0, 1e-7f, 1}, h, s, v);
  EXPECT_GE(h, 0.0f);
  EXPECT_LT(h, 360.0f);
}

TEST(Hsv, RoundTripsStayWithinATenThousandth) {
  // Saturation and value start at 0.1 because at zero the hue is lost and could not come back.
  for (int hi = 0; hi < 72; ++hi)
    for (int si = 1; si <= 10; ++si)
      for (int vi = 1; vi <= 10; ++vi) {
        // The 0.37 keeps hues off the multiples of 60, where the largest channel or the order of
        // the others changes.
        const float h0 = hi * 5.0f + 0.37f, s0 = si / 10.0f, v0 = vi / 10.0f;
        float h, s, v;
        kit::rgb_to_hsv(kit::hsv_to_rgb(h0, s0, v0), h, s, v);
        // A ten-thousandth of the circle is 0.036 degrees.
        ASSERT_NEAR(h, h0, 1e-4f * 360.0f) << h0 << " " << s0 << " " << v0;
        ASSERT_NEAR(s, s0, 1e-4f);
        ASSERT_NEAR(v, v0, 1e-4f);
      }
  const Color odd{0.123f, 0.987f, 0.456f, 0.25f};
  float h, s, v;
  kit::rgb_to_hsv(odd, h, s, v);
  // rgb_to_hsv returns no alpha, so it is handed over separately.
  expect_channels(kit::hsv_to_rgb(h, s, v, odd.a), odd, 1e-4f);
}

TEST(Hsv, BadInputsAreClampedNeverPassedOn) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // A NaN hue, saturation or value counts as 0, but a NaN alpha as 1, so the colour stays opaque.
  const struct {
    const char* what;
    float h, s, v, a;
    Color want;
  } to_rgb[] = {
      {"NaN hue", nan, 1, 1, 1, Color::red},
      {"infinite hue", inf, 1, 1, 1, Color::red},
      {"NaN saturation", 120, nan, 1, 1, Color::white},
      {"NaN value", 120, 1, nan, 1, Color::black},
      {"NaN alpha", 120, 1, 1, nan, Color::green},
      {"saturation and value above 1", 240, 7, 3, 1, Color::blue},
      {"negative value", 240, 1, -2, 1, Color::black},
      {"alpha below 0", 0, 0, 1, -1, {1, 1, 1, 0}},
      {"alpha above 1", 0, 0, 1, 5, Color::white},
  };
  for (const auto& c : to_rgb) {
    SCOPED_TRACE(c.what);
    expect_channels(kit::hsv_to_rgb(c.h, c.s, c.v, c.a), c.want, 1e-6f);
  }

  // Channels are limited to 0..1 before converting: (-1, -1, 0.5) is taken as (0, 0, 0.5),
  // otherwise saturation would come out as 3. An infinite channel counts as 1, whereas an infinite
  // hue counts as 0.
  const struct {
    const char* what;
    Color rgb;
    float h, s, v;
  } to_hsv[] = {
      {"NaN channel", {nan, 1, 0, 1}, 120, 1, 1},
      {"channels above 1", {4, 0, 0, 1}, 0, 1, 1},
      {"negative channels", {-1, -1, 0.5f, 1}, 240, 1, 0.5f},
      {"infinite channel", {0, inf, 0, 1}, 120, 1, 1},
  };
  for (const auto& c : to_hsv) {
    SCOPED_TRACE(c.what);
    float h = -1, s = -1, v = -1;
    kit::rgb_to_hsv(c.rgb, h, s, v);
    EXPECT_NEAR(h, c.h, 1e-4f);
    EXPECT_NEAR(s, c.s, 1e-6f);
    EXPECT_NEAR(v, c.v, 1e-6f);
  }
}

}  // namespace
