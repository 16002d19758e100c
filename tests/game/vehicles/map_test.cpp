// The route bar: the length of the checkpoint chain, the bar moved by the
// vehicle's speed on the road and made up for off it, the checkpoint passed
// last and the heading arrow.
#include "game/vehicles/Map.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "support/engine_fixture.h"

namespace {

// Five checkpoints 20 m apart up +Z, away from the world origin, facing
// along the route; the jeep starts at the first, the goal at the last.
class RouteMap : public test::EngineTest {
 protected:
  static constexpr float kX = 150.0f;

  RouteMap() {
    chain = &make("CheckPoints");
    for (int i = 0; i < 5; ++i) {
      auto& cp = engine.create("CheckPoint" + std::to_string(i + 1), chain);
      cp.set_tag("Point");
      cp.transform().set_position({kX, 0, 20.0f * i});
      cp.add_component<eng::BoxCollider>().set_is_trigger(true);
    }
    jeep = &make("Jeep");
    jeep->transform().set_position({kX, 0, 0});
    body = &jeep->add_component<eng::Rigidbody>();
    goal = &make("Goal");
    goal->transform().set_position({kX, 0, 80});

    auto& hud = make("RouteBar");
    hud.set_active(false);  // shown when driving starts
    auto& bar = engine.create("Bar", &hud);
    bar.add_component<eng::ui::RectTransform>();
    slider = &bar.add_component<eng::ui::Slider>();
    auto& arrow = engine.create("Arrow", &hud);
    arrow.add_component<eng::ui::RectTransform>();
    auto& flag = engine.create("Goal mark", &hud);
    mark = &flag.add_component<eng::ui::RectTransform>();
    mark->anchored_position = {12, 0};
    map = &hud.add_component<Map>();
    map->checkPoints = chain;
    map->vehiclePoint = jeep;
    map->endPoint = goal;
    map->vehicleMapPoint = &arrow.add_component<eng::ui::Image>();
    map->mapPoints = {&flag.add_component<eng::ui::Image>()};
    arrow_rt = arrow.get_component<eng::ui::RectTransform>();
  }
  void StartDriving() {
    map->game_object().set_active(true);
    frames(1);
    ASSERT_TRUE(map->initialized());
  }
  // Moves the jeep `metres` along its nose over `n` frames (backwards when
  // `metres` is negative), as physics would, with its speed on its body.
  void Drive(float metres, int n = 60) {
    float step = metres / static_cast<float>(n);
    body->set_velocity(jeep->transform().forward() * (step / static_cast<float>(test::kFrame)));
    for (int i = 0; i < n; ++i) {
      jeep->transform().set_position(jeep->transform().position() +
                                     jeep->transform().forward() * step);
      frames(1);
    }
  }
  void Face(float yaw) { jeep->transform().set_euler_angles({0, yaw, 0}); }
  eng::Collider& Met(int checkpoint) {
    return *chain->child(checkpoint)->get_component<eng::Collider>();
  }
  float Bar() const { return slider->value(); }
  // The arrow's turn, -180..180 degrees.
  float Arrow() const { return eng::delta_angle(0.0f, arrow_rt->rotation_z()); }

  eng::GameObject* chain;
  eng::GameObject* jeep;
  eng::GameObject* goal;
  eng::Rigidbody* body;
  eng::ui::Slider* slider;
  eng::ui::RectTransform* mark;
  eng::ui::RectTransform* arrow_rt;
  Map* map;
};

TEST_F(RouteMap, MeasuresTheChainFromTheCheckpointsNearestTheVehicleAndTheGoal) {
  struct Case {
    const char* name;
    float jeep_z, goal_z;
    int first, last;
    float total, route;
  };
  const Case cases[] = {
      // The end checkpoints move onto the jeep and the goal.
      {"whole chain", 3.0f, 77.0f, 0, 4, 74.0f, 74.0f},
      // Exactly between checkpoints 2 and 3: the lower-numbered one.
      {"tie", 30.0f, 80.0f, 1, 4, 80.0f, 50.0f},
      {"goal mid-chain", 0.0f, 41.0f, 0, 2, 80.0f, 41.0f},
  };
  StartDriving();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int i = 0; i < 5; ++i) chain->child(i)->transform().set_position({kX, 0, 20.0f * i});
    jeep->transform().set_position({kX, 0, c.jeep_z});
    goal->transform().set_position({kX, 0, c.goal_z});
    map->initializeMap();
    map->adjustMapPoints();
    EXPECT_EQ(map->firstIndex, c.first);
    EXPECT_EQ(map->lastIndex, c.last);
    EXPECT_NEAR(map->total_distance(), c.total, 1e-3f);
    EXPECT_NEAR(map->route_distance(), c.route, 1e-3f);
    EXPECT_FLOAT_EQ(slider->max_value(), map->total_distance());
    EXPECT_FLOAT_EQ(Bar(), map->total_distance());
    // The goal's mark stands where the bar's end will be on arrival.
    EXPECT_NEAR(mark->anchored_position.y, c.route * 200.0f / c.total - 200.0f, 1e-3f);
    EXPECT_FLOAT_EQ(mark->anchored_position.x, 12.0f);
  }
}

TEST_F(RouteMap, TheBarFollowsTheSpeedAlongAndAgainstTheRouteAndInReverse) {
  StartDriving();
  EXPECT_EQ(map->currentIndex, 0);
  EXPECT_FLOAT_EQ(Bar(), 80.0f);

  Drive(30.0f);  // along: the bar falls by the distance, the arrow points to the goal
  EXPECT_NEAR(Bar(), 50.0f, 0.05f);
  EXPECT_NEAR(Arrow(), -90.0f, 1e-3f);

  Drive(-10.0f);  // reverse gear, still facing along: the bar rises
  EXPECT_NEAR(Bar(), 60.0f, 0.05f);
  EXPECT_NEAR(Arrow(), -90.0f, 1e-3f) << "reversing leaves the arrow";

  Face(180.0f);  // turned round: against the route
  Drive(5.0f);
  EXPECT_NEAR(Bar(), 65.0f, 0.05f);
  EXPECT_NEAR(Arrow(), 90.0f, 1e-3f);

  Face(0.0f);  // on to the goal and past it: the bar stays at nothing left
  Drive(100.0f, 120);
  EXPECT_FLOAT_EQ(Bar(), 0.0f);
}

TEST_F(RouteMap, AStretchOffTheRoadIsMadeUpForWhenBackOnIt) {
  StartDriving();
  Drive(10.0f);
  const float left_road = Bar();
  map->onTrack = false;
  Face(30.0f);  // across the grass, 20 m on a slant
  Drive(20.0f);
  EXPECT_FLOAT_EQ(Bar(), left_road) << "nothing moves off the road";
  Face(0.0f);
  map->onTrack = true;
  frames(1);  // the straight line from where it left to where it came back
  EXPECT_NEAR(Bar(), left_road - 20.0f, 0.1f);

  // Back on the road heading the other way: the same stretch counts against it.
  map->onTrack = false;
  Drive(8.0f);
  Face(180.0f);
  map->onTrack = true;
  const float before = Bar();
  frames(1);
  EXPECT_NEAR(Bar(), before + 8.0f, 0.1f);
}

// A jeep parked off the road (as most levels leave it) that drives onto it:
// the stretch is measured from where it started, not from the world's origin.
TEST_F(RouteMap, AVehicleStartingOffTheRoadMakesUpOnlyTheStretchItDrove) {
  map->onTrack = false;
  StartDriving();
  Drive(10.0f);
  map->onTrack = true;
  frames(1);
  EXPECT_NEAR(Bar(), 70.0f, 0.1f);
}

TEST_F(RouteMap, TheCheckpointPassedLastFollowsTheChainAndItsSkipsAndWraps) {
  StartDriving();
  chain->child(3)->transform().set_euler_angles({0, 90, 0});
  struct Case {
    int from;
    int met;  // -1: an object that is not a checkpoint
    int want;
  };
  const Case cases[] = {
      {0, 1, 1},  {1, 2, 2}, {2, 1, 1},  // next and back
      {2, 4, 4},                         // skipped ahead
      {4, 0, 0},  {0, 4, 4},             // wraps both ways
      {1, 1, 1},                         // the one it is at
      {2, -1, 2},                        // a name that is no checkpoint's
  };
  auto& stranger = make("Bush");
  stranger.set_tag("Point");
  auto& stranger_trigger = stranger.add_component<eng::BoxCollider>();
  for (const Case& c : cases) {
    map->currentIndex = c.from;
    map->UpdatePoint(c.met < 0 ? stranger_trigger : Met(c.met));
    EXPECT_EQ(map->currentIndex, c.want) << c.from << " meeting " << c.met;
  }
  // The heading it judges by is the facing of the checkpoint passed last.
  map->currentIndex = 2;
  map->UpdatePoint(Met(3));
  EXPECT_NEAR(glm::distance(map->heading(), eng::Vec3(1, 0, 0)), 0.0f, 1e-5f);

  // Only triggers tagged "Point", and only on the road.
  map->currentIndex = 0;
  chain->child(2)->set_tag("Untagged");
  map->UpdatePoint(Met(2));
  EXPECT_EQ(map->currentIndex, 0);
  map->onTrack = false;
  map->UpdatePoint(Met(1));
  EXPECT_EQ(map->currentIndex, 0);
}

TEST_F(RouteMap, TheNextCheckpointIsTheOneAfterThePassedOneTowardTheGoal) {
  EXPECT_EQ(map->next_checkpoint(), nullptr) << "before the map starts";
  goal->transform().set_position({kX, 0, 60});
  StartDriving();
  EXPECT_EQ(map->next_checkpoint(), chain->child(1));
  map->UpdatePoint(Met(1));
  EXPECT_EQ(map->next_checkpoint(), chain->child(2));
  map->UpdatePoint(Met(3));
  EXPECT_EQ(map->next_checkpoint(), chain->child(3)) << "at the goal";
  map->UpdatePoint(Met(4));
  EXPECT_EQ(map->next_checkpoint(), chain->child(3)) << "past it: back to it";
}

TEST_F(RouteMap, AChainOrderedAgainstTheWayOfTravelRunsBackward) {
  // The jeep starts at the far end and drives down the chain.
  for (int i = 0; i < 5; ++i) chain->child(i)->transform().set_euler_angles({0, 0, 0});
  jeep->transform().set_position({kX, 0, 80});
  Face(180.0f);
  goal->transform().set_position({kX, 0, 20});
  map->reverse = true;
  StartDriving();
  EXPECT_EQ(map->firstIndex, 4);
  EXPECT_EQ(map->lastIndex, 1);
  EXPECT_NEAR(map->route_distance(), 60.0f, 1e-3f);
  Drive(15.0f);
  EXPECT_NEAR(Bar(), 65.0f, 0.05f);
  EXPECT_NEAR(Arrow(), -90.0f, 1e-3f);
  EXPECT_EQ(map->next_checkpoint(), chain->child(3));
}

TEST_F(RouteMap, AnEmptyChainShowsNothingLeftAndIgnoresTriggers) {
  const std::vector<eng::GameObject*> cps = chain->children();
  for (eng::GameObject* cp : cps) cp->set_parent(nullptr);
  StartDriving();
  EXPECT_FLOAT_EQ(map->total_distance(), 0.0f);
  EXPECT_FLOAT_EQ(Bar(), 0.0f);
  Drive(10.0f);
  EXPECT_FLOAT_EQ(Bar(), 0.0f);
  auto& lone = make("CheckPoint1");
  lone.set_tag("Point");
  map->UpdatePoint(lone.add_component<eng::BoxCollider>());
  EXPECT_EQ(map->currentIndex, 0);
}

}  // namespace
