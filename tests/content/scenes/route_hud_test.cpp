// The route bar of the shipped hunt: the checkpoints along the savanna road,
// a goal on the road for every level, and the bar that shows up when the
// player drives and falls as he drives toward the goal.
#include "content/scenes/route_hud.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "content/maps/savanna.h"
#include "engine/physics/collider.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "game/vehicles/Map.h"
#include "support/driving_scene.h"

namespace {

class RouteBar : public test::DrivingScene {
 protected:
  Map& Route() const { return *engine.find_object_of_type<Map>(true); }
  eng::ui::Slider& Bar() const { return *Route().map; }
};

TEST_F(RouteBar, TheCheckpointsRunAlongTheRoadAndEveryLevelHasAGoalOnIt) {
  static const content::SavannaMap map = content::SavannaMap::generate();
  eng::GameObject* chain = Route().checkPoints.get();
  ASSERT_NE(chain, nullptr);
  ASSERT_GT(chain->child_count(), 10);
  std::set<std::string> names;
  for (int i = 0; i < chain->child_count(); ++i) {
    eng::GameObject& cp = *chain->child(i);
    names.insert(cp.name());
    EXPECT_TRUE(cp.compare_tag("Point")) << cp.name();
    auto* trigger = cp.get_component<eng::Collider>();
    ASSERT_NE(trigger, nullptr);
    EXPECT_TRUE(trigger->is_trigger());
    const eng::Vec3 at = cp.transform().position();
    EXPECT_TRUE(map.on_road(at.x, at.z)) << cp.name();
    if (i + 1 < chain->child_count()) {
      const eng::Vec3 next = chain->child(i + 1)->transform().position();
      EXPECT_GT(glm::dot(cp.transform().forward(), glm::normalize(next - at)), 0.8f)
          << cp.name() << " faces along the route";
      EXPECT_LT(glm::distance(at, next), 35.0f);
    }
  }
  EXPECT_EQ(names.size(), static_cast<size_t>(chain->child_count())) << "unique names";
  for (const LevelInfo& level : SafariController::Instance->levelInfo) {
    eng::GameObject* goal = level.levelObject->find_child("RouteEnd");
    ASSERT_NE(goal, nullptr) << level.levelObject->name();
    const eng::Vec3 at = goal->transform().position();
    EXPECT_TRUE(map.on_road(at.x, at.z)) << level.levelObject->name();
  }
}

TEST_F(RouteBar, ShowsWhileDrivingAndFallsAsTheJeepDrivesTowardTheGoal) {
  eng::GameObject& bar = Route().game_object();
  EXPECT_FALSE(bar.active_in_hierarchy()) << "on foot";
  GetIn();
  ASSERT_TRUE(bar.active_in_hierarchy());
  Map& route = Route();
  ASSERT_TRUE(route.initialized());
  EXPECT_EQ(route.vehiclePoint.get(), vehicle);
  EXPECT_EQ(route.endPoint.get(),
            SafariController::Instance->selectedLevelInfo->levelObject->find_child("RouteEnd"));
  EXPECT_GT(route.total_distance(), 300.0f) << "the whole road";
  EXPECT_FLOAT_EQ(Bar().max_value(), route.total_distance());
  EXPECT_FLOAT_EQ(Bar().value(), route.total_distance());
  // The goal's flag where the bar's foot will be on arrival.
  const float flag_y = route.mapPoints[0]
                           ->game_object()
                           .get_component<eng::ui::RectTransform>()
                           ->anchored_position.y;
  EXPECT_NEAR(flag_y, route.route_distance() * 200.0f / route.total_distance() - 200.0f, 1e-3f);

  // Up the road from level 1's start, while the road goes straight on.
  static const content::SavannaMap map = content::SavannaMap::generate();
  const eng::Vec3 from = vehicle->transform().position();
  Key(SDL_SCANCODE_W, true);
  RunUntil(
      [&] {
        const eng::Vec3 at = vehicle->transform().position();
        return !map.on_road(at.x, at.z) || glm::distance(at, from) > 30.0f;
      },
      6.0);
  Key(SDL_SCANCODE_W, false);
  const float driven = glm::distance(vehicle->transform().position(), from);
  ASSERT_GT(driven, 25.0f) << "the jeep drove";
  // Through the next checkpoint: the one passed last moved on.
  EXPECT_EQ(route.currentIndex, route.firstIndex + (route.reverse ? -1 : 1));
  const float fell = route.total_distance() - Bar().value();
  // Heading up the road toward the goal: the bar falls by what the
  // speedometer clocked (the straight line is a little shorter).
  EXPECT_GT(route.direction_dot(), 0.0f);
  EXPECT_NEAR(fell, driven, 0.1f * driven);
  EXPECT_NEAR(eng::delta_angle(0.0f, route.vehicleMapPoint->game_object()
                                         .get_component<eng::ui::RectTransform>()
                                         ->rotation_z()),
              -90.0f, 1e-3f);

  GetOut();
  EXPECT_FALSE(bar.active_in_hierarchy()) << "out of the jeep";
}

}  // namespace

namespace {

class QuadRoute : public test::DrivingScene {
 protected:
  QuadRoute() : DrivingScene(1, 1) {}
  Map& Route() const { return *engine.find_object_of_type<Map>(true); }
  // The quad stood at (x, z) on the ground, at rest, for half a second.
  void Put(float x, float z) {
    static const content::SavannaMap map = content::SavannaMap::generate();
    vehicle->transform().set_position(map.ground(x, z) + eng::Vec3(0, 0.4f, 0));
    auto* body = vehicle->get_component<eng::Rigidbody>();
    body->set_velocity(eng::Vec3(0.0f));
    body->set_angular_velocity(eng::Vec3(0.0f));
    Run(0.5);
  }
};

// The quad has no VehicleEnterExit, the jeep's road sense: it has one of its
// own, so its route bar knows when it leaves the road (and makes the
// stretch up when it is back) as the jeep's does.
TEST_F(QuadRoute, TheQuadTellsTheRouteWhetherItIsOnTheRoad) {
  ASSERT_EQ(vehicle->name(), "QuadBike");
  GetIn();
  Map& route = Route();
  ASSERT_EQ(route.vehiclePoint.get(), vehicle);
  static const content::SavannaMap map = content::SavannaMap::generate();
  const eng::Vec3 at = vehicle->transform().position();
  // A road point near the start, and a spot 30 m or more off the road.
  glm::vec2 road = map.road().front();
  float best = 1e9f;
  for (glm::vec2 p : map.road())
    if (float d = glm::distance(p, glm::vec2(at.x, at.z)); d < best) best = d, road = p;
  glm::vec2 off = road;
  for (float r = 30.0f; r < 120.0f && off == road; r += 5.0f)
    for (float a = 0.0f; a < 6.28f; a += 0.5f) {
      glm::vec2 p = road + r * glm::vec2(std::cos(a), std::sin(a));
      if (std::abs(p.x) < 200.0f && std::abs(p.y) < 200.0f &&
          map.distance_to_road(p.x, p.y) > 25.0f) {
        off = p;
        break;
      }
    }
  ASSERT_NE(off, road) << "no spot off the road";
  Put(off.x, off.y);
  EXPECT_FALSE(route.onTrack) << "off the road at " << off.x << ", " << off.y;
  Put(road.x, road.y);
  EXPECT_TRUE(route.onTrack) << "on the road at " << road.x << ", " << road.y;
}

}  // namespace
