#include <gmock/gmock.h>

#include "physics_fixture.h"

namespace {

using eng::Vec3;

class Bodies : public test::PhysicsTest {};

// Free fall and a thrown ball integrate the same at the normal step and at
// the slow-motion camera's 0.0002 s.
TEST_F(Bodies, IntegratesAtTheNormalAndTheSlowMotionStep) {
  for (float step : {0.02f, 0.0002f}) {
    auto& ball = make("Ball");
    ball.transform().set_position({0, 100, 0});
    ball.add_component<eng::SphereCollider>();
    auto& rb = ball.add_component<eng::Rigidbody>();
    rb.set_angular_drag(0.0f);
    rb.set_velocity({3, 0, 0});
    int n = static_cast<int>(std::lround(0.5f / step));
    steps(n, step);
    float t = n * step;
    // Semi-implicit Euler is ahead of the exact fall by g t dt / 2.
    float expect_y = 100.0f - 0.5f * 9.81f * t * t;
    EXPECT_NEAR(ball.transform().position().y, expect_y, 9.81f * t * step + 1e-3f) << step;
    EXPECT_NEAR(ball.transform().position().x, 3.0f * t, 1e-3f) << step;
    EXPECT_NEAR(rb.velocity().y, -9.81f * t, 1e-2f) << step;
    engine.destroy(ball);
  }
  // Bodies resting on the ground stay put under tiny steps.
  ground();
  auto& crate = box("Crate", {0, 0.5f, 0}, {1, 1, 1}, true);
  steps(20);
  steps(2000, 0.0002f);
  EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.02f);
  EXPECT_LT(glm::length(crate.get_component<eng::Rigidbody>()->velocity()), 0.05f);
}

TEST_F(Bodies, PosesSyncBothWaysAndKinematicSwitches) {
  ground();
  auto& crate = box("Crate", {0, 5, 0}, {1, 1, 1}, true);
  auto& rb = *crate.get_component<eng::Rigidbody>();
  steps(5);
  EXPECT_LT(crate.transform().position().y, 5.0f);  // the body moves the object

  crate.transform().set_position({10, 5, 0});  // a teleport moves the body
  steps(1);
  EXPECT_NEAR(crate.transform().position().x, 10.0f, 1e-4f);

  rb.set_is_kinematic(true);
  Vec3 held = crate.transform().position();
  steps(30);
  EXPECT_EQ(crate.transform().position(), held);  // no gravity while kinematic
  EXPECT_EQ(world.raycast({10, 20, 0}, {0, -1, 0})->game_object, &crate);
  crate.transform().set_position({20, 5, 0});  // the object moves the kinematic body
  steps(1);
  EXPECT_EQ(world.raycast({20, 20, 0}, {0, -1, 0})->game_object, &crate);

  rb.set_is_kinematic(false);
  steps(100);
  EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.05f);
  EXPECT_NEAR(crate.transform().position().x, 20.0f, 0.05f);
}

TEST_F(Bodies, ForcesImpulsesAndLimits) {
  auto& o = box("Shell", {0, 50, 0}, {1, 1, 1}, true);
  auto& rb = *o.get_component<eng::Rigidbody>();
  rb.set_use_gravity(false);
  rb.set_mass(2.0f);
  rb.add_force({4, 0, 0}, eng::ForceMode::Impulse);
  EXPECT_NEAR(rb.velocity().x, 2.0f, 1e-5f);  // at once
  rb.set_velocity({});
  rb.add_force({4, 0, 0});
  steps(1);  // a force acts for one step only
  EXPECT_NEAR(rb.velocity().x, 4.0f / 2.0f * 0.02f, 1e-5f);
  steps(1);
  EXPECT_NEAR(rb.velocity().x, 0.04f, 1e-5f);

  rb.set_max_angular_velocity(10.0f);
  rb.set_angular_drag(0.0f);
  rb.add_relative_torque({0, 1000, 0}, eng::ForceMode::Impulse);
  steps(1);
  EXPECT_NEAR(glm::length(rb.angular_velocity()), 10.0f, 1e-3f);

  rb.set_velocity({});
  rb.set_angular_velocity({});
  rb.add_force_at_position({0, 0, 1}, o.transform().position() + Vec3(1, 0, 0),
                           eng::ForceMode::Impulse);
  EXPECT_NEAR(rb.velocity().z, 0.5f, 1e-4f);
  EXPECT_GT(std::fabs(rb.angular_velocity().y), 0.1f);  // off-centre: it spins

  rb.set_drag(1.0f);
  rb.set_angular_velocity({});
  rb.set_velocity({10, 0, 0});
  steps(50);  // one second: v = 10 / 1.02^50
  EXPECT_NEAR(rb.velocity().x, 10.0f / std::pow(1.02f, 50.0f), 0.01f);

  eng::LogCapture log;
  const float nan = std::nanf("");
  rb.set_velocity({nan, 0, 0});
  rb.add_force({0, eng::kInfinity, 0});
  rb.add_torque({nan, nan, nan});
  rb.set_mass(0.0f);
  rb.set_mass(nan);
  EXPECT_EQ(log.count(eng::LogLevel::Warning), 5);
  EXPECT_EQ(rb.mass(), 2.0f);
  steps(2);
  EXPECT_TRUE(std::isfinite(o.transform().position().x));
}

TEST_F(Bodies, CentreOfMassMovesTheBalanceNotTheShape) {
  ground();
  auto& crate = box("Crate", {0, 0.5f, 0}, {1, 1, 1}, true);
  auto& rb = *crate.get_component<eng::Rigidbody>();
  rb.set_center_of_mass({0, -0.4f, 0});
  crate.transform().set_euler_angles({0, 90, 0});
  steps(50);
  EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.02f);
  EXPECT_NEAR(rb.world_center_of_mass().y, 0.1f, 0.02f);
  EXPECT_NEAR(world.raycast({0, 5, 0}, {0, -1, 0})->point.y, 1.0f, 0.02f);

  // A push through the centre of mass slides it without turning it.
  rb.set_use_gravity(false);
  crate.transform().set_position({0, 20, 0});
  steps(1);
  rb.add_force_at_position({0, 0, 5}, rb.world_center_of_mass(), eng::ForceMode::Impulse);
  EXPECT_LT(glm::length(rb.angular_velocity()), 1e-4f);
  rb.add_force_at_position({0, 0, 5}, crate.transform().position(), eng::ForceMode::Impulse);
  EXPECT_GT(glm::length(rb.angular_velocity()), 0.1f);
}

TEST_F(Bodies, NonFinitePoseIsRefused) {
  auto& wall = box("Wall", {0, 0, 10}, {4, 4, 1});
  frames(1);
  eng::LogCapture log;
  wall.transform().set_position({std::nanf(""), 0, 10});
  steps(3);
  EXPECT_EQ(log.count(eng::LogLevel::Warning), 1);
  auto hit = world.raycast({0, 0, 0}, {0, 0, 1});
  ASSERT_TRUE(hit);  // where it was last known
  EXPECT_NEAR(hit->distance, 9.5f, 1e-3f);
}

// Crates dropped turned on terrain settle flat on it, neither sunk into the
// triangles nor floating above them, and stay put.
TEST_F(Bodies, BoxesComeToRestOnTheTerrain) {
  struct Case {
    float slope;  // degrees, rising along +X
    float yaw, roll;
  };
  for (Case c : {Case{0, 0, 0}, Case{10, 30, 0}, Case{10, 45, 35}}) {
    for (auto* o : engine.active_scene().root_objects()) engine.destroy(*o);
    frames(1);
    float rise = std::tan(c.slope * eng::kDeg2Rad);
    auto& t = terrain({-20, 0, -20}, 41, 40.0f, [&](float x, float) { return 5.0f + rise * x; });
    auto& crate =
        box("Crate", {0.3f, t.height_at(0.3f, 0.2f) + 1.5f, 0.2f}, {0.8f, 0.8f, 0.8f}, true);
    crate.transform().set_rotation(eng::quat_from_euler(Vec3(0, c.yaw, c.roll)));
    steps(150);
    Vec3 p = crate.transform().position();
    float expected = t.height_at(p.x, p.z) + 0.4f / std::cos(c.slope * eng::kDeg2Rad);
    EXPECT_NEAR(p.y, expected, 0.02f) << c.slope << " " << c.yaw << " " << c.roll;
    EXPECT_LT(crate.get_component<eng::Rigidbody>()->speed(), 0.05f) << c.slope << " " << c.yaw;
  }
}

// Props dropped from 1.5 m come to rest on the terrain's surface whichever
// side of the pair Bullet puts the ground on (it follows the order things
// joined the world), as a body's only collider or one shape of several, on
// a slope and in a V-shaped gully where they lean on two faces at once, and
// stay put at the slow-motion camera's step. A ball is not knocked rolling
// by the edges between the ground's flat triangles.
TEST_F(Bodies, PropsRestOnTheTerrainWhateverTheShapeAndPairing) {
  struct Case {
    const char* what;
    bool sphere;
    bool before_terrain;  // joins the world first
    float slope;          // degrees rising along +X; 0 with `gully`: the gully's sides
    bool gully;           // the ground falls toward x = 0 at 1 in 2 from both sides
    Vec3 centre;          // the collider's centre on its body
  };
  const Case cases[] = {
      {"ball", true, false, 0, false, {}},
      {"ball joined first", true, true, 0, false, {}},
      {"ball in a gully", true, false, 0, true, {}},
      {"crate joined first on a slope", false, true, 10, false, {}},
      {"crate off its body's centre", false, false, 10, false, {0, 0.5f, 0.2f}},
      {"crate in a gully", false, false, 0, true, {}},
  };
  for (const Case& c : cases) {
    for (auto* o : engine.active_scene().root_objects()) engine.destroy(*o);
    frames(1);
    float rise = std::tan(c.slope * eng::kDeg2Rad);
    auto ground_at = [&](float x) { return 5.0f + (c.gully ? 0.5f * std::fabs(x) : rise * x); };
    eng::GameObject* prop = nullptr;
    eng::Collider* shape = nullptr;
    auto make_prop = [&] {
      prop = &make("Prop");
      if (c.sphere) {
        auto& ball = prop->add_component<eng::SphereCollider>();
        ball.set_radius(0.4f);
        shape = &ball;
      } else {
        auto& crate = prop->add_component<eng::BoxCollider>();
        crate.set_size(Vec3(0.8f));
        shape = &crate;
      }
      shape->set_center(c.centre);
      prop->transform().set_position(Vec3(0, ground_at(0) + 1.5f, 0.3f) - c.centre);
      prop->add_component<eng::Rigidbody>();
    };
    if (c.before_terrain) make_prop();
    // Corner at x = -20: x = 0 is a grid line, the gully's floor.
    terrain({-20, 0, -20}, 41, 40.0f, [&](float x, float) { return ground_at(x - 20.0f); });
    if (!c.before_terrain) make_prop();
    steps(150);
    Vec3 at = shape->bounds().center();
    float a = std::atan(c.gully ? 0.5f : rise);
    // A ball touches the slope (or both sides) r / cos a above the ground
    // under its centre; a crate lies flat on a slope, or with its lower
    // edges on the gully's sides.
    float expected = c.gully ? (c.sphere ? 5.0f + 0.4f / std::cos(a) : 5.0f + 0.5f * 0.4f + 0.4f)
                             : ground_at(at.x) + 0.4f / std::cos(a);
    EXPECT_NEAR(at.y, expected, 0.02f) << c.what;
    if (c.gully) EXPECT_NEAR(at.x, 0.0f, 0.02f) << c.what;
    if (c.sphere) EXPECT_NEAR(at.z, 0.3f, 0.02f) << c.what << ": it stays where it fell";
    auto* rb = prop->get_component<eng::Rigidbody>();
    EXPECT_LT(rb->speed(), 0.05f) << c.what;
    steps(1000, 0.0002f);
    EXPECT_NEAR(shape->bounds().center().y, at.y, 0.01f) << c.what << " in slow motion";
    EXPECT_LT(rb->speed(), 0.05f) << c.what << " in slow motion";
  }
}

// Crates and balls sent sliding and rolling across flat terrain cross the
// edges between its triangles without being kicked up or aside.
TEST_F(Bodies, PropsCrossTheTerrainsTrianglesSmoothly) {
  terrain({-50, 0, -50}, 101, 100.0f, [](float, float) { return 5.0f; });
  struct Case {
    bool sphere;
    Vec3 velocity;
  };
  for (Case c : {Case{false, {6, 0, 2}}, Case{false, {-3, 0, 5}}, Case{true, {6, 0, 2}},
                 Case{true, {-3, 0, 5}}}) {
    auto& prop = make("Prop");
    prop.transform().set_position({0, 5.4f, 0});
    if (c.sphere)
      prop.add_component<eng::SphereCollider>().set_radius(0.4f);
    else
      prop.add_component<eng::BoxCollider>().set_size(Vec3(0.8f));
    auto& rb = prop.add_component<eng::Rigidbody>();
    steps(10);
    rb.set_velocity(c.velocity);
    Vec3 heading = glm::normalize(c.velocity);
    float highest = 0, aside = 0;
    for (int i = 0; i < 100; ++i) {
      steps(1);
      Vec3 p = prop.transform().position();
      highest = std::max(highest, p.y);
      aside = std::max(aside, glm::length(glm::cross(heading, Vec3(p.x, 0, p.z))));
      if (!c.sphere) {
        EXPECT_GT(prop.transform().up().y, 0.999f) << "crate tipped at step " << i;
      }
    }
    std::string what = c.sphere ? "ball" : "crate";
    EXPECT_LT(highest, 5.42f) << what;
    EXPECT_LT(aside, 0.05f) << what;
    engine.destroy(prop);
    frames(1);
  }
}

}  // namespace

namespace {

class Surfaces : public test::PhysicsTest {};

TEST_F(Surfaces, FrictionAndSleepThresholdsAreSettings) {
  auto& g = ground();
  auto& ice = box("Ice", {0, 0.5f, 0}, {1, 1, 1}, true);
  auto& rubber = box("Rubber", {0, 0.5f, 10}, {1, 1, 1}, true);
  auto& wake = box("Restless", {0, 0.5f, 20}, {1, 1, 1}, true);
  auto& ice_rb = *ice.get_component<eng::Rigidbody>();
  auto& rubber_rb = *rubber.get_component<eng::Rigidbody>();
  auto& wake_rb = *wake.get_component<eng::Rigidbody>();
  EXPECT_EQ(ice_rb.friction(), 0.6f);  // the engine's defaults
  EXPECT_EQ(ice_rb.sleep_linear_threshold(), 0.05f);
  EXPECT_EQ(g.get_component<eng::BoxCollider>()->friction(), 0.6f);
  g.get_component<eng::BoxCollider>()->set_friction(1.0f);
  ice_rb.set_friction(0.0f);
  rubber_rb.set_friction(1.0f);
  wake_rb.set_sleep_thresholds(0.0f, 0.0f);
  for (auto* rb : {&ice_rb, &rubber_rb}) rb->set_velocity({6, 0, 0});
  steps(200);  // four seconds: stopped within one, asleep two after
  // Without friction the ice block keeps its speed; rubber on rubber stops
  // after v^2 / (2 g) = 1.8 m (and a little while it settles).
  EXPECT_NEAR(ice_rb.velocity().x, 6.0f, 0.05f);
  EXPECT_LT(rubber.transform().position().x, 2.5f);
  EXPECT_NEAR(rubber_rb.velocity().x, 0.0f, 0.01f);
  EXPECT_TRUE(rubber_rb.is_sleeping());
  EXPECT_FALSE(wake_rb.is_sleeping());  // thresholds of 0: never asleep

  eng::LogCapture log;
  ice_rb.set_friction(-1.0f);
  ice_rb.set_restitution(1.5f);
  ice_rb.set_sleep_thresholds(std::nanf(""), 0.1f);
  g.get_component<eng::BoxCollider>()->set_friction(eng::kInfinity);
  EXPECT_EQ(log.count(eng::LogLevel::Warning), 4);
  EXPECT_EQ(ice_rb.friction(), 0.0f);
  EXPECT_EQ(ice_rb.sleep_linear_threshold(), 0.0f + 0.05f);
}

}  // namespace
