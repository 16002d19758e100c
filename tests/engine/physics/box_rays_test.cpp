// Rays against boxes answer exactly, whatever the ray's length: checked
// against a brute-force reference that meets each face's rectangle.
#include <gmock/gmock.h>

#include <optional>

#include "physics_fixture.h"

namespace {

using eng::Vec3;

struct PlacedBox {
  eng::GameObject* object;
  Vec3 center;
  eng::Quat rotation;
  Vec3 half;
};

// Where the ray from `from` along unit `dir` first meets the box's surface
// (none within `reach`): every face as a plane, kept if the point on it
// lies within the face's rectangle.
std::optional<float> reference_hit(const PlacedBox& b, Vec3 from, Vec3 dir, float reach) {
  eng::Quat inv = glm::inverse(b.rotation);
  glm::dvec3 o = glm::dvec3(inv * (from - b.center)), d = glm::dvec3(inv * dir);
  glm::dvec3 h = glm::dvec3(b.half);
  std::optional<float> best;
  for (int axis = 0; axis < 3; ++axis) {
    if (d[axis] == 0.0) continue;
    for (double side : {-1.0, 1.0}) {
      double t = (side * h[axis] - o[axis]) / d[axis];
      if (t < 0.0 || t > reach) continue;
      glm::dvec3 p = o + d * t;
      bool inside = true;
      for (int other = 0; other < 3; ++other)
        if (other != axis && std::abs(p[other]) > h[other] + 1e-6) inside = false;
      if (inside && (!best || t < *best)) best = static_cast<float>(t);
    }
  }
  return best;
}

class BoxRays : public test::PhysicsTest {};

TEST_F(BoxRays, LongRaysMeetTurnedBoxesWhereTheirFacesAre) {
  eng::Random& rng = engine.random();
  std::vector<PlacedBox> boxes;
  for (int i = 0; i < 100; ++i) {
    Vec3 half{rng.range(0.3f, 2.0f), rng.range(0.5f, 3.0f), rng.range(0.3f, 2.0f)};
    Vec3 center{rng.range(-120.0f, 120.0f), rng.range(0.0f, 3.0f), rng.range(-120.0f, 120.0f)};
    eng::Quat q = glm::angleAxis(rng.range(0.0f, 2.0f * eng::kPi), Vec3(0, 1, 0));
    if (i % 4 == 0) q = q * glm::angleAxis(rng.range(0.0f, 1.0f), Vec3(1, 0, 0));
    auto& o = box("Box", center, half * 2.0f);
    o.transform().set_rotation(q);
    boxes.push_back({&o, center, q, half});
  }
  frames(1);
  int hits = 0;
  for (int i = 0; i < 20000; ++i) {
    Vec3 from{rng.range(-130.0f, 130.0f), rng.range(0.5f, 4.0f), rng.range(-130.0f, 130.0f)};
    float yaw = rng.range(0.0f, 2.0f * eng::kPi), pitch = rng.range(-0.1f, 0.1f);
    Vec3 dir{std::cos(pitch) * std::cos(yaw), std::sin(pitch), std::cos(pitch) * std::sin(yaw)};
    const float reach = (i % 2) ? 150.0f : 600.0f;
    std::optional<float> want;
    const PlacedBox* want_box = nullptr;
    bool starts_inside = false;
    for (const PlacedBox& b : boxes) {
      Vec3 local = glm::inverse(b.rotation) * (from - b.center);
      if (glm::all(glm::lessThanEqual(glm::abs(local), b.half))) starts_inside = true;
      auto t = reference_hit(b, from, dir, reach);
      if (t && (!want || *t < *want)) want = t, want_box = &b;
    }
    if (starts_inside) continue;
    auto hit = world.raycast(from, dir, reach);
    ASSERT_EQ(hit.has_value(), want.has_value()) << "ray " << i;
    if (!hit) continue;
    ++hits;
    ASSERT_EQ(hit->game_object, want_box->object) << "ray " << i;
    ASSERT_NEAR(hit->distance, *want, 1e-3f) << "ray " << i;
    // The normal is the face's: outward, against the ray.
    EXPECT_LT(glm::dot(hit->normal, dir), 0.0f) << "ray " << i;
  }
  EXPECT_GT(hits, 2000);
}

}  // namespace
