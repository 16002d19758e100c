// Crowd agents and obstacles walking the mesh.
#include <functional>

#include "engine/nav/nav_mesh_obstacle.h"
#include "engine/render/mesh_data.h"
#include "nav_fixture.h"

namespace {

// A wall across the field at z = 0 from x = -6 to 6.
eng::NavGeometry walled() {
  // The box is given by its centre and half extents, so this one spans x -6 to 6, y 0 to 2 and z
  // -0.5 to 0.5. The field reaches 20 m each way, which leaves both ends open to walk round.
  eng::NavGeometry g = test::flat_ground();
  g.add_box({0, 1, 0}, {6, 1, 0.5f});
  return g;
}

// A wall across the whole field with a 2 m gap in its middle.
eng::NavGeometry gapped() {
  eng::NavGeometry g = test::flat_ground();
  // The two boxes cover x -21 to -1 and x 1 to 21. Each overhangs the field's edge at 20 by 1 m,
  // so the gap is the only way across.
  g.add_box({-11, 1, 0}, {10, 1, 0.5f});
  g.add_box({11, 1, 0}, {10, 1, 0.5f});
  return g;
}

// Adds nothing to the fixture but a suite name. Each test gets its own engine and Navigation
// service, with no mesh until it bakes one, so the bake comes first in the tests below.
class NavAgentTest : public test::NavTest {};

TEST_F(NavAgentTest, WalksAroundAWallToItsDestination) {
  ASSERT_TRUE(nav.bake(walled()));
  auto& a = agent_at({0, 0, -5});
  ASSERT_TRUE(a.is_on_nav_mesh());
  EXPECT_EQ(a.remaining_distance(), 0.0f);
  ASSERT_TRUE(a.set_destination({0, 0, 5}));
  // The request is answered during a frame, so the path is looked at only after one has run.
  frames(1);
  EXPECT_TRUE(a.has_path());
  EXPECT_FALSE(a.path_pending());
  // Round the wall's end, an agent radius clear of it: about 2 * sqrt(6.5² + 5²).
  const float start = a.remaining_distance();
  // The straight line through the wall would be 10 m, so the lower bound shows that the path goes
  // round. With corners near z = -1 and z = 1 the route is about 2 * sqrt(6.5² + 4²) + 2 = 17.3 m.
  EXPECT_GT(start, 15.0f);
  EXPECT_LT(start, 18.0f);

  glm::vec3 prev = a.transform().position();
  float walked = 0;
  bool crossed_outside = false;
  float last_remaining = start;
  bool arrived = run_until(
      [&] {
        glm::vec3 p = a.transform().position();
        // A change of sign in z marks the frame that passes the wall's line, and x at that moment
        // tells whether it happened beyond the wall's end. A later crossing would overwrite the
        // answer.
        if ((prev.z < 0) != (p.z < 0)) crossed_outside = std::abs(p.x) > 6.0f;
        walked += glm::distance(prev, p);
        prev = p;
        const float r = a.remaining_distance();
        EXPECT_LE(r, last_remaining + 0.05f);  // never grows on an open field
        last_remaining = r;
        return r < 0.1f;
      },
      15);
  ASSERT_TRUE(arrived);
  EXPECT_TRUE(crossed_outside);
  // The sum of the steps taken must match the length promised at the start, which rules out both a
  // shortcut and a wandering walk.
  EXPECT_NEAR(walked, start, 1.0f);
  EXPECT_LT(glm::distance(a.transform().position(), a.destination()), 0.1f);
  EXPECT_LT(glm::distance(a.destination(), glm::vec3(0, 0, 5)), 0.25f);  // on the mesh, a cell above
  // The object faces the way it walked last (towards +x on the far side, then +z).
  EXPECT_GT(glm::dot(a.transform().forward(), glm::vec3(0, 0, 1)), 0.0f);
  frames(60);  // and it comes to rest
  EXPECT_FALSE(a.has_path());
  EXPECT_LT(glm::length(a.velocity()), 0.05f);
}

TEST_F(NavAgentTest, SpeedStoppingDistanceAndBraking) {
  ASSERT_TRUE(nav.bake(test::flat_ground()));
  auto& a = agent_at({-10, 0, 0}, "a");
  a.set_speed(2.0f);
  // At 100 m/s² the agent reaches 2 m/s in 0.02 s, so the speed read after one second is a steady
  // walking speed. It has then covered about 2 of its 20 m and is far from stopping.
  a.set_acceleration(100.0f);
  a.set_stopping_distance(3.0f);
  ASSERT_TRUE(a.set_destination({10, 0, 0}));
  frames(60);
  EXPECT_NEAR(glm::length(a.velocity()), 2.0f, 0.05f);
  // The path is dropped once the agent is within its stopping distance, so the loss of the path is
  // the sign of arrival here. The 17 m to x = 7 take about 8.5 s of the 15 allowed.
  ASSERT_TRUE(run_until([&] { return !a.has_path(); }, 15));
  frames(30);
  EXPECT_NEAR(a.transform().position().x, 7.0f, 0.3f);  // stopped 3 m short

  // Without braking it keeps full speed until the stopping distance.
  auto& b = agent_at({-10, 0, 5}, "b");
  // The second agent walks its own lane at z = 5, so the first one, at rest near x = 7 on z = 0,
  // is not in its way.
  b.set_auto_braking(false);
  b.set_acceleration(1000.0f);
  ASSERT_TRUE(b.set_destination({10, 0, 5}));
  float slowest_near_end = 100;
  ASSERT_TRUE(run_until(
      [&] {
        float x = b.transform().position().x;
        // One frame at 3.5 m/s covers about 0.06 m, so this 0.8 m window is sampled some 13 times.
        // The last 0.2 m are left out because the agent comes to its stop there.
        if (x > 9.0f && x < 9.8f) slowest_near_end = std::min(slowest_near_end, glm::length(b.velocity()));
        return !b.has_path();
      },
      15));
  EXPECT_GT(slowest_near_end, 3.0f);  // speed 3.5 all the way in
  frames(30);
  EXPECT_NEAR(b.transform().position().x, 10.0f, 0.2f);
}

TEST_F(NavAgentTest, StopHoldsTheAgentAndResumeWalksOn) {
  ASSERT_TRUE(nav.bake(test::flat_ground()));
  auto& a = agent_at({-10, 0, 0});
  // High acceleration also makes the stop short, so the speed is near zero well within the 30
  // frames that follow stop().
  a.set_acceleration(100.0f);
  ASSERT_TRUE(a.set_destination({10, 0, 0}));
  frames(30);
  a.stop();
  frames(30);
  EXPECT_TRUE(a.is_stopped());
  // Stopping is a pause: the velocity goes to zero while the path and the destination are kept.
  EXPECT_TRUE(a.has_path());
  EXPECT_LT(glm::length(a.velocity()), 0.01f);
  const float held = a.transform().position().x;
  frames(30);
  EXPECT_NEAR(a.transform().position().x, held, 0.01f);
  // The distance is still measured from where the agent stands. Held at x = -8, for example, it
  // would have 18 m left.
  EXPECT_NEAR(a.remaining_distance(), 10.0f - held, 0.1f);
  // No new destination is given, so the rest of the walk relies on the path kept through the stop.
  a.resume();
  EXPECT_TRUE(run_until([&] { return a.remaining_distance() < 0.1f; }, 10));
}

TEST_F(NavAgentTest, WarpAndMovingTheObjectByHandPlaceTheAgent) {
  ASSERT_TRUE(nav.bake(walled()));
  auto& a = agent_at({0, 0, -5});
  // The point is 2 m above the ground and on the other side of the wall. A warp drops the agent to
  // the mesh, keeps x and z, and needs no walkable route from the old place.
  ASSERT_TRUE(a.warp({3, 2, 8}));  // onto the mesh below
  EXPECT_NEAR(a.transform().position().y, 0.0f, 0.25f);
  EXPECT_NEAR(a.transform().position().z, 8.0f, 0.01f);
  ASSERT_TRUE(a.set_destination({3, 0, 12}));
  frames(2);
  // The walk is already under way when the object is moved 6 m aside. The agent has to take the
  // new position as its own and still reach the destination set before.
  a.transform().set_position({-3, 0, 8});  // moved by a script
  ASSERT_TRUE(run_until([&] { return a.remaining_distance() < 0.1f; }, 10));
  EXPECT_NEAR(a.transform().position().x, 3.0f, 0.1f);
}

TEST_F(NavAgentTest, AgentsLeaveTheCrowdWhenDisabledDeactivatedOrDestroyed) {
  ASSERT_TRUE(nav.bake(test::flat_ground()));
  auto& a = agent_at({-10, 0, -5}, "a");
  auto& b = agent_at({-10, 0, 0}, "b");
  auto& c = agent_at({-10, 0, 5}, "c");
  for (auto* x : {&a, &b, &c}) ASSERT_TRUE(x->set_destination({10, 0, x->transform().position().z}));
  frames(20);
  ASSERT_EQ(nav.crowd_size(), 3);

  // There are three ways out of the crowd: the component is disabled, its object is deactivated,
  // or the object is destroyed. The count is read with no frame in between, so each must take
  // effect at once. Nothing below uses c again.
  a.set_enabled(false);
  b.game_object().set_active(false);
  engine.destroy(c.game_object());
  EXPECT_EQ(nav.crowd_size(), 0);
  const float ax = a.transform().position().x;
  frames(30);
  // The comparison is exact because nothing may write the transform of an agent that has left the
  // crowd.
  EXPECT_EQ(a.transform().position().x, ax);  // a disabled agent does not move
  EXPECT_FALSE(a.is_on_nav_mesh());
  EXPECT_FALSE(a.has_path());

  // Back in, where it stands, without its old path.
  a.set_enabled(true);
  b.game_object().set_active(true);
  // Only a and b come back, again without a frame in between.
  EXPECT_EQ(nav.crowd_size(), 2);
  EXPECT_TRUE(a.is_on_nav_mesh());
  EXPECT_FALSE(a.has_path());
  frames(30);
  EXPECT_NEAR(a.transform().position().x, ax, 0.01f);
  EXPECT_TRUE(a.set_destination({10, 0, -5}));
  EXPECT_TRUE(run_until([&] { return a.remaining_distance() < 0.1f; }, 15));
}

TEST_F(NavAgentTest, AnEnabledObstacleBlocksTheGapAndADisabledOneLetsAgentsThrough) {
  ASSERT_TRUE(nav.bake(gapped()));
  auto& post = make("post");
  auto& obstacle = post.add_component<eng::NavMeshObstacle>();
  // A radius of 1 m fills the gap from x = -1 to 1, and the wall has no open ends, so there is no
  // way round the post.
  obstacle.radius = 1.0f;
  auto& a = agent_at({0, 0, -5});
  ASSERT_TRUE(a.set_destination({0, 0, 5}));
  // Unhindered, the 10 m would take about 3 s at the default 3.5 m/s, so five seconds are enough
  // to show that the agent is really held.
  frames(5 * 60);
  EXPECT_LT(a.transform().position().z, -0.5f);  // held in front of the post
  EXPECT_GT(a.remaining_distance(), 4.0f);

  // The destination is not set again: the agent must go on by itself once the way is free.
  obstacle.set_enabled(false);
  EXPECT_TRUE(run_until([&] { return a.remaining_distance() < 0.1f; }, 10));

  // Back on and back in the gap, it holds the walk home; carried aside, it frees it.
  obstacle.set_enabled(true);
  ASSERT_TRUE(a.set_destination({0, 0, -5}));
  frames(5 * 60);
  EXPECT_GT(a.transform().position().z, 0.5f);
  // This is well to the side of the line x = 0 that the agent walks, and the obstacle is still
  // enabled, so it must block where its object stands now and not where it stood before.
  post.transform().set_position({6, 0, 3});
  EXPECT_TRUE(run_until([&] { return a.remaining_distance() < 0.1f; }, 10));
}

TEST_F(NavAgentTest, TwoHundredAgentsShareTheCrowd) {
  ASSERT_TRUE(nav.bake(test::flat_ground()));
  std::vector<eng::NavMeshAgent*> agents;
  for (int i = 0; i < 200; ++i) {
    // Twenty columns and ten rows at 1.5 m spacing fill x from -15 to 13.5 and z from -15 to -1.5.
    // Agent 25, for example, is in column 5 of row 1, at (-7.5, -13.5).
    auto& a = agent_at({-15.0f + (i % 20) * 1.5f, 0, -15.0f + (i / 20) * 1.5f});
    agents.push_back(&a);
    // Each goal is the start mirrored through the origin, which sends the whole crowd through the
    // middle of the field at once.
    ASSERT_TRUE(a.set_destination({-a.transform().position().x, 0, -a.transform().position().z}));
  }
  frames(120);
  EXPECT_EQ(nav.crowd_size(), 200);
  // Arrival is not asked for in such a crush. Every agent must only keep a finite position within
  // the field, whose edge is 20 m from the centre.
  for (auto* a : agents) {
    glm::vec3 p = a->transform().position();
    ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.z));
    ASSERT_LE(std::max(std::abs(p.x), std::abs(p.z)), 20.0f);
  }
}

TEST_F(NavAgentTest, LeapsAGapOverALink) {
  // Two banks, x < -2 and x > 2, joined only by a link.
  eng::NavGeometry g;
  // Ten samples 2 m apart span 18 m in x and 21 samples span 40 m in z. The banks therefore cover
  // x -20 to -2 and x 2 to 20, with 4 m of nothing between them.
  const std::vector<float> flat(10 * 21, 0.0f);
  g.add_heightfield(flat, 10, 21, 2.0f, {-20, 0, -20});
  g.add_heightfield(flat, 10, 21, 2.0f, {2, 0, -20});
  // Copied before the link is added, so the two geometries differ in the link alone.
  eng::NavGeometry unlinked = g;
  ASSERT_TRUE(g.add_link({{-3.2f, 0, 0}, {3.2f, 0, 0}}));  // on the ground
  ASSERT_TRUE(nav.bake(unlinked));
  // Without the link a search may give no path or one that ends on the near bank. Either will do,
  // as long as it does not reach the far side.
  EXPECT_TRUE(nav.find_path({-10, 0, 0}, {10, 0, 0}).empty() ||
              nav.find_path({-10, 0, 0}, {10, 0, 0}).back().x < 0);
  ASSERT_TRUE(nav.bake(g));
  auto& a = agent_at({-10, 0, 0});
  ASSERT_TRUE(a.set_destination({10, 0, 0}));
  bool leapt = false;
  ASSERT_TRUE(run_until(
      [&] {
        // The agent is on the link for only part of the walk, so the flag is kept once it has been
        // seen.
        leapt = leapt || a.is_on_off_mesh_link();
        return a.remaining_distance() < 0.1f;
      },
      15));
  EXPECT_TRUE(leapt);
  EXPECT_NEAR(a.transform().position().x, 10.0f, 0.1f);
}

TEST_F(NavAgentTest, AnAgentKeepsToTheAreasOfItsMask) {
  eng::NavGeometry g = test::flat_ground();
  // The outline is an 8 m square in x and z, followed by the lowest and highest y of the volume
  // and the area number.
  g.add_volume({{{-4, -4}, {4, -4}, {4, 4}, {-4, 4}}, -1.0f, 1.0f, 3});  // mud in the middle
  ASSERT_TRUE(nav.bake(g));
  auto& any = agent_at({-1, 0, -10}, "any ground");
  auto& dry = agent_at({1, 0, -10}, "dry feet");
  // The mask leaves out area 3, so this agent must walk round the square. The other keeps its
  // default mask and may go straight through; both straight lines, at x = -1 and x = 1, cross the
  // mud.
  dry.set_area_mask(eng::nav_area_mask("Default"));
  ASSERT_TRUE(any.set_destination({-1, 0, 10}));
  ASSERT_TRUE(dry.set_destination({1, 0, 10}));
  bool any_in_mud = false, dry_in_mud = false;
  // The test square is half a metre smaller on each side than the mud, so an agent that skirts the
  // edge is not counted as inside.
  auto in_mud = [](glm::vec3 p) { return std::abs(p.x) < 3.5f && std::abs(p.z) < 3.5f; };
  ASSERT_TRUE(run_until(
      [&] {
        any_in_mud = any_in_mud || in_mud(any.transform().position());
        dry_in_mud = dry_in_mud || in_mud(dry.transform().position());
        return any.remaining_distance() < 0.1f && dry.remaining_distance() < 0.1f;
      },
      20));
  EXPECT_TRUE(any_in_mud);
  EXPECT_FALSE(dry_in_mud);
}

// --- Bad input ----------------------------------------------------------------

TEST_F(NavAgentTest, BadInputIsLoggedAndTheAgentStays) {
  ASSERT_TRUE(nav.bake(test::flat_ground()));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    std::function<bool(eng::NavMeshAgent&, eng::Navigation&)> act;  // returns what the call returned
    const char* logged;
  };
  // Each act returns false when the call was refused. The setters return nothing, so those rows
  // compare the value with its default, 3.5 for speed and 0.5 for radius, and are true only if it
  // changed.
  const Case cases[] = {
      {"NaN destination", [&](auto& a, auto&) { return a.set_destination({nan, 0, 0}); }, "not a finite point"},
      {"infinite destination", [&](auto& a, auto&) { return a.set_destination({0, 0, inf}); }, "not a finite point"},
      {"destination off the mesh", [](auto& a, auto&) { return a.set_destination({500, 0, 500}); },
       "off the navigation mesh"},
      {"destination far below the mesh", [](auto& a, auto&) { return a.set_destination({0, -50, 0}); },
       "off the navigation mesh"},
      {"warp to NaN", [&](auto& a, auto&) { return a.warp({0, nan, 0}); }, "not finite"},
      {"warp off the mesh", [](auto& a, auto&) { return a.warp({-300, 0, 0}); }, "off the navigation mesh"},
      {"NaN speed", [&](auto& a, auto&) { a.set_speed(nan); return a.speed() != 3.5f; }, "speed nan refused"},
      {"negative radius", [](auto& a, auto&) { a.set_radius(-1); return a.radius() != 0.5f; }, "radius -1 refused"},
      {"sample at NaN",
       [&](auto&, auto& n) { return n.sample_position({nan, 0, 0}, 5).has_value(); }, "not a finite point"},
      {"sample with a negative distance",
       [](auto&, auto& n) { return n.sample_position({0, 0, 0}, -1).has_value(); }, "not a finite point"},
      {"path from infinity", [&](auto&, auto& n) { return !n.find_path({inf, 0, 0}, {0, 0, 0}).empty(); },
       "not finite"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto& a = agent_at({2, 0, 2}, c.what);
    a.set_acceleration(100);
    // With the goal at its own feet the agent is at rest, so any movement after the bad call must
    // come from that call.
    ASSERT_TRUE(a.set_destination({2, 0, 2}));  // already there: nothing to walk
    frames(2);
    const glm::vec3 before = a.transform().position();
    // Capturing starts after the setup, so only messages of the call under test can match.
    eng::LogCapture log;
    EXPECT_FALSE(c.act(a, nav));
    EXPECT_TRUE(log.contains(c.logged, eng::LogLevel::Error)) << (log.messages().empty() ? "" : log.messages()[0].text);
    frames(30);
    EXPECT_LT(glm::distance(a.transform().position(), before), 0.01f);
    // Every row puts its agent at the same spot, so the old one has to go before the next arrives.
    engine.destroy(a.game_object());
  }
}

TEST_F(NavAgentTest, AnAgentOffTheMeshIsToldSoAndStays) {
  ASSERT_TRUE(nav.bake(test::flat_ground()));
  // The capture is opened before the agent exists, so a warning given while it is being added is
  // caught as well.
  eng::LogCapture log;
  auto& a = agent_at({100, 0, 100});
  frames(1);
  EXPECT_TRUE(log.contains("is not on the navigation mesh", eng::LogLevel::Warning));
  EXPECT_FALSE(a.is_on_nav_mesh());
  // Being off the mesh is only a warning, but giving such an agent a destination fails and is
  // logged as an error.
  EXPECT_FALSE(a.set_destination({0, 0, 0}));
  EXPECT_TRUE(log.contains("set_destination ignored", eng::LogLevel::Error));
  frames(30);
  EXPECT_EQ(a.transform().position(), glm::vec3(100, 0, 100));
  EXPECT_EQ(a.velocity(), glm::vec3(0));
  // Carried onto the mesh, it can walk.
  a.transform().set_position({0, 0, 0});
  // One frame lets the agent notice its new position and join the mesh.
  frames(1);
  EXPECT_TRUE(a.is_on_nav_mesh());
  EXPECT_TRUE(a.set_destination({3, 0, 0}));
}

TEST(NavBadGeometry, DegenerateShapesAndEmptyBakesAreRefused) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    std::function<bool(eng::NavGeometry&)> add;
    const char* logged;
  };
  const Case cases[] = {
      {"zero-size box", [](auto& g) { return g.add_box({0, 0, 0}, {1, 0, 1}); }, "box"},
      {"box at NaN", [&](auto& g) { return g.add_box({nan, 0, 0}, {1, 1, 1}); }, "box"},
      {"heightfield of one point", [](auto& g) { return g.add_heightfield({1.0f}, 1, 1, 1.0f); }, "heightfield"},
      {"heightfield with too few heights",
       [](auto& g) { return g.add_heightfield({0, 0, 0}, 2, 2, 1.0f); }, "heightfield"},
      {"heightfield with a zero cell", [](auto& g) { return g.add_heightfield({0, 0, 0, 0}, 2, 2, 0.0f); },
       "heightfield"},
      {"empty mesh", [](auto& g) { return g.add_mesh(eng::MeshData{}, glm::mat4(1)); }, "no triangles"},
      {"link to NaN", [&](auto& g) { return g.add_link({{0, 0, 0}, {nan, 0, 0}}); }, "link"},
      {"link of no radius", [](auto& g) { return g.add_link({{0, 0, 0}, {1, 0, 0}, 0.0f}); }, "link"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    eng::NavGeometry g;
    eng::LogCapture log;
    // A refused shape must leave the geometry as it was. Links are kept in a list of their own, so
    // that list is checked too.
    EXPECT_FALSE(c.add(g));
    EXPECT_TRUE(g.empty());
    EXPECT_TRUE(g.links.empty());
    EXPECT_TRUE(log.contains(c.logged, eng::LogLevel::Warning));
  }

  // A NaN height drops the cells around it, and the rest still bakes.
  std::vector<float> heights(11 * 11, 0.0f);
  // Row 5, column 5 is the middle sample, which lies at -10 + 5 * 2 = 0 on both axes.
  heights[5 * 11 + 5] = nan;
  eng::NavGeometry holed;
  EXPECT_TRUE(holed.add_heightfield(heights, 11, 11, 2.0f, {-10, 0, -10}));
  // The 11 x 11 samples make 100 cells of two triangles each. The bad sample is a corner of four
  // cells, so 192 triangles are left.
  EXPECT_EQ(holed.triangles.size(), 2u * (100 - 4));

  eng::Engine engine;
  auto& nav = engine.add_service<eng::Navigation>(engine, test::test_options());
  eng::LogCapture log;
  EXPECT_TRUE(nav.bake(holed));
  // The dropped cells leave a hole from -2 to 2 on both axes, so the nearest ground is out of
  // reach of a 0.5 m search from the origin.
  EXPECT_FALSE(nav.sample_position({0, 0, 0}, 0.5f).has_value());
  EXPECT_TRUE(nav.sample_position({-6, 0, -6}, 0.5f).has_value());

  // A bake that fails does not keep the mesh of the one before: the service is left without any.
  EXPECT_FALSE(nav.bake(eng::NavGeometry{}));
  EXPECT_TRUE(log.contains("nothing to bake", eng::LogLevel::Warning));
  EXPECT_FALSE(nav.has_mesh());
  EXPECT_FALSE(nav.sample_position({0, 0, 0}, 5).has_value());

  // A floor too steep to walk gives no mesh at all.
  eng::NavGeometry wall;
  // All three points have z = 0, so the triangle stands upright. The geometry is not empty, which
  // is why the message differs from the one above.
  wall.add_triangle({0, 0, 0}, {0, 10, 0}, {10, 0, 0});
  EXPECT_FALSE(nav.bake(wall));
  EXPECT_TRUE(log.contains("bake failed", eng::LogLevel::Warning));
}

}  // namespace
