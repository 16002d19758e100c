// Driving the jeep and the quad bike as the hunt ships them: the real
// "GamePlay" scene of level 1, the vehicle the level placed on the savanna
// (built by content/scenes/vehicle_build with vehicles.json's tuning), keys
// pushed as SDL events into the engine loop.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "content/maps/savanna.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/vehicle.h"
#include "engine/prefs/prefs_store.h"
#include "engine/ui/event_system.h"
#include "game/common/GameTypes.h"
#include "game/flow/GameController.h"
#include "game/flow/PrefsKeys.h"
#include "game/flow/SafariController.h"
#include "game/vehicles/CharacterSwitcher.h"
#include "kits/vehicle/car_controller.h"
#include "kits/vehicle/vehicle_pedals.h"
#include "support/hunt_scene.h"
#include "support/sdl_keys.h"

namespace {

constexpr glm::ivec2 kScreen{1280, 720};
constexpr double kFrame = 1.0 / 60.0;

const content::SavannaMap& Map() {
  static const content::SavannaMap map = content::SavannaMap::generate();
  return map;
}

struct Kind {
  const char* name;
  int selected;       // "SelectedVehicle"
  float minTopSpeed;  // m/s after 10 s of full throttle on level 1
};
const Kind kKinds[] = {{"Jeep", 0, 14.0f}, {"QuadBike", 1, 12.0f}};

class Driving : public ::testing::TestWithParam<Kind> {
 protected:
  Driving() {
    test::use_sdl_input(engine, kScreen);
    test::register_hunt(engine);
    test::choose_vehicle(engine, GetParam().selected);
    test::start_hunt(engine, 1);
    run(0.1);
    GameController::Instance->ObjectiveDialogueOk_Button_Click();
    run(0.5);
    vehicle = SafariController::Instance->currentSelectedVehicle.get();
    car = vehicle ? vehicle->get_component<kit::CarController>() : nullptr;
    body = vehicle ? vehicle->get_component<eng::Rigidbody>() : nullptr;
  }
  ~Driving() override {
    for (SDL_Scancode sc : held) key(sc, false);
    engine.input().set_source(nullptr);
  }

  void run(double seconds) { engine.run_frames(static_cast<int>(seconds / kFrame + 0.5), kFrame); }
  static void key(SDL_Scancode sc, bool down) { test::push_key(sc, down); }
  void hold(SDL_Scancode sc) {
    key(sc, true);
    held.push_back(sc);
  }
  void release(SDL_Scancode sc) {
    key(sc, false);
    held.erase(std::remove(held.begin(), held.end(), sc), held.end());
  }

  // A finger on the screen at `at` (pixels, from the top left).
  static void finger(int id, glm::vec2 at, Uint32 type) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    e.tfinger.x = at.x / kScreen.x;
    e.tfinger.y = 1.0f - at.y / kScreen.y;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }
  // The middle of `target` on the screen (pixels from the top left), where
  // the layout put it; a finger there lands on it and nothing above it.
  glm::vec2 on_screen(eng::GameObject& target) {
    const kit::ScreenPlacement at = kit::ScreenPlacement::of(target);
    EXPECT_TRUE(at.valid) << target.name();
    const glm::vec3 p = glm::inverse(at.from_output) * glm::vec3(at.center, 1.0f);
    const glm::vec2 screen = glm::vec2(p) / p.z;
    auto* events = engine.find_object_of_type<eng::ui::EventSystem>();
    bool hit = false;
    for (eng::GameObject* o = events->raycast(screen); o && !hit; o = o->parent())
      hit = o == &target;
    EXPECT_TRUE(hit) << target.name() << " is covered or off the screen at " << screen.x << ", "
                     << screen.y;
    return screen;
  }

  // What getting in does to the vehicle (the door sequence's end).
  void take_the_wheel() {
    body->set_is_kinematic(false);
    car->controlEnabled = true;
    vehicle->send_message("StartEngine");
  }
  // Puts the vehicle at (x, z) on the ground, facing `yaw`, and lets it settle.
  void place(float x, float z, float yaw) {
    vehicle->transform().set_pose(Map().ground(x, z) + glm::vec3(0, 0.3f, 0),
                                  eng::quat_from_euler({0.0f, yaw, 0.0f}));
    body->set_velocity(glm::vec3(0.0f));
    body->set_angular_velocity(glm::vec3(0.0f));
    run(1.5);
  }
  // The lowest corner of the chassis' box above the ground under it: below
  // zero only when the body sank into the terrain.
  float clearance() const {
    auto* box = vehicle->get_component<eng::BoxCollider>();
    const eng::Transform& t = vehicle->transform();
    const glm::vec3 c = box->center(), h = box->size() * 0.5f;
    float low = 1e9f;
    for (float sx : {-1.0f, 1.0f})
      for (float sz : {-1.0f, 1.0f}) {
        glm::vec3 p = t.transform_point(c + glm::vec3(sx * h.x, -h.y, sz * h.z));
        low = std::min(low, p.y - Map().height_at(p.x, p.z));
      }
    return low;
  }
  int grounded_wheels() const {
    int n = 0;
    for (auto* w : vehicle->get_component<eng::VehicleBody>()->wheels())
      n += w->is_grounded() ? 1 : 0;
    return n;
  }

  // Runs `seconds` frame by frame, watching that it keeps to the ground.
  struct Watch {
    float lowest = 1e9f, highest = -1e9f;
    float longest_airborne = 0.0f;
    float top_speed = 0.0f;
  };
  Watch drive(double seconds) { return drive_until_gone(1e9f, seconds); }
  // The same, stopping early once it is `metres` from where it began.
  Watch drive_until_gone(float metres, double seconds) {
    const glm::vec3 from = vehicle->transform().position();
    Watch w;
    float air = 0.0f;
    for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5); ++i) {
      run(kFrame);
      w.lowest = std::min(w.lowest, clearance());
      w.highest = std::max(w.highest, clearance());
      air = grounded_wheels() == 0 ? air + static_cast<float>(kFrame) : 0.0f;
      w.longest_airborne = std::max(w.longest_airborne, air);
      w.top_speed = std::max(w.top_speed, std::fabs(car->ForwardSpeed()));
      glm::vec3 d = vehicle->transform().position() - from;
      if (glm::length(glm::vec2(d.x, d.z)) >= metres) break;
    }
    return w;
  }

  eng::Engine engine;
  eng::GameObject* vehicle = nullptr;
  kit::CarController* car = nullptr;
  eng::Rigidbody* body = nullptr;
  std::vector<SDL_Scancode> held;
};

// Full throttle for ten seconds from the level's own start, then the brake,
// then reverse: the vehicle picks up speed through the gears, keeps its
// wheels on the bumpy ground (never under it, never launched), stops, and
// backs up with the rear lights bright.
TEST_P(Driving, AcceleratesBrakesAndReversesOnLevelOne) {
  ASSERT_NE(car, nullptr);
  EXPECT_TRUE(body->is_kinematic()) << "parked until someone gets in";
  const glm::vec3 parked = vehicle->transform().position();
  hold(SDL_SCANCODE_W);
  run(1.0);
  EXPECT_EQ(vehicle->transform().position(), parked) << "nobody at the wheel: the keys do nothing";

  take_the_wheel();
  const glm::vec3 start = vehicle->transform().position();
  Watch w = drive(10.0);
  const float v = car->ForwardSpeed();
  std::printf(
      "%s: 10 s full throttle: %.1f m/s (top %.1f), gear %d, %.0f rpm, %.0f m, clearance "
      "%.2f..%.2f, air %.2f s, fuel %.1f\n",
      GetParam().name, v, w.top_speed, car->transmission.gear, car->engine.currentRpm,
      glm::distance(start, vehicle->transform().position()), w.lowest, w.highest,
      w.longest_airborne, car->fuel);
  EXPECT_GT(v, GetParam().minTopSpeed);
  EXPECT_GT(car->transmission.gear, kit::VehicleController::kFirst) << "it changed up";
  EXPECT_EQ(car->direction, 1);
  EXPECT_GT(w.lowest, 0.0f) << "the chassis went under the ground";
  EXPECT_LT(w.longest_airborne, 0.4f) << "launched off a bump";
  EXPECT_GT(vehicle->transform().up().y, 0.8f);
  EXPECT_LT(car->fuel, 100.0f);

  release(SDL_SCANCODE_W);
  hold(SDL_SCANCODE_SPACE);
  int skidding = 0;  // steps the tyres squealed
  const glm::vec3 heading = vehicle->transform().forward();
  float lowest_up = 1.0f;
  for (int i = 0; i < 240; ++i) {
    drive(kFrame);
    skidding += car->SlippingWheels() > 0 ? 1 : 0;
    lowest_up = std::min(lowest_up, vehicle->transform().up().y);
  }
  EXPECT_LT(std::fabs(car->ForwardSpeed()), 0.5f) << "the brake stops it";
  EXPECT_GT(skidding, 0) << "a stop from full speed squeals the tyres";
  EXPECT_GT(glm::dot(heading, vehicle->transform().forward()), std::cos(30.0f * eng::kDeg2Rad))
      << "it spun round under the brake";
  EXPECT_GT(lowest_up, 0.85f) << "it tipped over its nose or side under the brake";
  EXPECT_TRUE(car->brake);
  EXPECT_FLOAT_EQ(car->lights.rearLeft->intensity, 8.0f);

  release(SDL_SCANCODE_SPACE);
  hold(SDL_SCANCODE_S);
  const glm::vec3 before = vehicle->transform().position();
  drive(3.0);
  EXPECT_EQ(car->transmission.gear, kit::VehicleController::kReverse);
  EXPECT_EQ(car->direction, -1);
  EXPECT_LT(glm::dot(vehicle->transform().position() - before, vehicle->transform().forward()),
            -2.0f);
  EXPECT_FLOAT_EQ(car->lights.rearLeft->intensity, 8.0f);
  release(SDL_SCANCODE_S);
}

// D turns it right; the steering wheel (the handlebar) turns with it, and the
// quad's body leans into the turn.
TEST_P(Driving, SteersRightWithTheWheelAndTheBikeLeansIn) {
  take_the_wheel();
  hold(SDL_SCANCODE_W);
  drive(2.0);
  const float heading = vehicle->transform().euler_angles().y;
  hold(SDL_SCANCODE_D);
  drive(1.5);
  const eng::Transform& t = vehicle->transform();
  EXPECT_GT(std::remainder(t.euler_angles().y - heading, 360.0f), 15.0f) << "it turned right";
  EXPECT_GT(car->Steer_Val, 0.9f);
  // The quad's bar turns with the car; the jeep's wheel is the driver's
  // hands' (HandAnimatorControl), which the hunt gives it.
  eng::GameObject* wheel =
      car->steeringWheel ? car->steeringWheel.get() : vehicle->find_child("SteeringWheel");
  ASSERT_TRUE(wheel);
  EXPECT_GT(glm::angle(wheel->transform().local_rotation()), 0.3f) << "the wheel stayed straight";
  const float lean = glm::dot(vehicle->find_child("Body")->transform().up(), t.right());
  if (GetParam().selected == 1)
    EXPECT_GT(lean, 0.1f) << "the bike leans into the turn";
  else
    EXPECT_NEAR(lean, 0.0f, 0.02f) << "the jeep's body is its chassis";
}

// The longest steady climb of the savanna a vehicle can take: a line of 70 m
// up a hillside, no steeper than 20 degrees anywhere, clear of trees,
// rocks, water and the rocky outcrops.
struct Hill {
  glm::vec2 foot{0.0f};
  float yaw = 0.0f;
  float rise = 0.0f;
};
Hill FindHill() {
  const content::SavannaMap& map = Map();
  auto clear = [&](glm::vec2 p) {
    if (map.in_water(p.x, p.y) || map.slope_at(p.x, p.y) > 20.0f || !map.inside(p.x, p.y, 20.0f))
      return false;
    for (const auto& t : map.trees())
      if (glm::distance(t.position, p) < 4.0f) return false;
    for (const auto& r : map.rocks())
      if (glm::distance(glm::vec2(r.position.x, r.position.z), p) < 4.0f) return false;
    for (const auto& k : map.kopjes())
      if (glm::distance(k.center, p) < k.radius + k.wall + 6.0f) return false;
    return true;
  };
  Hill best;
  for (float z = -200; z <= 200; z += 10)
    for (float x = -200; x <= 200; x += 10)
      for (int h = 0; h < 16; ++h) {
        const float yaw = 22.5f * h;
        const glm::vec2 dir(std::sin(yaw * eng::kDeg2Rad), std::cos(yaw * eng::kDeg2Rad));
        const glm::vec2 top = glm::vec2(x, z) + dir * 70.0f;
        const float rise = map.height_at(top.x, top.y) - map.height_at(x, z);
        if (rise <= best.rise) continue;
        bool ok = true;
        for (float d = -6; d <= 80 && ok; d += 2) ok = clear(glm::vec2(x, z) + dir * d);
        if (ok) best = {{x, z}, yaw, rise};
      }
  return best;
}

// From a standstill at the foot of the steepest clear hillside on the map,
// full throttle takes it to the top.
TEST_P(Driving, ClimbsTheSavannasSteepestClearHill) {
  static const Hill hill = FindHill();
  ASSERT_GT(hill.rise, 8.0f) << "the map has no hill to climb";
  take_the_wheel();
  place(hill.foot.x, hill.foot.y, hill.yaw);
  const float foot = vehicle->transform().position().y;
  hold(SDL_SCANCODE_UP);  // the arrows drive too
  Watch w = drive_until_gone(70.0f, 14.0);
  const float climbed = vehicle->transform().position().y - foot;
  std::printf("%s: hill of %.1f m at (%.0f, %.0f) yaw %.1f: climbed %.1f m\n", GetParam().name,
              hill.rise, hill.foot.x, hill.foot.y, hill.yaw, climbed);
  EXPECT_GT(climbed, 0.9f * hill.rise);
  EXPECT_GT(w.lowest, 0.0f);
  EXPECT_GT(vehicle->transform().up().y, 0.8f);
}

// Driven flat out at the map's edge, on all four sides, it stays on the map
// and on the ground: the savanna ends at a barrier, not at a drop into
// nothing (where it fell for ever).
TEST_P(Driving, TheMapsEdgeStopsItOnEverySide) {
  take_the_wheel();
  const float half = content::SavannaMap::kHalfSize;
  struct Side {
    float x, z, yaw;
  };
  for (Side side : {Side{0, 200, 0}, Side{200, 0, 90}, Side{0, -200, 180}, Side{-200, 0, 270}}) {
    place(side.x, side.z, side.yaw);
    hold(SDL_SCANCODE_W);
    float farthest = 0.0f, lowest = 1e9f;
    for (int i = 0; i < 12 * 10; ++i) {
      run(0.1);
      const glm::vec3 p = vehicle->transform().position();
      farthest = std::max({farthest, std::abs(p.x), std::abs(p.z)});
      lowest = std::min(lowest, p.y - Map().height_at(p.x, p.z));
    }
    release(SDL_SCANCODE_W);
    EXPECT_LT(farthest, half) << GetParam().name << " left the map heading " << side.yaw;
    EXPECT_GT(lowest, -1.0f) << GetParam().name << " fell through heading " << side.yaw;
  }
}

// Left on its roof, it lies there for the tuning's flip reset time, then
// stands on its wheels again, facing the way it faced.
TEST_P(Driving, PutBackOnItsWheelsAfterLyingOnItsRoof) {
  take_the_wheel();
  const glm::vec3 at = vehicle->transform().position();
  vehicle->transform().set_pose(at + glm::vec3(0, 2.0f, 0),
                                eng::quat_from_euler({0.0f, 30.0f, 180.0f}));
  run(1.0);
  ASSERT_LT(vehicle->transform().up().y, 0.0f) << "it should have landed on its roof";
  const float wait = car->tuning.flipResetSeconds;
  run(wait - 1.5);
  EXPECT_LT(vehicle->transform().up().y, 0.0f) << "reset too early";
  eng::LogCapture log;
  run(1.5);
  run(1.5);  // drops back onto its wheels
  EXPECT_GT(vehicle->transform().up().y, 0.95f);
  EXPECT_EQ(grounded_wheels(), 4);
  EXPECT_NEAR(vehicle->transform().euler_angles().y, 30.0f, 5.0f);
  EXPECT_TRUE(log.contains("put back on its wheels"));
}

// The engine burns fuel while it runs; the tank run dry stops it (the car
// rolls to a stop), "StartEngine" will not start it, a fuel can does, and
// the tank never holds more than 100.
TEST_P(Driving, AnEmptyTankStopsTheEngineUntilItIsRefuelled) {
  take_the_wheel();  // where the level parked it
  car->fuel = 1.0f;  // two seconds or more at full throttle
  hold(SDL_SCANCODE_W);
  drive(1.0);
  EXPECT_TRUE(car->engine.running);
  drive(3.0);
  EXPECT_FALSE(car->engine.running);
  EXPECT_EQ(car->fuel, 0.0f);
  // Brought to a stop, the pedal does nothing.
  release(SDL_SCANCODE_W);
  hold(SDL_SCANCODE_SPACE);
  drive(5.0);
  release(SDL_SCANCODE_SPACE);
  hold(SDL_SCANCODE_W);
  const glm::vec3 stopped = vehicle->transform().position();
  drive(3.0);
  // It may roll down a slope (the pedal is no brake), but it does not drive:
  // with the engine it would be doing 10 m/s by now.
  EXPECT_LT(glm::distance(stopped, vehicle->transform().position()), 5.0f)
      << "it drove on an empty tank";
  EXPECT_LT(std::fabs(car->ForwardSpeed()), 2.5f) << "it drove on an empty tank";
  vehicle->send_message("StartEngine");
  EXPECT_FALSE(car->engine.running);

  car->AddFuel(30.0f);
  const glm::vec3 before = vehicle->transform().position();
  drive(3.0);  // the throttle turns it over again
  EXPECT_TRUE(car->engine.running);
  EXPECT_GT(glm::distance(before, vehicle->transform().position()), 5.0f);
  car->fuel = 80.0f;
  car->AddFuel(49.0f);
  EXPECT_EQ(car->fuel, 100.0f);
}

// On a phone: the driving HUD comes up as the player takes the wheel, and
// fingers on its pedals and wheel (SDL touch events on the real layout)
// drive the jeep, steer it, brake it and back it up.
TEST_P(Driving, FingersOnThePedalsAndTheWheelDriveIt) {
  ASSERT_TRUE(CharacterSwitcher::Instance);
  CharacterSwitcher::Instance->characterChanged(PlayerControl::Driving, GetParam().selected == 0);
  take_the_wheel();
  auto* pedals = engine.find_object_of_type<kit::VehiclePedals>();
  ASSERT_TRUE(pedals && pedals->is_active_and_enabled())
      << "the pedals come up with the driving HUD";

  const glm::vec2 gas = on_screen(pedals->gas->game_object());
  finger(1, gas, SDL_FINGERDOWN);
  const glm::vec3 start = vehicle->transform().position();
  drive(3.0);
  EXPECT_GT(car->ForwardSpeed(), 5.0f);
  EXPECT_GT(glm::dot(vehicle->transform().position() - start, vehicle->transform().forward()),
            8.0f);

  // A thumb dragged to the right of the wheel steers right.
  const glm::vec2 wheel = on_screen(pedals->steering->game_object());
  finger(2, wheel, SDL_FINGERDOWN);
  run(kFrame);
  finger(2, wheel + glm::vec2(90.0f, 0.0f), SDL_FINGERMOTION);
  drive(0.5);
  EXPECT_GT(car->steerInput, 0.5f);
  finger(2, wheel + glm::vec2(90.0f, 0.0f), SDL_FINGERUP);
  finger(1, gas, SDL_FINGERUP);

  const glm::vec2 brake = on_screen(pedals->brake->game_object());
  finger(3, brake, SDL_FINGERDOWN);
  drive(4.0);
  EXPECT_EQ(car->transmission.gear, kit::VehicleController::kReverse)
      << "held on, the brake backs it up";
  EXPECT_LT(car->ForwardSpeed(), -0.5f);
  finger(3, brake, SDL_FINGERUP);
  drive(0.2);
  EXPECT_EQ(car->touchThrottle, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(LevelOne, Driving, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
