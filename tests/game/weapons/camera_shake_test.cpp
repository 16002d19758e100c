// The menu camera's wobble: Noise stays in −1..1 and moves smoothly, the
// shake keeps within its radii of where it started, and a seed replays it.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/math/random.h"
#include "game/weapons/CameraShake.h"
#include "game/weapons/Noise.h"
#include "support/engine_fixture.h"

namespace {

TEST(Noise, StaysWithinOneAndMovesSmoothly) {
  eng::Random random(7);
  for (float speed : {0.5f, 2.0f, 40.0f}) {
    SCOPED_TRACE(speed);
    Noise n(speed, random);
    EXPECT_GE(n.seed.x, 0.0f);
    EXPECT_LE(n.seed.x, 1.0f);
    EXPECT_GE(n.seed.y, 0.0f);
    EXPECT_LE(n.seed.y, 1.0f);
    const float dt = 1.0f / 60.0f;
    float last = n.Sample(dt), lo = last, hi = last;
    for (int i = 0; i < 20000; ++i) {
      float v = n.Sample(dt);
      ASSERT_GE(v, -1.0f);
      ASSERT_LE(v, 1.0f);
      // Perlin noise climbs at most about 4 per unit moved along both axes.
      ASSERT_LE(std::fabs(v - last), 5.0f * speed * dt) << "sample " << i;
      lo = std::min(lo, v);
      hi = std::max(hi, v);
      last = v;
    }
    EXPECT_GT(hi - lo, 1.0f) << "it wanders over most of its range";
  }
}

TEST(Noise, StandsStillWithoutTimeAndIgnoresBadSteps) {
  Noise n(2.0f, glm::vec2(0.25f, 0.5f));
  const float v = n.Sample(0.0f);
  EXPECT_EQ(n.Sample(0.0f), v);
  EXPECT_EQ(n.Sample(-1.0f), v);
  EXPECT_EQ(n.Sample(std::nanf("")), v);
  EXPECT_EQ(n.seed, glm::vec2(0.25f, 0.5f));
  n.Sample(0.5f);
  EXPECT_EQ(n.seed, glm::vec2(1.25f, 1.5f));
}

// The offsets of a shaken object over `count` frames, in an engine seeded
// with `seed`.
std::vector<glm::vec3> Shake(uint64_t seed, int count, glm::vec3 from) {
  eng::EngineConfig config;
  config.seed = seed;
  eng::Engine engine(config);
  engine.register_scene("Menu", [](eng::Scene&) {});
  engine.load_scene_now("Menu");
  auto& camera = engine.create("Menu Camera");
  camera.transform().set_position(from);
  camera.add_component<CameraShake>();
  std::vector<glm::vec3> out;
  for (int i = 0; i < count; ++i) {
    engine.run_frames(1, test::kFrame);
    out.push_back(camera.transform().position() - from);
  }
  return out;
}

TEST(CameraShake, WobblesWithinItsRadiiOfTheStartAndReplaysFromTheSeed) {
  const glm::vec3 from{4.0f, 2.0f, -7.0f};
  const auto offsets = Shake(11, 1200, from);
  const float reach = CameraShake().bigRadius + CameraShake().smallRadius;  // 3.5
  float widest = 0.0f;
  for (const glm::vec3& d : offsets) {
    ASSERT_LE(std::fabs(d.x), reach);
    ASSERT_LE(std::fabs(d.y), reach);
    ASSERT_EQ(d.z, 0.0f);
    widest = std::max({widest, std::fabs(d.x), std::fabs(d.y)});
  }
  EXPECT_GT(widest, 1.0f);
  EXPECT_EQ(Shake(11, 1200, from), offsets);
  EXPECT_NE(Shake(12, 1200, from), offsets);
}

}  // namespace
