// The fire gate: whether a press becomes a shot, and the weapon's sounds.

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/math/math.h"
#include "engine/render/camera.h"
#include "game/weapons/CameraControl.h"
#include "game/weapons/WeaponBehavior.h"
#include "game/weapons/WeaponBehaviorShared.h"
#include "kits/fps/fps_movement.h"

using namespace weapon_detail;

// ============================================================================
// [SECTION] Fire gate
// ============================================================================

bool WeaponBehavior::Fire() {
  // Every refusal goes through here, so refusal_ names the check that stopped the latest attempt;
  // it is emptied when a shot leaves.
  auto refuse = [this](const char* why) {
    refusal_ = why;
    return false;
  };
  if (!setup_) return refuse("not set up");
  // 1. Ammunition and the semi-automatic hold.
  if (!meleeActive) {
    // Weapons that reload are limited by the rounds loaded, the others directly by their
    // ammunition.
    if (doReload && bulletsLeft <= 0) return refuse("empty magazine");
    if (!doReload && ammo <= 0) return refuse("no ammunition");
    if (semiAuto && semiState) return refuse("semi-automatic: release the trigger");
  }
  // 2. The third-person camera is being turned.
  if (camera_control_ && camera_control_->rotating) return refuse("camera rotating");
  // 3. Under water.
  if (!meleeActive && movement_ && movement_->holdingBreath &&
      (!fireableUnderwater || movement_->lowerGunForSwim)) {
    // The dry click plays once, because cantFireState is cleared with it and further refusals stay
    // silent until it is set again.
    if (cantFireState) {
      play_once(fire_source_.get(), noammoSnd, 1.0f);
      cantFireState = false;
      waterFireState = true;
    }
    return refuse("under water");
  }
  const float t = static_cast<float>(now());
  // 4. Reload interplay.
  if (!meleeActive && (doReload || ammo <= 0) && reloading()) {
    if (magazineWeapon()) return refuse("reloading");
    // A shell-by-shell reload can be broken off once two loads are in and reloadTime has passed
    // since reloadEndTime. With bulletsToReload 1 that takes at least 2 rounds.
    if (!(bulletsLeft >= 2 * bulletsToReload && t - reloadEndTime > reloadTime))
      return refuse("loading shells");
  }
  // 5. The pose.
  if (!doReleaseFire && !meleeActive) {
    if (!canShoot) return refuse("pose: cannot shoot");
    if (switching()) return refuse("switching weapons");
    // enter_shooting_pose() stamps recoveryTime when the weapon comes up after a sprint or climb.
    if (!(t - recoveryTime > recoveryTimeAmt)) return refuse("recovering from a sprint");
  }
  // 6. Drawing the weapon.
  if (!(t > startTime + readyTimeAmt)) return refuse("drawing the weapon");
  // 7. The audio clock.
  const double a = audioTime();
  // With fireRate 0.1 and the last shot at 10.0, nothing passes before 10.08. If schedulingTime is
  // 0.03, the check below then lets the shot through early and its sound is scheduled for 10.1.
  if (a < lastFireTime + 0.8 * fireRate) return refuse("fire rate");
  // After a pause the beat restarts now; otherwise overdue beats would let shots through too
  // quickly.
  if (a > lastFireTime + firingPauseMinimumTime) nextFireTime = a;
  const float scale = engine().time().time_scale();
  // In slow motion the audio beat alone does not hold the rate, so game time must agree as well.
  if (scale < 1.0f && t - shootStartTime < fireRate) return refuse("fire rate (slow motion)");
  if (!(a > nextFireTime - schedulingTime)) return refuse("not yet scheduled");

  // 8. The shot leaves.
  refusal_ = "";
  ++shots_fired_;
  firePitch = random(0.96f, 1.0f);
  if (meleeActive) {
    play_once(fire_source_.get(), meleeSnd, fireVol);
    silentShots = true;
    shot_sounds_.push_back({a, false});
  } else {
    if (scale != 1.0f) {
      play_once(fire_source_.get(), fireSnd, fireVol);
      shot_sounds_.push_back({a, false});
    } else {
      PlayerAltAutoFireSources(nextFireTime);
      shot_sounds_.push_back({nextFireTime, true});
    }
    silentShots = initialSilentShots;
  }
  // Trimming half at once avoids erasing on every shot. If the limit were 100, the 101st entry
  // would drop the oldest 50.
  if (shot_sounds_.size() > kShotTimesKept)
    shot_sounds_.erase(shot_sounds_.begin(), shot_sounds_.begin() + kShotTimesKept / 2);
  // 9. The beat.
  lastFireTime = nextFireTime;
  // The beat advances from the scheduled time and not from the current one, so frame delays do not
  // add up over a long burst.
  nextFireTime += fireRate;
  // 10. A shot ends a shell-by-shell chain.
  if (!magazineWeapon()) {
    bulletsReloaded = 0;
    reloadStartTime = reloadEndTime = reloadLastStartTime = kNoTime;
  }
  // 11. The shot runs; a reload stops.
  const bool offhand = meleeActive;
  // One shot routine runs at a time. offhand_shot_ is set before the new one starts, so it is
  // right from the first step.
  stop_routine(shot_routine_.handle);
  offhand_shot_ = offhand;
  shot_routine_.handle = start_routine(FireOneShot());
  stop_reload();
  // 12. Flash, shell and the string of shots.
  if (!meleeWeapon() && !offhand) {
    if (!third_person()) muzzle_flash_shot();
    if (spawnShell) start_routine(ShellEject());
    ++bulletsJustFired;
  }
  // 13.
  if (!(movement_ && movement_->holdingObject)) {
    // weapon_roll(), barrel_smoke() and offhand_melee() all measure from this time.
    shootStartTime = t;
    shooting = true;
    doReleaseFire = false;
  }
  return true;
}

// ============================================================================
// [SECTION] Sounds
// ============================================================================

void WeaponBehavior::PlayerAltAutoFireSources(double playTime) {
  if (fire_source_) fire_source_->clip = fireSnd;
  if (auto_source2_) auto_source2_->clip = fireSnd;
  // Shots alternate between two sources, so scheduling one need not cut off the tail of the shot
  // before. If the chosen source is absent, fire_source_ takes its turn.
  eng::AudioSource* source = curAutofireAsource ? fire_source_.get() : auto_source2_.get();
  if (!source) source = fire_source_.get();
  if (source && fireSnd) {
    source->volume = fireVol;
    source->play_scheduled(playTime);
  }
  curAutofireAsource = !curAutofireAsource;
}
