/*
 * Makes the materials and preview pictures of the vehicle skins and the hunter's outfits, and puts
 * ChangeSkin components on vehicles and figures to wear them. An entry's place in its table is the
 * index used throughout: by the patterns or tints, the material lists and the swatches. Vehicle
 * patterns are painted from noise that wraps at the tile's edge and are kept after the first use;
 * an outfit is a strip with one tint per garment. Steering and outfit materials are shared between
 * callers, while paintwork is made anew for each vehicle because its first entry carries that
 * vehicle's own colour.
 */
#include "content/vehicles/skins.h"

#include <array>
#include <cmath>
#include <string>

#include "content/art/hunter.h"
#include "content/art/mesh_builder.h"
#include "engine/core/game_object.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/texture.h"
#include "game/vehicles/ChangeSkin.h"

namespace content::skins {

namespace {

using eng::Color;

// The order must match the cases of Pattern(): moving Zebra to place 1 would give it the
// camouflage picture. Place 0 has no pattern and shows plain paint.
constexpr std::array<SkinItem, 4> kVehicleSkins = {{{"Stock", "garage_skin_stock", 0},
                                                    {"Camo", "garage_skin_camo", 0},
                                                    {"Zebra", "garage_skin_zebra", 300},
                                                    {"Rust", "garage_skin_rust", 200}}};
// The order must match the cases of Tints(); place 0 leaves the figure's colours as they are.
constexpr std::array<SkinItem, 4> kOutfits = {{{"Khaki", "garage_outfit_khaki", 0},
                                               {"Ranger", "garage_outfit_ranger", 0},
                                               {"Night", "garage_outfit_night", 200},
                                               {"Blaze", "garage_outfit_blaze", 300}}};

// Also the side of each pattern picture, and so the distance after which noise() repeats.
constexpr int kTile = 64;  // texels a metre

// Smooth value noise that wraps every `cells` cells across the tile.
float noise(int x, int y, int cells, uint32_t seed) {
  // The position in cells: with 4 cells, x = 24 gives 1.5, halfway between corners 1 and 2.
  const float fx = static_cast<float>(x) * cells / kTile,
              fy = static_cast<float>(y) * cells / kTile;
  const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
  const float tx = fx - x0, ty = fy - y0;
  auto h = [&](int cx, int cy) {
    // Corner 4 of 4 becomes corner 0, so the right edge blends towards the values the left edge
    // starts from. Adding `cells` before the second remainder keeps a negative corner in range as
    // well.
    return art::cell_hash(((cx % cells) + cells) % cells, ((cy % cells) + cells) % cells, 0, seed);
  };
  // Eases the blend so that its slope is zero at both ends, which hides the cell borders: 0.25
  // becomes about 0.16, and 0.5 stays 0.5.
  auto smooth = [](float t) { return t * t * (3.0f - 2.0f * t); };
  const float a = h(x0, y0), b = h(x0 + 1, y0), c = h(x0, y0 + 1), d = h(x0 + 1, y0 + 1);
  const float sx = smooth(tx), sy = smooth(ty);
  // A weighted mean of the four corners, along x and then along y, so it never leaves their range.
  return (a + (b - a) * sx) * (1.0f - sy) + (c + (d - c) * sx) * sy;
}

// The picture is painted on the first call and shared by all later ones.
std::shared_ptr<eng::Texture> Camo() {
  static const auto t = eng::Texture::generate(
      kTile, kTile,
      [](int x, int y) {
        // Broad patches with smaller ones mixed in. The weights add up to 1, which keeps the sum
        // on the scale the limits below are set for; the limits rise, so the first that fits wins,
        // and 0.4 takes the second colour.
        const float n = noise(x, y, 4, 11) * 0.65f + noise(x, y, 8, 12) * 0.35f;
        if (n < 0.36f) return Color::from_rgba8(46, 52, 34);
        if (n < 0.5f) return Color::from_rgba8(92, 104, 62);
        if (n < 0.64f) return Color::from_rgba8(138, 122, 82);
        return Color::from_rgba8(70, 80, 48);
      },
      "Camo");
  return t;
}

std::shared_ptr<eng::Texture> Zebra() {
  static const auto t = eng::Texture::generate(
      kTile, kTile,
      [](int x, int y) {
        // Bands across, wavering along their length.
        const float wave = std::sin(static_cast<float>(y) / kTile * 2.0f * 3.14159265f) * 0.12f +
                           (noise(x, y, 4, 21) - 0.5f) * 0.18f;
        // Four whole bands across the tile, so the left and right edges meet. The wave makes one
        // full turn over the height for the same reason.
        const float u = static_cast<float>(x) / kTile * 4.0f + wave;
        // Floor, not a cast, because the wave can push u below zero: -0.1 must give 0.9, a light
        // texel, and not -0.1, a dark one.
        const bool dark = u - std::floor(u) < 0.42f;
        return dark ? Color::from_rgba8(26, 24, 22) : Color::from_rgba8(236, 230, 214);
      },
      "Zebra");
  return t;
}

std::shared_ptr<eng::Texture> Rust() {
  static const auto t = eng::Texture::generate(
      kTile, kTile,
      [](int x, int y) {
        const float n = noise(x, y, 4, 31) * 0.55f + noise(x, y, 16, 32) * 0.45f;
        const Color old_paint = Color::from_rgba8(120, 128, 112);
        const Color rust = Color::from_rgba8(142, 72, 32);
        const Color deep = Color::from_rgba8(86, 44, 24);
        if (n < 0.45f) return old_paint;
        // Fades from paint to rust over the 0.17 between the limits: 0.535 is an even mix. At 0.62
        // both fades give plain rust, so no edge shows.
        if (n < 0.62f) return Color::lerp(old_paint, rust, (n - 0.45f) / 0.17f);
        // Reaches the deepest colour at 0.82; the cap stops the blend from running past it.
        return Color::lerp(rust, deep, std::min(1.0f, (n - 0.62f) / 0.2f));
      },
      "Rust");
  return t;
}

// Null means no pattern: place 0, and any index beyond the table.
std::shared_ptr<eng::Texture> Pattern(size_t index) {
  switch (index) {
    case 1:
      return Camo();
    case 2:
      return Zebra();
    case 3:
      return Rust();
    default:
      return nullptr;
  }
}

// `base` counts only for an entry without a pattern. A patterned one is white, so the vehicle's
// paint does not enter it.
std::shared_ptr<eng::Material> Patterned(const char* name, size_t index, Color base) {
  auto m = eng::Material::create(name, Pattern(index) ? Color::white : base);
  if (auto t = Pattern(index)) m->set_main_texture(t);
  return m;
}

// Each garment's tint over the colours the figure is made in (Garment order).
struct OutfitTints {
  std::array<Color, art::kGarmentTexels> tint;
};
// A garment that is not set stays white, which leaves its own colour: Ranger keeps its leather,
// for instance.
OutfitTints Tints(size_t index) {
  OutfitTints o;
  o.tint.fill(Color::white);
  auto set = [&](art::Garment g, Color c) { o.tint[static_cast<size_t>(g)] = c; };
  switch (index) {
    case 1:  // Ranger: olive drab
      set(art::Garment::Shirt, {0.55f, 0.72f, 0.52f, 1});
      set(art::Garment::Trousers, {0.72f, 0.82f, 0.68f, 1});
      set(art::Garment::Hat, {0.58f, 0.72f, 0.5f, 1});
      set(art::Garment::Pack, {0.8f, 0.8f, 0.7f, 1});
      break;
    case 2:  // Night: navy and black
      set(art::Garment::Shirt, {0.24f, 0.3f, 0.5f, 1});
      set(art::Garment::Trousers, {0.3f, 0.32f, 0.42f, 1});
      set(art::Garment::Leather, {0.45f, 0.45f, 0.45f, 1});
      set(art::Garment::Hat, {0.28f, 0.28f, 0.32f, 1});
      set(art::Garment::Pack, {0.4f, 0.4f, 0.45f, 1});
      break;
    case 3:  // Blaze: the hunter's orange, seen from afar
      set(art::Garment::Shirt, {1.0f, 0.46f, 0.14f, 1});
      set(art::Garment::Hat, {1.0f, 0.46f, 0.14f, 1});
      set(art::Garment::Trousers, {0.78f, 0.78f, 0.78f, 1});
      break;
    default:
      break;
  }
  return o;
}

// Texel x holds the tint of garment x. Tints() accepts any index, but the name lookup does not, so
// the index must be within the table.
std::shared_ptr<eng::Texture> OutfitTexture(size_t index) {
  const OutfitTints o = Tints(index);
  auto t = eng::Texture::generate(
      art::kGarmentTexels, 1, [o](int x, int) { return o.tint[static_cast<size_t>(x)]; },
      std::string(kOutfits[index].name));
  t->smooth = false;  // one texel a garment, never blended with the next
  t->repeat = false;
  return t;
}

// An existing renderer is left alone. A new one starts without a mesh, only to have a material
// that can be swapped.
void EnsureRenderer(eng::GameObject& o, const char* material) {
  if (!o.get_component<eng::MeshRenderer>())
    o.add_component<eng::MeshRenderer>(nullptr, eng::Material::create(material, Color::white));
}

}  // namespace

// A view of a constant table, valid for the whole run.
std::span<const SkinItem> vehicle_skins() {
  return kVehicleSkins;
}
std::span<const SkinItem> outfits() {
  return kOutfits;
}

// New materials on each call, in table order, so that two vehicles can differ in their first
// entry; the pattern textures are still shared.
std::vector<std::shared_ptr<eng::Material>> paintwork_materials(eng::Color paint) {
  std::vector<std::shared_ptr<eng::Material>> out;
  for (size_t i = 0; i < kVehicleSkins.size(); ++i)
    out.push_back(Patterned(kVehicleSkins[i].name, i, paint));
  return out;
}

// Made once. The caller gets its own copy of the list but the same materials, so changing one of
// them changes every steering wheel that wears it. The first is white, not the vehicle's paint.
std::vector<std::shared_ptr<eng::Material>> steering_materials() {
  static const auto list = [] {
    std::vector<std::shared_ptr<eng::Material>> out;
    for (size_t i = 0; i < kVehicleSkins.size(); ++i)
      out.push_back(Patterned(kVehicleSkins[i].name, i, Color::white));
    return out;
  }();
  return list;
}

std::vector<std::shared_ptr<eng::Material>> outfit_materials() {
  static const auto list = [] {
    std::vector<std::shared_ptr<eng::Material>> out;
    for (size_t i = 0; i < kOutfits.size(); ++i) {
      auto m = eng::Material::create(kOutfits[i].name, Color::white);
      // The first outfit has no strip: plain white already shows the figure as it was made.
      if (i > 0) m->set_main_texture(OutfitTexture(i));
      out.push_back(m);
    }
    return out;
  }();
  return list;
}

// A place without a pattern gets a fixed green, not the paint of any particular vehicle.
std::shared_ptr<eng::Texture> vehicle_skin_swatch(size_t index) {
  if (auto t = Pattern(index)) return t;
  return eng::Texture::solid(Color::from_rgba8(89, 107, 64),
                             std::string("SkinSwatch_") + kVehicleSkins[0].name);
}

std::shared_ptr<eng::Texture> outfit_swatch(size_t index) {
  // The shirt over the trousers, in the outfit's colours over khaki.
  const OutfitTints o = Tints(index);
  // Multiplies channel by channel: Ranger's shirt is 0.76 x 0.55, 0.68 x 0.72 and 0.5 x 0.52,
  // about 0.42, 0.49 and 0.26.
  auto times = [](Color a, Color b) { return Color{a.r * b.r, a.g * b.g, a.b * b.b, 1.0f}; };
  const Color shirt =
      times({0.76f, 0.68f, 0.5f, 1}, o.tint[static_cast<size_t>(art::Garment::Shirt)]);
  const Color trousers =
      times({0.42f, 0.4f, 0.27f, 1}, o.tint[static_cast<size_t>(art::Garment::Trousers)]);
  // Of the 16 rows, 0 to 8 are shirt and the other seven trousers. The index must be within the
  // outfit table.
  return eng::Texture::generate(
      16, 16, [=](int, int y) { return y < 9 ? shirt : trousers; },
      std::string("OutfitSwatch_") + kOutfits[index].name);
}

// Returns the paintwork first and then the steering, if there is one. The components belong to the
// vehicle's root, so the pointers are good only while it lives.
std::vector<ChangeSkin*> skin_vehicle(const BuiltVehicle& vehicle) {
  std::vector<ChangeSkin*> out;
  if (!vehicle.root) return out;
  eng::GameObject& root = *vehicle.root;
  eng::GameObject* body = root.find_child("Body");
  auto* model = body ? body->get_component<eng::MeshRenderer>() : nullptr;
  // Checked before anything is added, so a vehicle without a painted body is left unchanged and
  // the result is empty.
  if (!model || !model->shared_material()) return out;
  auto& paintwork = root.add_component<ChangeSkin>();
  paintwork.bike_Body = body;
  if (eng::GameObject* door = root.find_child("Door")) paintwork.Body_Parts.emplace_back(door);
  // The first entry takes the colour the body has now, so this must run while it still wears its
  // own paint. After a patterned skin, that colour would be white.
  paintwork.texts = paintwork_materials(model->shared_material()->color());
  out.push_back(&paintwork);
  eng::GameObject* steering = root.find_child("SteeringWheel");
  // The handlebar is looked for only when there is no steering wheel; with neither, the paintwork
  // is the sole result.
  if (!steering) steering = root.find_child("Handlebar");
  if (steering) {
    // A component of its own, because its list starts with white where the body's starts with the
    // paint.
    auto& wheel = root.add_component<ChangeSkin>();
    wheel.Steer_Body = steering;
    wheel.texts = steering_materials();
    out.push_back(&wheel);
  }
  return out;
}

ChangeSkin& dress_figure(eng::GameObject& figure, const std::vector<eng::GameObject*>& more) {
  // The figures make their renderers when they wake; made here first, the
  // stored outfit is on them from the first frame.
  EnsureRenderer(figure, "Hunter");
  auto& skin = figure.add_component<ChangeSkin>();
  skin.Player_Body = &figure;
  // Null entries are skipped, so a caller may pass figures it did not find.
  for (eng::GameObject* o : more)
    if (o) dress_along(skin, *o);
  skin.texts = outfit_materials();
  skin.texts2 = skin.texts;
  return skin;
}

// Adds one more figure to an outfit that already exists. Duplicates are not checked: the same
// figure passed twice is listed twice.
void dress_along(ChangeSkin& outfit, eng::GameObject& figure) {
  EnsureRenderer(figure, "Driver");
  outfit.Player_Parts.emplace_back(&figure);
}

}  // namespace content::skins
