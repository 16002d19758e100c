// Effects: muzzle flash, smoke, shells and the lights that go with them.

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/transform.h"
#include "engine/math/math.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particles.h"
#include "game/weapons/WeaponBehavior.h"
#include "game/weapons/WeaponBehaviorShared.h"
#include "kits/fps/fps_body.h"
#include "kits/fps/fps_input.h"
#include "kits/fps/fps_look.h"
#include "kits/fps/fps_movement.h"
#include "kits/fps/fps_weapon_switcher.h"
#include "kits/fps/pooled_objects.h"
#include "kits/fps/tarn_object_pool.h"
#include "kits/player/first_person_player.h"

using namespace weapon_detail;

// ============================================================================
// [SECTION] Effects
// ============================================================================

void WeaponBehavior::setup_effects() {
  flash_renderer_ = muzzleFlash ? muzzleFlash->get_component<eng::MeshRenderer>() : nullptr;
  muzzle_light_ =
      (muzzleFlash && muzzleLightObj) ? muzzleLightObj->get_component<eng::Light>() : nullptr;
  // The flash and its light start hidden, and the material's own tint is kept as the first
  // muzzleFlashColor. Unarmed and melee weapons skip this.
  if (!unarmed && !meleeWeapon()) {
    if (flash_renderer_) {
      flash_renderer_->set_enabled(false);
      muzzleFlashColor = flash_renderer_->material().get_color("_TintColor");
    }
    if (muzzle_light_) muzzle_light_->set_enabled(false);
  }
  // This is the alpha lost per second in fade_flash(). A flash starts at 0.4 to 0.5, so it lasts
  // about 0.2 to 0.25 seconds with several projectiles, 0.11 to 0.14 for semi-automatic and 0.06
  // to 0.08 otherwise. Several projectiles take precedence over semiAuto.
  muzzleFlashReduction = projectileCount > 1 ? 2.0f : semiAuto ? 3.5f : 6.5f;
}

void WeaponBehavior::muzzle_flash_shot() {
  if (!muzzleFlash) return;
  const bool under_water = movement_ && movement_->holdingBreath;
  const float t = static_cast<float>(now());
  // While the player is holding breath there is neither light nor smoke, but the flash below still
  // shows, in the switcher's water colour if there is one.
  if (!under_water) {
    if (muzzle_light_) {
      muzzle_light_->set_enabled(true);
      muzzle_light_->intensity = 8.0f;
      muzzle_light_time_ = t;
    }
    if (useMuzzleSmoke && muzzleSmokeParticles && camera_) {
      smokeColor_.w = muzzleSmokeAlpha;
      muzzleSmokeParticles->set_tint(
          eng::Color{smokeColor_.x, smokeColor_.y, smokeColor_.z, smokeColor_.w});
      const eng::Transform& cam = camera_->transform();
      glm::vec3 at =
          cam.position() + cam.forward() * smokeForward + weaponLookDirection * muzzleSmokeOffset.z;
      // An aimed weapon sits in line with the eye, so the sideways and upward offsets apply only
      // from the hip.
      if (!zoomed()) at += cam.right() * muzzleSmokeOffset.x + cam.up() * muzzleSmokeOffset.y;
      // The puff leaves along the barrel, away from the eye, whichever
      // way the player faces.
      muzzleSmokeParticles->transform().set_pose(at, eng::look_rotation(weaponLookDirection));
      muzzleSmokeParticles->emit(100);
    }
  }
  eng::Color tint = under_water && switcher_ ? switcher_->waterMuzzleFlashColor : eng::Color::white;
  tint.a = random(0.4f, 0.5f);
  muzzleFlashColor = tint;
  eng::Transform& ft = muzzleFlash->transform();
  const glm::vec3 e = ft.local_euler_angles();
  // A random spin about the flash's own z axis keeps repeated shots from looking identical.
  ft.set_local_euler_angles({e.x, e.y, random(0.0f, 360.0f)});
  if (flash_renderer_) {
    flash_renderer_->material().set_color("_TintColor", muzzleFlashColor);
    flash_renderer_->set_enabled(true);
  }
  // Set last, this flag hands the flash to fade_flash(), which lowers the alpha from here and
  // hides the renderer at zero.
  flash_shown_ = true;
}

void WeaponBehavior::fade_flash(float dt) {
  // Switching to third person drops a flash halfway through its fade, so it does not reappear on
  // return.
  if (third_person()) {
    if (flash_renderer_) flash_renderer_->set_enabled(false);
    flash_shown_ = false;
  } else if (flash_shown_) {
    muzzleFlashColor.a = std::max(muzzleFlashColor.a - muzzleFlashReduction * dt, 0.0f);
    if (flash_renderer_) flash_renderer_->material().set_color("_TintColor", muzzleFlashColor);
    if (muzzleFlashColor.a <= 0.0f) {
      flash_shown_ = false;
      if (flash_renderer_) flash_renderer_->set_enabled(false);
    }
  }
  // The light holds full brightness for muzzleLightDelay, then falls at a constant rate. From 8
  // with a muzzleLightReduction of 100 it goes out after 0.08 seconds.
  if (muzzle_light_ && muzzle_light_->enabled() && now() - muzzle_light_time_ > muzzleLightDelay) {
    muzzle_light_->intensity -= muzzleLightReduction * dt;
    if (muzzle_light_->intensity <= 0.0f) {
      muzzle_light_->intensity = 0.0f;
      muzzle_light_->set_enabled(false);
    }
  }
}

void WeaponBehavior::barrel_smoke() {
  const float t = static_cast<float>(now());
  if (!useBarrelSmoke || !barrelSmokeParticles || !camera_ || third_person() ||
      (movement_ && movement_->holdingBreath))
    return;
  // Smoke begins a quarter second after the last shot of a long enough string. The start time is
  // stamped only when a window opens; while bulletsJustFired stays high enough, a new window
  // follows each one that ends.
  if (t - shootStartTime > 0.25f && bulletsJustFired >= std::max(barrelSmokeShots, 1)) {
    if (!emitBarrelSmoke) barrelSmokeTime = t;
    emitBarrelSmoke = true;
  }
  if (emitBarrelSmoke && t - barrelSmokeTime > 0.5f) emitBarrelSmoke = false;
  if (!emitBarrelSmoke) return;
  const bool fire_hold = input_ && input_->fireHold;
  // With the trigger still held, smoke is withheld for the first 0.1 seconds after a shot.
  if (fire_hold && !reloading() && !(t - shootStartTime > 0.1f)) return;
  if (!(t - lastMeleeTime > 2.0f * meleeAttackTime)) return;
  if (movement_ && movement_->sprintActive) return;
  const eng::Transform& cam = camera_->transform();
  glm::vec3 at =
      cam.position() + cam.forward() * smokeForward + weaponLookDirection * barrelSmokeOffset.z;
  const bool dz_zoom = pivot_ && pivot_->deadzoneZooming;
  // Deadzone zoom uses the hip offsets even though the weapon is zoomed.
  if (!zoomed() || dz_zoom)
    at += cam.right() * barrelSmokeOffset.x + cam.up() * barrelSmokeOffset.y;
  // A thin wisp, by game time: in the bullet camera's slow motion the same
  // half second lasts many frames and must not thicken into a cloud.
  barrelSmokeCarry += kBarrelSmokePerSecond * engine().time().delta_time();
  // Only whole puffs can be emitted, so the fraction is carried to the next frame. A carry of 0.4
  // plus 0.7 emits one puff and keeps 0.1.
  const int puffs = static_cast<int>(barrelSmokeCarry);
  barrelSmokeCarry -= static_cast<float>(puffs);
  barrelSmokeParticles->transform().set_position(at);
  if (puffs > 0) barrelSmokeParticles->emit(puffs);
}

eng::Routine WeaponBehavior::ShellEject() {
  // The delay comes first, so view, zoom and position are read when the shell leaves and not when
  // the shot was fired.
  if (shellEjectDelay > 0.0f) co_await eng::wait_seconds(shellEjectDelay);
  if (!pool_ || shellRBPoolIndex <= 0) co_return;
  const bool tp = third_person();
  const bool dz = pivot_ && pivot_->deadzoneZooming;
  eng::GameObject* at = nullptr;
  // A third-person model takes precedence, then the zoom position when aimed outside deadzone
  // zoom, then the ordinary one.
  if (tp && body_ && body_->tpWeaponModel)
    at = body_->tpWeaponModel.get();
  else if (shellEjectPositionZoom && zoomed() && !dz)
    at = shellEjectPositionZoom.get();
  else
    at = shellEjectPosition.get();
  if (!at) co_return;
  eng::GameObject* shell = pool_->SpawnPooledObj(shellRBPoolIndex, at->transform().position(),
                                                 at->transform().rotation());
  if (!shell) co_return;
  auto* eject = shell->get_component<kit::ShellEjection>();
  auto* body = shell->get_component<eng::Rigidbody>();
  // A pooled shell may carry values from its last use, so these fields are filled on every spawn,
  // before InitializeShell() runs at the end.
  if (eject) {
    eject->playerObj = playerObj.get();
    eject->playerRigidBody = playerObj ? playerObj->get_component<eng::Rigidbody>() : nullptr;
    eject->gunObj = &game_object();
    eject->RBComponent = body;
    eject->FPSPlayerComponent = player_.get();
    eject->weaponObj = weaponObj.get();
    eject->dzAiming = dz;
    eject->objectPoolIndex = shellRBPoolIndex;
    eject->rotateUp = shellRotateUp;
    eject->rotateSide = shellRotateSide;
    eject->duration = static_cast<float>(shellDuration);
  }
  // The parent is set before the scale because the scale below is local to it.
  if (shellEjectPosition && shellEjectPosition->parent())
    shell->set_parent(shellEjectPosition->parent());
  glm::vec3 scale = shellScale;
  // In third person a shellScale.x above 3 shrinks to three quarters, while a smaller one doubles
  // and also gets half as much push again below. A scale of 4 becomes 3, and 1 becomes 2.
  if (tp) scale *= shellScale.x > 3.0f ? 0.75f : 2.0f;
  shell->transform().set_local_scale(scale);
  // Each axis varies on its own: sideways 0.7 to 1.1 times its setting, up 0.6 to 1.1, forward 0.4
  // to 0.6. The weapon's transform then turns the result into world space.
  const glm::vec3 local{shellSide * (0.7f + 0.4f * random(0.0f, 1.0f)),
                        shellUp * (0.6f + 0.5f * random(0.0f, 1.0f)),
                        shellForward * (0.4f + 0.2f * random(0.0f, 1.0f))};
  float push = shellForce;
  if (tp && shellScale.x <= 3.0f) push *= 1.5f;
  if (body) body->add_force(transform().transform_direction(local) * push, eng::ForceMode::Impulse);
  if (eject) eject->InitializeShell();
}
