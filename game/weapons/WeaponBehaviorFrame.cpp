// The weapon's frame step: input, fire modes, sprinting, bursts and the
// sounds that follow the time scale.

#include <algorithm>
#include <cmath>

#include "engine/anim/animation.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/transform.h"
#include "engine/math/math.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/ui/slider.h"
#include "game/weapons/WeaponBehavior.h"
#include "game/weapons/WeaponBehaviorShared.h"
#include "kits/fps/ammo_text.h"
#include "kits/fps/fps_input.h"
#include "kits/fps/fps_movement.h"
#include "kits/fps/fps_weapon_switcher.h"

using namespace weapon_detail;

// ============================================================================
// [SECTION] Frame
// ============================================================================

void WeaponBehavior::update() {
  const auto& time = engine().time();
  const float dt = time.delta_time();
  const float scale = time.time_scale();
  const double t = now();

  // The pitches follow slow motion even on a frame that is otherwise skipped.
  follow_time_scale(scale);

  // Negated tests turn away a NaN along with zero and negative values, so paused time changes
  // nothing below.
  if (!(scale > 0.0f) || !(dt > 0.0f)) return;
  if (!setup_) return;

  if (movement_) {
    horizontal = movement_->inputX;
    vertical = movement_->inputY;
  }
  if (camera_) {
    const glm::vec3 cam = camera_->transform().position();
    eng::GameObject* holder = game_object().parent();
    // The parent's forward wins over the camera's where there is a parent, so the weapon can point
    // apart from the view. hit_scan() and melee_sweep() add the spray to this direction.
    const glm::vec3 fwd = holder ? holder->transform().forward() : camera_->transform().forward();
    weaponLookDirection = eng::safe_normalize((cam + fwd * 20.0f) - cam);
  }
  // A weapon without reloads spends ammo directly and leaves bulletsLeft alone, so ammo below 1
  // means it is used up.
  if (!doReload && !nonReloadWeapon && ammo < 1 && movement_ && !unarmed)
    movement_->hideWeapon = true;
  feed_hud();

  const bool alive = hit_points() >= 1.0f;
  if (!unarmed && alive) {
    // True for reloadLastTime seconds after Reload() stamps the final shell. cancel_reload() puts
    // the stamp back to kNoTime, which ends it early.
    lastReload = t < reloadLastStartTime + reloadLastTime;
    // This runs before trigger(), so a held trigger can break off a shell reload here and still
    // reach Fire() in the same frame.
    reload_management();
    pose_state();
    dry_click();
    fire_mode_button();
    barrel_smoke();
    // A pause longer than fireRate + 0.2 seconds ends the run of shots, and spray_direction()
    // starts its recoil widening afresh.
    if (t - shootStartTime > fireRate + 0.2f) bulletsJustFired = 0;
  }
  // The scope keeps closing in on the chosen level: a slider of whole levels
  // reports a level once, and one call only goes a tenth of the way. Aiming
  // down the sights hands the view to the sights.
  if (Zooming && FPScamera && !ZoomFOVLists.empty() && !zoomed()) {
    const float target = ZoomFOVLists[static_cast<size_t>(
        std::clamp(IndexZoom, 0, static_cast<int>(ZoomFOVLists.size()) - 1))];
    // The step depends on elapsed time, not on the frame count: at 60 frames a second k is 0.1, at
    // 30 it is 1 - 0.81 = 0.19, which is what two of the shorter frames add up to.
    const float k = 1.0f - std::pow(0.9f, dt * 60.0f);
    FPScamera->field_of_view += (target - FPScamera->field_of_view) * k;
  }
  if (!unarmed) {
    sprint_clips();
    weapon_angles();
    third_person_scale();
    shading();
    flashlight();
  }

  if (hit_points() > 0.0f && !unarmed) {
    fade_flash(dt);
    reload_button();
    // Goes ahead of trigger(), which reads the doReleaseFire set here.
    draw_and_release(dt);
    offhand_melee();
    trigger();
    if (t - shootStartTime > 0.2f) shooting = false;
  }
  if (hit_points() < 1.0f) {
    if (fireOnRelease && weapon_anim_) {
      if (weapon_anim_->has_clip("Pull")) weapon_anim_->stop("Pull");
      if (switcher_) switcher_->offhandThrowActive = false;
    }
    if (weapon_anim_ && weapon_anim_->has_clip("Fire")) weapon_anim_->stop("Fire");
  }
}

// Every frame, whatever set them since: the kill shot's slow 0.1 lasts
// only until the flight's own slow motion takes over, and the next shot
// sounds at its own pitch again.
void WeaponBehavior::follow_time_scale(float scale) {
  // The floor keeps the pitch above zero when time stands still: a scale of 0 gives 0.01.
  if (other_source_) other_source_->pitch = std::max(scale, 0.01f);
  if (fire_source_) fire_source_->pitch = std::max(firePitch * scale, 0.01f);
  if (auto_source2_ && fire_source_) auto_source2_->pitch = fire_source_->pitch;
}

void WeaponBehavior::feed_hud() {
  for (kit::AmmoText* text : {ammo_text_.get(), ammo_text2_.get()}) {
    if (!text) continue;
    text->bulletsLeft = bulletsLeft;
    text->ammo = ammo;
    if (meleeWeapon() || unarmed) {
      text->horizontalOffset = 5.0f;
      text->verticalOffset = 5.0f;
      text->showMags = false;
    } else {
      text->horizontalOffset = text->horizontalOffsetAmt;
      text->verticalOffset = text->verticalOffsetAmt;
      text->showMags = doReload;
    }
  }
}

namespace {
// A missing clip counts as 0, which is below kSprintClipShare, so a rig without sprint clips holds
// nothing back.
float sprint_share(eng::AnimationState* s) {
  return s ? s->normalized_time() : 0.0f;
}
}  // namespace

// One click per pull: cantFireState is armed while the trigger is up and spent by the click, so
// holding on stays silent. Magazine and spares must both be empty, because with spares left
// reload_management() would start a reload instead.
void WeaponBehavior::dry_click() {
  const bool fire_hold = input_ && input_->fireHold;
  if (!fire_hold) {
    cantFireState = true;
    // Letting go also lifts the water block that trigger() applies to weapons that fire on
    // release.
    waterFireState = false;
    return;
  }
  auto* sprint = clip(rig_anim_.get(), PistolSprintAnim ? "PistolSprinting" : "RifleSprinting");
  if (cantFireState && canShoot && bulletsLeft <= 0 && doReload && ammo <= 0 && !meleeIfNoAmmo &&
      sprint_share(sprint) < kSprintClipShare) {
    play_once(other_source_.get(), noammoSnd, 1.0f);
    shooting = false;
    cantFireState = false;
  }
}

// Steps the mode once per press, with fireModeState as the latch. With burstAndAuto the cycle is
// semi, burst, automatic, semi. Without it the press flips semiAuto alone, and burstFire, left as
// it was, decides whether the other mode is bursts or automatic.
void WeaponBehavior::fire_mode_button() {
  const bool press = input_ && (input_->fireModePress || input_->xboxDpadUpPress);
  if (!press) {
    fireModeState = true;
    return;
  }
  auto* sprint = clip(rig_anim_.get(), PistolSprintAnim ? "PistolSprinting" : "RifleSprinting");
  // Leaving here keeps the latch armed, so a button still held when the reload or sprint ends
  // switches the mode then.
  if (!fireModeState || !canShoot || reloadRunning() || sprint_share(sprint) >= kSprintClipShare)
    return;
  burstState = false;
  burstShotsFired = 0;
  doReleaseFire = false;
  if (fireModeSelectable) {
    const bool pellets = projectileCount > 1;
    if (semiAuto) {
      semiAuto = false;
      if (burstAndAuto) burstFire = true;
      muzzleFlashReduction = pellets ? 2.0f : 6.5f;
    } else if (burstFire && burstAndAuto) {
      // Burst to automatic: the flash fades at the automatic rate, as it
      // does for an automatic weapon from the start.
      burstFire = false;
      muzzleFlashReduction = pellets ? 2.0f : 6.5f;
    } else {
      semiAuto = true;
      muzzleFlashReduction = pellets ? 2.0f : 3.5f;
    }
    play_once(other_source_.get(), noammoSnd, 1.0f);
    fireModeState = false;
  }
}

// Runs a shot that is drawn first and let go later, in three stages: holding builds fireHoldTimer,
// letting go starts the Fire clip and stamps releaseTimer, and once releaseTime has passed
// doReleaseFire tells trigger() to shoot. fireOnReleaseState marks a draw not yet let go;
// releaseAnimState lasts until the shot is handed over.
void WeaponBehavior::draw_and_release(float dt) {
  // A lowered weapon draws nothing (the pose cancels a draw every frame).
  if (!fireOnRelease || ammo <= 0 || meleeActive || weapon_lowered()) return;
  if (switcher_ && switcher_->displayingGrenade) return;
  if (movement_ && movement_->holdingObject) return;
  const float t = static_cast<float>(now());
  const bool grenade_weapon = switcher_ && switcher_->grenadeWeapon == weaponNumber;
  const bool offhand_throw = switcher_ && switcher_->offhandThrowActive;
  const bool fire_hold = input_ && input_->fireHold;
  const bool drawing = ((fire_hold && !offhand_throw) ||
                        (grenade_weapon && switcher_ && switcher_->pullGrenadeState)) &&
                       t - shootStartTime > fireRate && t - releaseTimer > releaseTime;
  if (drawing) {
    fireHoldTimer = std::min(fireHoldTimer + dt, maxHoldTime);
    // The share of a full draw, from 0 to 1: 0.5 seconds of a maxHoldTime of 2 gives 0.25. A
    // maxHoldTime of zero counts as fully drawn and avoids the division.
    fireHoldMult = maxHoldTime > 0.0f ? fireHoldTimer / maxHoldTime : 1.0f;
    // Both flags are set together below, so the clips and the sound start once per draw and not on
    // each frame of holding.
    if (!pullAnimState && !releaseAnimState) {
      if (eng::AnimationState* pull = clip(weapon_anim_.get(), "Pull")) {
        pull->layer = 1;
        pull->set_time(0.0f);
        pull->speed = PullAnimSpeed * (offhand_throw ? 1.25f : 1.0f);
        weapon_anim_->cross_fade("Pull", 0.35f, eng::PlayMode::StopSameLayer);
      }
      if (doCamPullAnim1)
        rewind_cross_fade(camera_anim_.get(), "CameraMeleeSwingRight", CamPullAnim1speed, 0.35f);
      if (doCamPullAnim2)
        rewind_cross_fade(camera_anim_.get(), "CameraSwitch", CamPullAnim2speed, 0.1f);
      play_once(other_source_.get(), pullSnd, 1.0f);
      pullTimer = t;
      pullAnimState = releaseAnimState = fireOnReleaseState = true;
      doReleaseFire = false;
    }
    if (grenade_weapon && switcher_ && !(input_ && input_->grenadeHold))
      switcher_->pullGrenadeState = false;
  } else if (fireOnReleaseState && t - pullTimer > pullTime && t > startTime + readyTimeAmt) {
    // A short tap still waits out pullTime: with 0.4 set, letting go after 0.1 gets here past 0.4,
    // with the hold timer left at what the tap earned.
    pullAnimState = false;
    releaseTimer = t;
    if (!reloading()) {
      if (eng::AnimationState* fire = clip(weapon_anim_.get(), "Fire")) {
        fire->layer = 1;
        fire->set_time(0.0f);
        fire->speed = fireAnimSpeed;
        weapon_anim_->cross_fade("Fire", 0.15f, eng::PlayMode::StopAll);
      }
      if (doCamReleaseAnim1)
        rewind_cross_fade(camera_anim_.get(), "CameraMeleeSwingRight", CamReleaseAnim1speed, 0.35f);
      if (doCamReleaseAnim2)
        rewind_cross_fade(camera_anim_.get(), "CameraSwitch", CamReleaseAnim2speed, 0.1f);
    }
    fireOnReleaseState = false;
  }
  // releaseTimer was stamped with this same t if the release began just now, so even a releaseTime
  // of 0 puts the shot off to a later frame.
  if (!fireOnReleaseState && t - releaseTimer > releaseTime) {
    if (releaseAnimState) {
      // Stays set until the next draw clears it; in semi-automatic mode semiState keeps that down
      // to one Fire().
      if (!reloading()) doReleaseFire = true;
      if (other_source_) other_source_->stop();
    }
    releaseAnimState = false;
    if (grenade_weapon && offhand_throw && switcher_) switcher_->grenadeThrownState = true;
  }
}

void WeaponBehavior::trigger() {
  bool pulled, blocked;
  if (fireOnRelease) {
    pulled = doReleaseFire;
    blocked = waterFireState;
  } else {
    pulled = input_ && input_->fireHold;
    blocked = meleeActive;
  }
  // burstState is left alone, so a burst already begun runs on after the trigger is up. Clearing
  // burstHold is what allows the next one.
  if (!pulled || blocked) {
    semiState = false;
    burstHold = false;
  }
  // The burst stops wherever the weapon may not shoot.
  auto* sprint = clip(rig_anim_.get(), "RifleSprinting");
  if (!canShoot || reloadRunning() || switching() || sprint_share(sprint) > kSprintClipShare ||
      now() <= startTime + readyTimeAmt) {
    burstState = false;
    burstShotsFired = 0;
  }
  const bool burst_mode = burstFire && !semiAuto;
  if (pulled && !blocked) {
    if (semiAuto) {
      if (!semiState) {
        Fire();
        semiState = true;
      }
    } else if (!burst_mode) {
      Fire();
    } else if (!burstState && !burstHold) {
      burstState = true;
      burstHold = true;
    }
  }
  if (burst_mode && burstState) {
    // FireOneShot() does the counting, so Fire() is asked again frame after frame until
    // burstShotsFired reaches burstShots. A call that leads to no shot costs the burst nothing.
    if (burstShotsFired < burstShots) Fire();
    if (burstShotsFired >= burstShots) {
      burstState = false;
      burstShotsFired = 0;
    }
  }
}
