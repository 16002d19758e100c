// The walkers that keep away from the player (MoveAway_Script, NavMeshRun,
// MoveAi) and the plain ones (SimpleNavMove, Agentcontroller, Destination,
// Move) on the 40 m test field.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/transform.h"
#include "game/animals/Agentcontroller.h"
#include "game/animals/Destination.h"
#include "game/animals/Health_Bar_Decreas.h"
#include "game/animals/Move.h"
#include "game/animals/MoveAi.h"
#include "game/animals/MoveAway_Script.h"
#include "game/animals/NavMeshRun.h"
#include "game/animals/SimpleNavMove.h"
#include "kits/animal/animal_fixture.h"

namespace {

class RunnersTest : public test::AnimalTest {
 public:  // the cases of a table set walkers up through it
  RunnersTest() {
    player = &make("Player");
    // NavMeshRun and MoveAi are handed no player by the cases below, so this tag is what the
    // fixture gives them to go by.
    player->set_tag("Player");
  }
  // The agent is added before the script under test, so the script finds it when it starts.
  eng::GameObject& walker(glm::vec3 at, float speed = 5.0f) {
    auto& o = make("Walker");
    o.transform().set_position(at);
    o.add_component<eng::NavMeshAgent>().set_speed(speed);
    return o;
  }
  eng::GameObject& point(glm::vec3 at) {
    auto& p = make("Point");
    p.transform().set_position(at);
    return p;
  }
  eng::GameObject* player = nullptr;
};

TEST_F(RunnersTest, EachRunnerEndsFartherFromThePlayerThanItStarted) {
  // The table's lambdas capture nothing; they reach the player and point() through the fixture
  // passed to add.
  struct Case {
    const char* what;
    std::function<void(RunnersTest&, eng::GameObject&)> add;
  };
  const Case cases[] = {
      {"MoveAway_Script",
       [](RunnersTest& t, eng::GameObject& o) {
         auto& m = o.add_component<MoveAway_Script>();
         m.Character_Player = t.player;
         // The player, 4 m away, is inside this distance, and both points lie on the side away
         // from it.
         m.stoppingDistance = 8.0f;
         for (glm::vec3 p : {glm::vec3(-16, 0, -16), glm::vec3(-16, 0, 16)})
           m.points.emplace_back(t.point(p));
       }},
      {"NavMeshRun",
       [](RunnersTest&, eng::GameObject& o) { o.add_component<NavMeshRun>().multiplyBy = 12.0f; }},
      {"MoveAi",
       [](RunnersTest&, eng::GameObject& o) { o.add_component<MoveAi>().multiplyBy = 12.0f; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    player->transform().set_position({4, 0, 0});
    auto& o = walker({0, 0, 0});
    c.add(*this, o);
    frames(4 * 60);
    // The gap starts at 4 m, so at least 6 m must be gained; 4 s at 5 m/s allow up to 20 m of
    // travel.
    EXPECT_GT(distance_xz(o.transform().position(), {4, 0, 0}), 4.0f + 6.0f);
    // The old walker goes before the next pass, so the runners never share the field.
    engine.destroy(o);
    frames(1);
  }
}

TEST_F(RunnersTest, MoveAwayStandsOnceThePlayerIsBeyondItsDistanceAndNotInAHitReaction) {
  auto& o = walker({0, 0, 0});
  auto& health = o.add_component<Health_Bar_Decreas>();
  auto& m = o.add_component<MoveAway_Script>();
  m.Character_Player = player;
  m.stoppingDistance = 6.0f;
  m.points.emplace_back(point({-16, 0, 0}));
  auto* agent = o.get_component<eng::NavMeshAgent>();
  player->transform().set_position({8, 0, 0});  // beyond 6 + 1
  frames(30);
  EXPECT_FALSE(agent->enabled());
  health.getHit_ = false;  // in a hit reaction it does not start off
  // At 3 m the player is well inside the distance of 6, so the hit reaction alone keeps the agent
  // off.
  player->transform().set_position({3, 0, 0});
  frames(30);
  EXPECT_FALSE(agent->enabled());
  health.getHit_ = true;
  frames(30);
  EXPECT_TRUE(agent->enabled());
  // Half a second at 5 m/s covers at most 2.5 m; one metre towards the point at x = -16, away from
  // the player at x = 3, is asked for.
  EXPECT_LT(o.transform().position().x, -1.0f);
}

TEST_F(RunnersTest, SimpleNavMoveLoopsItsPointsInOrder) {
  auto& o = walker({-10, 0, -10});
  auto& w = o.add_component<SimpleNavMove>();
  const glm::vec3 route[] = {{-10, 0, 0}, {0, 0, 0}, {0, 0, -10}};
  for (glm::vec3 p : route) w.points.emplace_back(point(p));
  std::vector<glm::vec3> heading;
  auto* agent = o.get_component<eng::NavMeshAgent>();
  // Three legs of 10 m take about 6 s at 5 m/s, and the fourth heading is set at the end of the
  // third, so 20 s are ample.
  for (int i = 0; i < 20 * 60 && heading.size() < 4; ++i) {
    frames(1);
    if (heading.empty() || glm::distance(agent->destination(), heading.back()) > 0.5f)
      heading.push_back(agent->destination());
  }
  ASSERT_EQ(heading.size(), 4u);
  // i % 3 turns the fourth entry back to route[0], which is what shows the loop.
  for (size_t i = 0; i < 4; ++i) EXPECT_LT(distance_xz(heading[i], route[i % 3]), 0.3f) << i;
  EXPECT_FALSE(agent->auto_braking());
}

TEST_F(RunnersTest, AgentcontrollerDestinationAndMove) {
  // The last active destination, at 0.6 m/s.
  auto& a = walker({0, 0, 0});
  auto& to = a.add_component<Agentcontroller>();
  to.Destination = {&point({5, 0, 0}), &point({0, 0, 5}), &point({-5, 0, 0})};
  // With the third switched off, the last active one is the second, at index 1.
  to.Destination[2]->set_active(false);
  frames(2);
  EXPECT_EQ(to.Current_Destination.get(), to.Destination[1].get());
  // The script sets its own speed over the 5 m/s that walker() gave the agent.
  EXPECT_FLOAT_EQ(a.get_component<eng::NavMeshAgent>()->speed(), Agentcontroller::kSpeed);
  // None active: it stays, and says why.
  auto& idle = walker({10, 0, 10}).add_component<Agentcontroller>();
  frames(2);
  EXPECT_EQ(idle.Current_Destination.get(), nullptr);

  // A moving destination is followed.
  auto& b = walker({-10, 0, -10});
  auto& target = point({-10, 0, 10});
  b.add_component<Destination>().destination = &target;
  frames(30);
  // Moved after half a second, when the walker has covered at most 2.5 m. Had the position been
  // read just once, it would end at (-10, 0, 10), some 28 m from here. The new way is about 20 m,
  // or 4 s, of the 8 s allowed.
  target.transform().set_position({10, 0, -10});
  frames(8 * 60);
  EXPECT_LT(distance_xz(b.transform().position(), {10, 0, -10}), 1.0f);

  // Two groups turned like their references.
  auto& m = make("Wheels").add_component<Move>();
  m.getback = &make("Back");
  m.getfront = &make("Front");
  // The groups differ in size, two and one, and each takes its angle from its own reference: x is
  // checked on the back, y on the front.
  m.back = {&make("RearLeft"), &make("RearRight")};
  m.front = {&make("FrontLeft")};
  m.getback->transform().set_euler_angles({30, 0, 0});
  m.getfront->transform().set_euler_angles({0, 45, 0});
  frames(1);
  for (auto& o : m.back) EXPECT_NEAR(o->transform().euler_angles().x, 30.0f, 1e-3f);
  EXPECT_NEAR(m.front[0]->transform().euler_angles().y, 45.0f, 1e-3f);
}

}  // namespace
