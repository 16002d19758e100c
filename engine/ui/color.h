// An RGBA colour, 0..1 per channel (a tint when used on UI). Equality allows
// a small tolerance, so colours computed by blending compare equal to the
// literal they are meant to be; two neighbouring 8-bit values still differ.
#pragma once

#include <algorithm>
#include <cstdint>
#include <glm/glm.hpp>

namespace eng {

struct Color {
  static constexpr float kTolerance = 1e-3f;

  float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;  // unset: white, no tint

  // Channels are 0..255; values outside are clamped.
  static constexpr Color from_rgba8(int r, int g, int b, int a = 255) {
    auto unit = [](int v) { return static_cast<float>(std::clamp(v, 0, 255)) / 255.0f; };
    return {unit(r), unit(g), unit(b), unit(a)};
  }
  // t is clamped to 0..1.
  static constexpr Color lerp(Color from, Color to, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t,
            from.b + (to.b - from.b) * t, from.a + (to.a - from.a) * t};
  }
  constexpr Color with_alpha(float alpha) const { return {r, g, b, alpha}; }
  constexpr glm::vec4 to_vec4() const { return {r, g, b, a}; }

  static constexpr bool approx_equal(Color x, Color y, float tolerance = kTolerance) {
    auto near = [tolerance](float p, float q) { return (p > q ? p - q : q - p) <= tolerance; };
    return near(x.r, y.r) && near(x.g, y.g) && near(x.b, y.b) && near(x.a, y.a);
  }
  friend constexpr bool operator==(Color x, Color y) { return approx_equal(x, y); }

  static const Color white, black, clear, red, green, blue, yellow, cyan, magenta, gray;
};

inline constexpr Color Color::white{1, 1, 1, 1};
inline constexpr Color Color::black{0, 0, 0, 1};
inline constexpr Color Color::clear{0, 0, 0, 0};
inline constexpr Color Color::red{1, 0, 0, 1};
inline constexpr Color Color::green{0, 1, 0, 1};
inline constexpr Color Color::blue{0, 0, 1, 1};
inline constexpr Color Color::yellow{1, 1, 0, 1};
inline constexpr Color Color::cyan{0, 1, 1, 1};
inline constexpr Color Color::magenta{1, 0, 1, 1};
inline constexpr Color Color::gray{0.5f, 0.5f, 0.5f, 1};

}  // namespace eng
