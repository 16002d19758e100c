// Aim and pose: sights, zoom, kick, sway and where the weapon sits.

#include <algorithm>
#include <cmath>

#include "engine/anim/animation.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/transform.h"
#include "engine/math/math.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "game/weapons/WeaponBehavior.h"
#include "kits/fps/fps_input.h"
#include "kits/fps/fps_look.h"
#include "kits/fps/fps_movement.h"
#include "kits/fps/fps_sights.h"
#include "kits/fps/fps_weapon_switcher.h"
#include "kits/player/first_person_player.h"

// ============================================================================
// [SECTION] Aim and pose
// ============================================================================

void WeaponBehavior::ZooMvalue(int value) {
  // An index outside ZoomFOVLists keeps the previous IndexZoom, yet any value of 1 or more still
  // switches Zooming on. A negative value changes neither.
  if (value >= 0 && value < static_cast<int>(ZoomFOVLists.size())) IndexZoom = value;
  if (value >= 1) Zooming = true;
  if (value == 0) Zooming = false;
  if (!FPScamera) return;
  if (!Zooming) {
    // Leaving zoom restores fovTemp in one step, unlike the gradual move into zoom below.
    FPScamera->field_of_view = fovTemp;
  } else if (!ZoomFOVLists.empty()) {
    const float target = ZoomFOVLists[static_cast<size_t>(IndexZoom)];
    const float current = FPScamera->field_of_view;
    // Each call closes a tenth of the remaining gap, so the view eases in over repeated calls.
    // From 60 towards 40 it goes to 58, then 56.2, then 54.58.
    FPScamera->field_of_view = current + (target - current) / 10.0f;
  }
}

void WeaponBehavior::enter_shooting_pose() {
  // sprintState is true while the weapon is up and false after a sprint or climb has lowered it.
  // The time is stamped only on the change, because Fire() measures recoveryTimeAmt from it;
  // stamping on every call would keep the weapon recovering forever.
  if (!sprintState) {
    recoveryTime = static_cast<float>(now());
    sprintState = true;
  }
  canShoot = true;
}

void WeaponBehavior::pose_state() {
  // With no movement component there is no sprint, climb or crawl to consider, so the weapon is
  // simply kept ready.
  if (!movement_) {
    enter_shooting_pose();
    return;
  }
  const kit::FpsMovement& m = *movement_;
  if (weapon_lowered()) {
    if (fireOnRelease) CancelWeaponPull();
    hideAnimState = true;
    // Climbing clears sprintState as well as canShoot, so the next shooting pose stamps a fresh
    // recoveryTime and Fire() has to wait it out. Other reasons for a lowered weapon keep the
    // shooting pose.
    if (m.lowerGunForClimb) {
      if (sights_) sights_->climbMove = meleeWeapon() ? -1.4f : -0.4f;
      canShoot = false;
      sprintState = false;
    } else {
      enter_shooting_pose();
    }
    return;
  }
  // hideAnimState remembers that the weapon was lowered. On the first call after it comes back up,
  // Ready is put at its last frame with a near-instant fade, so the weapon appears in its final
  // pose without playing the clip through.
  if (hideAnimState) {
    if (eng::AnimationState* ready = clip(weapon_anim_.get(), "Ready")) {
      weapon_anim_->cross_fade("Ready", 0.001f, eng::PlayMode::StopAll);
      ready->set_time(ready->length());
    }
    hideAnimState = false;
  }
  if (sights_) sights_->climbMove = 0.0f;
  const bool fire_hold = input_ && input_->fireHold;
  // Any one of these beats the sprint pose. Holding fire while sprinting upright raises the
  // weapon, and a reload does so too unless sprintReload lets it go on during the run.
  const bool shooting_pose = (!m.sprintActive && !m.prone) || (reloading() && !m.sprintReload) ||
                             m.crouched || (zoomed() && !meleeWeapon()) || m.cancelSprint ||
                             (!m.grounded && m.jumping) || m.fallingDistance > 0.75f ||
                             (fire_hold && !m.prone);
  if (shooting_pose) {
    enter_shooting_pose();
    sprintReloadState = false;
    return;
  }
  // This is reached when nothing above asked for the shooting pose, which includes crawling as
  // well as sprinting. A prone player with inputX of 1 and no fireHold effect therefore lands here
  // and cannot shoot, while one lying still gets the shooting pose.
  const bool sprint_moving = (m.inputY == 0.0f && !m.forwardSprintOnly && m.moving) ||
                             (m.inputY != 0.0f && (m.forwardSprintOnly || m.moving)) ||
                             (m.inputX != 0.0f && m.prone);
  if (sprint_moving) {
    sprintState = false;
    canShoot = false;
  } else {
    enter_shooting_pose();
  }
}

void WeaponBehavior::sprint_clips() {
  const char* name = PistolSprintAnim ? "PistolSprinting" : "RifleSprinting";
  // One clip serves both directions: it plays forwards into the sprint pose and backwards out of
  // it. sprintAnimState records which way it last went, so a fade starts once per change and not
  // on every call.
  eng::AnimationState* s = clip(rig_anim_.get(), name);
  if (!s) return;
  const float fast = PistolSprintAnim ? 4.0f : 2.0f;
  // The sprint pose is also left while the player is still getting up from prone, which is when
  // midPos is below standingCamHeight.
  const bool leave = canShoot || weapon_lowered() || !movement_ || movement_->crouched ||
                     (movement_->proneRisen && movement_->midPos < movement_->standingCamHeight) ||
                     reloading() || movement_->cancelSprint || !movement_->moving;
  if (leave) {
    if (sprintAnimState) {
      if (switcher_) switcher_->sprintSwitchTime = static_cast<float>(now());
      // The clip's time can have run past its end during a long sprint. Clamping it makes the
      // reverse play start moving at once: a time of 3.0 in a clip of 0.5 starts back from 0.5.
      s->set_time(std::min(s->time(), s->length()));
      s->speed = -fast;
      rig_anim_->cross_fade(name, 0.35f, eng::PlayMode::StopSameLayer);
      sprintAnimState = false;
    }
  } else if (!sprintAnimState) {
    if (switcher_) switcher_->sprintSwitchTime = static_cast<float>(now());
    // The mirror case: reverse play may have carried the time below zero, and starting from there
    // would delay the forward motion.
    s->set_time(std::max(s->time(), 0.0f));
    s->speed = fast;
    rig_anim_->cross_fade(name, 0.35f, eng::PlayMode::StopSameLayer);
    sprintAnimState = true;
    if (switching() && reloading() && clip(weapon_anim_.get(), "Reload"))
      weapon_anim_->cross_fade("Reload", 0.35f, eng::PlayMode::StopSameLayer);
  }
}

void WeaponBehavior::offhand_melee() {
  const float t = static_cast<float>(now());
  // The end of a strike is handled before the early returns below, so it still finishes when the
  // player picks up an object or looks down.
  if (meleeActive && t - lastMeleeTime > meleeAttackTime) {
    meleeActive = false;
    if (!magazineWeapon() && meleeBlendState)
      if (eng::AnimationState* ready = clip(weapon_anim_.get(), "Ready")) {
        weapon_anim_->cross_fade("Ready", 0.35f, eng::PlayMode::StopSameLayer);
        ready->set_time(ready->length());
      }
    meleeBlendState = false;
  }
  if (!offhandMeleeAttack || (movement_ && movement_->holdingObject)) return;
  // Unless allowDownwardMelee is set, a strike is refused once rotationY drops below -70 degrees.
  if (!allowDownwardMelee && look_ && look_->rotationY < -70.0f) return;
  const bool melee_press = input_ && input_->meleePress;
  // With meleeIfNoAmmo, pressing fire on a gun that has neither loaded rounds nor reserve
  // ammunition becomes a strike.
  const bool empty_strike = meleeIfNoAmmo && !meleeWeapon() && ammo == 0 && bulletsLeft == 0 &&
                            input_ && input_->firePress;
  if (!melee_press && !empty_strike) return;
  const bool crawling = movement_ && movement_->prone && movement_->moving;
  // A strike waits for the last shot, the last strike and the draw to finish, and it cannot
  // overlap a throw, a burst, a held pull or crawling.
  if (meleeActive || !(t - shootStartTime > fireRate) || !(t - lastMeleeTime > meleeAttackTime) ||
      (switcher_ && switcher_->offhandThrowActive) || fireHoldMult != 0.0f ||
      !(t > startTime + readyTimeAmt) || crawling || burstState)
    return;
  // This must be set before Fire() is called. Fire() reads meleeActive to skip its ammunition,
  // underwater, reload and pose checks and to choose the melee sound.
  meleeActive = meleeBlendState = true;
  lastMeleeTime = t;
  // Clearing both audio times frees the strike from the rhythm of earlier shots, since Fire()
  // compares the audio clock with them.
  lastFireTime = nextFireTime = 0.0;
  sprint_at_strike_ = movement_ && movement_->sprintActive;
  stop_reload();
  if (eng::AnimationState* s = clip(camera_anim_.get(), "Reload")) s->set_time(0.0f);
  put_at_end(weapon_anim_.get(), "Reload");
  put_at_end(weapon_anim_.get(), "Fire");
  for (const char* name : {"CameraReloadAK47", "CameraReloadPistol", "CameraReloadMP5"})
    if (eng::AnimationState* s = clip(camera_anim_.get(), name)) s->set_time(0.0f);
  Fire();
}

void WeaponBehavior::WeaponKick() {
  if (third_person() || !camera_) return;
  const kit::FpsMovement* m = movement_.get();
  const bool prone = m && m->prone;
  // Aimed or prone fire uses the plain kick values. From the hip, up and side kick grow while roll
  // is halved: a kickUp of 4 becomes 7, or 11 when moving crouched.
  if ((zoomed() || prone) && !meleeWeapon()) {
    kickUpAmt = kickUp;
    kickSideAmt = kickSide;
    kickRollAmt = kickRoll;
  } else {
    kickRollAmt = kickRoll * 0.5f;
    const bool crouch_moving = m && m->crouched && (m->inputX != 0.0f || m->inputY != 0.0f);
    const float mult = crouch_moving ? 2.75f : 1.75f;
    kickUpAmt = kickUp * mult;
    kickSideAmt = kickSide * mult;
  }
  // Sideways kick may go either way, but upward kick keeps its sign and stays in a narrow band. A
  // kickUpAmt of 4 gives between 6 and 8.
  const float side = random(-2.0f * kickSideAmt, 2.0f * kickSideAmt);
  const float up = random(1.5f * kickUpAmt, 2.0f * kickUpAmt);
  const bool dz = look_ && look_->dzAiming;
  if (!dz) {
    // The roll picks a side at random and is at least half of kickRollAmt, so it is never too
    // small to notice. For 2, randZkick falls between 1.5 and 3 in size.
    const float r = random(0.0f, 1.0f) < 0.5f ? random(-kickRollAmt, -0.5f * kickRollAmt)
                                              : random(0.5f * kickRollAmt, kickRollAmt);
    randZkick = 1.5f * r;
  }
  eng::Transform& cam = camera_->transform();
  const glm::vec3 e = cam.local_euler_angles();
  kickRotation = eng::quat_from_euler({e.x - up, e.y - side, e.z});
  // Only a tenth of the turn towards kickRotation is applied per shot, so a kick of 8 degrees
  // moves the camera by roughly 0.8.
  cam.set_local_rotation(eng::slerp(cam.local_rotation(), kickRotation, 0.1f));
  if (!useViewClimb || dz || !look_) return;
  float d = 1.0f;
  // After shotsBeforeRecoil shots the climb follows a power curve, and a larger viewKickIncrease
  // flattens it. With 7 shots fired, a threshold of 4 and viewKickIncrease 2.4, the base is 4 and
  // the exponent 0.5, so d is 2; k is then a third and ks is 1.
  if (useRecoilIncrease) {
    if (prone)
      d = 0.5f;
    else if (bulletsJustFired <= shotsBeforeRecoil)
      d = 1.2f;
    else
      d = std::pow(static_cast<float>(bulletsJustFired - shotsBeforeRecoil + 1),
                   1.2f / viewKickIncrease);
  }
  const float k = useRecoilIncrease ? d / 6.0f : 1.0f;
  const float ks = useRecoilIncrease ? d * 0.5f : 1.0f;
  if (viewClimbUp > 0.0f) look_->recoilY += k * up * 0.125f * viewClimbUp;
  // The random side part averages out over many shots, while viewClimbRight adds the same push
  // each time and produces a steady drift.
  if (viewClimbSide > 0.0f || viewClimbRight > 0.0f)
    look_->recoilX += ks * (side * 0.25f * viewClimbSide + viewClimbRight);
}

void WeaponBehavior::weapon_angles() {
  const float sdt = engine().time().smooth_delta_time();
  if (!(sdt > 0.0f)) return;
  // Each axis keeps its own velocity in gunAngleVel between frames. The values are eased as
  // angles, so going from 359 to 1 covers 2 degrees and not 358.
  for (int i = 0; i < 3; ++i)
    gunAngles[i] = eng::smooth_damp_angle(gunAngles[i], gunAnglesTarget[i], gunAngleVel[i], 0.14f,
                                          sdt, eng::kInfinity);
  transform().set_local_rotation(eng::quat_from_euler(gunAngles));
}

void WeaponBehavior::late_update() {
  if (!setup_ || unarmed) return;
  weapon_roll();
}

void WeaponBehavior::weapon_roll() {
  const auto& time = engine().time();
  const float sdt = time.smooth_delta_time();
  if (!doWeaponRoll || !weaponMesh || !(time.time_scale() > 0.0f) || !(time.delta_time() > 0.0f) ||
      !(sdt > 0.0f))
    return;
  const bool can_run = movement_ && movement_->canRun && movement_->sprintActive;
  // Zoom bob applies only to an aimed gun that is not reloading; a zoomed melee weapon keeps the
  // walking amount.
  if (can_run)
    rollBobAmt = sprintRollBob;
  else if (!zoomed() || reloading() || meleeWeapon())
    rollBobAmt = walkRollBob;
  else
    rollBobAmt = zoomRollBob;
  rollSmoothSpeedAmt = (zoomed() && meleeWeapon()) ? 0.2f : rollSmoothSpeed;
  const float t = static_cast<float>(now());
  // The order sets the priority: a shot in progress levels the weapon for fireRate seconds, then
  // backstab roll wins over block roll.
  if (t - shootStartTime < fireRate)
    weapRollAmt = 0.0f;
  else if (player_ && player_->canBackstab)
    weapRollAmt = backstabRoll;
  else if (zoomIsBlock && zoomed())
    weapRollAmt = blockRoll;
  else
    weapRollAmt = 0.0f;
  strafeSmoothed = eng::lerp(strafeSmoothed, horizontal, 7.0f * sdt);
  // The model holds a roll angle (degrees) that eases toward what sway,
  // strafing and the bob ask for, about the muzzle's axis.
  const float k = 60.0f * sdt;
  const float sway = sights_ ? sights_->sideMove : 0.0f;
  const float bob = sights_ ? sights_->horizontalBobOffset : 0.0f;
  float target = weapRollAmt;
  // k is 1 at 60 frames per second and 2 at 30. Aimed guns skip sway, strafe and bob so the sights
  // stay level, and their mesh slides back to its rest position instead.
  if (!zoomed() || zoomIsBlock) {
    target += k * rollSwayAmt * sway * rollSmoothSpeedAmt - strafeRoll * k * strafeSmoothed +
              k * -2.5f * bob * rollBobAmt * rollSmoothSpeedAmt;
  } else {
    eng::Transform& mt = weaponMesh->transform();
    mt.set_local_position(eng::move_towards(mt.local_position(), weaponMeshInitalPos, 0.05f * sdt));
  }
  // This uses rollRot from before this frame's easing. It is the signed turn from the wanted rest
  // roll to the current one: with weapRollAmt 20 and rollRot 5 it is -15.
  rollNeutralAngle = eng::delta_angle(initialRollAngle + weapRollAmt, initialRollAngle + rollRot);
  rollRot = eng::smooth_damp_angle(rollRot, target, rollVel, sdt, sdt, eng::kInfinity);
  eng::Transform& mt = weaponMesh->transform();
  const glm::vec3 e = mt.local_euler_angles();
  // Roll is written from initialRollAngle and not added to e.z, so it cannot build up from frame
  // to frame.
  mt.set_local_euler_angles({e.x, e.y, initialRollAngle + rollRot});
}

void WeaponBehavior::third_person_scale() {
  if (!weaponMesh || !weaponMesh->get_component<eng::Animation>()) return;
  const bool tp = third_person();
  // The scale is written only when the view changes, so other code can alter it in between without
  // being overwritten each frame.
  if (tp == thirdpersonState) return;
  thirdpersonState = tp;
  weaponMesh->transform().set_local_scale(tp ? glm::vec3(0.001f) : initialWeaponMeshScale);
}

void WeaponBehavior::shading() {
  const float sdt = engine().time().smooth_delta_time();
  const float t = static_cast<float>(now());
  eng::Color target = eng::Color::white;
  if (shadeWeapon && sunLightObj && camera_) {
    // The line test to the sun runs at most once per sunTestInterval; between tests the last value
    // of shaded stands. In manual mode the test is skipped and shaded is left as it was set.
    if (t - lastUpdate >= sunTestInterval) {
      lastUpdate = t;
      if (!manualShadingMode)
        if (auto* physics = engine().find_service<eng::PhysicsWorld>()) {
          const eng::Transform& cam = camera_->transform();
          const glm::vec3 lit = cam.position() - cam.up() * 0.25f;
          shaded = physics
                       ->linecast(lit, sunLightObj->transform().position(), bulletMask,
                                  eng::QueryTriggers::Ignore)
                       .has_value();
        }
    }
    if (shaded) {
      // Only the red channel decides this. Targeting the current colour keeps a weapon that is
      // already darker from brightening up to shadeColor.
      if (smoothedColor.r <= shadeColor.r)
        target = smoothedColor;  // already dark enough
      else
        target = shadeColor;
    }
  } else {
    shaded = false;
  }
  const eng::Color next = eng::Color::lerp(smoothedColor, target, 5.0f * sdt);
  // Once the easing no longer changes the colour, the materials are left untouched.
  if (next.r == smoothedColor.r && next.g == smoothedColor.g && next.b == smoothedColor.b) return;
  smoothedColor = next;
  for (const auto& m : shaded_materials_) m->set_color("_Color", smoothedColor);
}

void WeaponBehavior::flashlight() {
  if (!useLight) return;
  // The beam is aimed before the press is checked, so it follows lightBaseObj on every call and
  // already points the right way when switched on.
  if (spot && lightBaseObj) {
    glm::quat r = lightBaseObj->transform().rotation();
    // Multiplying on the right turns the light about its own up axis, not the world's.
    if (flipLightFacing) r = r * eng::angle_axis(180.0f, eng::kVecUp);
    spot->transform().set_rotation(r);
  }
  const bool press = input_ && (input_->flashlightPress || (useZoomSwitch && input_->zoomPress));
  if (!press) return;
  play_once(other_source_.get(), noammoSnd, 1.0f);
  // Cone, spot and point are all set from this one flag, so they stay in step even if one of them
  // is absent.
  lightOn = !lightOn;
  if (lightConeMesh) lightConeMesh->set_enabled(lightOn);
  if (spot) spot->set_enabled(lightOn);
  if (point) point->set_enabled(lightOn);
}
