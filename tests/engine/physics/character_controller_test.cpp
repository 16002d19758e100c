#include <gmock/gmock.h>

#include "physics_fixture.h"

namespace {

using eng::Vec3;

class Walker : public test::PhysicsTest {
 protected:
  eng::CharacterController& spawn(Vec3 feet) {
    auto& o = make("Player");
    o.transform().set_position(feet);
    return o.add_component<eng::CharacterController>();
  }
  // What a first-person controller does each frame: walk, and fall unless grounded.
  void walk(eng::CharacterController& cc, Vec3 velocity, float seconds) {
    const float dt = 1.0f / 60.0f;
    float fall = 0.0f;
    for (float t = 0; t < seconds; t += dt) {
      fall = cc.is_grounded() ? -1.0f : fall - 9.81f * dt;
      cc.move((velocity + Vec3(0, fall, 0)) * dt);
      frames(1, dt);
    }
  }
  // Standing still for a few frames keeps the feet within 1 cm above `ground_y`.
  void expect_standing(eng::CharacterController& cc, float ground_y) {
    for (int i = 0; i < 3; ++i) {
      float y = cc.transform().position().y;
      EXPECT_GE(y, ground_y - 0.002f) << "frame " << i;
      EXPECT_LE(y, ground_y + 0.01f) << "frame " << i;
      walk(cc, {}, 1.0f / 60.0f);
    }
  }
  // A ramp rising along +Z at `degrees`, its foot at z = z0.
  void ramp(float degrees, float z0, float length) {
    auto& r = box("Ramp", {}, {6, 0.2f, length});
    float a = degrees * eng::kDeg2Rad;
    r.transform().set_rotation(glm::angleAxis(-a, Vec3(1, 0, 0)));
    Vec3 along{0, std::sin(a), std::cos(a)};
    Vec3 up = r.transform().up();
    r.transform().set_position(Vec3(0, 0, z0) + along * (length * 0.5f) - up * 0.1f);
  }
};

TEST_F(Walker, WalksUpASlopeAndStopsAtAWall) {
  ground();
  ramp(25.0f, 2.0f, 10.0f);
  float top_z = 2.0f + 10.0f * std::cos(25.0f * eng::kDeg2Rad);
  float top_y = 10.0f * std::sin(25.0f * eng::kDeg2Rad);
  box("Plateau", {0, top_y - 0.5f, top_z + 5.0f}, {6, 1, 10});
  box("Wall", {0, top_y + 2.0f, top_z + 8.0f}, {6, 4, 1});
  auto& cc = spawn({0, 0, 0});
  walk(cc, {0, 0, 4}, 0.25f);  // short of the ramp
  EXPECT_TRUE(cc.is_grounded());
  expect_standing(cc, 0.0f);

  // Halfway up the ramp the lower cap touches the slope uphill of its
  // lowest point, which hangs r (1 / cos - 1) above the surface.
  walk(cc, {0, 0, 4}, 1.25f);
  float a = 25.0f * eng::kDeg2Rad;
  Vec3 mid = cc.transform().position();
  ASSERT_GT(mid.z, 3.0f);
  expect_standing(cc, (mid.z - 2.0f) * std::tan(a) + cc.radius() * (1.0f / std::cos(a) - 1.0f));

  walk(cc, {0, 0, 4}, 7.0f);
  Vec3 p = cc.transform().position();
  EXPECT_NEAR(p.z, top_z + 7.5f - cc.radius(), 0.1f);  // against the wall, not in it
  EXPECT_TRUE(cc.is_grounded());
  EXPECT_TRUE(cc.collision_flags() & eng::kCollidedSides);
  EXPECT_TRUE(cc.collision_flags() & eng::kCollidedBelow);
  expect_standing(cc, top_y);  // up on the plateau

  // Pushing into the wall at an angle slides along it.
  walk(cc, {2, 0, 4}, 0.5f);
  EXPECT_GT(cc.transform().position().x, p.x + 0.5f);
  EXPECT_NEAR(cc.transform().position().z, p.z, 0.05f);
}

TEST_F(Walker, SlopeLimitAndStepOffset) {
  struct Case {
    const char* what;
    float slope;  // degrees, 0: a step instead
    float step;   // step height
    bool climbs;
  };
  for (Case c : {Case{"gentle slope", 30, 0, true}, Case{"steep slope", 60, 0, false},
                 Case{"low step", 0, 0.2f, true}, Case{"high step", 0, 0.6f, false}}) {
    for (auto* o : engine.active_scene().root_objects()) engine.destroy(*o);
    frames(1);
    ground();
    if (c.slope > 0)
      ramp(c.slope, 2.0f, 6.0f);
    else
      box("Step", {0, c.step * 0.5f, 7.0f}, {6, c.step, 10});
    auto& cc = spawn({0, 0, 0});
    walk(cc, {0, 0, 3}, 3.0f);
    float z = cc.transform().position().z;
    if (c.climbs)
      EXPECT_GT(z, 5.0f) << c.what;
    else
      EXPECT_LT(z, 2.6f) << c.what;
    EXPECT_TRUE(std::isfinite(cc.transform().position().y)) << c.what;
  }
}

// The first-person rig's capsule (0.4 m radius, 1.8 m tall, 0.35 m step
// offset), walked and run the way the rig drives it: onto ledges just under
// and over its step offset (and off the far end of those it climbs), and at
// slopes over its limit.
TEST_F(Walker, FirstPersonCapsuleClimbsLedgesUpToItsStepOffset) {
  struct Case {
    const char* what;
    float ledge;  // height of a box ledge, or 0 for the slope
    float slope;  // degrees
    bool climbs;
  };
  const Case cases[] = {
      {"kerb", 0.1f, 0, true},
      {"ledge at 0.30", 0.3f, 0, true},
      {"ledge at 0.34", 0.34f, 0, true},
      {"ledge at 0.40", 0.4f, 0, false},
      {"wall at 0.60", 0.6f, 0, false},
      {"slope at 50 degrees", 0, 50, false},
      {"slope at 60 degrees", 0, 60, false},
      {"slope at 75 degrees", 0, 75, false},
  };
  for (float speed : {1.5f, 4.0f, 7.0f}) {
    for (const Case& c : cases) {
      for (auto* o : engine.active_scene().root_objects()) engine.destroy(*o);
      frames(1);
      ground();
      if (c.slope > 0)
        ramp(c.slope, 2.0f, 6.0f);
      else
        box("Ledge", {0, c.ledge * 0.5f, 7.0f}, {6, c.ledge, 10});
      auto& cc = spawn({0, 0, 0});
      cc.set_radius(0.4f);
      cc.set_height(1.8f);
      cc.set_center({0, 0.9f, 0});
      cc.set_step_offset(0.35f);
      walk(cc, {}, 0.1f);
      walk(cc, {0, 0, speed}, 6.0f / speed);
      Vec3 p = cc.transform().position();
      std::string what = std::string(c.what) + " at " + std::to_string(speed) + " m/s";
      if (c.climbs) {
        EXPECT_GT(p.z, 5.0f) << what;
        EXPECT_TRUE(cc.is_grounded()) << what;
        expect_standing(cc, c.ledge);
        walk(cc, {0, 0, speed}, 8.0f / speed);  // off the end (a step down), 12 m out
        EXPECT_GT(cc.transform().position().z, 12.5f) << what;
        expect_standing(cc, 0.0f);
      } else {
        EXPECT_LT(p.z, 2.6f) << what;
        EXPECT_LT(p.y, 0.2f) << what;
      }
    }
  }
}

TEST_F(Walker, StandsOnTerrainAndIsPushedOutOfWalls) {
  auto& t = terrain({-50, 0, -50}, 101, 100.0f,
                    [](float x, float z) { return 3.0f + 0.05f * x + 1.0f * std::sin(z / 10.0f); });
  auto& cc = spawn({0, 10, 0});
  walk(cc, {}, 2.0f);
  EXPECT_TRUE(cc.is_grounded());
  expect_standing(cc, t.height_at(0, 0));
  walk(cc, {3, 0, 3}, 3.0f);
  Vec3 p = cc.transform().position();
  EXPECT_TRUE(cc.is_grounded());
  // The terrain is nearly flat here (a 3 % slope): the feet are on it.
  expect_standing(cc, t.height_at(p.x, p.z));

  // A crate dropped half into the player pushes it out on the next move.
  auto& crate = box("Crate", p + Vec3(0.8f, 1.0f, 0), {1, 2, 1});
  frames(1);
  cc.move({0, -0.01f, 0});
  Vec3 q = cc.transform().position();
  EXPECT_LT(q.x, p.x - 0.15f);
  EXPECT_GT(crate.get_component<eng::Collider>()->bounds().min.x - q.x, cc.radius() - 0.05f);

  eng::LogCapture log;
  cc.move({std::nanf(""), 0, 0});
  EXPECT_EQ(log.count(eng::LogLevel::Warning), 1);
  EXPECT_EQ(cc.transform().position(), q);
}

TEST_F(Walker, TriggersSeeTheController) {
  auto journal = std::make_shared<std::vector<std::string>>();
  ground();
  auto& zone = box("Pad", {0, 1, 5}, {2, 2, 2}, false, true);
  zone.add_component<test::ContactLog>(journal, "pad");
  auto& cc = spawn({0, 0, 0});
  walk(cc, {0, 0, 4}, 2.5f);
  ASSERT_FALSE(journal->empty());
  EXPECT_EQ(journal->front(), "pad.trigger_enter:Player");
  EXPECT_EQ(journal->back(), "pad.trigger_exit:Player");
}

}  // namespace
