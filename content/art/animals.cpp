/*
 * Builds an animal's mesh, in named parts with pivots, from a kind and a seed. make_animal() hands
 * both to an AnimalBuilder, which takes the kind's proportions and colours from plan_for() and
 * draws small variations in size, colour and markings. Its build() then places torso, legs, neck,
 * head and tail in a shared MeshBuilder and notes joints and part indices in members as it goes.
 * extras() reads those members to add horns, ears, manes, jaws and the like, so it has to run
 * after them. While shapes are added, a Coat gives the skin colour at a point, and at the end the
 * mesh is scaled and set on the ground.
 */
#include "content/art/animals.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "content/art/mesh_builder.h"
#include "engine/math/random.h"

namespace content::art {

namespace {

// The size of this table is also the range check in make_animal(). If the count grows without a
// new entry here, the array still compiles and its last element becomes the enumerator with value
// zero.
constexpr std::array<AnimalKind, kAnimalKindCount> kKinds = {
    AnimalKind::Gazelle,    AnimalKind::Zebra,     AnimalKind::Giraffe, AnimalKind::Lion,
    AnimalKind::Lioness,    AnimalKind::Buffalo,   AnimalKind::Cheetah, AnimalKind::Tiger,
    AnimalKind::Gorilla,    AnimalKind::Hippo,     AnimalKind::Hyena,   AnimalKind::Elephant,
    AnimalKind::Rhino,      AnimalKind::Crocodile, AnimalKind::Horse,   AnimalKind::Dinosaur,
    AnimalKind::Stegosaurus};

// Indexed by the enum's value in to_string(), so the order has to follow the enum, not just hold
// the same names. The builder also names its mesh from here.
constexpr std::array<std::string_view, kAnimalKindCount> kNames = {
    "Gazelle", "Zebra",     "Giraffe", "Lion",     "Lioness",    "Buffalo",
    "Cheetah", "Tiger",     "Gorilla", "Hippo",    "Hyena",      "Elephant",
    "Rhino",   "Crocodile", "Horse",   "Dinosaur", "Stegosaurus"};

// Stripes are bands along one axis. Spots and Patches share one branch in Coat and differ in how
// large and how frequent the marks are.
enum class Pattern { None, Stripes, Spots, Patches };

// The body plan every animal is built from. Lengths in metres.
struct Plan {
  // The torso ellipsoids sit on these joints, each centre 0.45 of its own vertical radius above,
  // so a longer leg also lifts that end of the body.
  float fore_leg = 1.0f, hind_leg = 1.0f;  // joint height above the ground
  float leg_radius = 0.06f;
  // Any value above zero also lifts the knee above the joint in leg(), which gives a sprawling
  // stance.
  float leg_spread = 0.0f;        // extra sideways reach of the feet (crocodile)
  // Split evenly about z = 0: a gap of 1.1 puts the fore joints at z = 0.55 and the hind joints at
  // -0.55.
  float hip_gap = 1.0f;           // fore joint z minus hind joint z
  // In the order sideways, up, forward. The sideways radius also places the legs, at 0.6 of it
  // from the middle.
  Vec3 chest{0.3f, 0.35f, 0.5f};  // radii
  Vec3 rump{0.28f, 0.32f, 0.45f};
  // A negative pitch carries the head below the neck's base, as for the buffalo and the rhino.
  float neck_length = 0.5f, neck_pitch = 40.0f,
        neck_radius = 0.12f;       // pitch: degrees above forward
  Vec3 head{0.12f, 0.14f, 0.22f};  // radii of the skull
  // Zero leaves out the snout and the nose, as for the elephant.
  float snout = 0.2f, snout_radius = 0.07f;
  // A length of zero means that no tail part is made. A droop of 0 points straight back and 90
  // straight down.
  float tail_length = 0.5f, tail_droop = 60.0f,
        tail_radius = 0.04f;  // droop: degrees below backward
  bool tail_tuft = false;
  // Stands on the hind legs alone: build() moves the fore joint onto the hind one, so fore_leg has
  // no effect.
  bool biped = false;
  // Base and belly are varied for each individual, while mark and hoof stay as the plan gives
  // them.
  Vec4 base{0.6f, 0.5f, 0.4f, 1.0f}, belly{0.8f, 0.75f, 0.65f, 1.0f}, mark{0.1f, 0.1f, 0.1f, 1.0f};
  Vec4 hoof{0.15f, 0.12f, 0.1f, 1.0f};
  Pattern pattern = Pattern::None;
  // At 5 a stripe and its gap repeat every 0.2 m, and the marked 0.42 of that is about 8 cm wide.
  float pattern_scale = 4.0f;  // stripes per metre / spots per metre
};

// Starts from the defaults in Plan and overwrites what the kind needs, so a field that a case
// doesn't set keeps its default. A value without a case gets the default plan whole. Lengths are
// those before the individual's scale.
Plan plan_for(AnimalKind kind) {
  Plan p;
  switch (kind) {
    case AnimalKind::Gazelle:
      p.fore_leg = 0.5f;
      p.hind_leg = 0.52f;
      p.leg_radius = 0.025f;
      p.hip_gap = 0.5f;
      p.chest = {0.15f, 0.17f, 0.28f};
      p.rump = {0.14f, 0.16f, 0.25f};
      p.neck_length = 0.3f;
      p.neck_pitch = 55.0f;
      p.neck_radius = 0.05f;
      p.head = {0.06f, 0.07f, 0.1f};
      p.snout = 0.1f;
      p.snout_radius = 0.035f;
      p.tail_length = 0.15f;
      p.tail_droop = 40.0f;
      p.tail_radius = 0.02f;
      p.base = rgb(0.76f, 0.55f, 0.32f);
      p.belly = rgb(0.95f, 0.92f, 0.86f);
      p.mark = rgb(0.2f, 0.13f, 0.08f);
      break;
    // The shared numbers are the horse's, and the zebra then replaces its legs and hip gap.
    // Changing the legs in the shared part therefore alters the horse alone, while the neck, head
    // or tail changes for both.
    case AnimalKind::Zebra:
    case AnimalKind::Horse:
      p.fore_leg = 0.95f;
      p.hind_leg = 0.97f;
      p.leg_radius = 0.065f;
      p.hip_gap = 1.1f;
      p.chest = {0.3f, 0.34f, 0.55f};
      p.rump = {0.3f, 0.33f, 0.5f};
      p.neck_length = 0.75f;
      p.neck_pitch = 50.0f;
      p.neck_radius = 0.13f;
      p.head = {0.11f, 0.13f, 0.2f};
      p.snout = 0.3f;
      p.snout_radius = 0.075f;
      p.tail_length = 0.75f;
      p.tail_droop = 70.0f;
      p.tail_radius = 0.05f;
      p.tail_tuft = true;
      if (kind == AnimalKind::Zebra) {
        p.fore_leg = 0.82f;
        p.hind_leg = 0.84f;
        p.hip_gap = 0.95f;
        p.base = rgb(0.95f, 0.95f, 0.92f);
        p.belly = rgb(0.97f, 0.97f, 0.95f);
        p.mark = rgb(0.06f, 0.06f, 0.06f);
        p.pattern = Pattern::Stripes;
        p.pattern_scale = 5.0f;
      } else {
        p.base = rgb(0.45f, 0.28f, 0.16f);
        p.belly = rgb(0.55f, 0.38f, 0.24f);
        p.mark = rgb(0.1f, 0.07f, 0.05f);
      }
      break;
    // The neck rises 2.5 * sin(64°), about 2.25 m, from a base at 2.375 m, which puts the centre
    // of the head near 4.66 m before scaling.
    case AnimalKind::Giraffe:
      p.fore_leg = 2.0f;
      p.hind_leg = 1.8f;
      p.leg_radius = 0.09f;
      p.hip_gap = 1.2f;
      p.chest = {0.4f, 0.5f, 0.7f};
      p.rump = {0.35f, 0.42f, 0.55f};
      p.neck_length = 2.5f;
      p.neck_pitch = 64.0f;
      p.neck_radius = 0.16f;
      p.head = {0.12f, 0.14f, 0.22f};
      p.snout = 0.3f;
      p.snout_radius = 0.07f;
      p.tail_length = 0.9f;
      p.tail_droop = 75.0f;
      p.tail_radius = 0.04f;
      p.tail_tuft = true;
      p.base = rgb(0.93f, 0.8f, 0.55f);
      p.belly = rgb(0.96f, 0.9f, 0.75f);
      p.mark = rgb(0.5f, 0.27f, 0.1f);
      p.pattern = Pattern::Patches;
      p.pattern_scale = 2.6f;
      break;
    // The lion takes the shared proportions as they stand and adds colours and a tuft. The other
    // cats replace some of them below, so a change here reaches each cat just where its own branch
    // doesn't override it.
    case AnimalKind::Lion:
    case AnimalKind::Lioness:
    case AnimalKind::Tiger:
    case AnimalKind::Cheetah:
      p.fore_leg = 0.62f;
      p.hind_leg = 0.64f;
      p.leg_radius = 0.075f;
      p.hip_gap = 1.0f;
      p.chest = {0.27f, 0.3f, 0.5f};
      p.rump = {0.24f, 0.27f, 0.45f};
      p.neck_length = 0.3f;
      p.neck_pitch = 25.0f;
      p.neck_radius = 0.15f;
      p.head = {0.16f, 0.16f, 0.18f};
      p.snout = 0.13f;
      p.snout_radius = 0.09f;
      p.tail_length = 0.9f;
      p.tail_droop = 35.0f;
      p.tail_radius = 0.035f;
      p.hoof = rgb(0.3f, 0.25f, 0.2f);
      if (kind == AnimalKind::Lion) {
        p.tail_tuft = true;
        p.base = rgb(0.78f, 0.6f, 0.35f);
        p.belly = rgb(0.9f, 0.8f, 0.6f);
        p.mark = rgb(0.35f, 0.2f, 0.08f);
      } else if (kind == AnimalKind::Lioness) {
        p.fore_leg = 0.55f;
        p.hind_leg = 0.57f;
        p.leg_radius = 0.065f;
        p.hip_gap = 0.85f;
        p.chest = {0.23f, 0.26f, 0.44f};
        p.rump = {0.21f, 0.24f, 0.4f};
        p.head = {0.13f, 0.14f, 0.17f};
        p.tail_tuft = true;
        p.base = rgb(0.8f, 0.65f, 0.42f);
        p.belly = rgb(0.92f, 0.85f, 0.7f);
        p.mark = rgb(0.35f, 0.22f, 0.1f);
      } else if (kind == AnimalKind::Tiger) {
        p.fore_leg = 0.6f;
        p.hind_leg = 0.62f;
        p.hip_gap = 1.05f;
        p.base = rgb(0.9f, 0.48f, 0.12f);
        p.belly = rgb(0.96f, 0.94f, 0.88f);
        p.mark = rgb(0.07f, 0.05f, 0.04f);
        p.pattern = Pattern::Stripes;
        p.pattern_scale = 6.0f;
      } else {
        // This last branch takes whatever cat the tests above don't name, so a kind added to the
        // group without its own test would come out as a cheetah. art_kind_for() uses this build
        // for cougars and leopards too.
        p.fore_leg = 0.58f;
        p.hind_leg = 0.6f;
        p.leg_radius = 0.04f;
        p.hip_gap = 0.75f;
        p.chest = {0.16f, 0.22f, 0.38f};
        p.rump = {0.14f, 0.18f, 0.34f};
        p.head = {0.1f, 0.1f, 0.12f};
        p.snout = 0.07f;
        p.snout_radius = 0.06f;
        p.neck_radius = 0.09f;
        p.tail_length = 0.75f;
        p.tail_radius = 0.025f;
        p.base = rgb(0.88f, 0.7f, 0.38f);
        p.belly = rgb(0.97f, 0.94f, 0.85f);
        p.mark = rgb(0.08f, 0.06f, 0.04f);
        p.pattern = Pattern::Spots;
        p.pattern_scale = 7.0f;
      }
      break;
    // Fore legs longer than the hind ones give the sloping back: the chest centre lies at 0.6 +
    // 0.117 = 0.717 m and the rump centre at 0.45 + 0.09 = 0.54 m.
    case AnimalKind::Hyena:
      p.fore_leg = 0.6f;
      p.hind_leg = 0.45f;
      p.leg_radius = 0.05f;
      p.hip_gap = 0.7f;
      p.chest = {0.2f, 0.26f, 0.38f};
      p.rump = {0.17f, 0.2f, 0.3f};
      p.neck_length = 0.3f;
      p.neck_pitch = 20.0f;
      p.neck_radius = 0.12f;
      p.head = {0.12f, 0.12f, 0.15f};
      p.snout = 0.14f;
      p.snout_radius = 0.07f;
      p.tail_length = 0.35f;
      p.tail_droop = 70.0f;
      p.tail_radius = 0.035f;
      p.tail_tuft = true;
      p.base = rgb(0.68f, 0.58f, 0.42f);
      p.belly = rgb(0.8f, 0.74f, 0.6f);
      p.mark = rgb(0.2f, 0.15f, 0.1f);
      p.hoof = rgb(0.2f, 0.17f, 0.14f);
      p.pattern = Pattern::Spots;
      p.pattern_scale = 7.0f;
      break;
    case AnimalKind::Buffalo:
      p.fore_leg = 0.85f;
      p.hind_leg = 0.82f;
      p.leg_radius = 0.1f;
      p.hip_gap = 1.3f;
      p.chest = {0.45f, 0.5f, 0.75f};
      p.rump = {0.4f, 0.42f, 0.6f};
      p.neck_length = 0.3f;
      p.neck_pitch = -10.0f;
      p.neck_radius = 0.3f;
      p.head = {0.2f, 0.22f, 0.25f};
      p.snout = 0.22f;
      p.snout_radius = 0.13f;
      p.tail_length = 0.7f;
      p.tail_droop = 80.0f;
      p.tail_radius = 0.04f;
      p.tail_tuft = true;
      p.base = rgb(0.2f, 0.17f, 0.15f);
      p.belly = rgb(0.26f, 0.22f, 0.2f);
      p.mark = rgb(0.4f, 0.38f, 0.34f);
      break;
    case AnimalKind::Gorilla:
      // Knuckle-walking: long arms, short legs, the torso tilted up.
      p.fore_leg = 1.0f;
      p.hind_leg = 0.55f;
      p.leg_radius = 0.1f;
      p.hip_gap = 0.45f;
      p.chest = {0.36f, 0.45f, 0.35f};
      p.rump = {0.3f, 0.3f, 0.28f};
      p.neck_length = 0.08f;
      p.neck_pitch = 60.0f;
      p.neck_radius = 0.14f;
      p.head = {0.15f, 0.17f, 0.15f};
      p.snout = 0.08f;
      p.snout_radius = 0.1f;
      // No tail part is begun, and tail_ stays -1.
      p.tail_length = 0.0f;
      p.base = rgb(0.13f, 0.12f, 0.12f);
      p.belly = rgb(0.22f, 0.2f, 0.19f);
      p.mark = rgb(0.35f, 0.33f, 0.32f);
      p.hoof = rgb(0.1f, 0.09f, 0.09f);
      break;
    case AnimalKind::Hippo:
      p.fore_leg = 0.55f;
      p.hind_leg = 0.55f;
      p.leg_radius = 0.17f;
      p.hip_gap = 1.5f;
      p.chest = {0.65f, 0.55f, 0.95f};
      p.rump = {0.62f, 0.52f, 0.85f};
      p.neck_length = 0.25f;
      p.neck_pitch = 0.0f;
      p.neck_radius = 0.42f;
      p.head = {0.4f, 0.32f, 0.35f};
      p.snout = 0.35f;
      p.snout_radius = 0.3f;
      p.tail_length = 0.25f;
      p.tail_droop = 60.0f;
      p.tail_radius = 0.05f;
      p.base = rgb(0.45f, 0.38f, 0.4f);
      p.belly = rgb(0.7f, 0.52f, 0.5f);
      p.mark = rgb(0.3f, 0.25f, 0.27f);
      break;
    case AnimalKind::Elephant:
      p.fore_leg = 1.85f;
      p.hind_leg = 1.75f;
      p.leg_radius = 0.27f;
      p.hip_gap = 1.7f;
      p.chest = {0.85f, 0.95f, 1.1f};
      p.rump = {0.8f, 0.85f, 0.95f};
      p.neck_length = 0.3f;
      p.neck_pitch = 10.0f;
      p.neck_radius = 0.5f;
      p.head = {0.5f, 0.6f, 0.5f};
      // Skips the snout tube and nose box in build(). The trunk from extras() takes their place.
      p.snout = 0.0f;
      p.snout_radius = 0.0f;
      p.tail_length = 1.0f;
      p.tail_droop = 80.0f;
      p.tail_radius = 0.05f;
      p.tail_tuft = true;
      p.base = rgb(0.5f, 0.48f, 0.46f);
      p.belly = rgb(0.58f, 0.56f, 0.54f);
      p.mark = rgb(0.38f, 0.36f, 0.35f);
      p.hoof = rgb(0.35f, 0.33f, 0.3f);
      break;
    case AnimalKind::Rhino:
      p.fore_leg = 0.85f;
      p.hind_leg = 0.85f;
      p.leg_radius = 0.15f;
      p.hip_gap = 1.6f;
      p.chest = {0.55f, 0.58f, 0.9f};
      p.rump = {0.52f, 0.55f, 0.8f};
      p.neck_length = 0.3f;
      p.neck_pitch = -15.0f;
      p.neck_radius = 0.38f;
      p.head = {0.26f, 0.28f, 0.38f};
      p.snout = 0.25f;
      p.snout_radius = 0.2f;
      p.tail_length = 0.5f;
      p.tail_droop = 80.0f;
      p.tail_radius = 0.04f;
      p.tail_tuft = true;
      p.base = rgb(0.52f, 0.5f, 0.47f);
      p.belly = rgb(0.6f, 0.58f, 0.55f);
      p.mark = rgb(0.4f, 0.38f, 0.36f);
      break;
    case AnimalKind::Crocodile:
      p.fore_leg = 0.22f;
      p.hind_leg = 0.24f;
      p.leg_radius = 0.06f;
      // The legs leave the body 0.21 m from the middle, and this sets the front feet 0.46 m out.
      p.leg_spread = 0.25f;
      p.hip_gap = 1.0f;
      p.chest = {0.35f, 0.16f, 0.75f};
      p.rump = {0.33f, 0.16f, 0.65f};
      p.neck_length = 0.25f;
      p.neck_pitch = 0.0f;
      p.neck_radius = 0.15f;
      p.head = {0.18f, 0.1f, 0.28f};
      p.snout = 0.55f;
      p.snout_radius = 0.09f;
      p.tail_length = 2.0f;
      p.tail_droop = 2.0f;
      p.tail_radius = 0.2f;
      p.base = rgb(0.25f, 0.32f, 0.16f);
      p.belly = rgb(0.72f, 0.7f, 0.5f);
      p.mark = rgb(0.14f, 0.18f, 0.08f);
      p.hoof = rgb(0.18f, 0.2f, 0.1f);
      p.pattern = Pattern::Patches;
      p.pattern_scale = 5.0f;
      break;
    case AnimalKind::Dinosaur:
      // With a gap of zero both joints meet at z = 0, and build() then pushes the chest forward
      // and the rump back from there.
      p.biped = true;
      p.fore_leg = 0.0f;
      p.hind_leg = 1.7f;
      p.leg_radius = 0.2f;
      p.hip_gap = 0.0f;
      p.chest = {0.42f, 0.55f, 0.75f};
      p.rump = {0.4f, 0.5f, 0.6f};
      p.neck_length = 0.7f;
      p.neck_pitch = 45.0f;
      p.neck_radius = 0.25f;
      p.head = {0.25f, 0.3f, 0.42f};
      p.snout = 0.35f;
      p.snout_radius = 0.17f;
      p.tail_length = 2.5f;
      p.tail_droop = 10.0f;
      p.tail_radius = 0.3f;
      p.base = rgb(0.35f, 0.45f, 0.25f);
      p.belly = rgb(0.75f, 0.72f, 0.55f);
      p.mark = rgb(0.2f, 0.28f, 0.15f);
      p.hoof = rgb(0.2f, 0.2f, 0.18f);
      p.pattern = Pattern::Stripes;
      p.pattern_scale = 2.0f;
      break;
    // The rump centre, at about 1.5 m, stands well above the chest centre at about 1.1 m, so the
    // back falls away towards the low head.
    case AnimalKind::Stegosaurus:
      p.fore_leg = 0.85f;
      p.hind_leg = 1.2f;
      p.leg_radius = 0.16f;
      p.hip_gap = 1.7f;
      p.chest = {0.52f, 0.58f, 1.0f};
      p.rump = {0.58f, 0.7f, 1.0f};
      p.neck_length = 0.6f;
      p.neck_pitch = -20.0f;
      p.neck_radius = 0.22f;
      p.head = {0.14f, 0.14f, 0.26f};
      p.snout = 0.15f;
      p.snout_radius = 0.08f;
      p.tail_length = 2.0f;
      p.tail_droop = 15.0f;
      p.tail_radius = 0.26f;
      p.base = rgb(0.45f, 0.5f, 0.32f);
      p.belly = rgb(0.7f, 0.68f, 0.52f);
      p.mark = rgb(0.7f, 0.35f, 0.2f);
      p.hoof = rgb(0.25f, 0.24f, 0.2f);
      break;
  }
  return p;
}

// Shifts each channel on its own by up to the amount, which varies the hue as well as the
// brightness. It takes three draws. Another number of draws would change whatever is drawn after
// it from the same seed. The alpha of c is not carried over.
Vec4 jitter(Vec4 c, eng::Random& rng, float amount) {
  // One draw per statement: argument order is up to the compiler.
  const float r = c.x + rng.range(-amount, amount);
  const float g = c.y + rng.range(-amount, amount);
  const float b = c.z + rng.range(-amount, amount);
  return rgb(r, g, b);
}

// Skin colour: base on top, lighter underneath, plus the kind's marks.
struct Coat {
  // A copy, not a reference, so that the mane and the jaw can recolour their own Coat without
  // touching the builder's.
  Plan plan;
  float belly_y = 0.0f;  // below this (and facing down) is belly
  // Counted in stripe periods or cells, so the range 0 to 1 covers each possible shift of the
  // stripes.
  float phase = 0.0f;    // moves the marks between individuals
  uint32_t seed = 0;
  bool legs = false;  // stripes on legs run round them

  // Works on positions before the individual's scale, since the builder scales the finished mesh.
  // The mark is applied last and replaces base and belly alike, so markings run on under the body.
  Vec4 operator()(Vec3 p, Vec3 n) const {
    Vec4 c = plan.base;
    // Both tests are needed: a low flank that faces sideways keeps the base colour, and so does a
    // surface that faces down but lies high, such as the underside of a raised head.
    if (p.y < belly_y && n.y < -0.2f) c = plan.belly;
    const float s = plan.pattern_scale;
    switch (plan.pattern) {
      case Pattern::None:
        break;
      case Pattern::Stripes: {
        // On the body the bands follow z, and the sine bends them by up to 0.1 m with height so
        // that they don't look ruled. On a leg, z hardly changes from top to bottom, so height is
        // used instead.
        const float along = legs ? p.y : p.z + 0.1f * std::sin(p.y * 6.0f + phase * 6.0f);
        const float t = along * s + phase;
        // Subtracting the floor gives a fraction from 0 to 1 for negative t too, as behind the
        // hips. With scale 5 and phase 0.3, a leg point at 0.4 m gives t = 2.3 and is marked,
        // while one at 0.5 m gives 2.8 and is not.
        if (t - std::floor(t) < 0.42f) c = plan.mark;
        break;
      }
      case Pattern::Spots:
      case Pattern::Patches: {
        // Cuts space into cubes with a side of 1 / scale, about 14 cm at 7, each holding at most
        // one mark.
        const Vec3 q = p * s + Vec3(phase);
        // floor, because a plain cast rounds towards zero and would merge the cells on both sides
        // of it. A q.x of -0.3 belongs to cell -1 and lies 0.7 into it.
        const int ix = static_cast<int>(std::floor(q.x)), iy = static_cast<int>(std::floor(q.y)),
                  iz = static_cast<int>(std::floor(q.z));
        const Vec3 f = q - Vec3(ix, iy, iz);
        // One hash decides both whether the cell has a mark and how large that mark is. It depends
        // on the cell and the seed alone, so neighbouring points of a cell agree.
        const float h = cell_hash(ix, iy, iz, seed);
        // In cells, not metres. A spot with h = 0.5 has a radius of 0.37 cells, about 5 cm at
        // scale 7. A patch can reach 0.45 + 0.09 = 0.54, more than half a cell, and is then cut
        // off at the cell's sides, because just the cell of the point is tested.
        const float r = plan.pattern == Pattern::Spots ? 0.32f : 0.45f;
        // Separate seeds keep the sideways shift of the centre independent of h. It breaks up the
        // grid in x and z, while the height stays in the middle of the cell.
        const Vec3 centre(0.5f + 0.2f * (cell_hash(ix, iy, iz, seed + 1) - 0.5f), 0.5f,
                          0.5f + 0.2f * (cell_hash(ix, iy, iz, seed + 2) - 0.5f));
        const bool on = plan.pattern == Pattern::Spots ? h < 0.75f : h < 0.9f;
        if (on && glm::distance(f, centre) < r + 0.1f * h) c = plan.mark;
        break;
      }
    }
    return c;
  }
};

class AnimalBuilder {
 public:
  // The kind goes into the generator's second argument, so one seed doesn't have to vary two kinds
  // alike. The draws run in a fixed order: scale, base, belly, phase. Adding or moving one gives
  // existing seeds different animals.
  AnimalBuilder(AnimalKind kind, uint32_t seed)
      : kind_(kind),
        rng_(seed, 0x417274u + static_cast<uint64_t>(kind)),
        mb_(std::string(to_string(kind))) {
    plan_ = plan_for(kind);
    // From 0.94 to 1.06. It is kept apart from the plan and applied to the finished mesh, so that
    // the fixed offsets in extras() grow along with the body.
    scale_ = 1.0f + rng_.range(-0.06f, 0.06f);
    plan_.base = jitter(plan_.base, rng_, 0.035f);
    plan_.belly = jitter(plan_.belly, rng_, 0.03f);
    // Copied after both jitters, so that painted skin and parts coloured straight from plan_.base,
    // such as ears, match.
    coat_.plan = plan_;
    coat_.phase = rng_.range(0.0f, 1.0f);
    coat_.seed = seed;
  }

  // begin_part() takes the index of its parent, so the body has to come before legs, neck and
  // tail, and the neck before the head. The forward direction is +z and the left side is -x.
  eng::MeshData build() {
    const Plan& p = plan_;
    // Torso and head ellipsoids lie with their poles along Z (so the rings
    // run round the body); the turn takes local Y to Z and Z to -Y, hence
    // the swapped radii.
    const Quat along_z = rotation_from_up(Vec3(0, 0, 1));
    // A horse's chest {0.3, 0.34, 0.55} becomes {0.3, 0.55, 0.34}: the long radius goes to local
    // Y, which the turn lays along the body.
    auto lying = [](Vec3 r) { return Vec3(r.x, r.z, r.y); };
    const float half_gap = p.hip_gap * 0.5f;
    fore_ = Vec3(0.0f, p.fore_leg, half_gap);
    hind_ = Vec3(0.0f, p.hind_leg, -half_gap);
    // Has to come before the chest centre is worked out, which starts from fore_.
    if (p.biped) fore_ = hind_;
    // The centre is less than one radius above the joint, so the joint lies inside the body and
    // the top of the leg is hidden. A biped's chest and rump share one joint and are moved apart
    // along z instead.
    const Vec3 chest_c = fore_ + Vec3(0.0f, p.chest.y * 0.45f, p.biped ? 0.25f : 0.0f);
    const Vec3 rump_c = hind_ + Vec3(0.0f, p.rump.y * 0.45f, p.biped ? -0.3f : 0.0f);
    const Vec3 centre = (chest_c + rump_c) * 0.5f;
    // Lies 0.4 of the mean vertical radius below the middle of the torso, about 0.98 m for a
    // horse. It has to be set before the first paint(), which copies coat_.
    coat_.belly_y = centre.y - 0.2f * (p.chest.y + p.rump.y);

    // Torso.
    body_ = mb_.begin_part("body", -1, centre);
    paint();
    // Marked coats need small faces for the marks to read as stripes and
    // spots rather than blocks.
    const int seg = p.pattern == Pattern::None ? 9 : 16;
    // A zebra's chest is 1.1 m long, so 26 rings lie about 4 cm apart on average, against stripes
    // of about 8 cm.
    const int rings = p.pattern == Pattern::None ? 6 : 26;
    mb_.add_ellipsoid(chest_c, lying(p.chest), along_z, seg, rings);
    mb_.add_ellipsoid(rump_c, lying(p.rump), along_z, seg, rings);
    // Fills the waist between the two ellipsoids. A biped doesn't need it: its centres are 0.55 m
    // apart, and the ellipsoids overlap along the body.
    if (!p.biped)
      mb_.add_tube(rump_c, chest_c, Vec2(p.rump.x, p.rump.y) * 0.85f,
                   Vec2(p.chest.x, p.chest.y) * 0.85f, 10, Vec3(0, 1, 0));

    // Legs.
    const float fx = p.chest.x * 0.6f, hx = p.rump.x * 0.6f;
    // The legs join at 0.6 of the torso's half width, so that their tops are sunk into the flanks.
    if (!p.biped) {
      leg("leg_fl", fore_ + Vec3(-fx, 0, 0), -1.0f, p.fore_leg);
      leg("leg_fr", fore_ + Vec3(fx, 0, 0), 1.0f, p.fore_leg);
    }
    leg("leg_hl", hind_ + Vec3(-hx, 0, 0), -1.0f, p.hind_leg);
    leg("leg_hr", hind_ + Vec3(hx, 0, 0), 1.0f, p.hind_leg);

    // Neck and head.
    const float pitch = p.neck_pitch * eng::kDeg2Rad;
    // Pitch 0 points straight ahead and 90 straight up.
    const Vec3 neck_dir(0.0f, std::sin(pitch), std::cos(pitch));
    // neck_part_pivot() repeats this sum for the manes in extras(), so both have to change
    // together.
    const Vec3 neck_base = chest_c + Vec3(0.0f, p.chest.y * 0.3f, p.chest.z * 0.6f);
    const Vec3 neck_end = neck_base + neck_dir * p.neck_length;
    neck_ = mb_.begin_part("neck", body_, neck_base);
    // Needed again because the last leg left the hoof's colour set.
    paint();
    // Starts one radius behind the pivot, inside the chest, so that no gap opens where the neck
    // meets the body.
    mb_.add_tube(neck_base - neck_dir * p.neck_radius, neck_end, p.neck_radius * 1.2f,
                 p.neck_radius * 0.8f, 8);
    head_c_ = neck_end + Vec3(0.0f, p.head.y * 0.3f, p.head.z * 0.4f);
    // Turns about the end of the neck, not about the skull's own centre, so the head nods where it
    // is joined.
    head_ = mb_.begin_part("head", neck_, neck_end);
    paint();
    mb_.add_ellipsoid(head_c_, lying(p.head), along_z, 8, 6);
    // The snout points forward and a little down.
    const Vec3 snout_dir = glm::normalize(Vec3(0.0f, -0.35f, 1.0f));
    // For a horse, 0.7 * 0.2 + 0.3 = 0.44 m from the centre of the head. The lower jaw, the
    // hippo's nostrils, the rhino's horns and the dinosaur's teeth are placed from this point.
    snout_tip_ = head_c_ + snout_dir * (p.head.z * 0.7f + p.snout);
    if (p.snout > 0.0f) {
      mb_.add_tube(head_c_ + snout_dir * (p.head.z * 0.4f), snout_tip_, p.snout_radius * 1.1f,
                   p.snout_radius * 0.8f, 6);
      // Eyes and nose in the mark colour.
      mb_.set_color(mix(p.mark, rgb(0, 0, 0), 0.5f));
      mb_.add_box(snout_tip_ + snout_dir * 0.005f,
                  Vec3(p.snout_radius * 0.5f, p.snout_radius * 0.35f, 0.012f),
                  eng::look_rotation(snout_dir));
    }
    mb_.set_color(rgb(0.05f, 0.04f, 0.03f));
    // Outside the test for a snout, so the elephant gets eyes too. The radius has a floor of 12
    // mm: a gazelle's would be 0.06 * 0.15 = 9 mm.
    for (float sx : {-1.0f, 1.0f})
      mb_.add_ellipsoid(head_c_ + Vec3(sx * p.head.x * 0.85f, p.head.y * 0.3f, p.head.z * 0.35f),
                        Vec3(std::max(0.012f, p.head.x * 0.15f)), eng::kQuatIdentity, 4, 3);

    // Tail.
    if (p.tail_length > 0.0f) {
      const float droop = p.tail_droop * eng::kDeg2Rad;
      // Both signs are negative because the tail runs back and down. The crocodile's droop of 2
      // degrees lowers its 2 m tail by just 7 cm.
      const Vec3 dir(0.0f, -std::sin(droop), -std::cos(droop));
      const Vec3 base = rump_c + Vec3(0.0f, p.rump.y * 0.35f, -p.rump.z * 0.85f);
      tail_ = mb_.begin_part("tail", body_, base);
      paint();
      const Vec3 end = base + dir * p.tail_length;
      mb_.add_tube(base - dir * p.tail_radius, end, p.tail_radius, p.tail_radius * 0.25f, 6);
      if (p.tail_tuft) {
        mb_.set_color(p.mark);
        // The turn lays the longest radius, local Y, along the tail, so the tuft continues its
        // line.
        mb_.add_ellipsoid(end,
                          Vec3(p.tail_radius * 1.6f, p.tail_radius * 2.5f, p.tail_radius * 1.6f),
                          rotation_from_up(dir), 5, 3);
      }
      // Kept for the spikes of the stegosaurus.
      tail_end_ = end;
    }

    extras();
    eng::MeshData mesh = mb_.finish();
    // Scale the individual about the origin, then stand it on y = 0.
    float min_y = eng::kInfinity;
    // Two passes, because the lowest point is known only once the whole mesh has been scaled. The
    // scale is the same on each axis, so the normals stay right.
    for (auto& v : mesh.vertices) {
      v.position *= scale_;
      min_y = std::min(min_y, v.position.y);
    }
    for (auto& v : mesh.vertices) v.position.y -= min_y;
    // The pivots need the same scale and shift as the vertices, or parts would turn about points
    // beside their joints. The scale comes first, since min_y was measured on scaled vertices.
    for (auto& part : mesh.parts) part.pivot = part.pivot * scale_ - Vec3(0.0f, min_y, 0.0f);
    return mesh;
  }

 private:
  // Sets the flag on a copy, so that coat_ keeps it false and the next part painted gets body
  // stripes again.
  void paint(bool legs = false) {
    Coat c = coat_;
    c.legs = legs;
    mb_.set_paint(c);
  }

  // A leg from its joint straight down to the ground, slightly bent.
  void leg(const char* name, Vec3 joint, float side, float length) {
    const Plan& p = plan_;
    // The pivot is the joint, so the whole leg swings from the body as one piece.
    mb_.begin_part(name, body_, joint);
    paint(true);
    const float r = p.leg_radius;
    // Height of the ankle, at least 2 cm: a gazelle's would be 0.025 * 0.6 = 1.5 cm, a horse's is
    // 3.9 cm.
    const float foot_h = std::max(0.02f, r * 0.6f);
    // The front feet stand straight under their joints and the hind feet 2% of the leg's length
    // behind. A biped's joint has z = 0 and takes the hind rule.
    const Vec3 foot(joint.x + side * p.leg_spread, foot_h,
                    joint.z + (joint.z > 0 ? 0.0f : -0.02f) * length);
    // Halfway down, then 4% of the length forward for the bend, which is 3.8 cm on a horse's 0.95
    // m fore leg.
    Vec3 knee =
        glm::mix(joint, foot, 0.5f) + Vec3(side * p.leg_spread * 0.3f, 0.0f, 0.04f * length);
    // Lifts the knee 2 cm above the joint, so that the upper leg reaches outwards and the lower
    // one drops to the foot.
    if (p.leg_spread > 0.0f) knee.y = joint.y + 0.02f;
    // Begins one radius above the joint, inside the body. Both tubes are 0.9 r wide at the knee,
    // so they meet without a step.
    mb_.add_tube(joint + Vec3(0, r, 0), knee, r * 1.25f, r * 0.9f, 6);
    mb_.add_tube(knee, foot, r * 0.9f, r * 0.7f, 6);
    mb_.set_color(p.hoof);
    mb_.add_box(Vec3(foot.x, foot_h * 0.5f, foot.z + r * 0.2f),
                Vec3(r * 0.8f, foot_h * 0.5f, r * 0.95f));
    if (kind_ == AnimalKind::Gorilla && joint.z > 0.0f) arm_top_ = joint;
  }

  // Works in metres before scaling, from the points that build() stored. Each case picks its part
  // first, since the current part is still the last one built, usually the tail. Some cases hang
  // things on existing parts, while others begin new parts that can move by themselves.
  void extras() {
    const Plan& p = plan_;
    const Vec4 dark = p.mark;
    switch (kind_) {
      case AnimalKind::Gazelle: {
        mb_.set_part(head_);
        mb_.set_color(rgb(0.15f, 0.12f, 0.1f));
        for (float sx : {-1.0f, 1.0f}) {
          const Vec3 base = head_c_ + Vec3(sx * 0.03f, p.head.y * 0.8f, -0.02f);
          mb_.add_tube(base, base + Vec3(sx * 0.03f, 0.22f, -0.08f), 0.012f, 0.002f, 4);
          mb_.set_color(p.base);
          mb_.add_tube(base + Vec3(sx * 0.03f, -0.02f, -0.03f),
                       base + Vec3(sx * 0.07f, 0.06f, -0.06f), 0.015f, 0.004f, 4);
          // Back to the horn's colour for the second pass, because the ear has just changed it.
          mb_.set_color(rgb(0.15f, 0.12f, 0.1f));
        }
        // The dark band along the flank.
        mb_.set_part(body_);
        mb_.set_color(dark);
        for (float sx : {-1.0f, 1.0f})
          mb_.add_box(Vec3(sx * p.chest.x * 0.93f, fore_.y + p.chest.y * 0.25f, 0.0f),
                      Vec3(0.01f, 0.025f, p.hip_gap * 0.45f));
        break;
      }
      case AnimalKind::Zebra:
      case AnimalKind::Horse: {
        mb_.set_part(neck_);
        mb_.set_color(kind_ == AnimalKind::Zebra ? dark : mix(dark, p.base, 0.2f));
        // Follows the neck at the same pitch, raised by 0.9 of its radius so that the mane stands
        // out of it. The extra 0.1 m of length carries it on over the head.
        const Vec3 a = neck_part_pivot() + Vec3(0, p.neck_radius * 0.9f, -0.05f);
        const float pitch = p.neck_pitch * eng::kDeg2Rad;
        const Vec3 b = a + Vec3(0, std::sin(pitch), std::cos(pitch)) * (p.neck_length + 0.1f);
        mb_.add_tube(a, b, Vec2(0.03f, 0.08f), Vec2(0.025f, 0.06f), 4, Vec3(0, 1, 0));
        ears(0.035f, 0.12f, p.base);
        break;
      }
      case AnimalKind::Giraffe: {
        mb_.set_part(head_);
        mb_.set_color(mix(dark, rgb(0, 0, 0), 0.3f));
        for (float sx : {-1.0f, 1.0f}) {
          const Vec3 base = head_c_ + Vec3(sx * 0.05f, p.head.y * 0.7f, -0.06f);
          mb_.add_tube(base, base + Vec3(sx * 0.02f, 0.2f, -0.03f), 0.025f, 0.02f, 5);
          mb_.add_ellipsoid(base + Vec3(sx * 0.02f, 0.21f, -0.03f), Vec3(0.035f),
                            eng::kQuatIdentity, 5, 3);
        }
        ears(0.04f, 0.12f, p.base);
        mb_.set_part(neck_);
        mb_.set_color(dark);
        const float pitch = p.neck_pitch * eng::kDeg2Rad;
        const Vec3 a = neck_part_pivot() + Vec3(0, p.neck_radius, -0.1f);
        mb_.add_tube(a, a + Vec3(0, std::sin(pitch), std::cos(pitch)) * p.neck_length,
                     Vec2(0.02f, 0.05f), Vec2(0.015f, 0.03f), 4, Vec3(0, 1, 0));
        break;
      }
      case AnimalKind::Lion: {
        // The mane: a thick ruff round the head and down the neck.
        mb_.set_part(head_);
        // A copy with the belly set to the same colour as the base. Otherwise the parts of the
        // ruff that hang low and face down would turn pale.
        Coat mane = coat_;
        mane.plan.base = mix(p.mark, p.base, 0.25f);
        mane.plan.belly = mane.plan.base;
        mb_.set_paint(mane);
        mb_.add_ellipsoid(head_c_ + Vec3(0, 0.0f, -p.head.z * 0.45f), Vec3(0.32f, 0.33f, 0.2f),
                          eng::kQuatIdentity, 10, 6);
        // The second half belongs to the neck, so it stays there when the head turns and the two
        // halves keep the join covered.
        mb_.set_part(neck_);
        mb_.add_ellipsoid(neck_part_pivot() + Vec3(0, 0.05f, 0.0f), Vec3(0.27f, 0.32f, 0.3f),
                          eng::kQuatIdentity, 10, 6);
        ears(0.05f, 0.05f, p.base);
        break;
      }
      case AnimalKind::Lioness:
      case AnimalKind::Tiger:
      case AnimalKind::Cheetah:
        // Sized from the skull, so the smaller heads get smaller ears: 3 cm in radius for the
        // cheetah, 4.8 cm for the tiger.
        ears(p.head.x * 0.3f, p.head.x * 0.35f, kind_ == AnimalKind::Tiger ? p.mark : p.base);
        jaw();
        break;
      case AnimalKind::Hyena: {
        ears(0.05f, 0.08f, dark);
        jaw();
        mb_.set_part(neck_);
        mb_.set_color(dark);
        const Vec3 a = neck_part_pivot() + Vec3(0, p.neck_radius * 0.9f, -0.15f);
        mb_.add_tube(a, a + Vec3(0, 0.08f, 0.35f), Vec2(0.02f, 0.05f), Vec2(0.02f, 0.03f), 4,
                     Vec3(0, 1, 0));
        break;
      }
      case AnimalKind::Buffalo: {
        mb_.set_part(head_);
        mb_.set_color(rgb(0.3f, 0.28f, 0.25f));
        const Vec3 boss = head_c_ + Vec3(0, p.head.y * 0.8f, -0.05f);
        mb_.add_box(boss, Vec3(0.2f, 0.05f, 0.08f));
        for (float sx : {-1.0f, 1.0f}) {
          // Each horn starts near the end of the boss, sinks outwards to b and rises to its tip,
          // 0.43 m from the middle. Both tubes are 4 cm wide at b.
          const Vec3 a = boss + Vec3(sx * 0.18f, 0, 0);
          const Vec3 b = a + Vec3(sx * 0.2f, -0.12f, -0.02f);
          const Vec3 c = b + Vec3(sx * 0.05f, 0.2f, 0.04f);
          mb_.add_tube(a, b, 0.06f, 0.04f, 5);
          mb_.add_tube(b, c, 0.04f, 0.005f, 5);
        }
        ears(0.08f, 0.06f, p.base);
        break;
      }
      case AnimalKind::Gorilla: {
        // Silver back and a crest on the head.
        mb_.set_part(body_);
        mb_.set_color(rgb(0.5f, 0.5f, 0.5f));
        mb_.add_ellipsoid(hind_ + Vec3(0, p.rump.y * 0.75f, 0.05f), Vec3(0.25f, 0.12f, 0.3f),
                          eng::kQuatIdentity, 8, 4);
        mb_.set_part(head_);
        mb_.set_color(p.base);
        mb_.add_ellipsoid(head_c_ + Vec3(0, p.head.y * 0.6f, -0.05f), Vec3(0.08f, 0.12f, 0.1f),
                          eng::kQuatIdentity, 6, 4);
        mb_.set_color(rgb(0.25f, 0.22f, 0.21f));
        mb_.add_box(head_c_ + Vec3(0, -0.03f, p.head.z * 0.85f), Vec3(0.1f, 0.09f, 0.05f));
        break;
      }
      case AnimalKind::Hippo: {
        ears(0.05f, 0.04f, p.base);
        mb_.set_part(head_);
        mb_.set_color(p.mark);
        for (float sx : {-1.0f, 1.0f})
          mb_.add_ellipsoid(snout_tip_ + Vec3(sx * 0.12f, 0.12f, -0.05f), Vec3(0.06f),
                            eng::kQuatIdentity, 5, 3);
        jaw();
        break;
      }
      case AnimalKind::Elephant: {
        mb_.set_part(head_);
        // Tusks.
        mb_.set_color(rgb(0.95f, 0.93f, 0.85f));
        for (float sx : {-1.0f, 1.0f}) {
          const Vec3 a = head_c_ + Vec3(sx * 0.2f, -p.head.y * 0.45f, p.head.z * 0.6f);
          mb_.add_tube(a, a + Vec3(sx * 0.05f, -0.25f, 0.5f), 0.06f, 0.01f, 6);
        }
        // Ears: big flat discs standing out from the sides of the head.
        Coat skin = coat_;
        for (float sx : {-1.0f, 1.0f}) {
          const Vec3 hinge = head_c_ + Vec3(sx * p.head.x * 0.8f, 0.1f, -0.1f);
          // Parts of their own, hinged where they meet the head, so that each ear can move without
          // the skull.
          mb_.begin_part(sx < 0 ? "ear_l" : "ear_r", head_, hinge);
          mb_.set_paint(skin);
          mb_.add_ellipsoid(hinge + Vec3(sx * 0.25f, -0.15f, -0.2f), Vec3(0.42f, 0.55f, 0.06f),
                            eng::angle_axis(sx * 25.0f, Vec3(0, 1, 0)), 10, 5);
        }
        // The trunk hangs in three tapering pieces.
        const Vec3 root = head_c_ + Vec3(0, -p.head.y * 0.2f, p.head.z * 0.8f);
        // One part for all three pieces, so the trunk swings whole from its root. The pieces drop
        // 2.2 m in all, which leaves the tip about 0.47 m above the ground before scaling.
        mb_.begin_part("trunk", head_, root);
        mb_.set_paint(skin);
        const Vec3 k1 = root + Vec3(0, -0.55f, 0.25f);
        const Vec3 k2 = k1 + Vec3(0, -0.9f, 0.05f);
        const Vec3 k3 = k2 + Vec3(0, -0.75f, 0.15f);
        mb_.add_tube(root + Vec3(0, 0.1f, -0.1f), k1, 0.2f, 0.15f, 8);
        mb_.add_tube(k1, k2, 0.15f, 0.1f, 8);
        mb_.add_tube(k2, k3, 0.1f, 0.07f, 8);
        break;
      }
      case AnimalKind::Rhino: {
        mb_.set_part(head_);
        mb_.set_color(rgb(0.62f, 0.58f, 0.52f));
        // The same direction as the snout in build(). If that one changes, this has to follow, or
        // the horns will no longer sit on the snout.
        const Vec3 snout_dir = glm::normalize(Vec3(0.0f, -0.35f, 1.0f));
        const Vec3 h1 = snout_tip_ - snout_dir * 0.12f + Vec3(0, p.snout_radius * 0.7f, 0);
        // The end radius of zero makes a point, and the start 5 cm lower sinks the base into the
        // snout.
        mb_.add_tube(h1 - Vec3(0, 0.05f, 0), h1 + Vec3(0, 0.5f, 0.08f), 0.11f, 0.0f, 6);
        const Vec3 h2 = h1 - snout_dir * 0.25f + Vec3(0, 0.04f, 0);
        mb_.add_tube(h2 - Vec3(0, 0.05f, 0), h2 + Vec3(0, 0.25f, 0.02f), 0.08f, 0.0f, 6);
        ears(0.06f, 0.12f, p.base);
        break;
      }
      case AnimalKind::Crocodile: {
        jaw();
        // Ridged back.
        mb_.set_part(body_);
        mb_.set_color(p.mark);
        // Eight pairs, 0.28 m apart, from z = -1.0 over the hips to 0.96 at the front of the
        // chest.
        for (int i = 0; i < 8; ++i) {
          const float z = hind_.z - 0.5f + 0.28f * static_cast<float>(i);
          for (float sx : {-1.0f, 1.0f})
            mb_.add_box(Vec3(sx * 0.12f, fore_.y + p.chest.y * 1.25f, z),
                        Vec3(0.03f, 0.04f, 0.07f));
        }
        break;
      }
      case AnimalKind::Dinosaur: {
        jaw();
        // Small arms on the chest.
        mb_.set_part(body_);
        paint();
        // The 0.25 repeats the forward shift that build() gives a biped's chest, so the two have
        // to agree. It comes to z = 0.85.
        const Vec3 chest_front = fore_ + Vec3(0.0f, p.chest.y * 0.3f, 0.25f + p.chest.z * 0.8f);
        for (float sx : {-1.0f, 1.0f}) {
          const Vec3 a = chest_front + Vec3(sx * 0.25f, 0, 0);
          mb_.add_tube(a, a + Vec3(sx * 0.05f, -0.3f, 0.2f), 0.07f, 0.04f, 5);
        }
        // Teeth along the upper jaw.
        mb_.set_part(head_);
        mb_.set_color(rgb(0.95f, 0.93f, 0.85f));
        for (float sx : {-1.0f, 1.0f})
          mb_.add_box(snout_tip_ + Vec3(sx * 0.12f, -0.14f, -0.2f), Vec3(0.015f, 0.04f, 0.18f));
        break;
      }
      case AnimalKind::Stegosaurus: {
        // Two rows of plates along the spine, tallest over the hips, and
        // spikes on the tail.
        mb_.set_part(body_);
        mb_.set_color(p.mark);
        // Repeats the rump centre from build(), without the shift for bipeds.
        const Vec3 rump_c = hind_ + Vec3(0.0f, p.rump.y * 0.45f, 0.0f);
        for (int i = 0; i < 9; ++i) {
          const float t = static_cast<float>(i) / 8.0f;  // 0 at the neck, 1 at the tail root
          const float z =
              fore_.z + p.chest.z * 0.6f - t * (p.hip_gap + p.chest.z * 0.6f + p.rump.z * 0.7f);
          // Runs from z = 1.45 at the neck to -1.55 at the tail root. The plates' feet follow the
          // rump's outline, stretched along z. The floor of 0.05 keeps the root real far from the
          // hips: the first plate has dz = 2.3, where the bare term is about -1.4, and stands at
          // about 1.67 m.
          const float dz = z - rump_c.z;
          const float top =
              rump_c.y +
              p.rump.y * std::sqrt(std::max(0.05f, 1.0f - dz * dz / (p.rump.z * p.rump.z * 2.2f)));
          // Peaks at t = 0.55. The first plate gets 0.25 + 0.45 * 0.12 = 0.30 m, the fifth 0.66 m
          // and the last 0.38 m.
          const float h = 0.25f + 0.45f * (1.0f - std::abs(t - 0.55f) * 1.6f);
          const float sx = (i % 2 == 0) ? -0.08f : 0.08f;
          mb_.add_box(Vec3(sx, top + h * 0.45f, z), Vec3(0.03f, h * 0.6f, h * 0.45f),
                      eng::angle_axis(45.0f, Vec3(1, 0, 0)));
        }
        // tail_ is -1 if the plan gave no tail, and there would be no part to hang the spikes on.
        if (tail_ >= 0) {
          mb_.set_part(tail_);
          mb_.set_color(rgb(0.85f, 0.8f, 0.65f));
          // A little ahead of the tail's end and above it. The second pair stands another 0.3 m
          // towards the body, which makes four spikes.
          const Vec3 near_tip = tail_end_ + Vec3(0, 0.1f, 0.35f);
          for (float sx : {-1.0f, 1.0f}) {
            mb_.add_tube(near_tip, near_tip + Vec3(sx * 0.45f, 0.3f, -0.1f), 0.05f, 0.0f, 5);
            mb_.add_tube(near_tip + Vec3(0, 0, 0.3f), near_tip + Vec3(sx * 0.4f, 0.35f, 0.2f),
                         0.05f, 0.0f, 5);
          }
        }
        break;
      }
    }
  }

  // Works the neck's pivot out again from fore_, so it is valid only after build() has set the
  // joints.
  Vec3 neck_part_pivot() const {
    const Plan& p = plan_;
    const Vec3 chest_c = fore_ + Vec3(0.0f, p.chest.y * 0.45f, p.biped ? 0.25f : 0.0f);
    return chest_c + Vec3(0.0f, p.chest.y * 0.3f, p.chest.z * 0.6f);
  }

  void ears(float radius, float length, Vec4 color) {
    // Leaves the head as the current part and the ear's colour set, so a caller that goes on to
    // something else has to choose both again.
    mb_.set_part(head_);
    mb_.set_color(color);
    for (float sx : {-1.0f, 1.0f}) {
      const Vec3 a =
          head_c_ + Vec3(sx * plan_.head.x * 0.6f, plan_.head.y * 0.6f, -plan_.head.z * 0.3f);
      mb_.add_tube(a, a + Vec3(sx * length * 0.4f, length, -length * 0.2f),
                   Vec2(radius, radius * 0.5f), Vec2(radius * 0.3f, radius * 0.15f), 5);
    }
  }

  // A lower jaw below the snout that can open.
  void jaw() {
    const Plan& p = plan_;
    // Below and behind the centre of the skull, so that the jaw swings down from the back of the
    // head.
    const Vec3 hinge = head_c_ + Vec3(0.0f, -p.head.y * 0.4f, -p.head.z * 0.2f);
    mb_.begin_part("jaw", head_, hinge);
    Coat c = coat_;
    // The belly colour goes into the base, so the whole jaw is pale whichever way it faces. A
    // pattern still draws over it, as on the crocodile.
    c.plan.base = c.plan.belly;
    mb_.set_paint(c);
    // Ends just under the snout's tip and 2 cm short of it, so that the upper jaw overhangs.
    const Vec3 tip = snout_tip_ + Vec3(0.0f, -p.snout_radius * 0.9f, -0.02f);
    mb_.add_tube(hinge, tip, Vec2(p.head.x * 0.6f, p.head.y * 0.25f),
                 Vec2(p.snout_radius * 0.8f, p.snout_radius * 0.3f), 6, Vec3(0, 1, 0));
  }

  AnimalKind kind_;
  eng::Random rng_;
  MeshBuilder mb_;
  Plan plan_;
  Coat coat_;
  float scale_ = 1.0f;
  // Points before scaling, filled in by build() as it goes. They hold zero until then, and
  // tail_end_ stays zero without a tail.
  Vec3 fore_{0.0f}, hind_{0.0f}, head_c_{0.0f}, snout_tip_{0.0f}, tail_end_{0.0f}, arm_top_{0.0f};
  // Indices from begin_part(), with -1 for a part not made.
  int body_ = -1, neck_ = -1, head_ = -1, tail_ = -1;
};

}  // namespace

// Views a table that lives as long as the program, so callers may keep the span.
std::span<const AnimalKind> all_animal_kinds() {
  return kKinds;
}

std::string_view to_string(AnimalKind kind) {
  // The cast turns a negative value into a huge one, so the single test below catches both ends of
  // the range. Such a value gives an empty name.
  const auto i = static_cast<size_t>(kind);
  return i < kNames.size() ? kNames[i] : std::string_view{};
}

// Several names share one build: the five horses and the cart all give a horse, without a cart.
// Names without a build give nullopt, so callers have to test the result. With no default label,
// compilers can warn about a name left out of the switch.
std::optional<AnimalKind> art_kind_for(AnimalName name) {
  switch (name) {
    case AnimalName::Horse1:
    case AnimalName::Horse2:
    case AnimalName::Horse3:
    case AnimalName::Horse4:
    case AnimalName::Horse5:
    case AnimalName::SingleHorseCart:
      return AnimalKind::Horse;
    case AnimalName::Gazelle:
      return AnimalKind::Gazelle;
    case AnimalName::Gorilla:
      return AnimalKind::Gorilla;
    case AnimalName::Cougar:
    case AnimalName::Leopard:
      return AnimalKind::Cheetah;
    case AnimalName::Buffalo:
      return AnimalKind::Buffalo;
    case AnimalName::Tiger:
      return AnimalKind::Tiger;
    case AnimalName::Giraffe:
      return AnimalKind::Giraffe;
    case AnimalName::Zebra:
      return AnimalKind::Zebra;
    case AnimalName::Hyena:
      return AnimalKind::Hyena;
    case AnimalName::Elephant:
      return AnimalKind::Elephant;
    case AnimalName::Crocodile:
      return AnimalKind::Crocodile;
    case AnimalName::Lion:
      return AnimalKind::Lion;
    case AnimalName::Lioness:
      return AnimalKind::Lioness;
    case AnimalName::Rhino:
      return AnimalKind::Rhino;
    case AnimalName::dino:
      return AnimalKind::Dinosaur;
    case AnimalName::stegosaurus:
      return AnimalKind::Stegosaurus;
    case AnimalName::Spider:
    case AnimalName::RandomAnimal:
      break;
  }
  return std::nullopt;
}

eng::MeshData make_animal(AnimalKind kind, uint32_t seed) {
  // An invalid kind becomes a gazelle, so the caller still gets a mesh. It has to be replaced
  // before the builder sees it, or the name would be empty and the plan the bare default.
  if (static_cast<size_t>(kind) >= kKinds.size()) kind = AnimalKind::Gazelle;
  return AnimalBuilder(kind, seed).build();
}

}  // namespace content::art
