/*
 * Generates the picker's textures pixel by pixel. The ring, panel and notch turn a signed distance
 * into soft coverage and then a colour with alpha, while the square and hue bar take their colours
 * from hsv_to_rgb. The square starts out black and shows a hue only after paint_square has written
 * its pixels, which can be repeated on the same texture for each new hue.
 */
#include "kits/colorpicker/color_picker_look.h"

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>

#include "kits/colorpicker/color_picker.h"

namespace kit::picker_look {

namespace {

constexpr int kHueTexels = 256;
constexpr int kRingTexels = 64;
constexpr int kNotchWidth = 48, kNotchHeight = 16;

uint8_t byte(float v) {
  return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// How much of a pixel at signed distance `d` (pixels, negative inside) lies
// inside a shape: a pixel-wide soft edge.
float inside(float d) {
  return std::clamp(0.5f - d, 0.0f, 1.0f);
}

// A dark edge round a white band: white where `white` covers, dark at 55%
// where only `outline` does.
eng::Color outlined(float outline, float white) {
  // Capping white at the outline keeps `dark` from going negative.
  white = std::min(white, outline);
  const float dark = outline - white;
  const float a = white + dark * 0.55f;
  if (a <= 0.0f) return eng::Color::clear;
  // The colour is divided by the alpha because the dark part adds coverage but no light: outline 1
  // with white 0.5 gives alpha 0.775 and grey 0.645.
  return {white / a, white / a, white / a, a};
}

// Signed distance (pixels, negative inside) from the pixel at (x, y) to a
// rectangle of `size` pixels with corners of `radius`.
float rounded_rect(int x, int y, glm::vec2 size, float radius) {
  const glm::vec2 half = size * 0.5f;
  // Symmetry folds the pixel into one quadrant, measured from the corner circle's centre. The
  // extra half pixel pulls the outline in, so the outermost pixels along a straight side get
  // distance 0 and half coverage.
  const glm::vec2 p = glm::abs(glm::vec2{x + 0.5f, y + 0.5f} - half) - (half - radius - 0.5f);
  return glm::length(glm::max(p, 0.0f)) + std::min(std::max(p.x, p.y), 0.0f) - radius;
}

std::shared_ptr<eng::Texture> clamped(std::shared_ptr<eng::Texture> t) {
  t->repeat = false;
  return t;
}

}  // namespace

std::shared_ptr<eng::Texture> square_texture(const std::string& name) {
  return clamped(eng::Texture::generate(
      kSquareTexels, kSquareTexels, [](int, int) { return eng::Color::black; }, name));
}

void paint_square(eng::Texture& texture, float hue) {
  const int w = texture.width(), h = texture.height();
  const eng::Color pure = hsv_to_rgb(hue, 1.0f, 1.0f);
  std::vector<uint8_t>& px = texture.edit_pixels();
  // Dividing by w - 1 lets the last column reach full saturation (63/63 for 64 texels); a single
  // column stays at 0 instead of dividing by zero.
  const float across = w > 1 ? 1.0f / static_cast<float>(w - 1) : 0.0f;
  const float down = h > 1 ? 1.0f / static_cast<float>(h - 1) : 0.0f;
  for (int y = 0; y < h; ++y) {
    const float v = 1.0f - static_cast<float>(y) * down;  // the top row first
    for (int x = 0; x < w; ++x) {
      const float s = static_cast<float>(x) * across;
      uint8_t* p =
          &px[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
      // Mixes white towards the pure hue by s, then darkens by v: for red at s 0.5, v 1 the bytes
      // are 255, 128, 128.
      p[0] = byte(v * (1.0f - s + s * pure.r));
      p[1] = byte(v * (1.0f - s + s * pure.g));
      p[2] = byte(v * (1.0f - s + s * pure.b));
      p[3] = 255;
    }
  }
}

std::shared_ptr<eng::Texture> hue_texture(const std::string& name) {
  return clamped(eng::Texture::generate(
      4, kHueTexels,
      [](int, int y) {
        // Sampled at row centres, so hue runs from about 359.3 degrees at the top to 0.7 at the
        // bottom.
        const float t = 1.0f - (static_cast<float>(y) + 0.5f) / kHueTexels;  // the top row first
        return hsv_to_rgb(t * 360.0f, 1.0f, 1.0f);
      },
      name));
}

std::shared_ptr<eng::Texture> ring_texture(const std::string& name) {
  return clamped(eng::Texture::generate(
      kRingTexels, kRingTexels,
      [](int x, int y) {
        const float half = kRingTexels * 0.5f;
        const float r = glm::length(glm::vec2{x + 0.5f - half, y + 0.5f - half});  // in texels
        auto band = [r, half](float outer, float inner) {
          return inside(r - outer * half) - inside(r - inner * half);
        };
        // With a half size of 32, the dark band spans radii 16.64 to 31.36 and the white 20.48 to
        // 27.52, leaving 3.84 texels of dark on either side.
        return outlined(band(0.98f, 0.52f), band(0.86f, 0.64f));
      },
      name));
}

std::shared_ptr<eng::Texture> panel_texture(const std::string& name) {
  return clamped(eng::Texture::generate(
      kPanelTexels, kPanelTexels,
      [](int x, int y) {
        const float a = inside(rounded_rect(x, y, glm::vec2(kPanelTexels), 10.0f));
        // The colour stays white even at alpha 0, so smoothing does not darken the rim.
        return eng::Color{1, 1, 1, a};
      },
      name));
}

std::shared_ptr<eng::Texture> notch_texture(const std::string& name) {
  return clamped(eng::Texture::generate(
      kNotchWidth, kNotchHeight,
      [](int x, int y) {
        const float d = rounded_rect(x, y, {kNotchWidth, kNotchHeight}, 6.0f);
        // Here `outer` and `inner` are depths in from the edge. In the middle d is about -7,
        // deeper than 5.5, so the two terms cancel and the notch stays clear.
        auto band = [d](float outer, float inner) { return inside(d + outer) - inside(d + inner); };
        return outlined(band(0.0f, 5.5f), band(1.5f, 4.0f));
      },
      name));
}

}  // namespace kit::picker_look
