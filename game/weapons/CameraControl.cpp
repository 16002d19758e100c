/*
 * Places and turns the player's camera, either at the eye or on an orbit behind him. update()
 * handles the button and the smoothed follow point first, then runs first_person() or
 * third_person() on that point, and landing_dip() last. The two modes hand over through tpState,
 * which tells the mode being entered that it has setup to do. In first person the parent object
 * carries the position and the camera adds its own rotation; in third person either the parent or
 * the camera carries both, depending on what the player does.
 */
#include "game/weapons/CameraControl.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animated_property.h"
#include "engine/anim/animation.h"
#include "engine/core/engine.h"
#include "engine/core/state_hash.h"
#include "engine/math/math.h"
#include "engine/physics/physics_world.h"
#include "kits/fps/fps_body.h"
#include "kits/fps/fps_gun_sway.h"
#include "kits/fps/fps_input.h"
#include "kits/fps/fps_look.h"
#include "kits/fps/fps_movement.h"
#include "kits/fps/fps_sights.h"
#include "kits/fps/fps_weapon_switcher.h"
#include "kits/player/first_person_player.h"

namespace {

// The camera clips animate the three amounts by these names.
struct RegisterAnimatedAmounts {
  // Runs through the namespace-scope object declared with this type; without that object the three
  // names would not be registered.
  RegisterAnimatedAmounts() {
    eng::AnimatedProperty::add<CameraControl>("CameraControl", "CameraYawAmt",
                                              &CameraControl::CameraYawAmt);
    eng::AnimatedProperty::add<CameraControl>("CameraControl", "CameraPitchAmt",
                                              &CameraControl::CameraPitchAmt);
    eng::AnimatedProperty::add<CameraControl>("CameraControl", "CameraRollAmt",
                                              &CameraControl::CameraRollAmt);
  }
} const kRegisterAnimatedAmounts;

constexpr float kPressTime = 0.2f;      // camera button: a press shorter than this toggles
constexpr float kNoSmoothTime = 0.75f;  // after a forced move
constexpr double kRecentreTime = 0.1;   // after a world re-centre, x the time scale

float finite_or(float v, float fallback) {
  return std::isfinite(v) ? v : fallback;
}

glm::quat pitch_yaw(float pitch_up, float yaw) {
  return eng::quat_from_euler({-pitch_up, yaw, 0.0f});
}

}  // namespace

// Copies the settings and the two object references. Runtime state such as the current mode,
// timers and cached components keeps its default values, and start() looks the components up
// again. A new setting has to be added to this list by hand.
CameraControl::CameraControl(const CameraControl& o)
    : Component(o),
      playerObj(o.playerObj),
      weaponObj(o.weaponObj),
      returnSpeedAmt(o.returnSpeedAmt),
      dampOriginX(o.dampOriginX),
      dampOriginY(o.dampOriginY),
      camSmoothSpeed(o.camSmoothSpeed),
      allowThirdPerson(o.allowThirdPerson),
      verticalMin(o.verticalMin),
      verticalMax(o.verticalMax),
      horizontalRotateSpeed(o.horizontalRotateSpeed),
      verticalRotateSpeed(o.verticalRotateSpeed),
      offset(o.offset),
      minZoom(o.minZoom),
      maxZoom(o.maxZoom),
      sphereSizeTpCol(o.sphereSizeTpCol),
      rayTestPadding(o.rayTestPadding),
      clipMask(o.clipMask),
      fpZoomHeadHeight(o.fpZoomHeadHeight),
      tpModeSwitchZoomDist(o.tpModeSwitchZoomDist),
      landTime(o.landTime),
      landAmt(o.landAmt) {}

void CameraControl::WorldRecentred() {
  if (eng::Engine* e = engine_if_running()) worldRecentreTime = e->time().time();
}

// Limits given in the wrong order are swapped, since std::clamp is undefined when low exceeds
// high. With limits of -360 and 360, 370 becomes 10 and -450 becomes -90.
float CameraControl::ClampAngle(float angle, float min, float max) {
  if (!std::isfinite(angle)) angle = 0.0f;
  angle = std::fmod(angle, 360.0f);  // keeps the sign
  return std::clamp(angle, std::min(min, max), std::max(min, max));
}

// Sweeps a sphere rather than a ray, so the camera keeps some room at edges. No physics world, no
// reach or a direction that has no length all count as a clear way.
float CameraControl::AdjustLineOfSight(glm::vec3 target, glm::vec3 dir) const {
  eng::Engine* e = engine_if_running();
  auto* world = e ? e->find_service<eng::PhysicsWorld>() : nullptr;
  float reach = finite_or(zoomDistance, 0.0f);
  glm::vec3 d = eng::safe_normalize(dir);
  if (!world || !(reach > 0.0f) || glm::length(d) < 0.5f) return 0.0f;
  auto hit = world->sphere_cast(target, std::max(0.01f, finite_or(sphereSizeTpCol, 0.3f)), d, reach,
                                clipMask, eng::QueryTriggers::Ignore);
  if (!hit) return 0.0f;
  // With a zoom of 5, a hit at 3 and padding of -0.5 this is -2.5; added to the zoom distance it
  // leaves the camera at 2.5, just short of the obstacle.
  return hit->distance - reach + finite_or(rayTestPadding, 0.0f);
}

// The order matters: the player object leads to the player component, which can supply the weapon
// holder, and that in turn supplies the sway. A look component on the parent wins over the
// player's own.
void CameraControl::start() {
  if (!playerObj)
    if (auto* p = engine().find_object_of_type<kit::FirstPersonPlayer>(true))
      playerObj = &p->game_object();
  if (playerObj) player_ = playerObj->get_component<kit::FirstPersonPlayer>();
  if (player_) {
    if (!weaponObj) weaponObj = player_->weaponObj;
    movement_ = player_->movement;
    input_ = player_->input;
    sights_ = player_->sights;
    body_ = player_->body;
    switcher_ = player_->weapons;
  }
  parent_ = game_object().parent();
  if (parent_) look_ = parent_->get_component<kit::FpsLook>();
  if (!look_ && player_) look_ = player_->look;
  if (weaponObj) sway_ = weaponObj->get_component<kit::FpsGunSway>();
  animation_ = game_object().get_component<eng::Animation>();
  offsetAmt = offset;
  currentDistance = zoomDistance = 0.0f;
  // Starts the follow point at the player so that the view doesn't sweep in from the member's
  // default position.
  if (playerObj) tempLerpPos = targetPos = playerObj->transform().position();
}

// From first person the press itself switches, and tpPressState is set at once so that the release
// does nothing more. From third person the release decides: let go after 0.15 s it starts the
// switch back, while a hold beyond 0.2 s turns on the free orbit until the button comes up.
void CameraControl::camera_button(double now) {
  if (!allowThirdPerson || !input_) return;
  float t = static_cast<float>(now);
  if (input_->toggleCameraPress) {
    tpPressTime = t;
    tpPressState = false;
    if (!thirdPersonActive) {
      thirdPersonActive = true;
      tpPressState = true;
    }
  }
  if (!input_->toggleCameraHold) {
    if (t - tpPressTime < kPressTime && !tpPressState) {
      if (!thirdPersonActive)
        thirdPersonActive = true;
      else
        tpSwitching = true;
    }
    rotating = false;
    if (idleRotating) rotated = false;
    // The button is up on most frames, so this marks the press as used and keeps one release from
    // switching again.
    tpPressState = true;
  } else if (t - tpPressTime > kPressTime) {
    rotating = true;
  }
}

void CameraControl::update() {
  eng::Time& time = engine().time();
  float dt = time.delta_time();
  float sdt = time.smooth_delta_time();
  float scale = time.time_scale();
  double now = time.time();
  // Paused or first-frame times stop here, and the negated tests also catch NaN. third_person()
  // divides by the time scale and relies on this check.
  if (!(scale > 0.0f) || !(dt > 0.0f) || !(sdt > 0.0f) || !(now > 0.0)) return;
  if (!playerObj || !parent_) return;
  if (input_) input_->refresh();

  // A teleport of the player counts as a forced move, unless it is the
  // world's re-centre carrying him along: the view has nothing to catch up.
  if (movement_ && movement_->teleportTime > last_teleport_) {
    last_teleport_ = movement_->teleportTime;
    const double after_recentre = last_teleport_ - worldRecentreTime;
    // At a time scale of 0.5 the window is 0.05 s. A teleport inside it leaves movingTime alone,
    // so neither the smoothing nor the weapon dip is suspended for it.
    if (!(after_recentre >= 0.0 && after_recentre <= kRecentreTime * scale))
      movingTime = static_cast<float>(movement_->teleportTime);
  }

  // Comes before the choice of mode below, so a press in first person shows third person in the
  // same frame.
  camera_button(now);

  // 2. The clips' amounts return to 0 when no clip plays.
  if (!animation_ || !animation_->is_playing())
    CameraYawAmt = CameraPitchAmt = CameraRollAmt = 0.0f;

  // 3. Follow target: the eye over the feet, moved sideways by the lean.
  eng::Transform& player = playerObj->transform();
  float eye = movement_ ? movement_->midPos : 1.6f;
  targetPos = player.position() + player.up() * eye;
  if (!thirdPersonActive && movement_) targetPos += player.right() * movement_->leanPos;
  float since_move = static_cast<float>(now) - movingTime;
  const double since_recentre = now - worldRecentreTime;
  const bool recentred = since_recentre >= 0.0 && since_recentre <= kRecentreTime * scale;
  if (recentred) {
    // The world and the player moved together: the view keeps its place
    // on him (and its smoothing) instead of sweeping across the jump.
    tempLerpPos = targetPos;
    // Leftover velocity would push the view off the player once smoothing resumes.
    damp_velocity_ = glm::vec3(0.0f);
  } else if (since_move < kNoSmoothTime) {
    // A smoothing time of 0 makes the step below snap to the target.
    lerpSpeedAmt = 0.0f;
  } else {
    bool removes_root = player_ && player_->removePrefabRoot;
    eng::GameObject* main = movement_ ? movement_->mainObj() : nullptr;
    // The player counts as being in his normal place when he has no parent, if the prefab root is
    // removed, or otherwise when his parent is the movement's main object. Under another parent
    // the smoothing time shrinks to 0.01, so the view stays tight on him.
    bool normal_place = removes_root ? playerObj->parent() == nullptr : playerObj->parent() == main;
    float want = normal_place ? camSmoothSpeed : 0.01f;
    // The smoothing time grows by dt, so after a snap it takes 0.075 s to reach the default; the
    // lag fades in instead of starting at full strength.
    lerpSpeedAmt = eng::move_towards(lerpSpeedAmt, want, dt);
  }
  if (!recentred) {
    if (lerpSpeedAmt <= 0.0f) {
      tempLerpPos = targetPos;
      damp_velocity_ = glm::vec3(0.0f);
    } else {
      tempLerpPos = eng::smooth_damp(tempLerpPos, targetPos, damp_velocity_, lerpSpeedAmt, sdt);
    }
  }

  if (!thirdPersonActive)
    first_person(dt, now);
  else
    third_person(dt, sdt);

  landing_dip(now);
}

// The position goes on the parent and the rotation effects on the camera's local rotation, so the
// look direction and the rolls don't overwrite each other.
void CameraControl::first_person(float dt, double now) {
  eng::Transform& player = playerObj->transform();
  camPos = tempLerpPos + player.right() * dampOriginX + eng::kVecUp * dampOriginY;

  if (tpState) {
    // Back from third person: the look takes the orbit's angles.
    parent_->transform().set_rotation(pitch_yaw(vertical, horizontal));
    if (look_) {
      // The orbit's vertical angle was built from the look's pitch plus its recoil, so the recoil
      // is cleared here rather than counted a second time.
      look_->set_angles(horizontal, vertical);
      look_->horizontalDelta = 0.0f;
      look_->clear_recoil();
      look_->reset_rotation_bases();
    }
    if (sway_) {
      sway_->set_enabled(true);
      sway_->clear_offsets();
    }
    if (body_) {
      body_->show_first_person();
      body_->modeSwitchTime = now;
    }
    tpState = false;
    // Makes the next spell in third person treat its first frame as a change of heading mode.
    heading_mode_ = have_mode_ = false;
  }

  parent_->transform().set_position(camPos);
  // Third person may have left the camera away from its parent, so its local offset is reset.
  transform().set_local_position(glm::vec3(0.0f));
  if (look_) look_->thirdPerson = look_->thirdPersonIdle = false;

  kit::FpsSights* s = sights_.get();
  float returnSpeed = returnSpeedAmt;
  // In the first second after a level loads, the fast return levels the view almost at once.
  if (engine().time().time_since_level_load() < 1.0)
    returnSpeed = 32.0f;
  else if (s)
    returnSpeed = viewUnderwater ? s->rollReturnSpeedSwim : s->rollReturnSpeed;
  returnSpeed = finite_or(returnSpeed, 4.0f);

  float scale = engine().time().time_scale();
  bool sprinting = movement_ && movement_->sprintActive;
  float strafeRollAmt = 0.0f, lookRollAmt = 0.0f;
  if (s) {
    if (sprinting) {
      strafeRollAmt = s->sprintStrafeRoll;
      // At normal speed this is 0, so sprinting alone gives no look roll; at a time scale of 0.5
      // it is -500 * slomoLookRoll.
      lookRollAmt = (1.0f - scale) * -1000.0f * s->slomoLookRoll;
    } else {
      strafeRollAmt = s->strafeRoll;
      // Water is tested before slow motion, so swimming in slow motion still uses the swim roll.
      if (viewUnderwater)
        lookRollAmt = s->swimLookRoll * -100.0f;
      else if (scale < 1.0f)
        lookRollAmt = (1.0f - scale) * -500.0f * s->slomoLookRoll;
      else
        lookRollAmt = s->lookRoll * -100.0f;
    }
  }

  // Toward level, then the clips, the bob and the rolls on top.
  glm::quat level = eng::slerp(transform().local_rotation(), eng::kQuatIdentity,
                               std::min(1.0f, dt * returnSpeed));
  glm::vec3 e = eng::euler_from_quat(level);
  float lean = movement_ ? movement_->leanAmt : 0.0f;
  float sideInput = movement_ ? movement_->inputX : 0.0f;
  float sway = s ? s->sideMove : 0.0f;
  // The same factor that pulls the view level scales the rolls, so a held input settles at a fixed
  // angle: a steady lean of 1 ends near -3 degrees, where the pull back equals the push, at any
  // ordinary frame rate.
  float k = dt * returnSpeed;
  // The clip amounts are weighted by dt * 75, so an amount of 1 adds one degree a frame at 75
  // frames a second and the same per second at other rates. The bob angles are added without dt.
  glm::vec3 out{e.x - bobAngles.x + CameraPitchAmt * dt * 75.0f,
                e.y + bobAngles.y + CameraYawAmt * dt * 75.0f,
                e.z - bobAngles.z + CameraRollAmt * dt * 75.0f - 3.0f * lean * k -
                    sideInput * strafeRollAmt * k - sway * lookRollAmt * k};
  // The next frame starts from this rotation, so one NaN written here would stay in the view; the
  // last good rotation is kept instead.
  if (std::isfinite(out.x) && std::isfinite(out.y) && std::isfinite(out.z))
    transform().set_local_rotation(eng::quat_from_euler(out));
}

// Works out an orbit rotation and a distance, then lets either the parent or the camera carry
// them. The distance is the sum of smoothedDistance, which follows the zoom, and currentDistance,
// a correction that goes negative when something is in the way.
void CameraControl::third_person(float dt, float sdt) {
  (void)dt;
  eng::Transform& player = playerObj->transform();
  double now = engine().time().time();
  float scale = engine().time().time_scale();
  camPos = tempLerpPos;
  bool sprinting = movement_ && movement_->sprintActive;

  if (!tpState) {
    if (look_) look_->rotationX = eng::repeat(parent_->transform().euler_angles().y, 360.0f);
    camRotation = parent_->transform().rotation();
    currentDistance = 0.0f;
    // With the defaults the camera starts 0.45 behind the head, or at -0.35 when sprinting, and
    // eases out toward a zoom of 5, half of maxZoom.
    smoothedDistance = tpModeSwitchZoomDist - (sprinting ? 1.0f : 0.2f);
    zoomDistance = maxZoom * 0.5f;
    if (sway_) sway_->set_enabled(false);
    if (body_) {
      body_->show_third_person();
      body_->modeSwitchTime = now;
    }
    tpState = true;
    heading_mode_ = have_mode_ = false;
  }

  // The camera hasn't been turned yet in this call, so the weapon takes the rotation the camera
  // came in with.
  if (weaponObj) weaponObj->transform().set_rotation(transform().rotation());
  if (look_) look_->thirdPerson = true;
  float lookYaw = look_ ? look_->rotationX : horizontal;
  float lookPitch = look_ ? look_->rotationY + look_->recoilY : vertical;
  // Limits of a full turn either way mean that just the modulo has an effect on the yaw.
  horizontal = ClampAngle(lookYaw, -360.0f, 360.0f);
  vertical =
      std::clamp(lookPitch, std::min(verticalMin, verticalMax), std::max(verticalMin, verticalMax));

  // The cap of 1 keeps a long frame from overshooting the zoom distance.
  smoothedDistance = eng::lerp(smoothedDistance, zoomDistance, std::min(1.0f, 9.0f * sdt));
  targetPos2 = camPos + player.up() * offsetAmt.y * 1.25f;
  // Slow motion raises the share turned: with sdt at 0.01 it is 0.21 at normal speed and 0.42 at
  // half speed.
  float turn = std::min(1.0f, sdt * 0.35f * 60.0f / scale);
  camRotation = eng::slerp(camRotation, pitch_yaw(vertical, horizontal), turn);
  // The sideways part is divided by the distance because the whole vector is multiplied by it
  // later: 0.4 / 5 * 5 puts the camera 0.4 to the side whatever the zoom. At distance 0 the
  // previous direction stays in use.
  if (smoothedDistance != 0.0f)
    direction = camRotation * (-eng::kVecForward - eng::kVecRight * offsetAmt.x / smoothedDistance);

  if (tpSwitching) {
    offsetAmt = glm::mix(offsetAmt, glm::vec2(0.0f, fpZoomHeadHeight), std::min(1.0f, 6.0f * sdt));
    zoomDistance = tpModeSwitchZoomDist;
    currentDistance = eng::smooth_damp(currentDistance, 0.0f, distance_velocity_, 0.075f, sdt);
    // smoothedDistance only creeps toward 0.65, so the switch ends at 0.85 rather than waiting for
    // it to arrive.
    if (smoothedDistance < tpModeSwitchZoomDist + 0.2f) {
      smoothedDistance = currentDistance = zoomDistance = targetDistance = 0.0f;
      distance_velocity_ = 0.0f;
      // This frame is still placed as third person, at distance 0. The next update() runs
      // first_person(), which finds tpState set and takes over the angles.
      thirdPersonActive = false;
      float capsule = movement_ ? movement_->capsuleHeight() : 1.8f;
      targetPos2 = camPos + player.up() * offsetAmt.y * capsule * 0.5f;
      tpSwitching = false;
    }
  } else {
    targetDistance = AdjustLineOfSight(targetPos2, direction);
    // The lag behind an obstacle is limited to 0.5: if the target drops from 0 to -2.5, the
    // correction jumps to -2 at once and eases over the rest. Moving back out is smoothed
    // throughout.
    currentDistance =
        std::min(targetDistance + 0.5f,
                 eng::smooth_damp(currentDistance, targetDistance, distance_velocity_, 0.15f, sdt));
    offsetAmt = glm::mix(offsetAmt, offset, std::min(1.0f, 6.0f * sdt));
    float wheel = input_ ? input_->mouseWheel : 0.0f;
    zoomDistance = std::clamp(zoomDistance - 5.0f * finite_or(wheel, 0.0f), minZoom, maxZoom);
  }

  // Heading: the body turns with the view while the player does something;
  // idle (or with the button held) the camera orbits on its own.
  bool busy = false;
  if (input_)
    busy =
        input_->moveX != 0.0f || input_->moveY != 0.0f || input_->fireHold || input_->grenadeHold;
  if (switcher_ && switcher_->offhandThrowActive) busy = true;
  if (player_ && player_->zoomed) busy = true;
  // Holding the button wins over activity, so the player can walk or fire while the camera circles
  // him.
  bool heading = !rotating && busy;
  eng::Transform* carrier = nullptr;
  if (heading) {
    if (!heading_mode_ || !have_mode_) {
      // From here the parent holds the whole rotation; a local rotation left on the camera would
      // be added on top.
      transform().set_local_rotation(eng::kQuatIdentity);
      // After an orbit made while moving, the look takes over the camera's yaw, so the view
      // doesn't swing back to the old heading.
      if (rotated && look_)
        look_->rotationX = eng::repeat(eng::euler_from_quat(camRotation).y, 360.0f);
      if (body_) body_->modeSwitchTime = now;
    }
    parent_->transform().set_rotation(camRotation);
    idleRotating = false;
    if (look_) look_->thirdPersonIdle = false;
    carrier = &parent_->transform();
  } else {
    // The parent is turned before the camera gets its world rotation; in the other order, turning
    // the parent would carry the camera round with it.
    if (heading_mode_ || !have_mode_) parent_->transform().set_rotation(transform().rotation());
    transform().set_rotation(camRotation);
    if (look_) look_->thirdPersonIdle = true;
    bool moving = movement_ && movement_->moving;
    // An orbit made on the move is remembered in rotated, which the return to heading mode reads;
    // camera_button() clears it after an idle one.
    if (rotating && moving)
      rotated = true;
    else
      idleRotating = true;
    carrier = &transform();
  }
  heading_mode_ = heading;
  have_mode_ = true;

  glm::vec3 place =
      camPos + direction * (currentDistance + smoothedDistance) + player.up() * offsetAmt.y;
  if (std::isfinite(place.x) && std::isfinite(place.y) && std::isfinite(place.z)) {
    // When the parent carries the position the camera must sit at its origin. When the camera
    // carries it, setting its world position leaves the parent where it is.
    if (carrier == &parent_->transform()) transform().set_local_position(glm::vec3(0.0f));
    carrier->set_position(place);
  }
  if (sights_ && !(movement_ && movement_->moving)) sights_->side = sights_->raise_ = 0.0f;
}

// landState marks a landing already handled. It clears in the air, once the previous dip's time is
// over, and the next touch of ground then restarts the timer, so a quick second hop within
// landTime doesn't restart the dip.
void CameraControl::landing_dip(double now) {
  float t = static_cast<float>(now);
  float dt = engine().time().delta_time();
  landElapsedTime = t - landStartTime;
  float falling = movement_ ? movement_->fallingDistance : 0.0f;
  bool jumping = movement_ && movement_->jumping;
  if (falling < 1.25f && !jumping) {
    if (!landState) {
      landStartTime = t;
      landElapsedTime = 0.0f;
      landState = true;
    }
  } else if (landElapsedTime > landTime) {
    landState = false;
  }
  if (landElapsedTime < landTime) {
    // With the defaults the value falls at 20 a second for 0.175 s to about -3.5, then climbs back
    // for as long.
    if (landElapsedTime < landTime * 0.5f)
      landValue -= landAmt * dt;
    else
      landValue += landAmt * dt;
  } else {
    // Frame steps don't cancel out exactly, so the remainder is dropped here.
    landValue = 0.0f;
  }
  bool zoomed = player_ && player_->zoomed;
  // The lowest point is about -3.5 / 96 = -0.036, and half that when zoomed.
  gunDown = landValue / (zoomed ? 192.0f : 96.0f);
  // The dip is held back for 0.75 s after a forced move, though gunDown itself keeps its value.
  if (sights_) sights_->jumpAmt = t - movingTime < kNoSmoothTime ? 0.0f : gunDown;
}

void CameraControl::hash_state(eng::StateHasher& h) const {
  h.add(camPos), h.add(tempLerpPos), h.add(camRotation), h.add(landValue), h.add(thirdPersonActive),
      h.add(rotating), h.add(currentDistance), h.add(smoothedDistance);
}
