/*
 * Works out each frame where the weapon holder belongs and eases it there. A target is built from
 * the weapon's base pose, then strafe, bob and drop offsets are added, and pose_ follows it
 * smoothly; gun sway is laid on top just before the holder is written. The same update eases the
 * camera's field of view in and out of the aim. The holder and the player are looked up once in
 * start(), and without a player update() does nothing.
 */
#include "kits/fps/fps_sights.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/math/math.h"
#include "engine/render/camera.h"
#include "kits/fps/fps_gun_sway.h"
#include "kits/fps/fps_look.h"
#include "kits/fps/fps_movement.h"
#include "kits/fps/fps_weapon.h"
#include "kits/fps/fps_weapon_switcher.h"
#include "kits/player/first_person_player.h"

namespace kit {

namespace {
// Replaces NaN and infinity. The eased values feed back into themselves every frame, so a single
// NaN reaching them would never leave.
float finite_or(float v, float fallback) {
  return std::isfinite(v) ? v : fallback;
}
// How far the holder drops while a weapon is put away or a reload runs.
constexpr float kSwitchDrop = -0.35f;
}  // namespace

// Copies settings only. The player reference, the pose, the bob and the shared flags start fresh,
// and start() finds the copy's own player. A new setting must be listed here too, or copies fall
// back to its default.
FpsSights::FpsSights(const FpsSights& o)
    : Component(o),
      weaponHolder(o.weaponHolder),
      defaultFov(o.defaultFov),
      zoomSpeed(o.zoomSpeed),
      poseSpeed(o.poseSpeed),
      bobSpeed(o.bobSpeed),
      walkBobAmount(o.walkBobAmount),
      sprintBobAmount(o.sprintBobAmount),
      swaySpeed(o.swaySpeed),
      strafeRoll(o.strafeRoll),
      sprintStrafeRoll(o.sprintStrafeRoll),
      lookRoll(o.lookRoll),
      swimLookRoll(o.swimLookRoll),
      slomoLookRoll(o.slomoLookRoll),
      rollReturnSpeed(o.rollReturnSpeed),
      rollReturnSpeedSwim(o.rollReturnSpeedSwim) {}

void FpsSights::start() {
  if (!weaponHolder)
    if (eng::GameObject* w = game_object().find_child("Weapons")) weaponHolder = w;
  // Searches below each ancestor in turn, nearest first, so with two rigs in the scene each one
  // finds its own player before the scene-wide search is tried.
  for (eng::GameObject* o = game_object().parent(); o && !player_; o = o->parent())
    player_ = o->get_component_in_children<FirstPersonPlayer>(true);
  if (!player_) player_ = engine().find_object_of_type<FirstPersonPlayer>(true);
  // The camera's actual view replaces the defaultFov setting, so ending an aim returns to what the
  // camera had at start.
  if (player_ && player_->mainCamera)
    if (auto* cam = player_->mainCamera->get_component<eng::Camera>())
      defaultFov = cam->field_of_view;
}

void FpsSights::update() {
  if (!player_) return;
  float dt = engine().time().delta_time();
  // Written as a negation so that NaN is rejected along with zero; while time stands still the
  // pose stays as it is.
  if (!(dt > 0.0f)) return;
  FpsMovement* move = player_->movement.get();
  FpsWeaponSwitcher* switcher = player_->weapons.get();
  FpsWeapon* weapon = switcher ? switcher->CurrentWeapon() : nullptr;
  bool zoomed = player_->zoomed;

  // Sideways sway from turning the view, -1..1.
  float turn = player_->look ? player_->look->horizontalDelta : 0.0f;
  // The sway runs against the turn: a delta of 4 gives -0.6, and -10 gives 1.5, which is cut to 1.
  float sway_target = eng::clamp(-turn * 0.15f, -1.0f, 1.0f);
  // The factor is capped at 1 so a long frame lands on the target instead of overshooting: speed 6
  // over half a second would be 3.
  sideMove = eng::lerp(sideMove, sway_target, std::min(1.0f, finite_or(swaySpeed, 6.0f) * dt));

  // Bob: a figure of eight with the stride, stronger when sprinting, none
  // in the air or aimed.
  bool walking = move && move->moving && move->grounded;
  bool sprinting = move && move->sprintActive;
  float weight_target = walking ? 1.0f : 0.0f;
  // The weight needs a quarter of a second between 0 and 1. The phase stands still when walking
  // stops, so the bob fades out from where it was instead of jumping to the centre.
  bob_weight_ = eng::move_towards(bob_weight_, weight_target, dt * 4.0f);
  float rate = finite_or(bobSpeed, 9.0f) * (sprinting                                 ? 1.35f
                                            : move && (move->crouched || move->prone) ? 0.6f
                                                                                      : 1.0f);
  // Both sines below repeat after a full turn, so wrapping here is invisible and keeps the phase
  // small.
  if (walking) bob_phase_ = std::fmod(bob_phase_ + rate * dt, 2.0f * eng::kPi);
  horizontalBobOffset = std::sin(bob_phase_) * bob_weight_;
  // Twice the phase gives two vertical swings for one sideways swing, which draws the eight.
  verticalBobOffset = std::sin(bob_phase_ * 2.0f) * bob_weight_;
  float amount = sprinting ? sprintBobAmount : walkBobAmount;
  // Aiming keeps 15 percent of the bob: 0.012 becomes 0.0018.
  if (zoomed) amount *= 0.15f;
  float bx = horizontalBobOffset * amount *
             (weapon ? (sprinting ? weapon->sprintBobAmountX : weapon->walkBobAmountX) : 1.0f);
  float by = verticalBobOffset * amount * 0.5f *
             (weapon ? (sprinting ? weapon->sprintBobAmountY : weapon->walkBobAmountY) : 1.0f);

  // The pose: aimed, sprinting, backstab or at the hip, plus the drops.
  glm::vec3 target = weapon ? weapon->unzoomPosition() : glm::vec3(0.0f);
  if (weapon) {
    // The first match wins: aiming beats the backstab pose, which beats sprinting. A reload during
    // a sprint keeps the hip pose.
    if (zoomed)
      target = weapon->zoomPosition();
    else if (player_->canBackstab)
      target = weapon->backstabPosition();
    else if (sprinting && !reloading)
      target = weapon->sprintPosition();
    float strafe = zoomed      ? weapon->strafeSideZoom
                   : sprinting ? weapon->strafeSideSprint
                               : weapon->strafeSideUnzoom;
    // Full input to the right with a strafe amount of 0.5 moves the holder 0.01 towards negative
    // x.
    target.x -= (move ? move->inputX : 0.0f) * strafe * 0.02f;
  }
  // Drops add up: switching gives -0.35, a climbMove of -0.4 adds -0.1, and hideWeapon below adds
  // another -0.35.
  float drop =
      (switcher && switcher->switching ? kSwitchDrop : 0.0f) + finite_or(climbMove, 0.0f) * 0.25f;
  if (move && move->hideWeapon) drop += kSwitchDrop;
  target += glm::vec3(side + bx, raise_ + by + drop + finite_or(jumpAmt, 0.0f), 0.0f);
  pose_ = eng::lerp(pose_, target, std::min(1.0f, finite_or(poseSpeed, 10.0f) * dt));

  if (weaponHolder) {
    // Sway goes on a copy, so it is neither smoothed by the pose easing nor accumulated in pose_.
    glm::vec3 p = pose_;
    float roll = 0.0f;
    if (player_->gunSway && player_->gunSway->enabled()) {
      p += glm::vec3(player_->gunSway->swayOffset, 0.0f);
      roll = player_->gunSway->swayRoll;
    }
    weaponHolder->transform().set_local_pose(p, eng::angle_axis(roll, eng::kVecForward));
  }

  // The field of view eases to the weapon's aimed view and back; between
  // aims it is left alone (the sniper scope drives it then).
  if (player_->mainCamera)
    if (auto* cam = player_->mainCamera->get_component<eng::Camera>()) {
      if (zoomed && weapon) {
        fov_owned_ = true;
        cam->field_of_view = eng::lerp(cam->field_of_view, finite_or(weapon->zoomFOV, defaultFov),
                                       std::min(1.0f, finite_or(zoomSpeed, 10.0f) * dt));
      } else if (fov_owned_) {
        cam->field_of_view = eng::lerp(cam->field_of_view, defaultFov,
                                       std::min(1.0f, finite_or(zoomSpeed, 10.0f) * dt));
        // Easing only approaches its goal, so the last 0.05 degrees are snapped. That also ends
        // the ownership, after which this code no longer writes the field of view until the next
        // aim.
        if (std::fabs(cam->field_of_view - defaultFov) < 0.05f) {
          cam->field_of_view = defaultFov;
          fov_owned_ = false;
        }
      }
    }
}

}  // namespace kit
