/*
 * Builds the picker's object tree under a parent and returns its ColorPicker. Lengths are
 * fractions of one size, so the layout scales as a whole. Each part gets its rectangle, then its
 * image; the picker component comes last, is handed the parts it drives, and is refreshed only
 * once all of them are set.
 */
#include <cmath>

#include "engine/core/scene.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/sprite.h"
#include "engine/ui/style.h"
#include "kits/colorpicker/color_picker.h"

namespace kit {

namespace {

// Fractions of the picker's size: a margin round the parts and between
// them, the bar's width, the markers.
constexpr float kMargin = 0.04f;
constexpr float kBarWidth = 0.1f;
constexpr float kRing = 0.08f;
constexpr float kNotchHeight = 0.045f;
constexpr float kNotchOverhang = 0.02f;  // each side of the bar

// The anchor doubles as the pivot, so `pos` runs from a corner of the parent to the same corner of
// the object: {margin, -margin} at the top left insets it right and down.
eng::ui::RectTransform& rect(eng::GameObject& o, glm::vec2 anchor, glm::vec2 pos, glm::vec2 size) {
  auto& rt = o.add_component<eng::ui::RectTransform>();
  rt.anchor_min = rt.anchor_max = rt.pivot = anchor;
  rt.anchored_position = pos;
  rt.size_delta = size;
  return rt;
}

std::shared_ptr<const eng::ui::Sprite> sprite(const char* name, int w, int h) {
  return std::make_shared<eng::ui::Sprite>(eng::ui::Sprite{name, w, h});
}

// Markers pass false for `catches_presses`, so a press on one reaches the square or bar beneath
// it.
eng::ui::Image& image(eng::GameObject& o, eng::Color color, bool catches_presses) {
  auto& img = o.add_component<eng::ui::Image>();
  img.color = color;
  img.raycast_target = catches_presses;
  return img;
}

}  // namespace

ColorPicker& build_color_picker(eng::GameObject& parent, const std::string& name, float size) {
  // Zero, negative, infinite and NaN sizes all fall back to 300.
  if (!(std::isfinite(size) && size > 0.0f)) size = 300.0f;
  eng::Scene& scene = parent.scene();
  const float margin = kMargin * size, bar = kBarWidth * size;
  const float inner = size - 2.0f * margin;
  // At size 300: margin 12, bar 30, inner 276, side 234, which leaves a swatch 30 high, the same
  // as the bar's width.
  const float side = inner - bar - margin;  // the square's
  const float swatch_height = inner - side - margin;

  // The panel catches presses between the parts, so they do not reach
  // what lies under the picker.
  eng::GameObject& root = scene.create(name, &parent);
  rect(root, {0.5f, 0.5f}, {0.0f, 0.0f}, {size, size});
  image(root, eng::ui::style::kPanel, true).sprite = sprite(ColorPicker::kPanelSprite, 256, 256);

  eng::GameObject& sv = scene.create("Square", &root);
  rect(sv, {0.0f, 1.0f}, {margin, -margin}, {side, side});
  auto& square = image(sv, eng::Color::white, true);

  eng::GameObject& ring = scene.create("Marker", &sv);
  rect(ring, {0.0f, 0.0f}, {0.0f, 0.0f}, glm::vec2(kRing * size));
  // Centred pivot, so the anchored position places the ring's middle, measured from the square's
  // bottom left.
  ring.get_component<eng::ui::RectTransform>()->pivot = {0.5f, 0.5f};
  image(ring, eng::Color::white, false).sprite = sprite(ColorPicker::kRingSprite, 64, 64);

  eng::GameObject& hue = scene.create("HueBar", &root);
  rect(hue, {1.0f, 1.0f}, {-margin, -margin}, {bar, side});
  auto& hue_image = image(hue, eng::Color::white, true);
  hue_image.sprite = sprite(ColorPicker::kHueSprite, 4, 256);

  eng::GameObject& notch = scene.create("Marker", &hue);
  auto& notch_rt =
      rect(notch, {0.0f, 0.0f}, {0.0f, 0.0f}, {2.0f * kNotchOverhang * size, kNotchHeight * size});
  // Anchors now span the bar's width, which makes the size's x an addition to it: at size 300, 30
  // + 12 = 42 wide.
  notch_rt.anchor_max = {1.0f, 0.0f};
  notch_rt.pivot = {0.5f, 0.5f};
  image(notch, eng::Color::white, false).sprite = sprite(ColorPicker::kNotchSprite, 48, 16);

  eng::GameObject& swatch = scene.create("Swatch", &root);
  rect(swatch, {0.0f, 0.0f}, {margin, margin}, {inner, swatch_height});
  auto& swatch_image = image(swatch, eng::Color::white, false);

  auto& picker = root.add_component<ColorPicker>();
  picker.square = &square;
  picker.hue_bar = &hue_image;
  picker.square_marker = &ring;
  picker.hue_marker = &notch;
  picker.swatch = &swatch_image;
  picker.refresh();
  return picker;
}

}  // namespace kit
