/*
 * Plays the driving leg as a state machine stepped once a frame: a stage waits for a condition in
 * the game, sends scripted keys or clicks the switch button, and moves on through Go, which
 * restarts the clock its time limits are read from. GiveUp is the shared way out of a stage that
 * fails. The goal is worked out once, when the character is seated, and the drive then steers
 * toward it or toward a nearer fuel can. Pressed keys stay down between frames, so a stage that
 * holds one has to release it before the next stage needs it up.
 */
#include "content/scenes/autoplay_driving.h"

#include <cmath>

#include "content/maps/savanna.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/scripted_input.h"
#include "engine/math/math.h"
#include "engine/prefs/prefs_store.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "game/flow/GameController.h"
#include "game/flow/PrefsKeys.h"
#include "game/flow/SafariController.h"
#include "game/vehicles/DriveVehicle.h"
#include "game/vehicles/GameControl.h"
#include "game/vehicles/Map.h"
#include "kits/player/third_person_character.h"
#include "kits/vehicle/vehicle_controller.h"

namespace content {

namespace {

// Seconds: the longest walk to the door, the longest drive, and the longest wait to be seated.
// Running out of the first or the last gives the leg up; running out of driving time only brakes
// where the vehicle is.
constexpr double kWalkFor = 25.0, kDriveFor = 60.0, kWaitFor = 15.0;
constexpr float kArrived = 7.0f;  // metres from the checkpoint

// Null when some other kind of input source is installed, and Begin then ends the leg instead of
// playing over it. No source at all is accepted.
eng::ScriptedInput* Script(eng::Engine& engine) {
  eng::InputSource* source = engine.input().source();
  if (source && !dynamic_cast<eng::ScriptedInput*>(source)) return nullptr;
  return &engine.input().script();
}

eng::GameObject* Vehicle() {
  auto* safari = SafariController::Instance;
  return safari ? safari->currentSelectedVehicle.get() : nullptr;
}

DriveVehicle* Walker(eng::Engine& engine) {
  return engine.find_object_of_type<DriveVehicle>(true);
}

// True only when the button's own click reports success; a missing controller, object or Button
// counts as not pressed. Step takes false as "not yet" and tries again on the next frame.
bool PressSwitch() {
  auto* game = GameController::Instance;
  if (!game || !game->SwitchControl_Btn) return false;
  auto* button = game->SwitchControl_Btn->game_object().get_component<eng::ui::Button>();
  return button && button->click();
}

// Height is dropped from both directions, so a slope or a goal higher up does not count as a turn.
// Driving reads the result in degrees, positive to the right.
float FlatAngle(glm::vec3 from, glm::vec3 to) {
  from.y = to.y = 0.0f;
  return eng::signed_angle(from, to, eng::kVecUp);
}

}  // namespace

// Resetting since_ here is what makes in_stage count from the entry to the stage. A null log
// changes stage silently, as the entry to Driving does after logging its own line.
void DrivingLeg::Go(Stage next, eng::Engine& engine, const char* log) {
  stage_ = next;
  since_ = engine.time().time();
  if (log) eng::log::info("autoplay: {}", log);
}

void DrivingLeg::GiveUp(eng::Engine& engine, const std::string& why) {
  // W, A, D and Space are the keys the leg holds down; F is only tapped and needs no release.
  if (auto* in = Script(engine))
    for (eng::Key k : {eng::Key::W, eng::Key::A, eng::Key::D, eng::Key::Space}) in->release(k);
  eng::log::info("autoplay: driving leg given up ({})", why);
  // Back to first person if it is on foot as the character.
  if (auto* game = GameController::Instance; game && !game->Is_Character_Or_FPs) {
    // In the middle of a sequence the switch is left alone; with no walker, or one that is free,
    // it is pressed.
    auto* walker = Walker(engine);
    if (!walker || !walker->InSequence()) PressSwitch();
  }
  stage_ = Stage::Done;
}

// The first checkpoint of the route, or the road 60 m on from the vehicle.
glm::vec3 DrivingLeg::Goal(eng::Engine& engine, eng::GameObject& vehicle) const {
  // The route bar's next checkpoint toward the level's goal (the one it
  // starts from stands where the vehicle set off).
  if (auto* route = engine.find_object_of_type<Map>(true))
    if (eng::GameObject* next = route->next_checkpoint()) return next->transform().position();
  // No checkpoint from the route bar: take the object tagged "Point" nearest to the vehicle in a
  // straight line.
  const glm::vec3 from = vehicle.transform().position();
  eng::GameObject* best = nullptr;
  float nearest = eng::kInfinity;
  for (eng::GameObject* p : engine.find_all_with_tag("Point")) {
    const float d = glm::distance(p->transform().position(), from);
    if (d < nearest) nearest = d, best = p;
  }
  if (best) return best->transform().position();
  // Along the road the way the vehicle faces.
  static const SavannaMap map = SavannaMap::generate();
  const auto& road = map.road();
  // Fewer than two road points give no direction to follow, so the goal is straight ahead.
  if (road.size() < 2) return from + vehicle.transform().forward() * 60.0f;
  // Start at the road point nearest to the vehicle. Road points are flat pairs, their y being the
  // world's z.
  size_t at = 0;
  float closest = eng::kInfinity;
  for (size_t i = 0; i < road.size(); ++i) {
    const float d = glm::distance(road[i], glm::vec2(from.x, from.z));
    if (d < closest) closest = d, at = i;
  }
  const glm::vec3 f = vehicle.transform().forward();
  // The road's direction is taken between the neighbours of the nearest point, clamped at both
  // ends of the list: at point 0 it runs from 0 to 1. A dot product of zero or more with the
  // vehicle's facing means walking up the indices.
  const size_t n = std::min(at + 1, road.size() - 1);
  const int dir =
      glm::dot(road[n] - road[at > 0 ? at - 1 : 0], glm::vec2(f.x, f.z)) >= 0.0f ? 1 : -1;
  long i = static_cast<long>(at);
  float walked = 0.0f;
  // Whole segments are added until 60 m are covered, so with points 25 m apart the goal lies three
  // on, at 75 m. Where the road ends sooner, its end point is the goal.
  while (walked < 60.0f && i + dir >= 0 && i + dir < static_cast<long>(road.size())) {
    walked += glm::distance(road[static_cast<size_t>(i)], road[static_cast<size_t>(i + dir)]);
    i += dir;
  }
  const glm::vec2 p = road[static_cast<size_t>(i)];
  return map.ground(p.x, p.y);
}

// The objects are looked up afresh on each call, but only Begin checks that they are all there;
// the later stages count on the vehicle, its handle and the walker lasting as long as the leg.
bool DrivingLeg::Step(eng::Engine& engine) {
  if (stage_ == Stage::Done) return false;
  eng::ScriptedInput* in = Script(engine);
  GameController* game = GameController::Instance;
  GameControl* hub = GameControl::manager;
  eng::GameObject* vehicle = Vehicle();
  DriveVehicle* walker = Walker(engine);
  const double now = engine.time().time();
  const double in_stage = now - since_;
  switch (stage_) {
    case Stage::Begin:
      // A missing piece ends the leg at once, with no log line. The level defaults to 1, which is
      // kLevel, so a player with no stored level gets the leg too.
      if (engine.prefs().get_int(PrefsKeys::Level, 1) != kLevel || !in || !game || !hub ||
          !vehicle || !walker || !vehicle->find_child("DoorHandle")) {
        stage_ = Stage::Done;
        return false;
      }
      if (!PressSwitch()) return true;  // the button comes up with the controls
      Go(Stage::ToCharacter, engine, "to the character for the driving leg");
      return true;
    case Stage::ToCharacter:
      // The flag is read only after 0.3 s, which leaves the switch time to take effect; still set
      // by then, it means the game stayed in first person.
      if (in_stage < 0.3) return true;
      if (game->Is_Character_Or_FPs) return GiveUp(engine, "no character"), false;
      Go(Stage::ToDoor, engine, ("walking to the " + vehicle->name()).c_str());
      return true;
    case Stage::ToDoor: {
      eng::GameObject& handle = *vehicle->find_child("DoorHandle");
      // The get-in button showing is the sign that the handle is reached. W comes up first, or it
      // would stay held into the next stage.
      if (hub->getInVehicle && hub->getInVehicle->active_in_hierarchy()) {
        in->release(eng::Key::W);
        in->tap(eng::Key::F);
        Go(Stage::GettingIn, engine, "at the door: F");
        return true;
      }
      if (in_stage > kWalkFor) return GiveUp(engine, "never reached the door"), false;
      // Round the vehicle's front to its door side, out in front of the
      // handle, then up to it: face each with the camera behind, and walk.
      const eng::Transform& frame = vehicle->transform();
      const glm::vec3 feet = walker->transform().position();
      // In the vehicle's own frame the side he stands on can be read from x alone, whichever way
      // the vehicle is parked.
      const glm::vec3 local = frame.inverse_transform_point(feet);
      const glm::vec3 handleAt = handle.transform().position();
      const glm::vec3 outside = handleAt - handle.transform().forward() * 2.0f;
      // An x multiplied by doorSide is positive on the door's side: with the handle at x = -1.5
      // doorSide is -1, and feet at x = 2 give -2, the far side.
      const float doorSide = frame.inverse_transform_point(handleAt).x < 0.0f ? -1.0f : 1.0f;
      glm::vec3 next = handleAt;
      if (local.x * doorSide < 0.5f) {
        // Still on the far side: to the front corner there, then the one on the door's side.
        const glm::vec3 far = frame.transform_point({-doorSide * 2.6f, 0.0f, 4.2f});
        const glm::vec3 near = frame.transform_point({doorSide * 2.6f, 0.0f, 4.2f});
        // With the door on the left, feet at (2, 0) head for the far corner (2.6, 4.2); from z =
        // 3.5 on the aim is the near corner (-2.6, 4.2), which leads him across in front of the
        // vehicle, not through it.
        next = local.z < 3.5f && local.x * doorSide < -0.5f ? far : near;
      } else if (glm::distance(feet, outside) > 0.6f && glm::distance(feet, handleAt) > 2.2f) {
        // The 2.2 m test keeps him from turning back: on the way in from the outside point he is
        // soon more than 0.6 m from it again, but by then close enough to the handle.
        next = outside;
      }
      // Yaw is 0 along +z and 90 along +x, so a step of (1, 0, 0) turns the camera to 90 degrees,
      // and W then walks that way.
      const glm::vec3 to = next - feet;
      if (auto* orbit = engine.find_object_of_type<kit::OrbitCamera>())
        orbit->set_angles(std::atan2(to.x, to.z) * eng::kRad2Deg, 15.0f);
      in->press(eng::Key::W);
      return true;
    }
    case Stage::GettingIn:
      if (walker->Seated() && in_stage > GameControl::kButtonRest) {
        goal_ = Goal(engine, *vehicle);
        // A fuel can on the way first, when one stands nearer than the checkpoint.
        can_ = nullptr;
        // Of the cans nearer than the goal the nearest wins, whatever its direction: with the goal
        // 60 m off and cans at 35 m and 80 m, the one at 35 m is taken.
        for (eng::GameObject* c : engine.find_all_with_tag("Fuel")) {
          const glm::vec3 at = c->transform().position();
          if (glm::distance(at, vehicle->transform().position()) <
                  glm::distance(goal_, vehicle->transform().position()) &&
              (!can_ ||
               glm::distance(at, vehicle->transform().position()) <
                   glm::distance(can_->transform().position(), vehicle->transform().position())))
            can_ = c;
        }
        if (can_)
          eng::log::info("autoplay: by the fuel can at ({:.0f}, {:.0f})",
                         can_->transform().position().x, can_->transform().position().z);
        eng::log::info("autoplay: in the {}, driving to ({:.0f}, {:.0f}), {:.0f} m away",
                       vehicle->name(), goal_.x, goal_.z,
                       glm::distance(goal_, vehicle->transform().position()));
        Go(Stage::Driving, engine);
        return true;
      }
      // The first second is left for the sequence to begin; after that, no sequence running is
      // taken as a refusal.
      if (!walker->InSequence() && in_stage > 1.0)
        return GiveUp(engine, "the vehicle refused"), false;
      if (in_stage > kWaitFor) return GiveUp(engine, "never seated"), false;
      return true;
    case Stage::Driving: {
      const glm::vec3 here = vehicle->transform().position();
      // Arrival is measured to the goal on the ground plane, even while the steering is still
      // aimed at a can.
      const float left = glm::length(glm::vec2(goal_.x - here.x, goal_.z - here.z));
      const glm::vec3 aim = can_ ? can_->transform().position() : goal_;
      if (left < kArrived || in_stage > kDriveFor) {
        in->release(eng::Key::W);
        in->release(eng::Key::A);
        in->release(eng::Key::D);
        // Space stays down through Stopping, which releases it.
        in->press(eng::Key::Space);
        steer_ = 0;
        Go(Stage::Stopping, engine,
           left < kArrived ? "at the checkpoint: braking" : "out of time: braking");
        drove_ = left < kArrived;
        return true;
      }
      const float turn = FlatAngle(vehicle->transform().forward(), aim - here);
      // The band of 6 degrees to each side stops the keys flicking from A to D when nearly
      // straight: 4 gives 0, 10 gives D, -10 gives A.
      const int steer = turn > 6.0f ? 1 : turn < -6.0f ? -1 : 0;
      // Keys are touched only when the wanted side changes, and both come up first so that A and D
      // are never down together.
      if (steer != steer_) {
        in->release(eng::Key::A);
        in->release(eng::Key::D);
        if (steer != 0) in->press(steer > 0 ? eng::Key::D : eng::Key::A);
        steer_ = steer;
      }
      // Easy on the throttle in a sharp turn.
      auto* car = vehicle->get_component<kit::VehicleController>();
      const float speed = car ? car->ForwardSpeed() : 0.0f;
      // A turn of 80 degrees at speed 10 coasts, but at speed 3 keeps W down, since a vehicle that
      // has stopped cannot turn toward its goal. Without a controller the speed counts as 0 and
      // the throttle stays on.
      const bool throttle = std::fabs(turn) < 45.0f || speed < 4.0f;
      if (throttle)
        in->press(eng::Key::W);
      else
        in->release(eng::Key::W);
      return true;
    }
    case Stage::Stopping: {
      auto* car = vehicle->get_component<kit::VehicleController>();
      const float speed = car ? std::fabs(car->ForwardSpeed()) : 0.0f;
      // Brakes until the speed is down to 0.3 or six seconds have passed, then gets out either
      // way.
      if (speed > 0.3f && in_stage < 6.0) return true;
      in->release(eng::Key::Space);
      in->tap(eng::Key::F);
      Go(Stage::GettingOut, engine, "stopped: F");
      return true;
    }
    case Stage::GettingOut:
      // He is out once the sequence has ended and he hangs under no parent.
      if (!walker->InSequence() && walker->game_object().parent() == nullptr) {
        Go(Stage::ToFirstPerson, engine, ("out of the " + vehicle->name()).c_str());
        return true;
      }
      // Refused (nowhere to stand): try again a little later.
      if (in_stage > 2.0 && walker->Seated() && GameControl::driving) {
        in->tap(eng::Key::F);
        since_ = now;
      }
      if (in_stage > kWaitFor) return GiveUp(engine, "could not get out"), false;
      return true;
    case Stage::ToFirstPerson:
      // The switch button comes back once the character stands outside.
      if (hub->Fps_Switching_On_Off && !hub->Fps_Switching_On_Off->active_self()) return true;
      if (!PressSwitch()) return true;
      eng::log::info("autoplay: driving leg done, hunting on foot");
      stage_ = Stage::Done;
      return false;
    case Stage::Done:
      return false;
  }
  return false;
}

}  // namespace content
