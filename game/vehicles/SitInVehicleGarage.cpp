/*
 * Runs a small state machine, one step a frame, that seats a figure in a car or on a quad bike.
 * sitOnCar() or sitOnBike() only raises a flag; update() then calls the matching step method,
 * which reads the animation's normalised time and moves the figure, the door and the animator's
 * parameters along. Each change of state restarts the animation, so the next state is timed from
 * its beginning. The flag stays up in the last state, where the step does nothing.
 */
#include "game/vehicles/SitInVehicleGarage.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/math/math.h"
#include "engine/render/mesh_renderer.h"
#include "game/vehicles/SeatMoves.h"

namespace {
// The walk to the handle plays the figure's walk; he stands still after.
constexpr float kWalkForward = 0.5f;
}  // namespace

// The world pose taken here is the one vehicleReset() returns to, so the figure must already stand
// at his starting place.
void SitInVehicleGarage::awake() {
  m_Animator = game_object().get_component<eng::Animator>();
  originalPlayerPosition = transform().position();
  originalPlayerRotation = transform().rotation();
}

void SitInVehicleGarage::sitOnCar() {
  gettingOnCar = true;
  gettingOnBike = false;
}

// The car flag has to be cleared, since update() tests it first and would otherwise not reach the
// bike.
void SitInVehicleGarage::sitOnBike() {
  gettingOnBike = true;
  gettingOnCar = false;
}

void SitInVehicleGarage::vehicleReset() {
  if (!m_Animator) return;
  m_Animator->set_bool("DriveCar", false);
  // Off, not on: a figure told he rides would crouch astride the air where
  // he stands.
  m_Animator->set_bool("DriveBike", false);
  m_Animator->set_float("Forward", 0.0f);
  game_object().set_parent(characterParentTransform.get());
  // The stored pose is a world pose, so it is set after the change of parent and holds whatever
  // that parent's own pose is.
  transform().set_pose(originalPlayerPosition, originalPlayerRotation);
  playerCarStatus = PlayerCarStatus::Idle;
  playerBikeStatus = PlayerBikeStatus::Idle;
  // Nobody inside: the door is shut, he stands where he did.
  if (door) Swing(0.0f, 1e6f, 1.0f);
  ShowSeated(false);
}

// Without an animator the time reads as finished, so the sequence still advances, one state a
// frame, instead of waiting forever.
float SitInVehicleGarage::NormalizedTime() const {
  return m_Animator ? m_Animator->normalized_time(0) : 1.0f;
}

void SitInVehicleGarage::Restart() {
  if (m_Animator) m_Animator->restart(0);
}

// Moves the door on from the angle kept in doorAngle_. The reset passes a million degrees per
// second for one second, which shuts it in a single call.
void SitInVehicleGarage::Swing(float angle, float speed, float dt) {
  if (door) doorAngle_ = seat_moves::SwingDoor(*door, doorAngle_, angle, speed, dt);
}

// Without a seated figure the walking one stays visible. Otherwise his renderers are switched off
// rather than his object, which carries this component.
void SitInVehicleGarage::ShowSeated(bool seated) {
  if (!seatedDriver) return;
  seatedDriver->set_active(seated);
  for (eng::MeshRenderer* r : game_object().get_components<eng::MeshRenderer>())
    r->set_enabled(!seated);
}

void SitInVehicleGarage::update() {
  const float dt = engine().time().delta_time();
  if (gettingOnCar)
    CarStep(dt);
  else if (gettingOnBike)
    BikeStep(dt);
}

bool SitInVehicleGarage::WalkToHandle(float dt) {
  // Parenting to the seat lets the later states use a zero local pose as the seated pose. The
  // callers have checked both the seat and the handle.
  if (game_object().parent() != sitPoint.get()) game_object().set_parent(sitPoint.get());
  const bool there = seat_moves::MoveToward(transform(), *handleTrigger, dt);
  if (m_Animator) m_Animator->set_float("Forward", there ? 0.0f : kWalkForward);
  return there;
}

void SitInVehicleGarage::CarStep(float dt) {
  if (!handleTrigger || !sitPoint) {
    eng::log::warn("SitInVehicleGarage: {} has no handle or seat to walk to", name());
    gettingOnCar = false;
    return;
  }
  // Read once, before the switch, so a Restart() in this frame shows only in the next frame's
  // time.
  const float t = NormalizedTime();
  switch (playerCarStatus) {
    case PlayerCarStatus::Idle:
      if (!WalkToHandle(dt)) return;
      Restart();
      if (m_Animator) {
        m_Animator->set_float("CarStatus", 1.0f);
        m_Animator->set_bool("DriveCar", true);
        m_Animator->play("Drive Car", 0, 0.0f);
      }
      playerCarStatus = PlayerCarStatus::OpenDoor;
      return;
    case PlayerCarStatus::OpenDoor:
      // The door waits for 60% of the animation; its 45 degrees at 300 per second then take 0.15
      // s.
      if (t > 0.6f) Swing(seat_moves::kDoorOpenAngle, 300.0f, dt);
      if (t < 1.0f) return;
      if (m_Animator) m_Animator->set_float("CarStatus", 2.0f);
      Restart();
      playerCarStatus = PlayerCarStatus::inCar;
      return;
    case PlayerCarStatus::inCar:
      // Up to 30% he only turns to the seat's facing where he stands; after that he moves to the
      // seat as well.
      if (t > 0.3f)
        seat_moves::MoveToward(transform(), *sitPoint, dt);
      else
        transform().set_local_rotation(
            eng::rotate_towards(transform().local_rotation(), glm::quat(1, 0, 0, 0), 500.0f * dt));
      if (t < 1.0f) return;
      // In the seat, whatever the climb covered.
      transform().set_local_pose(glm::vec3(0.0f), glm::quat(1, 0, 0, 0));
      ShowSeated(true);
      if (m_Animator) m_Animator->set_float("CarStatus", 3.0f);
      Restart();
      playerCarStatus = PlayerCarStatus::RollDoor;
      return;
    case PlayerCarStatus::RollDoor:
      // Closing starts halfway through the animation and takes 0.18 s: 45 degrees at 250 per
      // second.
      if (t > 0.5f) Swing(0.0f, 250.0f, dt);
      if (t < 1.0f) return;
      if (m_Animator) m_Animator->set_float("CarStatus", 4.0f);
      Restart();
      playerCarStatus = PlayerCarStatus::Sit;
      return;
    default:  // seated
      return;
  }
}

void SitInVehicleGarage::BikeStep(float dt) {
  if (!handleTrigger || !sitPoint) {
    eng::log::warn("SitInVehicleGarage: {} has no handle or seat to walk to", name());
    gettingOnBike = false;
    return;
  }
  const float t = NormalizedTime();
  switch (playerBikeStatus) {
    case PlayerBikeStatus::Idle:
      if (!WalkToHandle(dt)) return;
      Restart();
      if (m_Animator) {
        m_Animator->set_float("BikeStatus", 1.0f);
        m_Animator->set_bool("DriveBike", true);
        m_Animator->play("Drive Bike", 0, 0.0f);
      }
      playerBikeStatus = PlayerBikeStatus::GettingOn;
      return;
    case PlayerBikeStatus::GettingOn:
      // Tested before the move, so the last frame sets him exactly on the seat however far the
      // steps below have brought him.
      if (t >= 1.0f) {
        transform().set_local_pose(glm::vec3(0.0f), glm::quat(1, 0, 0, 0));
        if (m_Animator) m_Animator->set_float("BikeStatus", 2.0f);
        Restart();
        playerBikeStatus = PlayerBikeStatus::Sit;
        return;
      }
      // For the first 40% of the animation he stays at the handle.
      if (t > 0.4f) seat_moves::MoveToward(transform(), *sitPoint, dt);
      return;
    default:  // astride
      return;
  }
}
