// The kit's navigation controller walking animals over a small baked mesh.
#include <cmath>
#include <limits>

#include "animal_fixture.h"
#include "engine/nav/nav_mesh_agent.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class AnimalNavigatorTest : public test::AnimalTest {};

TEST_F(AnimalNavigatorTest, WalksToItsTargetRaisesArrivalThenWandersNearHome) {
  auto z = spawn({-8, 0, 0});
  z.legs.set_wander_radius(5.0f);
  z.legs.set_wander_pause(0.5f, 0.5f);
  int arrivals = 0;
  z.legs.on_arrived.subscribe([&] { ++arrivals; });
  ASSERT_TRUE(z.legs.set_target(glm::vec3(8, 0, 0)));
  EXPECT_TRUE(z.legs.has_target());
  EXPECT_FALSE(z.legs.wandering());

  ASSERT_TRUE(run_until([&] { return arrivals > 0; }, 15));
  EXPECT_EQ(arrivals, 1);
  EXPECT_LT(distance_xz(z.object.transform().position(), {8, 0, 0}), 0.6f);
  EXPECT_FALSE(z.legs.has_target());

  // Wandering was off: it stays.
  frames(120);
  EXPECT_FALSE(z.legs.has_target());
  EXPECT_LT(distance_xz(z.object.transform().position(), {8, 0, 0}), 0.6f);

  // On, it roams on its own after the pause, around its home (where it started).
  z.legs.wander = true;
  frames(20);
  EXPECT_FALSE(z.legs.has_target());  // still pausing
  ASSERT_TRUE(run_until([&] { return z.legs.wandering(); }, 2));
  const glm::vec3 picked = z.legs.destination();
  EXPECT_LE(distance_xz(picked, z.legs.home()), 5.0f + 0.3f);
  EXPECT_NEAR(z.legs.home().x, -8.0f, 1e-3f);
  // It walks there, arrives, and picks another place.
  ASSERT_TRUE(run_until([&] { return arrivals == 2; }, 15));
  EXPECT_LT(distance_xz(z.object.transform().position(), picked), 0.6f);
  ASSERT_TRUE(run_until([&] { return z.legs.wandering(); }, 2));
  EXPECT_GT(distance_xz(z.legs.destination(), picked), 0.01f);
}

TEST_F(AnimalNavigatorTest, AnArrivalHandlerCanSendItOnAtOnce) {
  auto z = spawn({-8, 0, 0});
  z.legs.wander = true;
  z.legs.set_wander_pause(0.0f, 0.0f);
  int arrivals = 0;
  z.legs.on_arrived.subscribe([&] {
    if (++arrivals == 1) z.legs.set_target(glm::vec3(-8, 0, 6));
  });
  ASSERT_TRUE(z.legs.set_target(glm::vec3(-8, 0, -6)));
  ASSERT_TRUE(run_until([&] { return arrivals == 1; }, 10));
  // The kit does not wander off over the handler's choice.
  EXPECT_TRUE(z.legs.has_target());
  EXPECT_FALSE(z.legs.wandering());
  ASSERT_TRUE(run_until([&] { return arrivals == 2; }, 10));
  EXPECT_LT(distance_xz(z.object.transform().position(), {-8, 0, 6}), 0.6f);
}

TEST_F(AnimalNavigatorTest, FollowsAnObjectThatMovesAndLetsGoOfOneDestroyed) {
  auto z = spawn({-10, 0, -10});
  z.animal.set_run_speed(6.0f);
  z.legs.set_running(true);
  auto& prey = make("prey");
  prey.transform().set_position({0, 0, -10});
  int arrivals = 0;
  z.legs.on_arrived.subscribe([&] { ++arrivals; });
  ASSERT_TRUE(z.legs.set_target(prey.transform()));
  EXPECT_EQ(z.legs.target(), &prey);
  frames(30);
  prey.transform().set_position({0, 0, 10});  // it runs off
  ASSERT_TRUE(run_until([&] { return arrivals > 0; }, 15));
  EXPECT_LT(distance_xz(z.object.transform().position(), {0, 0, 10}), 0.6f);
  EXPECT_EQ(z.legs.target(), nullptr);

  // A target destroyed on the way is let go and the animal stops.
  auto& other = make("other");
  other.transform().set_position({10, 0, 10});
  ASSERT_TRUE(z.legs.set_target(other));
  frames(30);
  engine.destroy(other);
  frames(60);
  EXPECT_FALSE(z.legs.has_target());
  EXPECT_LT(glm::length(z.legs.agent()->velocity()), 0.05f);
  EXPECT_EQ(arrivals, 1);
}

TEST_F(AnimalNavigatorTest, ClearTargetStopsIt) {
  auto z = spawn({-10, 0, 0});
  ASSERT_TRUE(z.legs.set_target(glm::vec3(10, 0, 0)));
  frames(60);
  ASSERT_GT(z.animal.motion_speed(), 1.0f);
  z.legs.clear_target();
  EXPECT_FALSE(z.legs.has_target());
  frames(60);
  const glm::vec3 held = z.object.transform().position();
  EXPECT_LT(held.x, 0.0f);
  frames(60);
  EXPECT_LT(glm::distance(z.object.transform().position(), held), 0.01f);
  EXPECT_FALSE(z.animal.walking());
  EXPECT_LT(z.animal.motion_speed(), 0.05f);
}

// Each gait moves the animal at its own speed, and the motion the animal
// reports follows what it actually does.
TEST_F(AnimalNavigatorTest, GaitsSetTheSpeedAndTheReportedMotionFollowsIt) {
  struct Case {
    kit::Gait gait;
    float speed;
  };
  const Case cases[] = {{kit::Gait::Walk, 1.2f}, {kit::Gait::Trot, 2.5f}, {kit::Gait::Run, 5.0f}};
  float z_row = -12;
  for (const Case& c : cases) {
    auto z = spawn({-15, 0, z_row});
    z.animal.set_walk_speed(1.2f);
    z.animal.set_trot_speed(2.5f);
    z.animal.set_run_speed(5.0f);
    z.legs.set_gait(c.gait);
    z.legs.agent()->set_acceleration(50.0f);
    EXPECT_FALSE(z.animal.walking());
    ASSERT_TRUE(z.legs.set_target(glm::vec3(15, 0, z_row)));
    frames(60);
    EXPECT_FLOAT_EQ(z.legs.agent()->speed(), c.speed);
    EXPECT_NEAR(z.animal.motion_speed(), c.speed, 0.1f) << int(c.gait);
    EXPECT_TRUE(z.animal.walking());
    // Faster mid-way: the agent takes the new gait.
    z.legs.set_running(true);
    frames(30);
    EXPECT_NEAR(z.animal.motion_speed(), 5.0f, 0.1f) << int(c.gait);
    z.legs.clear_target();
    frames(60);
    EXPECT_FALSE(z.animal.walking());
    z_row += 6;
  }
}

TEST_F(AnimalNavigatorTest, TheAgentIsSizedFromTheBody) {
  auto z = spawn({0, 0, 0});
  z.animal.set_body_size({1.0f, 2.5f, 3.0f});
  z.object.transform().set_local_scale(glm::vec3(0.5f));
  frames(1);
  EXPECT_NEAR(z.legs.agent()->radius(), 0.25f * (1.0f + 3.0f) * 0.5f, 1e-4f);
  EXPECT_NEAR(z.legs.agent()->height(), 1.25f, 1e-4f);
  EXPECT_FLOAT_EQ(z.legs.agent()->angular_speed(), z.animal.turn_speed());
}

TEST_F(AnimalNavigatorTest, BadTargetsAreLoggedAndTheAnimalStaysPut) {
  auto z = spawn({0, 0, 0});
  auto& floating = make("floating");
  floating.transform().set_position({kNaN, 0, 0});
  struct Case {
    const char* what;
    std::function<bool()> give;
    const char* said;
  };
  const Case cases[] = {
      {"NaN point", [&] { return z.legs.set_target(glm::vec3(kNaN, 0, 1)); }, "not a finite point"},
      {"infinite point",
       [&] { return z.legs.set_target(glm::vec3(0, 0, std::numeric_limits<float>::infinity())); },
       "not a finite point"},
      {"off the mesh", [&] { return z.legs.set_target(glm::vec3(100, 0, 100)); }, "off the navigation mesh"},
      {"far below", [&] { return z.legs.set_target(glm::vec3(0, -50, 0)); }, "off the navigation mesh"},
      {"null object", [&] { return z.legs.set_target(static_cast<eng::Transform*>(nullptr)); },
       "without a target"},
      {"object at NaN", [&] { return z.legs.set_target(floating); }, "not a finite point"},
  };
  for (const Case& c : cases) {
    // Walking somewhere first: bad input stops it where it is.
    ASSERT_TRUE(z.legs.set_target(glm::vec3(5, 0, 5)));
    frames(10);
    eng::LogCapture log;
    EXPECT_FALSE(c.give()) << c.what;
    EXPECT_TRUE(log.contains(c.said, eng::LogLevel::Error)) << c.what;
    EXPECT_FALSE(z.legs.has_target()) << c.what;
    frames(60);
    const glm::vec3 p = z.object.transform().position();
    frames(30);
    EXPECT_LT(glm::distance(z.object.transform().position(), p), 0.01f) << c.what;
  }
}

TEST_F(AnimalNavigatorTest, AnAnimalOffTheMeshRefusesTargets) {
  eng::LogCapture log;
  auto z = spawn({100, 0, 100});
  EXPECT_FALSE(z.legs.set_target(glm::vec3(0, 0, 0)));
  EXPECT_TRUE(log.contains("not on the navigation mesh", eng::LogLevel::Error));
  frames(30);
  EXPECT_EQ(z.object.transform().position(), glm::vec3(100, 0, 100));
}

TEST_F(AnimalNavigatorTest, ATargetGivenBeforeTheSceneRunsIsWalkedToOnTheFirstFrames) {
  // A template object built outside the running scene, then placed.
  eng::Scene prefab_scene("prefabs");
  auto& t = prefab_scene.create("Gazelle");
  t.add_component<kit::Animal>();
  auto& t_legs = t.add_component<kit::AnimalNavigator>();
  t_legs.wander = false;
  EXPECT_TRUE(t_legs.set_target(glm::vec3(0, 0, 5)));  // kept, not copied
  auto& g = engine.instantiate(t, glm::vec3(0, 0, -5), glm::quat(1, 0, 0, 0));
  auto* legs = g.get_component<kit::AnimalNavigator>();
  EXPECT_FALSE(legs->has_target());
  // On a disabled agent the target waits until the agent is back in the crowd.
  legs->agent()->set_enabled(false);
  ASSERT_TRUE(legs->set_target(glm::vec3(0, 0, 5)));
  frames(30);
  EXPECT_NEAR(g.transform().position().z, -5.0f, 0.01f);
  legs->agent()->set_enabled(true);
  EXPECT_TRUE(run_until([&] { return !legs->has_target(); }, 10));
  EXPECT_NEAR(g.transform().position().z, 5.0f, 0.6f);
}

// A calm animal moved by the game: the kit leaves the agent alone but still
// reports the motion, and the hook runs before its steering every frame.
class HookedNavigator : public kit::AnimalNavigator {
 public:
  int hooks = 0;
  bool had_target_at_hook = false;

 protected:
  void before_steering() override {
    ++hooks;
    had_target_at_hook = has_target();
  }
};

TEST_F(AnimalNavigatorTest, SkipSteeringLeavesTheMovingToTheGame) {
  auto& o = make("Buffalo");
  o.transform().set_position({-10, 0, 0});
  auto& animal = o.add_component<kit::Animal>();
  auto& legs = o.add_component<HookedNavigator>();
  legs.wander = false;
  frames(1);
  const int before = legs.hooks;
  frames(10);
  EXPECT_EQ(legs.hooks, before + 10);

  legs.skip_steering = true;
  ASSERT_TRUE(legs.set_target(glm::vec3(10, 0, 0)));
  frames(60);
  EXPECT_TRUE(legs.had_target_at_hook);
  EXPECT_NEAR(o.transform().position().x, -10.0f, 0.01f);  // the kit did not steer
  EXPECT_FALSE(animal.walking());

  // The game walks it by hand at 2 m/s: that is what the animal reports.
  for (int i = 0; i < 30; ++i) {
    o.transform().translate({2.0f / 60.0f, 0, 0}, eng::Space::World);
    frames(1);
  }
  EXPECT_TRUE(animal.walking());
  EXPECT_NEAR(animal.motion_speed(), 2.0f, 0.1f);
  // A jump is not a speed.
  o.transform().set_position({5, 0, 5});
  frames(1);
  EXPECT_LT(animal.motion_speed(), 0.01f);

  // Steering again, it goes on to the kept target.
  legs.skip_steering = false;
  EXPECT_TRUE(run_until([&] { return !legs.has_target(); }, 10));
  EXPECT_LT(distance_xz(o.transform().position(), {10, 0, 0}), 0.6f);
}

TEST_F(AnimalNavigatorTest, DebugSwitchTellsWhatItDoes) {
  auto z = spawn({0, 0, 0});
  z.legs.debug = true;
  eng::LogCapture log;
  ASSERT_TRUE(z.legs.set_target(glm::vec3(2, 0, 0)));
  ASSERT_TRUE(run_until([&] { return !z.legs.has_target(); }, 5));
  EXPECT_TRUE(log.contains("walking to", eng::LogLevel::Info));
  EXPECT_TRUE(log.contains("arrived", eng::LogLevel::Info));
  z.legs.debug = false;
  log.clear();
  ASSERT_TRUE(z.legs.set_target(glm::vec3(0, 0, 0)));
  ASSERT_TRUE(run_until([&] { return !z.legs.has_target(); }, 5));
  EXPECT_EQ(log.count(eng::LogLevel::Info), 0);
}

}  // namespace
