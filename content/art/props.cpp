/*
 * Builds trees, rocks, grass, vehicles and weapons as meshes from a seed, and poses the moving
 * parts of the vehicles. Random values come from a Dice seeded with the caller's seed and a stream
 * number per model; draws are sequential, so adding or moving one changes what later draws give
 * for the same seed. Shapes go into a MeshBuilder, whose current part and colour or paint apply to
 * whatever is added next, so the order of calls decides what a piece belongs to. Landscape props
 * and vehicles end in grounded(), while weapons keep their origin at the grip. vehicle_pose()
 * finds parts by the names given while building, so both sides must agree on them.
 */
#include "content/art/props.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "content/art/mesh_builder.h"
#include "engine/math/random.h"

namespace content::art {

namespace {

// The size of this list is also the upper bound make_tree() checks a kind against. A new kind
// whose value is not below the size would be built as an acacia until it is listed here.
constexpr std::array<TreeKind, 4> kTrees = {TreeKind::Acacia, TreeKind::Leafy, TreeKind::Pine,
                                            TreeKind::Dead};
// As with the trees, the size bounds the values make_weapon() accepts; anything at or above it
// becomes a sniper rifle.
constexpr std::array<WeaponModel, 8> kWeapons = {WeaponModel::SniperRifle,  WeaponModel::Shotgun,
                                                 WeaponModel::AssaultRifle, WeaponModel::Pistol,
                                                 WeaponModel::Bow,          WeaponModel::Knife,
                                                 WeaponModel::Katana,       WeaponModel::Grenade};

// Which way the jeep's steering column runs, from the dash up toward the
// driver; the wheel turns about it.
const Vec3 kColumn = glm::normalize(Vec3(0.0f, 0.55f, -1.0f));

// Puts the lowest vertex on y = 0.
eng::MeshData grounded(MeshBuilder& mb) {
  // The mesh has to be finished first, since the shift needs the bounds of all pieces together.
  eng::MeshData mesh = mb.finish();
  // With no vertices there is no lowest point to measure, so an empty mesh goes back as it is.
  if (mesh.vertices.empty()) return mesh;
  const float low = mesh.bounds_min().y;
  for (auto& v : mesh.vertices) v.position.y -= low;
  // Pivots are in the same space as the vertices and must drop by the same amount. Left behind,
  // wheels and doors would turn about points off their axles and hinges.
  for (auto& p : mesh.parts) p.pivot.y -= low;
  return mesh;
}

// Draws the values a model needs one at a time, in a fixed order.
struct Dice {
  // Used directly for whole-number draws, such as the count of lumps in a rock. These advance the
  // same sequence as the float draws.
  eng::Random rng;
  Dice(uint32_t seed, uint64_t stream) : rng(seed, stream) {}
  float operator()(float lo, float hi) { return rng.range(lo, hi); }
  // One factor scales all three channels, so the brightness varies but the proportions between the
  // channels stay. With amount 0.1, a channel of 0.4 ends between 0.36 and 0.44.
  Vec4 tint(Vec4 c, float amount) {
    const float k = 1.0f + rng.range(-amount, amount);
    return rgb(c.x * k, c.y * k, c.z * k);
  }
};

// Leaves and needles get a little per-face variation.
// `snow` is the share of upward faces that carry snow.
Paint foliage(Vec4 base, uint32_t seed, float snow = 0.0f) {
  // Captures by value because the returned paint outlives this call and its arguments.
  return [=](Vec3 c, Vec3 n) {
    // The shade is constant within cells a third of a metre wide. The floor matters for negative
    // coordinates: a bare cast rounds toward zero and would merge the cells on both sides of each
    // axis plane.
    const float h = cell_hash(static_cast<int>(std::floor(c.x * 3.0f)),
                              static_cast<int>(std::floor(c.y * 3.0f)),
                              static_cast<int>(std::floor(c.z * 3.0f)), seed);
    // Snow uses smaller cells and a shifted seed, so its patches do not follow the shade pattern.
    // The hash is never below 0, so the default share of 0 gives no snow at all.
    if (n.y > 0.3f && cell_hash(static_cast<int>(std::floor(c.x * 5.0f)),
                                static_cast<int>(std::floor(c.y * 5.0f)),
                                static_cast<int>(std::floor(c.z * 5.0f)), seed + 7) < snow)
      return rgb(0.94f, 0.96f, 1.0f);
    // Faces that point up get a factor of 0.9 to 1.2, the others 0.75 to 1.05, which gives the
    // crown a darker underside even before lighting.
    const float k = 0.85f + 0.3f * h + (n.y > 0.0f ? 0.05f : -0.1f);
    return rgb(base.x * k, base.y * k, base.z * k);
  };
}

// Unit vector from a heading and an elevation in degrees: yaw 0 is +Z, yaw 90 is +X, and an
// elevation of 90 is straight up whatever the yaw. Callers scale it by a length.
Vec3 spherical(float yaw_deg, float up_deg) {
  const float y = yaw_deg * eng::kDeg2Rad, u = up_deg * eng::kDeg2Rad;
  return Vec3(std::sin(y) * std::cos(u), std::sin(u), std::cos(y) * std::cos(u));
}

// Grows one limb and then its children from the tip, depth first, drawing from the shared dice as
// it goes. Called with depth 2 it makes 1 + 2 + 6 = 9 tubes. `dir` must have unit length, or
// `length` and the blend of directions below lose their meaning.
void branch(MeshBuilder& mb, Dice& d, Vec3 from, Vec3 dir, float length, float radius, int depth) {
  const Vec3 to = from + dir * length;
  // Starts half a radius back inside the parent so that no gap opens at the bend. The tip has 0.6
  // of the radius, which is exactly what the children start with.
  mb.add_tube(from - dir * radius * 0.5f, to, radius, radius * 0.6f, 5);
  if (depth <= 0) return;
  const int kids = depth > 1 ? 2 : 3;
  for (int i = 0; i < kids; ++i) {
    const float yaw = d(0.0f, 360.0f);
    const float up = d(15.0f, 60.0f);
    // Leaning on the parent's direction keeps twigs growing outward. The random vector has length
    // 1 and the other 0.8, so their sum is at least 0.2 long and can always be normalized.
    const Vec3 nd = glm::normalize(dir * 0.8f + spherical(yaw, up));
    branch(mb, d, to, nd, length * d(0.5f, 0.75f), radius * 0.6f, depth - 1);
  }
}

}  // namespace

// The span views a constant array with static storage, so it stays valid for the whole run.
std::span<const TreeKind> all_tree_kinds() {
  return kTrees;
}

// The names are string literals, so the view never dangles. A value outside the enum falls through
// the switch and gives an empty view.
std::string_view to_string(TreeKind kind) {
  switch (kind) {
    case TreeKind::Acacia:
      return "Acacia";
    case TreeKind::Leafy:
      return "Leafy";
    case TreeKind::Pine:
      return "Pine";
    case TreeKind::Dead:
      return "Dead";
  }
  return {};
}

eng::MeshData make_tree(TreeKind kind, uint32_t seed) {
  // Checked before the kind is used for the stream and the name, so an unknown value gives exactly
  // the acacia of that seed.
  if (static_cast<size_t>(kind) >= kTrees.size()) kind = TreeKind::Acacia;
  // Adding the kind gives each one its own stream, so trees of different kinds with the same seed
  // do not share their draws.
  Dice d(seed, 0x7265657u + static_cast<uint64_t>(kind));
  MeshBuilder mb(std::string("Tree") + std::string(to_string(kind)));
  // Drawn for every kind, even though the dead tree picks another colour; skipping it there would
  // shift the draws that follow.
  const Vec4 bark = d.tint(rgb(0.4f, 0.3f, 0.22f), 0.1f);
  switch (kind) {
    case TreeKind::Acacia: {
      // A crooked trunk that forks under a wide flat crown.
      const float h = d(3.5f, 4.5f), r = d(0.14f, 0.2f);
      mb.set_color(bark);
      const Vec3 fork(d(-0.3f, 0.3f), h * 0.55f, d(-0.3f, 0.3f));
      mb.add_tube(Vec3(0.0f, -0.05f, 0.0f), fork, r, r * 0.8f, 6);
      const Vec4 leaf = d.tint(rgb(0.42f, 0.5f, 0.2f), 0.1f);
      // Three limbs 120 degrees apart, each off by up to 30, so neighbours stay at least 60
      // degrees apart. At a height value of 4 the fork is at 2.2 and each limb is 2.2 long, rising
      // 1.4 to 1.9 above it.
      for (int i = 0; i < 3; ++i) {
        const float yaw = 120.0f * static_cast<float>(i) + d(-30.0f, 30.0f);
        const Vec3 top = fork + spherical(yaw, d(40.0f, 60.0f)) * (h * 0.55f);
        // The crown paint of the previous round is still active here, so the bark colour has to be
        // set again for each limb.
        mb.set_color(bark);
        mb.add_tube(fork, top, r * 0.7f, r * 0.4f, 5);
        mb.set_paint(foliage(leaf, seed));
        mb.add_ellipsoid(top + Vec3(0, 0.15f, 0),
                         Vec3(d(1.4f, 2.0f), d(0.28f, 0.4f), d(1.4f, 2.0f)),
                         eng::angle_axis(d(0.0f, 90.0f), Vec3(0, 1, 0)), 10, 4);
      }
      break;
    }
    case TreeKind::Leafy: {
      const float h = d(3.0f, 4.0f), r = d(0.18f, 0.26f);
      mb.set_color(bark);
      mb.add_tube(Vec3(0.0f, -0.05f, 0.0f), Vec3(0.0f, h, 0.0f), r, r * 0.65f, 7);
      const Vec4 leaf = d.tint(rgb(0.25f, 0.5f, 0.2f), 0.12f);
      mb.set_paint(foliage(leaf, seed));
      // The crown's centre is 0.8 above the trunk's end and its vertical radius at least 1.5, so
      // the trunk always ends inside the leaves.
      mb.add_ellipsoid(Vec3(0.0f, h + 0.8f, 0.0f),
                       Vec3(d(1.6f, 2.1f), d(1.5f, 1.9f), d(1.6f, 2.1f)), eng::kQuatIdentity, 9, 6);
      const int blobs = d.rng.range(3, 6);
      for (int i = 0; i < blobs; ++i) {
        const Vec3 dir = spherical(d(0.0f, 360.0f), d(-10.0f, 50.0f));
        // The blobs sit 1.1 to 1.5 from the crown's centre, overlapping it while breaking up its
        // smooth outline.
        mb.add_ellipsoid(Vec3(0.0f, h + 0.8f, 0.0f) + dir * d(1.1f, 1.5f), Vec3(d(0.8f, 1.2f)),
                         eng::kQuatIdentity, 7, 5);
      }
      break;
    }
    case TreeKind::Pine: {
      // Tiers of cones with snow on their upper faces.
      const float h = d(5.0f, 7.0f), r = d(0.14f, 0.2f);
      mb.set_color(bark);
      mb.add_tube(Vec3(0.0f, -0.05f, 0.0f), Vec3(0.0f, h * 0.4f, 0.0f), r, r * 0.8f, 6);
      const Vec4 needles = d.tint(rgb(0.12f, 0.3f, 0.18f), 0.1f);
      mb.set_paint(foliage(needles, seed, 0.35f));
      const int tiers = 4;
      for (int i = 0; i < tiers; ++i) {
        // For a height value of 6 the tiers start at 1.32, 2.22, 3.12 and 4.02, and each cone is
        // 2.1 tall, so every tier hides the tip of the one below. The trunk ends at 2.4, inside
        // the first cone. Radii shrink to 0.44 of the drawn value at the top.
        const float t = static_cast<float>(i) / tiers;
        const float base = h * (0.22f + 0.6f * t);
        const float radius = (1.0f - t * 0.75f) * d(1.3f, 1.6f);
        mb.add_tube(Vec3(0.0f, base, 0.0f), Vec3(0.0f, base + h * 0.35f, 0.0f), radius, 0.0f, 10);
      }
      break;
    }
    case TreeKind::Dead: {
      const float h = d(2.5f, 3.5f), r = d(0.12f, 0.18f);
      mb.set_color(d.tint(rgb(0.48f, 0.42f, 0.36f), 0.1f));
      const Vec3 dir = glm::normalize(Vec3(d(-0.15f, 0.15f), 1.0f, d(-0.15f, 0.15f)));
      mb.add_tube(Vec3(0.0f, -0.05f, 0.0f), dir * (h * 0.5f), r, r * 0.75f, 6);
      // Continues from the trunk's end in the same direction and slightly thinner, so the first
      // limb reads as the rest of the trunk.
      branch(mb, d, dir * (h * 0.5f), dir, h * 0.4f, r * 0.7f, 2);
      break;
    }
  }
  return grounded(mb);
}

eng::MeshData make_rock(uint32_t seed) {
  Dice d(seed, 0x726f636bu);
  MeshBuilder mb("Rock");
  const Vec4 stone = d.tint(rgb(0.5f, 0.48f, 0.45f), 0.15f);
  // The factor runs from 0.7 on a dark cell facing down to 1.2 on a light cell facing up.
  mb.set_paint([stone, seed](Vec3 c, Vec3 n) {
    const float h = cell_hash(static_cast<int>(std::floor(c.x * 4.0f)),
                              static_cast<int>(std::floor(c.y * 4.0f)),
                              static_cast<int>(std::floor(c.z * 4.0f)), seed);
    const float k = 0.8f + 0.3f * h + 0.1f * n.y;
    return rgb(stone.x * k, stone.y * k, stone.z * k);
  });
  // Positions and radii are all multiples of this size, so small and large rocks have the same
  // range of proportions. Only the paint's cells keep a fixed width of 0.25.
  const float size = d(0.4f, 1.2f);
  const int lumps = d.rng.range(2, 5);
  for (int i = 0; i < lumps; ++i) {
    const Vec3 at(d(-0.4f, 0.4f) * size, d(0.0f, 0.3f) * size, d(-0.4f, 0.4f) * size);
    const Vec3 radii(d(0.5f, 0.9f) * size, d(0.35f, 0.6f) * size, d(0.5f, 0.9f) * size);
    const Quat turn =
        eng::quat_from_euler(Vec3(d(-15.0f, 15.0f), d(0.0f, 360.0f), d(-15.0f, 15.0f)));
    mb.add_ellipsoid(at, radii, turn, 6, 4);
  }
  return grounded(mb);
}

eng::MeshData make_grass_tuft(uint32_t seed) {
  Dice d(seed, 0x67726173u);
  MeshBuilder mb("GrassTuft");
  const Vec4 green = d.tint(rgb(0.42f, 0.58f, 0.22f), 0.15f);
  const int blades = d.rng.range(7, 13);
  for (int i = 0; i < blades; ++i) {
    // Blades are spread evenly round the circle and then nudged, so a tuft has no large bald side.
    // With 8 blades the step is 45 degrees, give or take 15 for each.
    const float yaw =
        360.0f * static_cast<float>(i) / static_cast<float>(blades) + d(-15.0f, 15.0f);
    const Vec3 base = spherical(yaw, 0.0f) * d(0.0f, 0.06f);
    const Vec3 dir = spherical(yaw, d(55.0f, 85.0f));
    mb.set_color(mix(green, rgb(0.75f, 0.7f, 0.35f), d(0.0f, 0.5f)));
    // A flat three-sided sliver that tapers to a point. Blades rise at most 85 degrees, so their
    // axis never lines up with the +Y vector that orients the flat section.
    mb.add_tube(base, base + dir * d(0.25f, 0.5f), Vec2(0.012f, 0.004f), Vec2(0.0f), 3,
                Vec3(0, 1, 0));
  }
  return grounded(mb);
}

// ---------------------------------------------------------------------------
// Vehicles

namespace {

// Adds a wheel as a child part of `body` with its pivot at the hub, where vehicle_pose() rolls and
// steers it. It leaves the wheel as the current part, so anything meant for the body must be added
// before the first wheel. The name must start with "wheel_", followed by 'f' if the wheel steers.
void wheel(MeshBuilder& mb, int body, const char* name, Vec3 hub, float radius, float width,
           Vec4 tyre, Vec4 rim) {
  mb.begin_part(name, body, hub);
  mb.set_color(tyre);
  const Vec3 half(width * 0.5f, 0.0f, 0.0f);
  mb.add_tube(hub - half, hub + half, radius, radius, 14);
  mb.set_color(rim);
  // The rim goes on the side away from the vehicle's centre line, told by the sign of the hub's x.
  // It runs from 0.9 to 1.1 of the half width, so it starts inside the tyre and stands slightly
  // proud.
  const Vec3 out(hub.x > 0.0f ? width * 0.5f : -width * 0.5f, 0.0f, 0.0f);
  mb.add_tube(hub + out * 0.9f, hub + out * 1.1f, radius * 0.55f, radius * 0.45f, 8);
  // A lug on the rim, so the spin shows.
  mb.add_box(hub + out * 1.1f + Vec3(0.0f, radius * 0.3f, 0.0f),
             Vec3(0.02f, radius * 0.08f, radius * 0.08f));
}

}  // namespace

// Uses its own stream, so the paint for a seed can be had without building the mesh. make_jeep()
// takes its paint from here, so the two always match.
eng::Vec4 jeep_paint(uint32_t seed) {
  Dice d(seed, 0x6a656570u);
  return d.tint(rgb(0.35f, 0.42f, 0.25f), 0.12f);
}

eng::Vec4 quad_bike_paint(uint32_t seed) {
  Dice d(seed, 0x71756164u);
  return d.tint(rgb(0.75f, 0.2f, 0.12f), 0.12f);
}

// The seed changes only the paint; all dimensions are fixed. The body part comes first because the
// wheels, door and steering wheel name it as their parent.
eng::MeshData make_jeep(uint32_t seed) {
  MeshBuilder mb("Jeep");
  const Vec4 paint = jeep_paint(seed);
  const Vec4 dark = rgb(0.1f, 0.1f, 0.1f), metal = rgb(0.55f, 0.55f, 0.55f),
             seat = rgb(0.25f, 0.18f, 0.12f);
  // `track` is the distance from the centre line to a wheel, so the wheels are 1.6 apart. Hubs are
  // placed one wheel radius up, which puts the tyres at about y = 0 before grounding.
  const float wheel_r = 0.4f, track = 0.8f, axle_f = 1.35f, axle_r = -1.3f;

  const int body = mb.begin_part("body", -1, Vec3(0.0f, 0.8f, 0.0f));
  mb.set_color(paint);
  mb.add_box(Vec3(0.0f, 0.7f, 0.0f), Vec3(0.85f, 0.22f, 1.95f));  // tub
  mb.add_box(Vec3(0.0f, 1.0f, 1.35f), Vec3(0.8f, 0.12f, 0.6f));   // bonnet
  mb.set_color(mix(paint, dark, 0.3f));
  for (float sx : {-1.0f, 1.0f}) {  // wings over the wheels
    mb.add_box(Vec3(sx * 0.78f, 0.98f, axle_f), Vec3(0.16f, 0.04f, 0.5f));
    mb.add_box(Vec3(sx * 0.78f, 0.98f, axle_r), Vec3(0.16f, 0.04f, 0.5f));
  }
  mb.set_color(dark);
  mb.add_box(Vec3(0.0f, 0.85f, 1.97f), Vec3(0.6f, 0.15f, 0.03f));  // grille
  mb.add_box(Vec3(0.0f, 0.5f, 2.02f), Vec3(0.9f, 0.07f, 0.06f));   // bumper
  mb.add_box(Vec3(0.0f, 0.5f, -2.0f), Vec3(0.9f, 0.07f, 0.06f));
  mb.set_color(rgb(1.0f, 0.95f, 0.75f));
  for (float sx : {-1.0f, 1.0f})
    mb.add_tube(Vec3(sx * 0.55f, 0.9f, 1.95f), Vec3(sx * 0.55f, 0.9f, 2.02f), 0.09f, 0.09f,
                8);  // lamps
  // Windscreen frame and glass.
  mb.set_color(paint);
  mb.add_box(Vec3(0.0f, 1.5f, 0.72f), Vec3(0.82f, 0.04f, 0.04f));
  for (float sx : {-1.0f, 1.0f})
    mb.add_box(Vec3(sx * 0.8f, 1.28f, 0.72f), Vec3(0.03f, 0.22f, 0.03f));
  // Written as a Vec4 because the glass needs an alpha of 0.5, and rgb() takes only the three
  // colour channels.
  mb.set_color(Vec4(0.6f, 0.75f, 0.85f, 0.5f));
  mb.add_box(Vec3(0.0f, 1.28f, 0.72f), Vec3(0.77f, 0.2f, 0.01f));
  // Seats, roll bar, spare wheel.
  mb.set_color(seat);
  for (float sx : {-0.4f, 0.4f}) {
    mb.add_box(Vec3(sx, 1.0f, 0.0f), Vec3(0.25f, 0.08f, 0.25f));
    mb.add_box(Vec3(sx, 1.3f, -0.22f), Vec3(0.25f, 0.28f, 0.06f));
  }
  mb.add_box(Vec3(0.0f, 1.0f, -1.1f), Vec3(0.7f, 0.08f, 0.3f));
  mb.set_color(metal);
  for (float sx : {-1.0f, 1.0f})
    mb.add_tube(Vec3(sx * 0.78f, 0.9f, -0.6f), Vec3(sx * 0.78f, 1.75f, -0.6f), 0.04f, 0.04f, 6);
  mb.add_tube(Vec3(-0.8f, 1.75f, -0.6f), Vec3(0.8f, 1.75f, -0.6f), 0.04f, 0.04f, 6);
  mb.set_color(dark);
  // The spare belongs to the body and is not a part named "wheel_", so it does not turn with the
  // others.
  mb.add_tube(Vec3(0.0f, 0.9f, -2.0f), Vec3(0.0f, 0.9f, -2.25f), 0.36f, 0.36f, 12);
  // Dash and steering column.
  mb.set_color(mix(paint, dark, 0.5f));
  mb.add_box(Vec3(0.0f, 1.05f, 0.62f), Vec3(0.78f, 0.1f, 0.08f));
  // Shared by the fixed column, the pivot of the steering wheel and its rim, so moving it keeps
  // them together. Its x matches the left seat.
  const Vec3 hub(-0.4f, 1.32f, 0.38f);
  mb.set_color(dark);
  // Added while the body is still the current part, so the column stays put when the steering
  // wheel turns.
  mb.add_tube(hub - kColumn * 0.45f, hub - kColumn * 0.03f, 0.025f, 0.025f, 5);

  wheel(mb, body, "wheel_fl", Vec3(-track, wheel_r, axle_f), wheel_r, 0.28f, dark, metal);
  wheel(mb, body, "wheel_fr", Vec3(track, wheel_r, axle_f), wheel_r, 0.28f, dark, metal);
  wheel(mb, body, "wheel_rl", Vec3(-track, wheel_r, axle_r), wheel_r, 0.28f, dark, metal);
  wheel(mb, body, "wheel_rr", Vec3(track, wheel_r, axle_r), wheel_r, 0.28f, dark, metal);

  // The driver's door, hinged at its front edge.
  const Vec3 hinge(-0.87f, 0.85f, 0.55f);
  // All of the door lies behind this pivot, from 0.02 to 0.78 along -Z, so a turn about the
  // vertical axis swings it from its front edge.
  mb.begin_part("door_l", body, hinge);
  mb.set_color(paint);
  mb.add_box(hinge + Vec3(-0.02f, 0.05f, -0.4f), Vec3(0.03f, 0.3f, 0.38f));
  mb.set_color(metal);
  mb.add_box(hinge + Vec3(-0.07f, 0.2f, -0.65f), Vec3(0.02f, 0.02f, 0.06f));

  // Steering wheel: a rim of short tubes round the hub and a spoke.
  mb.begin_part("steering_wheel", body, hub);
  mb.set_color(dark);
  // `u` and `v` span the plane square to the column. The column has no sideways component, so `v`
  // comes out along X and the spoke is level when the wheel is straight. `v` needs no normalizing,
  // being the cross product of two perpendicular unit vectors.
  Vec3 u = glm::normalize(glm::cross(kColumn, Vec3(1, 0, 0)));
  Vec3 v = glm::cross(u, kColumn);
  const float rim = 0.19f;
  constexpr int kSegs = 10;
  for (int i = 0; i < kSegs; ++i) {
    const float a0 = 2.0f * eng::kPi * static_cast<float>(i) / kSegs;
    // The last segment ends at a full turn, where the first began, which closes the rim.
    const float a1 = 2.0f * eng::kPi * static_cast<float>(i + 1) / kSegs;
    const Vec3 p0 = hub + (u * std::cos(a0) + v * std::sin(a0)) * rim;
    const Vec3 p1 = hub + (u * std::cos(a1) + v * std::sin(a1)) * rim;
    mb.add_tube(p0, p1, 0.018f, 0.018f, 5);
  }
  mb.add_tube(hub - v * rim, hub + v * rim, 0.012f, 0.012f, 4);
  mb.add_tube(hub - kColumn * 0.02f, hub + kColumn * 0.02f, 0.04f, 0.04f, 6);
  return grounded(mb);
}

// Follows the jeep's scheme, with fixed dimensions and the same wheel names, so vehicle_pose()
// serves both vehicles.
eng::MeshData make_quad_bike(uint32_t seed) {
  MeshBuilder mb("QuadBike");
  const Vec4 paint = quad_bike_paint(seed);
  const Vec4 dark = rgb(0.1f, 0.1f, 0.1f), metal = rgb(0.6f, 0.6f, 0.6f);
  const float wheel_r = 0.3f, track = 0.5f, axle_f = 0.62f, axle_r = -0.62f;

  const int body = mb.begin_part("body", -1, Vec3(0.0f, 0.5f, 0.0f));
  mb.set_color(dark);
  mb.add_box(Vec3(0.0f, 0.38f, 0.0f), Vec3(0.2f, 0.1f, 0.8f));  // frame
  mb.set_color(paint);
  mb.add_box(Vec3(0.0f, 0.6f, 0.0f), Vec3(0.28f, 0.14f, 0.45f));     // tank and engine cover
  mb.add_box(Vec3(0.0f, 0.66f, axle_f), Vec3(0.62f, 0.04f, 0.32f));  // front fenders
  mb.add_box(Vec3(0.0f, 0.66f, axle_r), Vec3(0.62f, 0.04f, 0.32f));  // rear fenders
  mb.add_box(Vec3(0.0f, 0.55f, 0.95f), Vec3(0.3f, 0.1f, 0.06f));     // nose
  mb.set_color(rgb(0.12f, 0.1f, 0.1f));
  mb.add_box(Vec3(0.0f, 0.8f, -0.25f), Vec3(0.2f, 0.06f, 0.35f));  // seat
  mb.set_color(metal);
  mb.add_box(Vec3(0.0f, 0.74f, axle_r - 0.1f), Vec3(0.35f, 0.02f, 0.15f));  // rack
  mb.set_color(rgb(1.0f, 0.95f, 0.75f));
  for (float sx : {-0.15f, 0.15f})
    mb.add_tube(Vec3(sx, 0.58f, 1.0f), Vec3(sx, 0.58f, 1.03f), 0.05f, 0.05f, 8);

  wheel(mb, body, "wheel_fl", Vec3(-track, wheel_r, axle_f), wheel_r, 0.25f, dark, metal);
  wheel(mb, body, "wheel_fr", Vec3(track, wheel_r, axle_f), wheel_r, 0.25f, dark, metal);
  wheel(mb, body, "wheel_rl", Vec3(-track, wheel_r, axle_r), wheel_r, 0.25f, dark, metal);
  wheel(mb, body, "wheel_rr", Vec3(track, wheel_r, axle_r), wheel_r, 0.25f, dark, metal);

  // Handlebar on its steering head.
  const Vec3 head(0.0f, 0.75f, 0.35f);
  // From here on everything turns with the handlebar, including the steering post and the dark
  // grips.
  mb.begin_part("handlebar", body, head);
  mb.set_color(metal);
  mb.add_tube(head, head + Vec3(0.0f, 0.25f, -0.05f), 0.025f, 0.025f, 6);
  mb.add_tube(head + Vec3(-0.35f, 0.27f, -0.08f), head + Vec3(0.35f, 0.27f, -0.08f), 0.018f, 0.018f,
              6);
  mb.set_color(dark);
  for (float sx : {-1.0f, 1.0f})
    mb.add_tube(head + Vec3(sx * 0.25f, 0.27f, -0.08f), head + Vec3(sx * 0.38f, 0.27f, -0.08f),
                0.025f, 0.025f, 6);
  return grounded(mb);
}

// Turns the vehicle's state into one local rotation per part; offsets stay zero. Parts are
// recognised by name, so one function handles a door and steering wheel on one vehicle and a
// handlebar on another. Parts with other names, such as the body, keep the identity.
Pose vehicle_pose(const eng::MeshData& vehicle, const VehicleState& state) {
  Pose pose(vehicle.parts.size());
  // A single NaN or infinity would spread through the rotations into every vertex of the part, so
  // such inputs count as zero.
  auto finite = [](float v) { return std::isfinite(v) ? v : 0.0f; };
  // Keep the roll angle small so a long drive does not lose precision.
  const float spin = std::fmod(finite(state.wheel_turn), 360.0f);
  const float steer = eng::clamp(finite(state.steer), -kMaxSteerDegrees, kMaxSteerDegrees);
  const float door = eng::clamp01(finite(state.door_open));
  for (size_t i = 0; i < vehicle.parts.size(); ++i) {
    const std::string& n = vehicle.parts[i].name;
    // True only if the name begins with the prefix, since the search may start at position 0
    // alone.
    if (n.rfind("wheel_", 0) == 0) {
      const Quat roll_q = eng::angle_axis(spin, Vec3(1, 0, 0));
      // Position 6 is the first letter after the prefix, so "wheel_fl" steers and "wheel_rl" does
      // not. The size test covers a name that ends at the prefix.
      const bool front = n.size() > 6 && n[6] == 'f';
      // The right-hand rotation acts first: the wheel rolls about its axle and is then steered
      // with the axle. In the other order a steered wheel would roll about the vehicle's axis and
      // wobble.
      pose[i].rotation = front ? eng::angle_axis(steer, Vec3(0, 1, 0)) * roll_q : roll_q;
    } else if (n == "door_l") {
      pose[i].rotation = eng::angle_axis(kDoorOpenDegrees * door, Vec3(0, 1, 0));
    } else if (n == "steering_wheel") {
      // Three turns of the wheel from lock to lock.
      pose[i].rotation = eng::angle_axis(-steer * (540.0f / kMaxSteerDegrees), kColumn);
    } else if (n == "handlebar") {
      // The bar follows the front wheels degree for degree, without the gearing of the steering
      // wheel.
      pose[i].rotation = eng::angle_axis(steer, Vec3(0, 1, 0));
    }
  }
  return pose;
}

// ---------------------------------------------------------------------------
// Weapons

std::span<const WeaponModel> all_weapon_models() {
  return kWeapons;
}

std::string_view to_string(WeaponModel model) {
  switch (model) {
    case WeaponModel::SniperRifle:
      return "SniperRifle";
    case WeaponModel::Shotgun:
      return "Shotgun";
    case WeaponModel::AssaultRifle:
      return "AssaultRifle";
    case WeaponModel::Pistol:
      return "Pistol";
    case WeaponModel::Bow:
      return "Bow";
    case WeaponModel::Knife:
      return "Knife";
    case WeaponModel::Katana:
      return "Katana";
    case WeaponModel::Grenade:
      return "Grenade";
  }
  return {};
}

// Builds a weapon as one rigid mesh without parts, with the muzzle or blade toward +Z. Steel and
// wood are drawn before the switch for every model, so changes within one case cannot affect
// another model.
eng::MeshData make_weapon(WeaponModel model, uint32_t seed) {
  if (static_cast<size_t>(model) >= kWeapons.size()) model = WeaponModel::SniperRifle;
  Dice d(seed, 0x77656170u + static_cast<uint64_t>(model));
  MeshBuilder mb(std::string(to_string(model)));
  const Vec4 steel = d.tint(rgb(0.2f, 0.21f, 0.23f), 0.1f);
  const Vec4 wood = d.tint(rgb(0.45f, 0.28f, 0.15f), 0.1f);
  const Vec4 black = rgb(0.08f, 0.08f, 0.09f);
  const Vec4 glass = Vec4(0.3f, 0.5f, 0.7f, 0.8f);
  const Quat grip_tilt = eng::angle_axis(-18.0f, Vec3(1, 0, 0));  // the grip leans back
  switch (model) {
    case WeaponModel::SniperRifle: {
      mb.set_color(wood);
      // The hands of make_fp_arms() are shaped to fit this rifle's grip and fore-end, so moving
      // either means adjusting the arms too.
      mb.add_box(Vec3(0.0f, -0.02f, -0.3f), Vec3(0.025f, 0.06f, 0.2f));            // stock
      mb.add_box(Vec3(0.0f, -0.06f, 0.0f), Vec3(0.02f, 0.05f, 0.03f), grip_tilt);  // grip
      mb.add_box(Vec3(0.0f, 0.03f, 0.25f), Vec3(0.028f, 0.03f, 0.2f));             // fore-end
      mb.set_color(steel);
      mb.add_box(Vec3(0.0f, 0.05f, 0.03f), Vec3(0.022f, 0.025f, 0.12f));  // receiver
      mb.add_tube(Vec3(0.0f, 0.055f, 0.1f), Vec3(0.0f, 0.055f, 0.85f), 0.012f, 0.009f,
                  8);  // barrel
      mb.add_tube(Vec3(0.0f, 0.055f, 0.85f), Vec3(0.0f, 0.055f, 0.9f), 0.016f, 0.016f,
                  8);  // muzzle brake
      mb.add_tube(Vec3(0.03f, 0.06f, -0.02f), Vec3(0.065f, 0.055f, -0.02f), 0.006f, 0.006f,
                  5);  // bolt
      mb.set_color(black);
      mb.add_tube(Vec3(0.0f, 0.125f, -0.1f), Vec3(0.0f, 0.125f, 0.2f), 0.02f, 0.02f, 10);  // scope
      mb.add_tube(Vec3(0.0f, 0.125f, -0.16f), Vec3(0.0f, 0.125f, -0.1f), 0.025f, 0.02f, 10);
      mb.add_tube(Vec3(0.0f, 0.125f, 0.2f), Vec3(0.0f, 0.125f, 0.28f), 0.02f, 0.028f, 10);
      // The two mounts span 0.072 to 0.108 in height, bridging the receiver's top at 0.075 and the
      // tube's underside at 0.105.
      mb.add_box(Vec3(0.0f, 0.09f, -0.05f), Vec3(0.01f, 0.018f, 0.012f));
      mb.add_box(Vec3(0.0f, 0.09f, 0.15f), Vec3(0.01f, 0.018f, 0.012f));
      mb.add_box(Vec3(0.0f, 0.01f, 0.08f), Vec3(0.015f, 0.035f, 0.04f));  // magazine
      mb.set_color(glass);
      // The lens is narrower than the bell and ends 3 mm beyond it, so its face is not hidden
      // inside the tube.
      mb.add_tube(Vec3(0.0f, 0.125f, 0.279f), Vec3(0.0f, 0.125f, 0.283f), 0.024f, 0.024f, 10);
      break;
    }
    case WeaponModel::Shotgun: {
      mb.set_color(wood);
      mb.add_box(Vec3(0.0f, -0.03f, -0.28f), Vec3(0.025f, 0.055f, 0.2f));
      mb.add_box(Vec3(0.0f, -0.05f, 0.0f), Vec3(0.02f, 0.045f, 0.03f), grip_tilt);
      // Shares its axis with the magazine tube below and is wider, so it looks like a sleeve round
      // it.
      mb.add_tube(Vec3(0.0f, 0.015f, 0.3f), Vec3(0.0f, 0.015f, 0.45f), 0.022f, 0.022f, 8);  // pump
      mb.set_color(steel);
      mb.add_box(Vec3(0.0f, 0.03f, 0.05f), Vec3(0.024f, 0.035f, 0.12f));
      mb.add_tube(Vec3(0.0f, 0.05f, 0.15f), Vec3(0.0f, 0.05f, 0.75f), 0.014f, 0.014f, 8);  // barrel
      mb.add_tube(Vec3(0.0f, 0.015f, 0.15f), Vec3(0.0f, 0.015f, 0.68f), 0.012f, 0.012f,
                  8);                                                       // magazine tube
      // The bead's underside is at 0.064, exactly the top of the barrel (0.05 + 0.014).
      mb.add_box(Vec3(0.0f, 0.068f, 0.73f), Vec3(0.003f, 0.004f, 0.004f));  // bead
      break;
    }
    case WeaponModel::AssaultRifle: {
      mb.set_color(black);
      mb.add_box(Vec3(0.0f, 0.0f, -0.25f), Vec3(0.022f, 0.05f, 0.15f));  // stock
      mb.add_box(Vec3(0.0f, -0.06f, 0.0f), Vec3(0.018f, 0.045f, 0.025f), grip_tilt);
      mb.add_box(Vec3(0.0f, 0.04f, 0.06f), Vec3(0.025f, 0.035f, 0.16f));  // receiver
      mb.add_box(Vec3(0.0f, -0.04f, 0.1f), Vec3(0.014f, 0.06f, 0.025f),
                 eng::angle_axis(15.0f, Vec3(1, 0, 0)));                 // curved magazine
      mb.add_box(Vec3(0.0f, 0.04f, 0.3f), Vec3(0.024f, 0.028f, 0.09f));  // hand guard
      mb.add_box(Vec3(0.0f, 0.1f, 0.04f), Vec3(0.008f, 0.012f, 0.08f));  // carry handle
      mb.set_color(steel);
      mb.add_tube(Vec3(0.0f, 0.045f, 0.38f), Vec3(0.0f, 0.045f, 0.6f), 0.009f, 0.009f, 8);
      mb.add_tube(Vec3(0.0f, 0.045f, 0.6f), Vec3(0.0f, 0.045f, 0.64f), 0.013f, 0.011f,
                  8);                                                       // flash hider
      mb.add_box(Vec3(0.0f, 0.085f, 0.45f), Vec3(0.004f, 0.025f, 0.006f));  // front sight
      break;
    }
    case WeaponModel::Pistol: {
      mb.set_color(black);
      mb.add_box(Vec3(0.0f, -0.045f, -0.005f), Vec3(0.015f, 0.05f, 0.022f), grip_tilt);  // grip
      mb.set_color(steel);
      mb.add_box(Vec3(0.0f, 0.025f, 0.06f), Vec3(0.014f, 0.018f, 0.095f));  // slide
      mb.add_tube(Vec3(0.0f, 0.025f, 0.15f), Vec3(0.0f, 0.025f, 0.162f), 0.006f, 0.006f, 8);
      mb.set_color(black);
      mb.add_box(Vec3(0.0f, -0.012f, 0.04f), Vec3(0.004f, 0.004f, 0.025f));  // trigger guard
      mb.add_box(Vec3(0.0f, 0.046f, 0.145f), Vec3(0.002f, 0.004f, 0.003f));
      break;
    }
    case WeaponModel::Bow: {
      // Limbs bend away from the archer; the string and the nocked arrow
      // lie behind the grip.
      mb.set_color(wood);
      constexpr int kSegs = 6;
      const float span = 0.65f, bend = 0.12f;
      // A parabola through the origin with z = -bend * t * t: the grip is at zero, t = 0.5 lies
      // 0.03 behind it and the tips 0.12 behind. The string runs straight between the tips.
      auto limb = [&](float t) {  // t in [-1, 1], 0 at the grip
        return Vec3(0.0f, span * t, bend * (1.0f - t * t) - bend);
      };
      // Twelve segments run from the lower tip through the grip to the upper one. Neighbours
      // compute the same radius at their joint, so the limb thins smoothly from 0.02 to 0.012.
      for (int i = -kSegs; i < kSegs; ++i) {
        const float t0 = static_cast<float>(i) / kSegs, t1 = static_cast<float>(i + 1) / kSegs;
        const float r0 = 0.012f + 0.008f * (1.0f - std::abs(t0)),
                    r1 = 0.012f + 0.008f * (1.0f - std::abs(t1));
        mb.add_tube(limb(t0), limb(t1), Vec2(r0 * 0.6f, r0), Vec2(r1 * 0.6f, r1), 5);
      }
      mb.set_color(black);
      mb.add_box(Vec3(0.0f, 0.0f, 0.0f), Vec3(0.016f, 0.06f, 0.02f));  // leather grip
      mb.set_color(rgb(0.9f, 0.88f, 0.8f));
      mb.add_tube(limb(-1.0f), limb(1.0f), 0.002f, 0.002f, 4);
      mb.set_color(rgb(0.6f, 0.5f, 0.35f));
      // The arrow's tail starts at the string's depth and is set to one side of the grip's centre.
      mb.add_tube(Vec3(0.015f, 0.0f, -bend), Vec3(0.015f, 0.0f, 0.55f), 0.004f, 0.004f, 5);
      mb.set_color(steel);
      mb.add_tube(Vec3(0.015f, 0.0f, 0.55f), Vec3(0.015f, 0.0f, 0.6f), 0.008f, 0.0f, 4);
      mb.set_color(rgb(0.85f, 0.2f, 0.15f));
      mb.add_box(Vec3(0.015f, 0.012f, -bend + 0.04f), Vec3(0.001f, 0.01f, 0.03f));  // fletching
      break;
    }
    case WeaponModel::Knife: {
      mb.set_color(wood);
      // The hilt runs along Z, so the default side vector, also Z, could not tell height from
      // width; +Y makes the second radius the height. The blade needs it for the same reason.
      mb.add_tube(Vec3(0.0f, 0.0f, -0.11f), Vec3(0.0f, 0.0f, 0.0f), Vec2(0.012f, 0.016f),
                  Vec2(0.011f, 0.014f), 8, Vec3(0, 1, 0));
      mb.set_color(steel);
      mb.add_box(Vec3(0.0f, 0.0f, 0.005f), Vec3(0.012f, 0.03f, 0.005f));  // guard
      mb.set_color(rgb(0.75f, 0.77f, 0.8f));
      // The blade narrows to the point; its spine is along the top.
      mb.add_tube(Vec3(0.0f, 0.005f, 0.01f), Vec3(0.0f, 0.012f, 0.19f), Vec2(0.0025f, 0.016f),
                  Vec2(0.0005f, 0.0015f), 4, Vec3(0, 1, 0));
      break;
    }
    case WeaponModel::Katana: {
      // A long wrapped hilt, a round guard and a slightly curved blade.
      mb.set_color(d.tint(rgb(0.12f, 0.08f, 0.1f), 0.1f));
      mb.add_tube(Vec3(0.0f, 0.0f, -0.24f), Vec3(0.0f, 0.0f, 0.0f), Vec2(0.013f, 0.017f),
                  Vec2(0.013f, 0.017f), 8, Vec3(0, 1, 0));
      mb.set_color(rgb(0.55f, 0.45f, 0.2f));
      mb.add_tube(Vec3(0.0f, 0.0f, 0.0f), Vec3(0.0f, 0.0f, 0.008f), 0.04f, 0.04f, 12);  // tsuba
      mb.set_color(rgb(0.78f, 0.8f, 0.83f));
      constexpr int kSegs = 5;
      const float length = 0.7f, sweep = 0.035f;
      // The blade rises with the square of the distance, so it leaves the guard almost straight
      // and curves most near the tip: 9 mm up at the middle, 35 mm at the end.
      auto spine = [&](float t) { return Vec3(0.0f, 0.008f + sweep * t * t, 0.01f + length * t); };
      for (int i = 0; i < kSegs; ++i) {
        const float t0 = static_cast<float>(i) / kSegs, t1 = static_cast<float>(i + 1) / kSegs;
        // Each segment ends at the height the next begins with. Only the last breaks the rule,
        // dropping from 0.0096 to 0.0015 instead of 0.008 to form the point.
        const float w0 = 0.016f - 0.008f * t0, w1 = i + 1 == kSegs ? 0.0015f : 0.016f - 0.008f * t1;
        mb.add_tube(spine(t0), spine(t1), Vec2(0.0025f, w0), Vec2(0.0015f, w1), 4, Vec3(0, 1, 0));
      }
      break;
    }
    case WeaponModel::Grenade: {
      // The body in the palm, the fuse head and spoon on top, the pin's ring.
      mb.set_color(d.tint(rgb(0.25f, 0.3f, 0.18f), 0.1f));
      mb.add_ellipsoid(Vec3(0.0f, 0.0f, 0.04f), Vec3(0.032f, 0.038f, 0.032f));
      mb.set_color(steel);
      // Starts 3 mm below the top of the body so that the two pieces join without a gap.
      mb.add_tube(Vec3(0.0f, 0.035f, 0.04f), Vec3(0.0f, 0.055f, 0.04f), 0.012f, 0.01f, 8);
      mb.add_box(Vec3(0.0f, 0.03f, 0.015f), Vec3(0.006f, 0.03f, 0.003f),
                 eng::angle_axis(-12.0f, Vec3(1, 0, 0)));  // spoon
      mb.add_tube(Vec3(0.02f, 0.055f, 0.04f), Vec3(0.035f, 0.055f, 0.04f), 0.008f, 0.008f, 6);
      break;
    }
  }
  // Not grounded, unlike the other props: hands and arms are placed relative to the origin at the
  // grip, and a shift to the lowest vertex would lose it.
  return mb.finish();
}

}  // namespace content::art
