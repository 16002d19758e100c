// Structural checks every procedural mesh must pass, and determinism.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "content/art/animals.h"
#include "content/art/props.h"
#include "engine/render/shapes.h"

namespace {

using namespace content::art;
using eng::MeshData;
using eng::Vec3;

// Selects the orientation checks in MeshShape. Animal needs its head ahead of its body, Vehicle
// needs its wheels in their corners, Held needs more length ahead of the origin than behind it,
// and Any skips them. Any also gets the wider size tolerance in the seed test.
enum class Facing { Animal, Vehicle, Held, Any };

// One row of the parameterised suite. make builds the mesh from a seed, and grounded asks for a
// lowest y of 0, which the held weapons do not promise.
struct Case {
  std::string name;
  std::function<MeshData(uint32_t)> make;
  Facing facing;
  bool grounded;
};

std::vector<Case> all_cases() {
  std::vector<Case> cases;
  // The kind is captured by value because the lambda is called long after this loop variable is
  // gone.
  for (AnimalKind k : all_animal_kinds())
    cases.push_back({std::string(to_string(k)), [k](uint32_t s) { return make_animal(k, s); },
                     Facing::Animal, true});
  for (TreeKind k : all_tree_kinds())
    cases.push_back({"Tree" + std::string(to_string(k)),
                     [k](uint32_t s) { return make_tree(k, s); }, Facing::Any, true});
  cases.push_back({"Rock", make_rock, Facing::Any, true});
  cases.push_back({"GrassTuft", make_grass_tuft, Facing::Any, true});
  cases.push_back({"Jeep", make_jeep, Facing::Vehicle, true});
  cases.push_back({"QuadBike", make_quad_bike, Facing::Vehicle, true});
  for (WeaponModel w : all_weapon_models())
    cases.push_back({std::string(to_string(w)), [w](uint32_t s) { return make_weapon(w, s); },
                     Facing::Held, false});
  return cases;
}

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so a failing Case
// shows its name instead of raw bytes.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

// Returns the first part with that name, or null. The pointer leads into m.parts, so it is good
// only while that mesh lives, and callers assert it before reading the pivot.
const eng::MeshPart* find_part(const MeshData& m, const std::string& name) {
  for (auto& p : m.parts)
    if (p.name == name) return &p;
  return nullptr;
}

class MeshShape : public ::testing::TestWithParam<Case> {};

// The checks run from the cheap and structural to the geometric. The early ones use ASSERT because
// later lines index the arrays and divide by lengths on the strength of them.
TEST_P(MeshShape, IsAWellFormedClosedLookingMesh) {
  const Case& c = GetParam();
  for (uint32_t seed : {0u, 7u, 123456u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const MeshData m = c.make(seed);
    ASSERT_FALSE(m.vertices.empty());
    ASSERT_EQ(m.indices.size() % 3, 0u);
    ASSERT_FALSE(m.submeshes.empty());
    // The last submesh must end exactly where the indices do: one that starts at 30 and counts 12
    // needs 42 indices in the mesh.
    EXPECT_EQ(m.submeshes.back().first_index + m.submeshes.back().index_count, m.indices.size());

    const Vec3 lo = m.bounds_min(), hi = m.bounds_max();
    // The signed volume of a closed surface is the same from any reference point. Measuring from
    // the middle of the box keeps the terms small and the rounding low.
    const Vec3 centre = (lo + hi) * 0.5f;
    // Triangles wind counter-clockwise seen from outside, which in our
    // left-handed frame means glm's cross(b - a, c - a) points inward. Every
    // piece is a closed solid, so the signed volume glm's rule gives is
    // negative exactly when the faces face out.
    double volume = 0.0;
    for (size_t t = 0; t < m.indices.size(); t += 3) {
      const uint32_t ia = m.indices[t], ib = m.indices[t + 1], ic = m.indices[t + 2];
      ASSERT_LT(std::max({ia, ib, ic}), m.vertices.size());
      const Vec3 a = m.vertices[ia].position, b = m.vertices[ib].position,
                 cpos = m.vertices[ic].position;
      // The cross product's length is twice the triangle's area, and its direction follows from
      // the index order alone. Comparing it with the stored normals below therefore tests winding
      // against shading; a dot under -0.99 allows about 8 degrees between them.
      const Vec3 inward = glm::cross(b - a, cpos - a);
      const float area = 0.5f * glm::length(inward);
      // This has to come before the normalize below, which would divide by zero for a triangle
      // without area.
      ASSERT_GT(area, 1e-9f) << "degenerate triangle " << t / 3;
      // The winding and the vertex normal agree (a flipped face fails here).
      for (uint32_t i : {ia, ib, ic})
        ASSERT_LT(glm::dot(glm::normalize(inward), m.vertices[i].normal), -0.99f)
            << "triangle " << t / 3;
      // Adds the signed volume of the tetrahedron from centre to the triangle, a sixth of the
      // triple product. Corners at one unit along x, y and z from the centre give 1/6, positive in
      // that order and negative with two corners swapped.
      volume += glm::dot(a - centre, glm::cross(b - centre, cpos - centre)) / 6.0;
    }
    const Vec3 size = hi - lo;
    // The limit scales with the bounding box, so small and large models are judged alike: a 2 by 1
    // by 1 box needs a volume below -0.0002.
    EXPECT_LT(volume, -1e-4 * size.x * size.y * size.z) << "faces point inward";
    for (auto& v : m.vertices) {
      ASSERT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
      // Written as a positive range test so that a NaN channel fails too.
      for (int k = 0; k < 4; ++k) ASSERT_TRUE(v.color[k] >= 0.0f && v.color[k] <= 1.0f);
    }

    // Holds for each vertex the index of the part that claimed it, or -1. A second claim fails,
    // whether it comes from another part or from a repeat within the same one.
    std::vector<int> owner(m.vertices.size(), -1);
    for (size_t i = 0; i < m.parts.size(); ++i) {
      const auto& p = m.parts[i];
      SCOPED_TRACE(p.name);
      // A parent's index must be lower than the part's own, so one forward pass meets parents
      // before children. The part at index 0 can pass only with a negative parent.
      EXPECT_LT(p.parent, static_cast<int>(i)) << "parents come first";
      EXPECT_FALSE(p.vertices.empty());
      for (int k = 0; k < 3; ++k) {
        EXPECT_GE(p.pivot[k], lo[k] - 0.01f);
        EXPECT_LE(p.pivot[k], hi[k] + 0.01f);
      }
      for (uint32_t v : p.vertices) {
        ASSERT_LT(v, m.vertices.size());
        EXPECT_EQ(owner[v], -1) << "vertex " << v << " in two parts";
        owner[v] = static_cast<int>(i);
      }
    }

    if (c.grounded) {
      EXPECT_NEAR(lo.y, 0.0f, 1e-4f) << "stands on the ground";
    }
    if (c.facing == Facing::Animal || c.facing == Facing::Vehicle) {
      // The sum lo.x + hi.x is twice the distance of the box's centre from x = 0. A model 2 wide
      // may reach a sum of 0.25, which is 0.125 off centre.
      EXPECT_LT(std::abs(lo.x + hi.x), 0.1f * (hi.x - lo.x) + 0.05f) << "centred across";
    }
    switch (c.facing) {
      case Facing::Animal: {
        const auto* body = find_part(m, "body");
        const auto* head = find_part(m, "head");
        ASSERT_TRUE(body && head);
        EXPECT_GT(head->pivot.z, body->pivot.z) << "head toward +Z";
        break;
      }
      case Facing::Vehicle: {
        const auto* fl = find_part(m, "wheel_fl");
        const auto* rl = find_part(m, "wheel_rl");
        const auto* fr = find_part(m, "wheel_fr");
        ASSERT_TRUE(fl && rl && fr);
        EXPECT_GT(fl->pivot.z, rl->pivot.z) << "front wheels toward +Z";
        EXPECT_LT(fl->pivot.x, fr->pivot.x) << "left is -X";
        ASSERT_TRUE(find_part(m, "body"));
        break;
      }
      case Facing::Held:
        EXPECT_GT(hi.z, -lo.z) << "the business end points +Z";
        break;
      case Facing::Any:
        break;
    }
  }
}

// The comparison is by bytes, stricter than ==, which would let 0.0 and -0.0 pass as equal. The
// sizes are asserted first so that memcmp stays inside both arrays.
TEST_P(MeshShape, SameSeedSameBytesOtherSeedSmallChange) {
  const Case& c = GetParam();
  const MeshData a = c.make(42), b = c.make(42), other = c.make(43);
  ASSERT_EQ(a.vertices.size(), b.vertices.size());
  EXPECT_EQ(0, std::memcmp(a.vertices.data(), b.vertices.data(),
                           a.vertices.size() * sizeof(eng::MeshVertex)));
  EXPECT_EQ(a.indices, b.indices);
  ASSERT_EQ(a.parts.size(), b.parts.size());
  for (size_t i = 0; i < a.parts.size(); ++i) EXPECT_EQ(a.parts[i].vertices, b.parts[i].vertices);

  // Another seed is another individual of the same thing, not another thing.
  const Vec3 sa = a.bounds_max() - a.bounds_min(), so = other.bounds_max() - other.bounds_min();
  // Different vertex counts already settle the matter, and the short circuit keeps memcmp from
  // reading past the shorter array.
  const bool same = a.vertices.size() == other.vertices.size() &&
                    0 == std::memcmp(a.vertices.data(), other.vertices.data(),
                                     a.vertices.size() * sizeof(eng::MeshVertex));
  EXPECT_FALSE(same);
  EXPECT_EQ(a.parts.size(), other.parts.size());
  const float tolerance = c.facing == Facing::Any ? 0.6f : 0.15f;  // scenery varies most
  // Compares extents as ratios, so the tolerance is relative: an animal 2 long under seed 42 may
  // be 1.7 to 2.3 long under seed 43.
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(so[k] / sa[k], 1.0f, tolerance) << "axis " << k;
}

// The renderer culls by the winding of the engine's own shapes; ours must
// match them or every model shows its inside.
TEST(MeshWinding, MatchesTheEngineShapes) {
  // Gives the share of triangles whose index order yields a cross product against the first
  // corner's normal. Comparing with exactly 1.0 is sound, since n / n has no rounding.
  auto inward_share = [](const MeshData& m) {
    int inward = 0;
    for (size_t t = 0; t < m.indices.size(); t += 3) {
      const auto& a = m.vertices[m.indices[t]];
      const Vec3 cr = glm::cross(m.vertices[m.indices[t + 1]].position - a.position,
                                 m.vertices[m.indices[t + 2]].position - a.position);
      inward += glm::dot(cr, a.normal) < 0.0f;
    }
    return static_cast<float>(inward) / static_cast<float>(m.indices.size() / 3);
  };
  EXPECT_EQ(inward_share(eng::shapes::box(Vec3(1.0f))), 1.0f);
  EXPECT_EQ(inward_share(make_rock(3)), 1.0f);
}

TEST(MeshKinds, OutOfRangeKindsFallBackToTheFirst) {
  // Both calls use seed 2, so equal vertex counts point to the same kind being built. The name
  // lookup does not fall back: an unknown kind gives an empty string.
  EXPECT_EQ(make_tree(static_cast<TreeKind>(40), 2).vertices.size(),
            make_tree(TreeKind::Acacia, 2).vertices.size());
  EXPECT_EQ(make_weapon(static_cast<WeaponModel>(-3), 2).vertices.size(),
            make_weapon(WeaponModel::SniperRifle, 2).vertices.size());
  EXPECT_EQ(to_string(static_cast<TreeKind>(40)), "");
}

// The case name becomes the test's suffix. GoogleTest wants these unique and made of letters,
// digits and underscores, which binds the names given in all_cases.
INSTANTIATE_TEST_SUITE_P(AllMeshes, MeshShape, ::testing::ValuesIn(all_cases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
