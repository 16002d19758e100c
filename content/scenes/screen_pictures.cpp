/*
 * Paints the menu pictures pixel by pixel into RGBA buffers and wraps them in textures. A level
 * card is composed back to front by paint_level: sky, hills and ground first, then a tree, then
 * animal icons that icon_of supplies and stamp blends in. The lock and the arrows come from
 * formulas giving each pixel's coverage, while the jeep and rifle are rendered from meshes. The
 * public picture functions keep their results in static locals that are never emptied, so repeated
 * calls share one texture.
 */
#include "content/scenes/screen_pictures.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <glm/glm.hpp>
#include <map>
#include <string>
#include <tuple>

#include "content/art/animals.h"
#include "content/art/props.h"
#include "engine/render/texture.h"

namespace content::screens {

namespace {

// A working colour with channels from 0 to 1; values are brought into range in byte, when they are
// stored.
struct Rgb {
  float r, g, b;
};

// Blends in a straight line from a at t = 0 to b at t = 1. t is not clamped, so callers keep it in
// range.
Rgb mix(Rgb a, Rgb b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Clamping first keeps the conversion in range, and adding 0.5 rounds to nearest: 0.5 becomes
// 127.5 + 0.5 = 128.
uint8_t byte(float v) {
  return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// Smooth value noise from a few sines: rolling hill lines.
float hills(float x, float seed, float scale) {
  // The weights add up to 1, so the result stays within -1 to 1. The seed enters each sine with a
  // different factor, which changes the outline instead of just sliding it along.
  return std::sin(x * 0.021f * scale + seed) * 0.5f +
         std::sin(x * 0.047f * scale + seed * 2.3f) * 0.3f +
         std::sin(x * 0.11f * scale + seed * 0.7f) * 0.2f;
}

// Draws `icon` with its bottom centre at (cx, bottom), `h` pixels high,
// darkened by `shade` (1 = as lit).
void stamp(std::vector<uint8_t>& rgba, int w, int h, const art::ImageData& icon, float cx,
           float bottom, float height, float shade) {
  // An animal without art arrives as an empty icon; leaving here also avoids dividing by a zero
  // height below.
  if (icon.empty()) return;
  float scale = height / static_cast<float>(icon.height);
  int size = static_cast<int>(icon.width * scale);
  int x0 = static_cast<int>(cx - size * 0.5f), y0 = static_cast<int>(bottom - height);
  // Walks the target pixels and looks up the nearest source pixel for each, so enlarging leaves no
  // holes. A 128-pixel icon drawn 96 high has scale 0.75, and column 95 reads source column 126.
  for (int y = 0; y < static_cast<int>(height); ++y)
    for (int x = 0; x < size; ++x) {
      int px = x0 + x, py = y0 + y;
      if (px < 0 || py < 0 || px >= w || py >= h) continue;
      int sx = std::min(icon.width - 1, static_cast<int>(x / scale));
      int sy = std::min(icon.height - 1, static_cast<int>(y / scale));
      const uint8_t* s = &icon.rgba[(static_cast<size_t>(sy) * icon.width + sx) * 4];
      float a = s[3] / 255.0f;
      if (a <= 0.0f) continue;
      uint8_t* d = &rgba[(static_cast<size_t>(py) * w + px) * 4];
      // Ordinary "over" blending, with shade darkening the icon alone. The target's alpha is left
      // as it is, which suits the opaque card beneath.
      for (int c = 0; c < 3; ++c)
        d[c] = byte((d[c] / 255.0f) * (1 - a) + (s[c] / 255.0f) * shade * a);
    }
}

// An animal with no art kind is stored as an empty image, so the miss is remembered too and
// callers must test empty(). References into a std::map survive later insertions, so the result
// may be held.
const art::ImageData& icon_of(AnimalName animal, int size) {
  static std::map<std::pair<int, int>, art::ImageData> icons;
  auto key = std::make_pair(static_cast<int>(animal), size);
  auto it = icons.find(key);
  if (it == icons.end()) {
    art::ImageData data;
    if (auto kind = art::art_kind_for(animal)) data = art::make_animal_icon(*kind, size);
    it = icons.emplace(key, std::move(data)).first;
  }
  return it->second;
}

std::shared_ptr<eng::Texture> paint_level(int level, const std::vector<AnimalName>& targets) {
  const int w = kLevelPictureWidth, h = kLevelPictureHeight;
  // The day moves on as the levels do: morning, noon, then dusk.
  float t = std::clamp((level - 1) / 19.0f, 0.0f, 1.0f);
  // In each pair the first colour belongs to level 1 (t = 0) and the second to level 20 (t = 1);
  // level 10 lies at 9/19, about 0.47. Levels outside that range are clamped to the ends.
  Rgb skyTop = mix({0.36f, 0.58f, 0.86f}, {0.22f, 0.20f, 0.42f}, t);
  Rgb skyLow = mix({0.92f, 0.86f, 0.70f}, {0.98f, 0.56f, 0.30f}, t);
  Rgb farHill = mix({0.52f, 0.58f, 0.46f}, {0.42f, 0.30f, 0.34f}, t);
  Rgb nearGround = mix({0.66f, 0.58f, 0.30f}, {0.46f, 0.32f, 0.18f}, t);
  float seed = static_cast<float>(level) * 1.7f;
  std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
  const float horizon = h * 0.58f;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float fx = static_cast<float>(x);
      float far = horizon - 10.0f - 14.0f * hills(fx, seed, 1.0f);
      float nearLine = horizon + 6.0f - 6.0f * hills(fx, seed + 4.0f, 0.6f);
      Rgb c;
      // The order of the tests decides what hides what. The far line lies between about 101 and
      // 129 and the near line between about 125 and 137, so they can cross; where they do, the sky
      // wins and no far hill shows.
      if (y < far) {
        c = mix(skyTop, skyLow, static_cast<float>(y) / far);
        // The sun, low on the right late in the day.
        float sx = w * (0.25f + 0.5f * t), sy = h * (0.18f + 0.28f * t);
        float d = std::hypot(fx - sx, y - sy);
        // Full strength up to 15 pixels from the centre, then a fade over the last one: a distance
        // of 15.5 gives 0.5. As this runs for sky pixels alone, a low sun is cut off by the hills.
        if (d < 16.0f) c = mix(c, {1.0f, 0.95f, 0.8f}, std::clamp(16.0f - d, 0.0f, 1.0f));
      } else if (y < nearLine) {
        c = farHill;
      } else {
        float depth = (y - nearLine) / (h - nearLine);
        // The inner mix stops half way to the dark tone, so the foreground never gets darker than
        // that.
        c = mix(nearGround, mix(nearGround, {0.25f, 0.22f, 0.12f}, 0.5f), depth);
        // 7 and 23 share no factor, so each row has a tuft every 23 pixels; the level shifts the
        // pattern, and no random source is needed.
        if (((x * 7 + y * 13 + level) % 23) == 0)
          c = mix(c, {0.2f, 0.25f, 0.1f}, 0.5f);  // grass tufts
      }
      uint8_t* d = &rgba[(static_cast<size_t>(y) * w + x) * 4];
      d[0] = byte(c.r), d[1] = byte(c.g), d[2] = byte(c.b), d[3] = 255;
    }
  // An acacia on the skyline.
  float treeX = w * (0.15f + 0.7f * std::fmod(level * 0.37f, 1.0f));
  // The trunk's position stays between 15% and 85% of the width, so the crown, 34 pixels to each
  // side, never touches the border. Level 3 gives 0.15 + 0.7 * 0.11 = 0.227, about x = 87.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float dx = x - treeX, dyCrown = y - (horizon - 44.0f);
      bool crown = (dx * dx) / (34.0f * 34.0f) + (dyCrown * dyCrown) / (9.0f * 9.0f) < 1.0f;
      bool trunk = std::abs(dx) < 2.5f && y > horizon - 44.0f && y < horizon - 4.0f;
      if (!crown && !trunk) continue;
      uint8_t* d = &rgba[(static_cast<size_t>(y) * w + x) * 4];
      Rgb c = mix(farHill, {0.12f, 0.14f, 0.08f}, 0.75f);
      d[0] = byte(c.r), d[1] = byte(c.g), d[2] = byte(c.b);
    }
  // The animals to hunt, side by side in the foreground.
  std::vector<AnimalName> shown;
  // Animals without art and repeats are dropped before the cut to three, so they don't use up
  // places. If none is left, the card is just the landscape.
  for (AnimalName a : targets)
    if (art::art_kind_for(a) && std::find(shown.begin(), shown.end(), a) == shown.end())
      shown.push_back(a);
  if (shown.size() > 3) shown.resize(3);
  const float shade = 1.0f - 0.35f * t;
  for (size_t i = 0; i < shown.size(); ++i) {
    // Splits the width evenly: one animal stands at 192, two at 128 and 256, three at 96, 192 and
    // 288.
    float cx = w * (static_cast<float>(i) + 1.0f) / (static_cast<float>(shown.size()) + 1.0f);
    stamp(rgba, w, h, icon_of(shown[i], 128), cx, h - 8.0f, shown.size() == 1 ? 120.0f : 96.0f,
          shade);
  }
  auto texture = std::make_shared<eng::Texture>(w, h, std::move(rgba),
                                                "screens.level." + std::to_string(level));
  texture->repeat = false;
  return texture;
}

}  // namespace

// The order of the targets is part of the key, so the same animals listed differently are painted
// again. Painting happens inside the test because emplace would evaluate its argument even on a
// hit.
std::shared_ptr<eng::Texture> level_picture(int level, const std::vector<AnimalName>& targets) {
  static std::map<std::pair<int, std::vector<AnimalName>>, std::shared_ptr<eng::Texture>> made;
  auto key = std::make_pair(level, targets);
  auto it = made.find(key);
  if (it == made.end()) it = made.emplace(key, paint_level(level, targets)).first;
  return it->second;
}

std::shared_ptr<eng::Texture> lock_picture() {
  static std::shared_ptr<eng::Texture> made = [] {
    const int s = 64;
    auto t = eng::Texture::generate(
        s, s,
        [](int x, int y) {
          float px = x + 0.5f, py = y + 0.5f;
          // Body: a rounded block in the lower half.
          float bx = std::clamp(px, 16.0f, 48.0f), by = std::clamp(py, 32.0f, 56.0f);
          // Distance to the inner block of 16-48 by 32-56, grown by 4 into rounded corners. The
          // added 0.5 puts half coverage exactly on the edge, which smooths it.
          float body = 4.0f - std::hypot(px - bx, py - by) + 0.5f;
          // Shackle: a ring above the body.
          float ring = 4.0f - std::abs(std::hypot(px - 32.0f, py - 30.0f) - 12.0f) + 0.5f;
          // Cuts the ring to an arch whose legs end inside the body, which begins at y = 28.
          if (py > 32.0f) ring = -1.0f;
          // Keyhole.
          bool hole = std::hypot(px - 32.0f, py - 41.0f) < 4.0f ||
                      (std::abs(px - 32.0f) < 1.6f && py > 41.0f && py < 50.0f);
          float a = std::clamp(std::max(body, ring), 0.0f, 1.0f);
          // Applied after body and ring are joined, so the keyhole goes right through.
          if (hole) a = 0.0f;
          return eng::Color{1.0f, 1.0f, 1.0f, a};
        },
        "screens.lock");
    t->repeat = false;
    return t;
  }();
  return made;
}

std::shared_ptr<eng::Texture> animal_picture(AnimalName animal, int size) {
  static std::map<std::pair<int, int>, std::shared_ptr<eng::Texture>> made;
  auto key = std::make_pair(static_cast<int>(animal), size);
  auto it = made.find(key);
  if (it == made.end()) {
    // The pixels are copied into the texture, since icon_of keeps its image for further use. A
    // missing icon yields a clear texture, so callers need no null check.
    const art::ImageData& icon = icon_of(animal, size);
    std::shared_ptr<eng::Texture> t;
    if (icon.empty())
      t = eng::Texture::solid(eng::Color::clear, "screens.animal.none");
    else
      t = std::make_shared<eng::Texture>(
          icon.width, icon.height, icon.rgba,
          "screens.animal." + std::to_string(key.first) + "." + std::to_string(size));
    t->repeat = false;
    it = made.emplace(key, t).first;
  }
  return it->second;
}

// Scans upwards and stops at the first row with alpha above 16, ignoring fainter traces. In a
// picture 256 high whose lowest such row is 239, the result is 16 / 256 = 0.0625; a picture with
// no such row gives 0.
float empty_bottom(const eng::Texture& picture) {
  const int w = picture.width(), h = picture.height();
  const auto& px = picture.pixels();
  for (int y = h - 1; y >= 0; --y)
    for (int x = 0; x < w; ++x)
      if (px[(static_cast<size_t>(y) * w + x) * 4 + 3] > 16)
        return static_cast<float>(h - 1 - y) / static_cast<float>(h);
  return 0.0f;
}

namespace {

// coverage receives pixel centres and may return values outside 0 to 1, which are clamped here. It
// is captured by reference, so generate has to finish calling it before returning.
std::shared_ptr<eng::Texture> mark(const std::string& name,
                                   const std::function<float(float, float)>& coverage) {
  const int s = 64;
  auto t = eng::Texture::generate(
      s, s,
      [&](int x, int y) {
        return eng::Color{1.0f, 1.0f, 1.0f, std::clamp(coverage(x + 0.5f, y + 0.5f), 0.0f, 1.0f)};
      },
      name);
  t->repeat = false;
  return t;
}

std::shared_ptr<eng::Texture> side_view(const eng::MeshData& mesh, const std::string& name,
                                        int size) {
  art::ImageData image = art::render_side_view(mesh, size);
  auto t = std::make_shared<eng::Texture>(image.width, image.height, std::move(image.rgba), name);
  t->repeat = false;
  return t;
}

}  // namespace

std::shared_ptr<eng::Texture> arrow_picture(bool up) {
  static std::shared_ptr<eng::Texture> made[2];
  auto& t = made[up ? 1 : 0];
  if (!t)
    t = mark(up ? "screens.arrow.up" : "screens.arrow.down", [up](float x, float y) {
      // Mirroring y turns the same triangle upside down, so it then covers rows 16 to 50.
      if (!up) y = 64.0f - y;
      // A triangle with its tip at (32, 14) and its base at y = 48.
      float half = (y - 14.0f) * 0.6f;
      if (y < 14.0f || y > 48.0f) return 0.0f;
      // The nearer of the slanted side and the base sets the coverage, which softens both edges.
      return std::min(half - std::abs(x - 32.0f) + 0.5f, 48.0f - y + 0.5f);
    });
  return t;
}

std::shared_ptr<eng::Texture> play_picture() {
  // The page arrow turned to point right, a little right of the middle so
  // that it looks centred.
  static std::shared_ptr<eng::Texture> made = mark("screens.play", [](float x, float y) {
    // Swapping the axes puts the tip at x = 53 and the base at x = 19; the added 3 is the shift to
    // the right.
    float px = y, py = 64.0f - x + 3.0f;
    float half = (py - 14.0f) * 0.6f;
    if (py < 14.0f || py > 48.0f) return 0.0f;
    return std::min(half - std::abs(px - 32.0f) + 0.5f, 48.0f - py + 0.5f);
  });
  return made;
}

std::shared_ptr<eng::Texture> jeep_picture() {
  static std::shared_ptr<eng::Texture> made = side_view(art::make_jeep(21), "screens.jeep", 320);
  return made;
}

std::shared_ptr<eng::Texture> rifle_picture() {
  static std::shared_ptr<eng::Texture> made =
      side_view(art::make_weapon(art::WeaponModel::SniperRifle, 3), "screens.rifle", 320);
  return made;
}

}  // namespace content::screens
