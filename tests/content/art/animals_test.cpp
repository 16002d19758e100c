// What makes each animal recognisable: proportions, colouring, and the
// mapping from the game's animal names.
#include "content/art/animals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "engine/math/math.h"

namespace {

using namespace content::art;
using eng::MeshData;
using eng::Vec3;

// Starts inside out, lo at 1e9 and hi at -1e9, so the first point folded in with min and max sets
// both corners.
struct Box {
  Vec3 lo{1e9f}, hi{-1e9f};
  Vec3 size() const { return hi - lo; }
  float volume() const { return size().x * size().y * size().z; }
};

Box bounds(const MeshData& m) {
  return {m.bounds_min(), m.bounds_max()};
}

// The reference points into `m`, which must outlive it. A missing part fails the test without
// stopping it and yields a shared empty part, so a caller's vertex loop simply runs zero times.
const eng::MeshPart& part(const MeshData& m, const std::string& name) {
  for (auto& p : m.parts)
    if (p.name == name) return p;
  ADD_FAILURE() << m.name << " has no part " << name;
  static const eng::MeshPart none;
  return none;
}

// Parts hold indices into the mesh's shared vertex list, not positions, hence the lookup through
// `m.vertices`. With no vertices the box stays inside out.
Box part_bounds(const MeshData& m, const std::string& name) {
  Box b;
  for (uint32_t v : part(m, name).vertices) {
    b.lo = glm::min(b.lo, m.vertices[v].position);
    b.hi = glm::max(b.hi, m.vertices[v].position);
  }
  return b;
}

float luminance(const eng::Vec4& c) {
  return 0.2126f * c.x + 0.7152f * c.y + 0.0722f * c.z;
}

// The seeds the checks run over: proportions must hold for every individual.
constexpr uint32_t kSeeds[] = {0u, 1u, 99u, 4242u, 0xffffffffu};

// All boxes for a seed are built before any are compared, since each kind is measured against the
// giraffe, the elephant and the gazelle of that same seed.
TEST(AnimalProportions, TheBigOnesStandOut) {
  for (uint32_t seed : kSeeds) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::map<AnimalKind, Box> box;
    for (AnimalKind k : all_animal_kinds()) box[k] = bounds(make_animal(k, seed));
    for (AnimalKind k : all_animal_kinds()) {
      SCOPED_TRACE(std::string(to_string(k)));
      // The comparisons are strict, so a kind set against itself would fail; each record holder
      // skips its own row.
      if (k != AnimalKind::Giraffe) {
        EXPECT_GT(box[AnimalKind::Giraffe].size().y, box[k].size().y);
      }
      if (k != AnimalKind::Elephant) {
        EXPECT_GT(box[AnimalKind::Elephant].volume(), box[k].volume());
      }
      if (k != AnimalKind::Gazelle) {
        EXPECT_LT(box[AnimalKind::Gazelle].volume(), box[k].volume());
      }
    }
    EXPECT_NEAR(box[AnimalKind::Giraffe].size().y, 5.0f, 0.6f);
    const Box croc = box[AnimalKind::Crocodile];
    EXPECT_LT(croc.size().y, 0.8f);
    // Length runs along z. A crocodile 0.7 high has to be more than 4.2 long.
    EXPECT_GT(croc.size().z, 6.0f * croc.size().y) << "long and low";
  }
}

// One signature feature per animal, measured on the mesh.
struct Signature {
  AnimalKind kind;
  const char* what;
  // Gets the whole mesh, so a check can relate several parts or build a second animal to compare
  // with.
  std::function<bool(const MeshData&)> holds;
};

// A kind may have several rows, as the elephant and gorilla do, and each row is tried with every
// seed. Expectations rather than assertions let one run report all the rows that fail.
TEST(AnimalProportions, EachKindHasItsSignature) {
  const std::vector<Signature> table = {
      {AnimalKind::Gazelle, "under a metre at the shoulder",
       [](const MeshData& m) { return part_bounds(m, "body").hi.y < 1.0f; }},
      {AnimalKind::Giraffe, "head far above the shoulders",
       [](const MeshData& m) {
         // Compares the lowest point of the head with the highest of the body, so there must be
         // 1.5 units of clear height between the two boxes.
         return part_bounds(m, "head").lo.y > part_bounds(m, "body").hi.y + 1.5f;
       }},
      {AnimalKind::Elephant, "trunk hangs near the ground",
       [](const MeshData& m) { return part_bounds(m, "trunk").lo.y < 0.25f * bounds(m).size().y; }},
      {AnimalKind::Elephant, "ears wider than the head",
       [](const MeshData& m) {
         // Spans from the left ear's smallest x to the right ear's largest, which relies on the
         // right side being +x.
         return part_bounds(m, "ear_r").hi.x - part_bounds(m, "ear_l").lo.x >
                1.5f * part_bounds(m, "head").size().x;
       }},
      {AnimalKind::Rhino, "a horn rising from the snout, ahead of the eyes",
       [](const MeshData& m) {
         const Box head = part_bounds(m, "head");
         // The highest point of the head is in its front half.
         float top_z = 0.0f, top_y = -1.0f;
         // Finds the z of the highest head vertex. Forward is +z, so a value past the middle of
         // the head's z range puts the peak in the front half; with a head from z 1 to 2 it must
         // lie beyond 1.5.
         for (uint32_t v : part(m, "head").vertices)
           if (m.vertices[v].position.y > top_y)
             top_y = m.vertices[v].position.y, top_z = m.vertices[v].position.z;
         return top_z > 0.5f * (head.lo.z + head.hi.z);
       }},
      {AnimalKind::Lion, "a mane: head part much wider than a lioness's",
       [](const MeshData& m) {
         // The lioness always uses seed 0 while the lion's seed varies, so every lion is held
         // against the same reference.
         return part_bounds(m, "head").size().x >
                1.5f * part_bounds(make_animal(AnimalKind::Lioness, 0), "head").size().x;
       }},
      {AnimalKind::Gorilla, "long arms: shoulders well above the hips",
       [](const MeshData& m) {
         // A leg's pivot is the joint it swings from, so pivot heights compare shoulder with hip
         // whatever the shape of the leg mesh.
         return part(m, "leg_fl").pivot.y > 1.5f * part(m, "leg_hl").pivot.y;
       }},
      {AnimalKind::Gorilla, "taller than long",
       [](const MeshData& m) { return bounds(m).size().y > bounds(m).size().z; }},
      {AnimalKind::Hyena, "back slopes down to the hips",
       [](const MeshData& m) {
         return part(m, "leg_fl").pivot.y > 1.2f * part(m, "leg_hl").pivot.y;
       }},
      {AnimalKind::Stegosaurus, "plates stand high above the hips",
       [](const MeshData& m) {
         // The plates are measured through the body's box, so they have to belong to the "body"
         // part for this to hold.
         return part_bounds(m, "body").hi.y > part(m, "leg_hl").pivot.y + 1.0f;
       }},
      {AnimalKind::Dinosaur, "walks on two legs",
       [](const MeshData& m) {
         int legs = 0;
         // Searching backwards from position 0 can only match at the start, which makes it a
         // prefix test; each match adds 1.
         for (auto& p : m.parts) legs += p.name.rfind("leg_", 0) == 0;
         return legs == 2;
       }},
      {AnimalKind::Crocodile, "a long tail",
       [](const MeshData& m) {
         return part_bounds(m, "tail").size().z > 0.3f * bounds(m).size().z;
       }},
      {AnimalKind::Hippo, "barrel body wider than its legs are long",
       [](const MeshData& m) {
         return part_bounds(m, "body").size().x > part(m, "leg_fl").pivot.y * 1.5f;
       }},
  };
  for (const auto& s : table) {
    for (uint32_t seed : kSeeds)
      EXPECT_TRUE(s.holds(make_animal(s.kind, seed)))
          << to_string(s.kind) << ": " << s.what << " (seed " << seed << ")";
  }
}

// Pins the part names that other checks look up. The exceptions below follow the anatomy: the
// two-legged dinosaur needs only the hind pair, and the gorilla may lack a tail.
TEST(AnimalProportions, EveryAnimalHasLegsHeadAndBody) {
  for (AnimalKind k : all_animal_kinds()) {
    const MeshData m = make_animal(k, 3);
    std::set<std::string> names;
    for (auto& p : m.parts) names.insert(p.name);
    SCOPED_TRACE(m.name);
    EXPECT_TRUE(names.count("body") && names.count("head") && names.count("leg_hl") &&
                names.count("leg_hr"));
    if (k != AnimalKind::Dinosaur) {
      EXPECT_TRUE(names.count("leg_fl") && names.count("leg_fr"));
    }
    if (k != AnimalKind::Gorilla) {
      EXPECT_TRUE(names.count("tail"));
    }
    // The body has to come first in the part list, not merely be present.
    EXPECT_EQ(m.parts[0].name, "body");
  }
}

// Coat statistics over the torso.
struct Coat {
  // `dark` and `light` end up as shares of the torso's vertices from 0 to 1, `spread` as the
  // standard deviation of luminance, `belly` and `back` as mean luminance.
  float dark = 0, light = 0, spread = 0, belly = 0, back = 0;
};

// The fields first collect sums and counts and are divided at the end. Each vertex counts once
// whatever area it covers, so a densely meshed patch weighs more.
Coat coat(const MeshData& m) {
  Coat c;
  const auto& body = part(m, "body");
  std::vector<float> lum;
  float belly_n = 0, back_n = 0;
  for (uint32_t v : body.vertices) {
    const auto& vx = m.vertices[v];
    const float l = luminance(vx.color);
    lum.push_back(l);
    // A true comparison adds 1. Luminance from 0.25 to 0.7 counts as neither dark nor light.
    c.dark += l < 0.25f;
    c.light += l > 0.7f;
    // Only normals within about 45 degrees of straight down or straight up count as belly or back;
    // the flanks are left out of both means.
    if (vx.normal.y < -0.7f) c.belly += l, ++belly_n;
    if (vx.normal.y > 0.7f) c.back += l, ++back_n;
  }
  float mean = 0;
  for (float l : lum) mean += l;
  mean /= lum.size();
  // Luminances of 0.2 and 0.8 have a mean of 0.5 and give a spread of 0.3, while an even coat
  // gives 0.
  for (float l : lum) c.spread += (l - mean) * (l - mean);
  c.spread = std::sqrt(c.spread / lum.size());
  c.dark /= lum.size();
  c.light /= lum.size();
  // The floor of 1 avoids dividing zero by zero when no vertex faces that way; the mean is then 0.
  c.belly /= std::max(1.0f, belly_n);
  c.back /= std::max(1.0f, back_n);
  return c;
}

TEST(AnimalColouring, StripesAndSpotsSpreadTheColours) {
  for (uint32_t seed : kSeeds) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const Coat zebra = coat(make_animal(AnimalKind::Zebra, seed));
    EXPECT_GT(zebra.dark, 0.2f);
    EXPECT_GT(zebra.light, 0.2f);
    for (AnimalKind k :
         {AnimalKind::Tiger, AnimalKind::Cheetah, AnimalKind::Hyena, AnimalKind::Giraffe}) {
      const Coat marked = coat(make_animal(k, seed));
      EXPECT_GT(marked.spread, 0.1f) << to_string(k);
      // The giraffe's allowance of 0.1 is already above the 0.08 limit, so its spread decides.
      EXPECT_GT(marked.dark + (k == AnimalKind::Giraffe ? 0.1f : 0.0f), 0.08f) << to_string(k);
    }
    // A plain coat stays plain, apart from its lighter belly.
    EXPECT_LT(coat(make_animal(AnimalKind::Lioness, seed)).spread, 0.1f);
  }
}

TEST(AnimalColouring, BelliesAreLighterThanBacks) {
  for (AnimalKind k :
       {AnimalKind::Gazelle, AnimalKind::Lion, AnimalKind::Lioness, AnimalKind::Tiger,
        AnimalKind::Cheetah, AnimalKind::Crocodile, AnimalKind::Dinosaur, AnimalKind::Hippo}) {
    const Coat c = coat(make_animal(k, 5));
    EXPECT_GT(c.belly, c.back + 0.05f) << to_string(k);
  }
}

// Compares the first body vertex of two horses: the seed must change its luminance, but by no more
// than about 0.1, so both still look like the same kind.
TEST(AnimalColouring, SeedsChangeTheShade) {
  const MeshData a = make_animal(AnimalKind::Horse, 1), b = make_animal(AnimalKind::Horse, 2);
  const float la = luminance(a.vertices[part(a, "body").vertices[0]].color);
  const float lb = luminance(b.vertices[part(b, "body").vertices[0]].color);
  EXPECT_NE(la, lb);
  EXPECT_NEAR(la, lb, 0.1f);
}

TEST(AnimalKinds, GameNamesMapOntoArt) {
  struct Row {
    AnimalName name;
    // Empty for names that have no art, and for values outside the enum such as 99.
    std::optional<AnimalKind> kind;
  };
  const Row rows[] = {
      {AnimalName::Horse1, AnimalKind::Horse},
      {AnimalName::Horse5, AnimalKind::Horse},
      {AnimalName::SingleHorseCart, AnimalKind::Horse},
      {AnimalName::Gazelle, AnimalKind::Gazelle},
      {AnimalName::Cougar, AnimalKind::Cheetah},
      {AnimalName::Leopard, AnimalKind::Cheetah},
      {AnimalName::Lioness, AnimalKind::Lioness},
      {AnimalName::dino, AnimalKind::Dinosaur},
      {AnimalName::stegosaurus, AnimalKind::Stegosaurus},
      {AnimalName::Spider, std::nullopt},
      {AnimalName::RandomAnimal, std::nullopt},
      {static_cast<AnimalName>(99), std::nullopt},
  };
  for (const Row& r : rows) EXPECT_EQ(art_kind_for(r.name), r.kind) << static_cast<int>(r.name);

  // Every kind but the hippo (which the game does not name yet) is reachable.
  std::set<AnimalKind> reached;
  // Walks the names by number, which needs their values to run from 0 to kAnimalNameCount - 1
  // without gaps.
  for (int i = 0; i < kAnimalNameCount; ++i)
    if (auto k = art_kind_for(static_cast<AnimalName>(i))) reached.insert(*k);
  for (AnimalKind k : all_animal_kinds())
    EXPECT_EQ(reached.count(k), k == AnimalKind::Hippo ? 0u : 1u) << to_string(k);
}

TEST(AnimalKinds, NamesAreDistinctAndOutOfRangeIsSafe) {
  std::set<std::string_view> names;
  for (AnimalKind k : all_animal_kinds()) names.insert(to_string(k));
  // A set drops duplicates, so a shared name would leave it smaller than the list of kinds.
  EXPECT_EQ(names.size(), all_animal_kinds().size());
  EXPECT_EQ(to_string(static_cast<AnimalKind>(500)), "");
  // An unknown kind must still produce a mesh with something in it to draw.
  EXPECT_FALSE(make_animal(static_cast<AnimalKind>(500), 1).vertices.empty());
}

}  // namespace
