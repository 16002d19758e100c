/*
 * Walks a character into a car or onto a quad bike and out again, one step per frame. The trigger
 * callbacks at a handle lead to StartSequence, which picks the vehicle, handle and seat and raises
 * gettingOnCar or gettingOnBike; from then on update calls GetinCar or GetinBike, which advance
 * their status as the animation's normalized time passes set marks. The request to leave goes
 * through CanGetOut, which keeps a free spot in exitLocal_ for the steps that follow. keyArmed_
 * stops the F press that got the character in from also getting it out, and doorAngle_ carries the
 * door's swing from frame to frame.
 */
#include "game/vehicles/DriveVehicle.h"

#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/math/math.h"
#include "engine/nav/nav_mesh_obstacle.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/prefs/prefs_store.h"
#include "engine/render/camera.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/text.h"
#include "game/flow/GameController.h"
#include "game/flow/PrefsKeys.h"
#include "game/presentation/LocalizedText.h"
#include "game/presentation/SoundsManager.h"
#include "game/vehicles/CharacterSwitcher.h"
#include "game/vehicles/GameControl.h"
#include "game/vehicles/SeatMoves.h"
#include "game/vehicles/VehicleEnterExit.h"
#include "game/vehicles/VehicleLink.h"
#include "game/vehicles/VehicleParts.h"
#include "kits/player/third_person_character.h"
#include "kits/vehicle_camera/follow_camera.h"

namespace {

constexpr float kStandRadius = 0.35f;
constexpr double kTellEvery = 2.0;  // seconds between two notices of a refusal

bool IsHandle(const eng::Collider& c) {
  return c.game_object().compare_tag("HandleTrigger");
}

// The terrain and the road are what one stands on, not what stands in the way.
bool Ground(const eng::Collider& c) {
  return c.is_terrain() || c.game_object().compare_tag("Road");
}

GameControl* Hub() {
  return GameControl::manager;
}

// Without a hub the mode is simple, so the F key still works in a scene that has no GameControl.
ControlMode Mode() {
  return Hub() ? Hub()->controlMode : ControlMode::simple;
}

void ShowGetIn(bool shown) {
  if (Hub() && Hub()->getInVehicle) Hub()->getInVehicle->set_active(shown);
}

}  // namespace

// Fills in just the parts left unset, so references assigned beforehand win. The collider slot
// takes the CharacterController.
void DriveVehicle::awake() {
  eng::GameObject& me = game_object();
  auto& c = characterComponents;
  if (!c.controller) c.controller = me.get_component<kit::ThirdPersonCharacter>();
  if (!c.rigidbody) c.rigidbody = me.get_component<eng::Rigidbody>();
  if (!c.collider) c.collider = me.get_component<eng::CharacterController>();
  if (!c.obstacle) c.obstacle = me.get_component<eng::NavMeshObstacle>();
  if (!m_Animator) m_Animator = me.get_component_in_children<eng::Animator>(true);
}

// Null unless a sequence is running: carComponents and bikeComponents can stay set after one ends,
// so the flags decide, not the references.
eng::GameObject* DriveVehicle::Vehicle() const {
  if (gettingOnCar && carComponents) return &carComponents->game_object();
  if (gettingOnBike && bikeComponents) return &bikeComponents->game_object();
  return nullptr;
}

// --- At the handle -------------------------------------------------------------

void DriveVehicle::on_trigger_enter(eng::Collider& other) {
  if (!IsHandle(other) || InSequence()) return;
  auto* marker = other.game_object().get_component<DrivingVehicle>();
  isQuadBike = marker && marker->vehicle == DrivingVehicle::Vehicle::QuadBike;
  // The keys, once: the level controller marks the help as had a second later.
  if (drivingHelp && engine().prefs().get_int(PrefsKeys::VehicleDrivedOnce) == 0) {
    drivingHelp->set_active(true);
    if (auto* hub = Hub()) hub->HideNoticeLater(*drivingHelp, kHelpSeconds);
  }
  if (GameController::Instance) GameController::Instance->showVehicleDrivingHelp();
}

// Called again and again while the character stands at the handle, which is how a request made
// after arriving is noticed. Once StartSequence has raised a flag, InSequence turns the later
// calls away.
void DriveVehicle::on_trigger_stay(eng::Collider& other) {
  if (!IsHandle(other) || InSequence() || Dead()) return;
  ShowGetIn(true);
  if (!EntryRequested()) return;
  StartSequence(other.game_object());
}

void DriveVehicle::on_trigger_exit(eng::Collider& other) {
  if (!IsHandle(other) || InSequence()) return;
  ShowGetIn(false);
  if (GameController::Instance) GameController::Instance->hideVehicleDrivingHelp();
}

// In touch mode one flag serves both ways: GameControl::driving true asks to get in, and false
// asks to get out (see ExitRequested). With the key, F asks for both, so it must have been let go
// in between.
bool DriveVehicle::EntryRequested() const {
  if (Mode() == ControlMode::touch) return GameControl::driving;
  return keyArmed_ && engine().input().key(eng::Key::F);
}

bool DriveVehicle::ExitRequested() const {
  if (Mode() == ControlMode::touch) return !GameControl::driving;
  return keyArmed_ && engine().input().key(eng::Key::F);
}

void DriveVehicle::StartSequence(eng::GameObject& handle) {
  eng::GameObject& root = handle.root();
  // The parts are looked up on the root of the handle's hierarchy, so CarComponents or
  // BikeComponents must sit there. A root with both counts as a car.
  if (auto* car = root.get_component<CarComponents>()) {
    carComponents = car;
    m_VehicleControl = &root;
    door = car->door;
    handleTrigger = car->handleTrigger ? car->handleTrigger : eng::Ref<eng::GameObject>(&handle);
    sitPoint = car->sitPoint;
    // DoorCanOpen reads carComponents, door and handleTrigger, so they are assigned before this
    // call. A refusal raises no flag and leaves keyArmed_ alone: with F held, the next stay call
    // tries again, and Tell keeps the notices apart.
    if (!DoorCanOpen()) {
      Tell("vehicle_door_blocked");
      carComponents = nullptr;
      if (Hub() && Mode() == ControlMode::touch) Hub()->CancelGetIn();
      return;
    }
    gettingOnCar = true;
    gettingOnBike = false;
  } else if (auto* bike = root.get_component<BikeComponents>()) {
    bikeComponents = bike;
    m_BikeControl = &root;
    m_VehicleControl = &root;
    handleTrigger = bike->handleTrigger ? bike->handleTrigger : eng::Ref<eng::GameObject>(&handle);
    sitPoint = bike->sitPoint;
    // A bike has no door; clearing the one left from an earlier car keeps SwingDoor from turning
    // it.
    door = nullptr;
    gettingOnBike = true;
    gettingOnCar = false;
  } else {
    return;
  }
  // The flags were raised above, so they have to come down again here, or InSequence would go on
  // turning the handle's triggers away.
  if (!sitPoint) {
    eng::log::warn("DriveVehicle: {} has no seat; the character stays outside", root.name());
    gettingOnCar = gettingOnBike = false;
    return;
  }
  // The F press that started this must not count as a request to leave; update arms the key again
  // once F is up. The door is taken to be shut, and a spot picked on an earlier ride is dropped.
  keyArmed_ = false;
  doorAngle_ = 0.0f;
  exitLocal_.reset();
  ShowGetIn(false);
}

// --- The character's own parts -------------------------------------------------

void DriveVehicle::ComponentsStatus(bool active) {
  auto& c = characterComponents;
  if (c.input) c.input->set_enabled(active);
  if (c.controller) c.controller->set_enabled(active);
  if (c.obstacle) c.obstacle->set_enabled(active);
  if (c.collider) c.collider->set_enabled(active);
  // The opposite of the other parts: kinematic while the character is in the vehicle, so that
  // gravity and contacts do not pull it off the seat it is parented to.
  if (c.rigidbody) c.rigidbody->set_is_kinematic(!active);
}

// --- Steps -------------------------------------------------------------------------

float DriveVehicle::NormalizedTime() const {
  return m_Animator ? m_Animator->normalized_time(0) : 1.0f;
}

// Every step measures its progress from the start of its own animation. Without the restart, the
// finished time of one step would carry over and end the next one at once.
void DriveVehicle::Restart() {
  if (m_Animator) m_Animator->restart(0);
}

void DriveVehicle::PlayState(const char* name) {
  if (m_Animator) m_Animator->play(name, 0, 0.0f);
}

bool DriveVehicle::Seated() const {
  const bool sitting = (gettingOnCar && playerCarStatus == PlayerCarStatus::Sit) ||
                       (gettingOnBike && playerBikeStatus == PlayerBikeStatus::Sit);
  return sitting && NormalizedTime() >= 1.0f;
}

bool DriveVehicle::MoveToward(glm::vec3 position, glm::quat rotation, float dt) {
  return seat_moves::MoveToward(transform(), position, rotation, dt);
}

bool DriveVehicle::MoveToward(const eng::GameObject& target, float dt) {
  return seat_moves::MoveToward(transform(), target, dt);
}

void DriveVehicle::SwingDoor(float angle, float speed, float dt) {
  if (door) doorAngle_ = seat_moves::SwingDoor(*door, doorAngle_, angle, speed, dt);
}

// The vehicle's own clip comes before the character's doorOpenSound or doorCloseSound; with
// neither, nothing plays. SoundsManager plays it when there is one, otherwise the vehicle's
// AudioSource, if it has one.
void DriveVehicle::DoorSound(bool opening) {
  eng::GameObject* vehicle = Vehicle();
  if (!vehicle) return;
  auto clip = vehicle_link::DoorSound(*vehicle, opening);
  if (!clip) clip = opening ? doorOpenSound : doorCloseSound;
  if (!clip) return;
  if (SoundsManager::Instance)
    SoundsManager::Instance->playOneShot(clip);
  else if (auto* source = vehicle->get_component<eng::AudioSource>())
    source->play_one_shot(clip);
}

// Called on every frame of the Sit step, so each call in here has to bear repeating. Switched off,
// the body turns kinematic, and forces no longer move the parked vehicle.
void DriveVehicle::TakeControl(eng::GameObject* vehicle, bool on) {
  if (!vehicle) return;
  vehicle_link::SetControlled(*vehicle, on);
  if (auto* body = vehicle->get_component<eng::Rigidbody>()) body->set_is_kinematic(!on);
  if (auto* jeep = vehicle->get_component<VehicleEnterExit>()) jeep->set_enabled(on);
  // Getting in starts the engine (VehicleEnterExit sends "StartEngine"); a parked one is off.
  if (!on) vehicle->send_message("StopEngine", {}, eng::MessageOptions::DontRequireReceiver);
}

void DriveVehicle::SwitchVehicleCamera(bool on, eng::GameObject* vehicle) {
  if (playerCamera) playerCamera->set_enabled(!on);
  if (!followCamera) return;
  if (on && vehicle) {
    const kit::CameraViewSetting* views = nullptr;
    if (gettingOnCar && carComponents) views = &carComponents->cameraViewSetting;
    if (gettingOnBike && bikeComponents) views = &bikeComponents->cameraViewSetting;
    // Sit calls this every frame; comparing the target first means the view settings are applied
    // once per vehicle and not over and over while driving.
    if (followCamera->target.get() != vehicle) {
      if (views) followCamera->apply(*views);
      followCamera->set_target(vehicle);
    }
  }
  followCamera->game_object().set_active(on);
}

// Free ground to stand on at `at`: not too steep, nothing in the way, no bush.
bool DriveVehicle::FreeSpot(glm::vec3 at, glm::vec3& ground) const {
  auto* world = engine().find_service<eng::PhysicsWorld>();
  if (!world) {
    ground = at;
    return true;
  }
  eng::GameObject* vehicle = Vehicle();
  // Compared by root, so any child collider of the vehicle counts as ours. The character is
  // parented to the seat during a sequence and then shares the vehicle's root.
  auto ours = [&](eng::GameObject* o) {
    return o &&
           (&o->root() == &game_object().root() || (vehicle && &o->root() == &vehicle->root()));
  };
  std::optional<eng::RaycastHit> floor;
  // The ray starts 2 m above the spot and is 6 m long, so it finds ground down to 4 m below it.
  // Taking the first hit that is not ours relies on the hits coming nearest first.
  for (const eng::RaycastHit& hit :
       world->raycast_all(at + eng::kVecUp * 2.0f, eng::kVecDown, 6.0f, eng::kAllLayers,
                          eng::QueryTriggers::Ignore)) {
    if (ours(hit.game_object)) continue;
    floor = hit;
    break;
  }
  if (!floor) return false;  // over a drop
  if (eng::angle(floor->normal, eng::kVecUp) > maxExitSlope) return false;
  ground = floor->point;
  if (groundBlocked && groundBlocked(ground)) return false;
  // The sphere's centre is 0.35 + 0.4 = 0.75 m above the ground, so it covers heights from 0.4 to
  // 1.1 m. The floor itself and low bumps stay below it and do not block the spot.
  const glm::vec3 chest = ground + eng::kVecUp * (kStandRadius + 0.4f);
  for (eng::Collider* c :
       world->overlap_sphere(chest, kStandRadius, eng::kAllLayers, eng::QueryTriggers::Ignore)) {
    if (ours(&c->game_object()) || Ground(*c)) continue;
    return false;
  }
  return true;
}

std::optional<glm::vec3> DriveVehicle::ExitSpot() const {
  eng::GameObject* vehicle = Vehicle();
  if (!vehicle || !handleTrigger) return std::nullopt;
  const eng::Transform& frame = vehicle->transform();
  const glm::vec3 handle = frame.inverse_transform_point(handleTrigger->transform().position());
  const float side = std::max(std::fabs(handle.x), 0.8f);
  // In the vehicle's frame, in order of preference. With the handle at (-1.2, 0.5, 0.3), side is
  // 1.2 and the spots are that point, (1.2, 0.5, 0.3), (0, 0.5, -3.4) and (0, 0.5, 3.4). The
  // minimum of 0.8 keeps the last two at least 3 units from the origin when the handle is near the
  // middle.
  const glm::vec3 candidates[] = {handle,
                                  {-handle.x, handle.y, handle.z},
                                  {0.0f, handle.y, -(side + 2.2f)},
                                  {0.0f, handle.y, side + 2.2f}};
  for (const glm::vec3& local : candidates) {
    glm::vec3 ground;
    if (FreeSpot(frame.transform_point(local), ground)) return ground;
  }
  return std::nullopt;
}

bool DriveVehicle::CanGetOut() {
  if (!InSequence()) return true;
  eng::GameObject* vehicle = Vehicle();
  std::optional<glm::vec3> spot = ExitSpot();
  if (!spot || !vehicle) {
    Tell("vehicle_exit_blocked");
    return false;
  }
  // Kept in the vehicle's frame, so that the steps of getting out can turn it into a world
  // position again wherever the vehicle has rolled by then. Outside a sequence nothing is stored.
  exitLocal_ = vehicle->transform().inverse_transform_point(*spot);
  return true;
}

bool DriveVehicle::DoorCanOpen() const {
  auto* world = engine().find_service<eng::PhysicsWorld>();
  // When there is nothing to test with, the door counts as free, so a car without a door or handle
  // can still be entered.
  if (!world || !door || !handleTrigger || !carComponents) return true;
  eng::GameObject& car = carComponents->game_object();
  eng::Transform* frame = door->transform().parent();
  if (!frame) return true;
  // Where the door's middle and its far edge go when it swings open: from
  // its model when it has one, else from the handle it is opened by.
  glm::vec3 mid{0.0f}, far{0.0f};
  if (auto* model = door->get_component_in_children<eng::MeshRenderer>(); model && model->mesh) {
    const glm::vec3 lo = model->mesh->bounds_min(), hi = model->mesh->bounds_max();
    const glm::vec3 offset =
        door->transform().inverse_transform_point(model->transform().position());
    // The far edge is the end of the mesh's z range that lies farther from zero: with z from -1.1
    // to 0.1 it is -1.1. Both points are in the door's own frame, whose origin is the hinge it
    // turns about.
    far = offset + glm::vec3((lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f,
                             std::fabs(lo.z) > std::fabs(hi.z) ? lo.z : hi.z);
    mid = offset + (lo + hi) * 0.5f;
  } else {
    far = door->transform().inverse_transform_point(handleTrigger->transform().position());
    far.y = 0.3f;
    mid = far * 0.5f;
  }
  // Doors on either side of the car swing in mirrored directions, told apart by the sign of the
  // door's local x; exactly 0 counts as the negative side. The closed door is taken to be
  // unrotated in its parent.
  const float side = door->transform().local_position().x <= 0.0f ? 1.0f : -1.0f;
  const glm::quat open = eng::angle_axis(side * kDoorOpenAngle, eng::kVecUp);
  for (glm::vec3 local : {mid, far}) {
    const glm::vec3 at = frame->transform_point(door->transform().local_position() + open * local);
    for (eng::Collider* c :
         world->overlap_sphere(at, 0.2f, eng::kAllLayers, eng::QueryTriggers::Ignore)) {
      const eng::GameObject& root = c->game_object().root();
      // The car is compared as a root, which holds because StartSequence took carComponents from
      // the root object.
      if (&root == &car || &root == &game_object().root() || Ground(*c)) continue;
      return false;
    }
  }
  return true;
}

void DriveVehicle::Tell(const char* key) {
  const double now = engine().time().time();
  // One clock serves all keys: after a notice at 5.0 s, another at 6.5 s is dropped, log line
  // included, even if its reason differs, and one at 7.0 s gets through. toldAt_ starts at -10, so
  // a refusal at time 0 is told.
  if (now - toldAt_ < kTellEvery) return;
  toldAt_ = now;
  eng::log::info("DriveVehicle: {}", key);
  if (!noticeText) return;
  eng::GameObject& panel = noticePanel ? *noticePanel : noticeText->game_object();
  panel.set_active(true);
  ShowLocalized(*noticeText, key);
  if (auto* hub = Hub()) hub->HideNoticeLater(panel, GameControl::kNoticeSeconds);
}

// Free of the vehicle again, upright, facing the way it faced.
void DriveVehicle::Stand() {
  game_object().set_parent(nullptr);
  ComponentsStatus(true);
  const glm::vec3 e = transform().euler_angles();
  transform().set_euler_angles({0.0f, e.y, 0.0f});
}

bool DriveVehicle::Dead() const {
  if (characterComponents.controller && characterComponents.controller->dead()) return true;
  // Switched off in its seat, the controller does not see the "die" the level sets.
  return m_Animator && m_Animator->has_parameter("die") && m_Animator->get_trigger("die");
}

void DriveVehicle::update() {
  // Done before the check for death and before the steps, so a release of F is noticed in whatever
  // state the character is.
  if (!engine().input().key(eng::Key::F)) keyArmed_ = true;
  if (Dead()) return;
  if (gettingOnCar)
    GetinCar();
  else if (gettingOnBike)
    GetinBike();
}

void DriveVehicle::GetinCar() {
  if (!carComponents || !sitPoint || !handleTrigger) {
    gettingOnCar = false;
    return;
  }
  const float dt = engine().time().delta_time();
  // Read once, before the switch: a Restart further down takes effect for the step that runs on
  // the next frame.
  const float t = NormalizedTime();
  eng::GameObject& car = carComponents->game_object();
  switch (playerCarStatus) {
    case PlayerCarStatus::Idle:
      // Parented to the seat before walking to the handle, so a vehicle that still moves carries
      // the character along. This step repeats until MoveToward reports arrival, hence the check
      // against the current parent.
      if (game_object().parent() != sitPoint.get()) game_object().set_parent(sitPoint.get());
      ComponentsStatus(false);
      if (!MoveToward(*handleTrigger, dt)) return;
      Restart();
      if (m_Animator)
        m_Animator->set_float("CarStatus", 1.0f), m_Animator->set_bool("DriveCar", true);
      PlayState("Drive Car");
      DoorSound(true);
      playerCarStatus = PlayerCarStatus::OpenDoor;
      return;
    case PlayerCarStatus::OpenDoor:
      if (t > 0.6f) SwingDoor(kDoorOpenAngle, 300.0f, dt);
      if (t < 1.0f) return;
      if (m_Animator) m_Animator->set_float("CarStatus", 2.0f);
      Restart();
      playerCarStatus = PlayerCarStatus::inCar;
      return;
    case PlayerCarStatus::inCar:
      carComponents->driving = false;
      // The first 30 percent turns the character to the seat's own facing, at 500 degrees per
      // second or about 8 per frame at 60 frames per second; after that it moves in. Local
      // rotation works here because the seat is the parent.
      if (t > 0.3f)
        MoveToward(*sitPoint, dt);
      else
        transform().set_local_rotation(
            eng::rotate_towards(transform().local_rotation(), glm::quat(1, 0, 0, 0), 500.0f * dt));
      if (t < 1.0f) return;
      // A seat farther than the climb covers: in it all the same.
      transform().set_local_pose(glm::vec3(0.0f), glm::quat(1, 0, 0, 0));
      if (m_Animator) m_Animator->set_float("CarStatus", 3.0f);
      Restart();
      playerCarStatus = PlayerCarStatus::RollDoor;
      return;
    case PlayerCarStatus::RollDoor:
      if (t > 0.5f) SwingDoor(0.0f, 250.0f, dt);
      if (t < 1.0f) return;
      if (m_Animator) m_Animator->set_float("CarStatus", 4.0f);
      Restart();
      if (CharacterSwitcher::Instance)
        CharacterSwitcher::Instance->characterChanged(PlayerControl::Driving, true);
      DoorSound(false);
      playerCarStatus = PlayerCarStatus::Sit;
      return;
    case PlayerCarStatus::Sit:
      SwitchVehicleCamera(true, &car);
      TakeControl(&car, true);
      if (t < 1.0f || !ExitRequested()) return;
      // A spot already picked by an earlier CanGetOut call is used as it is. On refusal the key is
      // disarmed, so one press makes one attempt; in touch mode the request stands and is tried
      // again on the next frame.
      if (!exitLocal_ && !CanGetOut()) {
        if (Mode() == ControlMode::simple) keyArmed_ = false;
        return;
      }
      keyArmed_ = false;
      if (Mode() == ControlMode::simple && CharacterSwitcher::Instance)
        CharacterSwitcher::Instance->characterChanged(PlayerControl::TPS, false);
      if (m_Animator) m_Animator->set_float("CarStatus", 5.0f);
      Restart();
      DoorSound(true);
      playerCarStatus = PlayerCarStatus::OutCar;
      return;
    case PlayerCarStatus::OutCar: {
      animatorChanged = true;
      // Worked out anew each frame from the vehicle's frame, so the target moves with a car that
      // is still rolling.
      const glm::vec3 out = exitLocal_ ? car.transform().transform_point(*exitLocal_)
                                       : handleTrigger->transform().position();
      if (t > 0.3f) MoveToward(out, handleTrigger->transform().rotation(), dt);
      if (t > 0.1f && t <= 0.3f) SwingDoor(kDoorOpenAngle, 250.0f, dt);
      if (t < 1.0f) return;
      // The walk may not cover the distance in the time the animation leaves, above all to the far
      // side or the front, so the end position is set outright.
      transform().set_position(out);
      if (m_Animator) m_Animator->set_float("CarStatus", 6.0f);
      Restart();
      playerCarStatus = PlayerCarStatus::CloseDoor;
      return;
    }
    case PlayerCarStatus::CloseDoor:
      SwitchVehicleCamera(false, &car);
      if (t > 0.2f && t <= 0.5f) {
        SwingDoor(0.0f, 250.0f, dt);
        if (m_Animator) m_Animator->set_bool("DriveCar", false);
      }
      if (t <= 0.5f) return;
      // A speed of 1e6 shuts the door within this frame, however little of the swing the frames
      // between 0.2 and 0.5 managed. The bool is set again below because one long frame can jump
      // over that window entirely.
      SwingDoor(0.0f, 1e6f, dt);
      if (m_Animator) m_Animator->set_bool("DriveCar", false);
      gettingOnCar = false;
      Stand();
      DoorSound(false);
      playerCarStatus = PlayerCarStatus::Idle;
      TakeControl(&car, false);
      exitLocal_.reset();
      return;
  }
}

// The same pattern as GetinCar without the door: the status stays Idle until the handle is
// reached, and each later step waits for its mark in the animation.
void DriveVehicle::GetinBike() {
  if (!bikeComponents || !sitPoint || !handleTrigger) {
    gettingOnBike = false;
    return;
  }
  const float dt = engine().time().delta_time();
  const float t = NormalizedTime();
  eng::GameObject& bike = bikeComponents->game_object();
  switch (playerBikeStatus) {
    case PlayerBikeStatus::Idle:
      if (game_object().parent() != sitPoint.get()) game_object().set_parent(sitPoint.get());
      ComponentsStatus(false);
      if (!MoveToward(*handleTrigger, dt)) return;
      Restart();
      if (m_Animator)
        m_Animator->set_float("BikeStatus", 1.0f), m_Animator->set_bool("DriveBike", true);
      PlayState("Drive Bike");
      playerBikeStatus = PlayerBikeStatus::GettingOn;
      return;
    case PlayerBikeStatus::GettingOn:
      bikeComponents->driving = false;
      if (t > 0.4f) MoveToward(*sitPoint, dt);
      if (t < 1.0f) return;
      transform().set_local_pose(glm::vec3(0.0f), glm::quat(1, 0, 0, 0));
      if (m_Animator) m_Animator->set_float("BikeStatus", 2.0f);
      Restart();
      playerBikeStatus = PlayerBikeStatus::Sit;
      if (CharacterSwitcher::Instance)
        CharacterSwitcher::Instance->characterChanged(PlayerControl::Driving, false);
      return;
    case PlayerBikeStatus::Sit:
      SwitchVehicleCamera(true, &bike);
      TakeControl(&bike, true);
      if (riderAnimation) riderAnimation->set_enabled(true);
      if (t < 1.0f || !ExitRequested()) return;
      if (!exitLocal_ && !CanGetOut()) {
        if (Mode() == ControlMode::simple) keyArmed_ = false;
        return;
      }
      keyArmed_ = false;
      if (Mode() == ControlMode::simple && CharacterSwitcher::Instance)
        CharacterSwitcher::Instance->characterChanged(PlayerControl::TPS, false);
      if (m_Animator) m_Animator->set_float("BikeStatus", 3.0f);
      Restart();
      playerBikeStatus = PlayerBikeStatus::GettingOff;
      return;
    case PlayerBikeStatus::GettingOff: {
      // Unlike the car, which is released in its last step, the bike gives up its camera and
      // control from the first frame of getting off.
      SwitchVehicleCamera(false, &bike);
      const glm::vec3 out = exitLocal_ ? bike.transform().transform_point(*exitLocal_)
                                       : handleTrigger->transform().position();
      if (t > 0.4f && t <= 0.8f) {
        MoveToward(out, handleTrigger->transform().rotation(), dt);
        if (m_Animator) m_Animator->set_bool("DriveBike", false);
      }
      TakeControl(&bike, false);
      if (riderAnimation) riderAnimation->set_enabled(false);
      if (t <= 0.8f) return;
      // Past 0.8 the move is over, finished or not, so the character is put on the spot before
      // Stand unparents it.
      transform().set_position(out);
      if (m_Animator) m_Animator->set_bool("DriveBike", false);
      gettingOnBike = false;
      Stand();
      playerBikeStatus = PlayerBikeStatus::Idle;
      exitLocal_.reset();
      return;
    }
  }
}
