// The third-person character getting into a car or onto a quad bike and
// out again, as two step machines driven by the character's animation
// ("Drive Car" / "Drive Bike" on layer 0: each step restarts it and moves
// on when it has played through).
//
// Car:  Idle -> OpenDoor -> inCar -> RollDoor -> Sit -> OutCar -> CloseDoor -> Idle
//       walk to the handle, the door swings open, climb in, the door
//       closes, take control; and back out the same way.
// Bike: Idle -> GettingOn -> Sit -> GettingOff -> Idle
//
// A sequence starts only from Idle and runs to its end; the request to
// leave is read only once seated with the sit animation played through.
// Two things refuse, with a notice to the player: a door that cannot swing
// open (a trunk or a rock in its way), and getting out where there is no
// ground to stand on (a steep slope, a bush, a tree or a rock at every
// spot round the vehicle). The character gets out at the handle, or at the
// first free spot of the far side, the back and the front. A character that
// dies half-way stops where it is.
#pragma once

#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <optional>

#include "engine/anim/animator.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "game/vehicles/SeatMoves.h"

namespace eng {
class Camera;
class Collider;
class NavMeshObstacle;
class Rigidbody;
namespace ui {
class Text;
}
}  // namespace eng
namespace kit {
class ThirdPersonCharacter;
class VehicleFollowCamera;
}  // namespace kit
class CarComponents;
class BikeComponents;

enum class PlayerCarStatus {
  Idle = 0,
  OpenDoor = 1,
  inCar = 2,
  RollDoor = 3,
  Sit = 4,
  OutCar = 5,
  CloseDoor = 6
};
enum class PlayerBikeStatus { Idle = 0, GettingOn = 1, Sit = 2, GettingOff = 3 };

class DriveVehicle : public eng::Component {
 public:
  // The character's own parts, switched off while it is in a vehicle.
  struct CharacterComponents {
    eng::Ref<eng::Rigidbody> rigidbody;
    eng::Ref<eng::Collider> collider;
    eng::Ref<eng::NavMeshObstacle> obstacle;
    eng::Ref<kit::ThirdPersonCharacter> controller;
    eng::Ref<eng::Component> input;  // optional
  };
  CharacterComponents characterComponents;  // the character's own when unset

  PlayerCarStatus playerCarStatus = PlayerCarStatus::Idle;
  PlayerBikeStatus playerBikeStatus = PlayerBikeStatus::Idle;
  bool gettingOnCar = false, gettingOnBike = false;
  eng::Ref<eng::Animator> m_Animator;
  eng::Ref<CarComponents> carComponents;
  eng::Ref<BikeComponents> bikeComponents;
  // The vehicle whose controller takes control (the car's or the bike's root).
  eng::Ref<eng::GameObject> m_VehicleControl;
  eng::Ref<eng::GameObject> m_BikeControl;
  eng::Ref<eng::GameObject> handleTrigger, door, sitPoint;
  std::shared_ptr<const eng::AnimatorController> thirdPersonAnimator, driverAnimator;
  bool animatorChanged = false;
  bool isQuadBike = false;

  // The scene's player camera and the vehicle follow camera.
  eng::Ref<eng::Camera> playerCamera;
  eng::Ref<kit::VehicleFollowCamera> followCamera;
  // The character's bike-riding animation (optional).
  eng::Ref<eng::Component> riderAnimation;
  // Where refusals are told; none: the log only.
  eng::Ref<eng::ui::Text> noticeText;
  eng::Ref<eng::GameObject> noticePanel;  // shown with it (its own object when unset)
  // The keys, shown at a handle to a player who has never driven.
  eng::Ref<eng::GameObject> drivingHelp;
  // The door's sounds for a vehicle that has none of its own.
  std::shared_ptr<const eng::AudioClip> doorOpenSound, doorCloseSound;
  // Ground the scene knows a player cannot stand on though nothing
  // collides there (a bush); none: only colliders and slopes count.
  std::function<bool(glm::vec3)> groundBlocked;
  float maxExitSlope = 40.0f;  // degrees

  static constexpr float kMoveSpeed = seat_moves::kMoveSpeed;  // metres per second
  static constexpr float kTurnSpeed = seat_moves::kTurnSpeed;  // degrees per second
  static constexpr float kDoorOpenAngle = seat_moves::kDoorOpenAngle;
  static constexpr float kHelpSeconds = 8.0f;

  // Switches the character's own components (the vehicle takes over).
  void ComponentsStatus(bool active);
  // Seated, the sit animation played through: a request to leave is read now.
  bool Seated() const;
  bool InSequence() const { return gettingOnCar || gettingOnBike; }
  bool Dead() const;
  // Whether the character can get out now (a free spot to stand on); tells
  // the player when not.
  bool CanGetOut();
  // Where the character would get out now, if anywhere.
  std::optional<glm::vec3> ExitSpot() const;
  // Whether the car's door has room to swing open.
  bool DoorCanOpen() const;

  void on_trigger_enter(eng::Collider& other) override;
  void on_trigger_stay(eng::Collider& other) override;
  void on_trigger_exit(eng::Collider& other) override;

 protected:
  void awake() override;
  void update() override;

 private:
  void GetinCar();
  void GetinBike();
  bool EntryRequested() const;
  bool ExitRequested() const;
  void StartSequence(eng::GameObject& handle);
  float NormalizedTime() const;
  void Restart();
  void PlayState(const char* name);
  // Moves (and turns) the character toward a world pose; true once there.
  bool MoveToward(glm::vec3 position, glm::quat rotation, float dt);
  bool MoveToward(const eng::GameObject& target, float dt);
  void SwingDoor(float angle, float speed, float dt);
  void TakeControl(eng::GameObject* vehicle, bool on);
  void SwitchVehicleCamera(bool on, eng::GameObject* vehicle);
  void DoorSound(bool opening);
  void Stand();
  void Tell(const char* key);
  bool FreeSpot(glm::vec3 at, glm::vec3& ground) const;
  eng::GameObject* Vehicle() const;

  float doorAngle_ = 0.0f;
  bool keyArmed_ = true;  // F let go since the last sequence began
  // Where the character gets out, in the vehicle's frame (picked when leaving).
  std::optional<glm::vec3> exitLocal_;
  double toldAt_ = -10.0;
};
