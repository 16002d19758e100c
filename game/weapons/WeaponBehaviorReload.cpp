// Reloading: magazines, shell by shell, and the camera's reload clips.

#include <algorithm>
#include <cmath>

#include "engine/anim/animation.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/math/math.h"
#include "engine/render/camera.h"
#include "game/weapons/WeaponBehavior.h"
#include "game/weapons/WeaponBehaviorShared.h"
#include "kits/fps/fps_input.h"
#include "kits/fps/fps_movement.h"
#include "kits/player/first_person_player.h"

using namespace weapon_detail;

// ============================================================================
// [SECTION] Reloading
// ============================================================================

void WeaponBehavior::stop_reload() {
  // Drops a reload without crediting rounds; cancel_reload() is the one that may still fill the
  // magazine.
  stop_routine(reload_routine_.handle);
  reload_routine_.handle = {};
  set_reloading(false);
  if (other_source_) {
    other_source_->stop();
    other_source_->clip = nullptr;
  }
}

void WeaponBehavior::start_reload() {
  // The old routine goes first, or two of them could each wait out reloadTime and load the weapon
  // twice.
  stop_routine(reload_routine_.handle);
  reload_routine_.handle = start_routine(Reload());
}

// Moves rounds from the spares without making or losing any. With 30 to a magazine and 8 left, 22
// are needed: 50 spares become 28, while 10 spares give a magazine of 18 and none over. A full
// magazine changes nothing.
void WeaponBehavior::transfer_magazine() {
  bulletsNeeded = bulletsPerClip - bulletsLeft;
  if (bulletsNeeded <= 0) return;
  if (ammo >= bulletsNeeded) {
    bulletsLeft = bulletsPerClip;
    ammo -= bulletsNeeded;
  } else {
    bulletsLeft += ammo;
    ammo = 0;
  }
}

// The shared gate for reloads asked for by button or by call. The automatic one in
// reload_management() has its own tests and, unlike this, does not mind a held trigger.
bool WeaponBehavior::reload_possible() const {
  const bool fire_hold = input_ && input_->fireHold;
  return !reloadRunning() && ammo > 0 && doReload && bulletsLeft < bulletsPerClip &&
         now() - shootStartTime > fireRate && !fire_hold;
}

bool WeaponBehavior::CheckForReload() {
  if (!setup_ || unarmed || !reload_possible()) return false;
  // While this is set, cancel_reload() gives no credit for a magazine reload that was more than
  // half done.
  sprintReloadState = true;
  if (SwitchWeapn_Btn) SwitchWeapn_Btn->set_active(false);  // a refused reload shows it again
  // The button is hidden before this call, because a Reload() that refuses shows it again and must
  // have the last word. The true returned below means the routine was started, not that it got
  // past its own checks.
  start_reload();
  return true;
}

void WeaponBehavior::reload_button() {
  if (!input_ || !input_->reloadPress || !reload_possible()) return;
  sprintReloadState = true;
  if (SwitchWeapn_Btn) SwitchWeapn_Btn->set_active(false);  // a refused reload shows it again
  start_reload();
  eng::log::info("Reee-Started");
}

// Does two jobs each frame: starts a reload by itself when the magazine is empty, and breaks off a
// running one when sprinting, a lowered weapon or a shot between shells rules it out. The shot
// needs two batches loaded first, so with bulletsToReload at 1 the third shell can be interrupted.
void WeaponBehavior::reload_management() {
  if (!doReload || meleeActive) return;
  const float t = static_cast<float>(now());
  const bool fire_hold = input_ && input_->fireHold;
  const bool sprint_blocks = movement_ && movement_->sprintActive && !movement_->sprintReload &&
                             !fire_hold && !movement_->cancelSprint && movement_->moving;
  // A full reload time since the last shell: the same frame the next shell
  // would go in, the shot wins (the time stamps are float seconds).
  const bool shell_fire = !magazineWeapon() && reloading() && fire_hold &&
                          bulletsReloaded >= 2 * bulletsToReload &&
                          t - reloadEndTime >= reloadTime - 1e-3f;
  const bool lowered = weapon_lowered();
  if (!sprint_blocks && !lowered && !shell_fire) {
    const bool sprint_reload = movement_ && movement_->sprintReload;
    if (bulletsLeft < 1 && t - shootStartTime > fireRate && (canShoot || sprint_reload) &&
        ammo > 0 && !reloadRunning() && !switching() && t > startTime + readyTimeAmt) {
      if (SwitchWeapn_Btn) SwitchWeapn_Btn->set_active(false);
      start_reload();
      if (magazineWeapon())
        if (auto* s = clip(weapon_anim_.get(), "Reload")) s->speed = reloadAnimSpeed;
      if (auto* s = clip(weapon_anim_.get(), "Ready")) s->speed = readyAnimSpeed;
    }
    // Nothing stands in the way, so a reload already running is left to go on; the cancel below is
    // for the blocked cases.
    return;
  }
  if (reloadRunning()) cancel_reload();
}

void WeaponBehavior::cancel_reload() {
  const float t = static_cast<float>(now());
  set_reloading(false);
  // The routine must be stopped before rounds are moved here. Left waiting, it would wake later
  // and fill the magazine a second time.
  stop_routine(reload_routine_.handle);
  reload_routine_.handle = {};
  if (!magazineWeapon()) {
    // Shells already pushed in stay in bulletsLeft; just the progress count and the time stamps
    // are cleared.
    bulletsReloaded = 0;
    reloadStartTime = reloadEndTime = reloadLastStartTime = kNoTime;
    if (auto* s = clip(weapon_anim_.get(), "Neutral")) {
      s->speed = 1.5f;
      weapon_anim_->play("Neutral", eng::PlayMode::StopSameLayer);
    }
  }
  for (const char* name : kCameraReloadClips) put_at_end(camera_anim_.get(), name);
  // Past the halfway point a magazine counts as changed: with a reloadTime of 2, stopping at 1.2
  // seconds fills it and stopping at 0.8 does not.
  if (magazineWeapon() && t - reloadStartTime > reloadTime * 0.5f && !sprintReloadState) {
    transfer_magazine();
    sprintReloadState = true;
  } else {
    if (other_source_) {
      other_source_->stop();
      other_source_->clip = nullptr;
    }
    if (magazineWeapon())
      if (auto* s = clip(weapon_anim_.get(), "Reload")) {
        // The negative speed runs the clip backwards, undoing a reload that earned nothing.
        s->speed = -1.5f * reloadAnimSpeed;
        weapon_anim_->cross_fade("Reload", 0.35f, eng::PlayMode::StopSameLayer);
      }
  }
  if (SwitchWeapn_Btn) SwitchWeapn_Btn->set_active(true);
}

// A magazine takes one pass: wait reloadTime, then transfer. Shells take a pass per batch, and the
// first goes in without a wait. With room for 8, 5 loaded, batches of 1 and enough spares, shells
// go in at 0, 1 and 2 reload times, and the third ends the routine.
eng::Routine WeaponBehavior::Reload() {
  auto show_button = [this] {
    if (SwitchWeapn_Btn) SwitchWeapn_Btn->set_active(true);
  };
  // Each pass is one step: the whole magazine, or one batch of shells.
  // Every pass after the first waits, whatever the batch: a pass that loads
  // nothing and goes round again in the same frame would never end it.
  for (bool first = true;; first = false) {
    if (meleeActive) co_return;
    // Checked again on each pass, so a sprint begun between two shells ends the loading. A light
    // push does not count: 0.5 on both axes still reloads, 0.8 on either one refuses.
    const bool sprint_refuses =
        movement_ && movement_->sprintActive && !movement_->cancelSprint &&
        !movement_->sprintReload &&
        (std::abs(movement_->inputX) > 0.75f || std::abs(movement_->inputY) > 0.75f);
    if (engine().time().time_since_level_load() < 2.0 || sprint_refuses || weapon_lowered() ||
        ammo <= 0) {
      show_button();
      co_return;
    }
    if (player_) player_->zoomed = false;
    if (magazineWeapon()) {
      if (other_source_) {
        other_source_->clip = reloadSnd;
        other_source_->volume = 1.0f;
        if (reloadSnd) other_source_->play();
      }
      const char* camera_clip = PistolSprintAnim                           ? "CameraReloadPistol"
                                : (weaponNumber >= 5 && weaponNumber <= 7) ? "CameraReloadAK47"
                                                                           : "CameraReloadMP5";
      rewind_cross_fade(camera_anim_.get(), camera_clip, 1.0f, 0.35f);
      rewind_cross_fade(weapon_anim_.get(), "Reload", reloadAnimSpeed, 0.35f);
    }
    set_reloading(true);
    // cancel_reload() measures its halfway point from this stamp, so it has to be set before the
    // wait.
    reloadStartTime = static_cast<float>(now());
    burstState = false;
    burstShotsFired = 0;
    if (magazineWeapon() || bulletsReloaded > 0 || !first) co_await eng::wait_seconds(reloadTime);
    // Worked out after the wait, since bulletsLeft may have changed while the routine slept.
    bulletsNeeded = bulletsPerClip - bulletsLeft;
    if (magazineWeapon()) {
      set_reloading(false);
      transfer_magazine();
      show_button();
      co_return;
    }
    if (bulletsNeeded <= 0) {
      set_reloading(false);
      bulletsReloaded = 0;
      show_button();
      co_return;
    }
    // At least one shell a pass, so the tube fills even from a batch of none.
    const int perPass = std::max(1, bulletsToReload);
    // Capped by the free room: with batches of 2 and one place left, a single shell goes in.
    const int batch = std::min(perPass, bulletsNeeded);
    if (ammo >= batch) {
      bulletsLeft += batch;
      ammo -= batch;
      // Adds the full pass size even when the batch was smaller, so the count follows passes,
      // which is what the two-batch test in reload_management() relies on.
      bulletsReloaded += perPass;
    } else {
      bulletsLeft += ammo;
      ammo = 0;
    }
    if (SwitchWeapn_Btn) SwitchWeapn_Btn->set_active(false);
    // bulletsNeeded is still the figure from before this batch, while ammo is already reduced.
    // Needing 3 with passes of 2 leaves more to do; needing 1 or 2 does not.
    const bool more = bulletsNeeded > perPass && ammo > 0;
    if (other_source_) {
      other_source_->clip = more ? reloadSnd : reloadLastSnd;
      other_source_->volume = 1.0f;
      const float scale = engine().time().time_scale();
      other_source_->pitch = std::max(random(0.95f * scale, scale), 0.01f);
      if (other_source_->clip) other_source_->play();
    }
    if (auto* s = clip(weapon_anim_.get(), "Reload")) s->speed = more ? shellRldAnimSpeed : 1.0f;
    if (!more) {
      // Starts the lastReload period that update() measures.
      reloadLastStartTime = static_cast<float>(now());
      set_reloading(false);
    }
    if (auto* s = clip(weapon_anim_.get(), "Reload"))
      rewind_cross_fade(weapon_anim_.get(), "Reload", s->speed, 0.35f);
    rewind_cross_fade(camera_anim_.get(), "CameraReloadSingle", 1.0f, 0.35f);
    // Stamped after each batch: a held trigger has to wait a reloadTime from here before it may
    // interrupt.
    reloadEndTime = static_cast<float>(now());
    // The last shell is in (or the spares are spent): the weapon is ready
    // now, not after one more reload time spent finding it full.
    if (!more) {
      bulletsReloaded = 0;
      show_button();
      co_return;
    }
  }
}
