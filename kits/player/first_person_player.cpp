/*
 * Keeps the player's hit points, aiming state and slow motion, and links the parts of the rig
 * together. Damage from a direct call or a message passes through ApplyDamage, which ends in Die
 * once too few hit points remain. Die starts a coroutine that fades the screen and then reports
 * the failure to the health listener. Each update refreshes the input first, because aiming is
 * decided from it. The `dead` flag turns away later damage, healing, aiming and slow motion.
 */
#include "kits/player/first_person_player.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animation.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/state_hash.h"
#include "engine/math/math.h"
#include "engine/render/camera.h"
#include "engine/ui/image.h"
#include "kits/fps/fps_body.h"
#include "kits/fps/fps_gun_sway.h"
#include "kits/fps/fps_health.h"
#include "kits/fps/fps_input.h"
#include "kits/fps/fps_look.h"
#include "kits/fps/fps_movement.h"
#include "kits/fps/fps_sights.h"
#include "kits/fps/fps_weapon.h"
#include "kits/fps/fps_weapon_effects.h"
#include "kits/fps/fps_weapon_switcher.h"
#include "kits/fps/tarn_object_pool.h"

namespace kit {

// Copies settings and hit points only. Rig references, the listener and running state keep their
// defaults, so a copy looks up its own parts instead of driving the source's.
FirstPersonPlayer::FirstPersonPlayer(const FirstPersonPlayer& o)
    : Component(o),
      maximumHitPoints(o.maximumHitPoints),
      showAmmo(o.showAmmo),
      removePrefabRoot(o.removePrefabRoot),
      slowMoTimeScale(o.slowMoTimeScale),
      deathFadeTime(o.deathFadeTime),
      painSound(o.painSound),
      dieSound(o.dieSound),
      zoomSound(o.zoomSound),
      painFlash(o.painFlash),
      deathFade(o.deathFade),
      pickUpReticle(o.pickUpReticle),
      hitPoints(o.hitPoints) {}

const eng::MethodTable* FirstPersonPlayer::methods() const {
  static const eng::MethodTable table{
      {"Die", &FirstPersonPlayer::Die},
      {"ApplyDamage", &FirstPersonPlayer::ApplyDamageAmount},
      {"UpdateHitTime", &FirstPersonPlayer::UpdateHitTime},
  };
  return &table;
}

void FirstPersonPlayer::find_parts() {
  eng::GameObject& self = game_object();
  // Camera, weapons and effects are siblings of this object, so the search for them starts one
  // level up, or here when there is no parent.
  eng::GameObject& top = self.parent() ? *self.parent() : self;
  // Input and movement are created when missing; every other part may stay null and is tested
  // before use.
  if (!input) input = self.get_component<FpsInput>();
  if (!input) input = &self.add_component<FpsInput>();
  if (!movement) movement = self.get_component<FpsMovement>();
  if (!movement) movement = &self.add_component<FpsMovement>();
  if (!body) body = self.get_component_in_children<FpsBody>(true);
  if (!look) look = top.get_component_in_children<FpsLook>(true);
  if (!sights) sights = top.get_component_in_children<FpsSights>(true);
  if (!weapons) weapons = top.get_component_in_children<FpsWeaponSwitcher>(true);
  if (!pivot) pivot = top.get_component_in_children<FpsWeaponPivot>(true);
  if (!gunSway) gunSway = top.get_component_in_children<FpsGunSway>(true);
  if (!effects) effects = top.get_component_in_children<FpsWeaponEffects>(true);
  if (!pool) pool = top.get_component_in_children<TarnObjectPool>(true);
  if (!mainCamera)
    if (auto* cam = top.get_component_in_children<eng::Camera>(true))
      mainCamera = &cam->game_object();
  // These objects derive from parts found above, so they have to be resolved after them.
  if (!weaponObj && weapons) weaponObj = &weapons->game_object();
  if (!rigAnimation && pivot) rigAnimation = pivot->game_object().get_component<eng::Animation>();
  if (!cameraAnimation && mainCamera) cameraAnimation = mainCamera->get_component<eng::Animation>();
  if (look) {
    if (!look->player) look->player = this;
    if (!look->input) look->input = input;
  }
}

void FirstPersonPlayer::awake() {
  find_parts();
  // Has to precede the next check, which may copy this maximum into hitPoints.
  if (!std::isfinite(maximumHitPoints) || maximumHitPoints <= 0.0f) maximumHitPoints = 100.0f;
  if (!std::isfinite(hitPoints)) hitPoints = maximumHitPoints;
}

void FirstPersonPlayer::start() {
  // Searches once more while the parent is still attached; after the detach below, the siblings
  // could no longer be reached from here.
  find_parts();
  if (removePrefabRoot && game_object().parent()) game_object().set_parent(nullptr);
  if (painFlash) painFlash->color.a = 0.0f;
}

FpsHealthListener* FirstPersonPlayer::listener() {
  // The result is cached, but while none is found the search runs again on each call.
  if (!healthListener) healthListener = engine().find_object_of_type<FpsHealthListener>(true);
  return healthListener;
}

void FirstPersonPlayer::play(const std::shared_ptr<const eng::AudioClip>& clip, float volume) {
  if (!clip) return;
  auto* source = game_object().get_component<eng::AudioSource>();
  if (!source) source = &game_object().add_component<eng::AudioSource>();
  source->play_one_shot(clip, volume);
}

void FirstPersonPlayer::ApplyDamage(float damage, eng::Transform* attacker, bool isMeleeAttack) {
  // A NaN let through here would stick in hitPoints and make every later comparison false.
  if (dead || !std::isfinite(damage) || damage <= 0.0f || !is_active_and_enabled()) return;
  float before = hitPoints;
  hitPoints = std::max(0.0f, hitPoints - damage);
  // A hit without an attacker keeps the position of the previous one.
  if (attacker) last_attacker_ = attacker->position();
  pain_alpha_ = isMeleeAttack ? 0.7f : 0.5f;
  play(painSound, isMeleeAttack ? 1.0f : 0.8f);
  // The listener hears only real changes: 10 points minus 25 damage reports 0, while 0.000001 off
  // 100 rounds back to 100 and reports nothing.
  if (hitPoints != before)
    if (FpsHealthListener* l = listener()) l->DecreaseHealth(hitPoints);
  // A remainder such as 0.4 already counts as death, and Die then sets it to 0.
  if (hitPoints < 1.0f) Die();
}

void FirstPersonPlayer::ApplyDamageAmount(float damage) {
  ApplyDamage(damage, nullptr, false);
}

void FirstPersonPlayer::HealPlayer(float amount) {
  if (dead || !std::isfinite(amount) || amount <= 0.0f) return;
  hitPoints = std::min(maximumHitPoints, hitPoints + amount);
}

void FirstPersonPlayer::UpdateHitTime() {
  lastHitTime = static_cast<float>(engine().time().time());
}

void FirstPersonPlayer::PickUpBtn(bool show) {
  if (pickUpReticle) pickUpReticle->set_active(show);
  if (FpsHealthListener* l = listener()) l->PickUpBtn(show);
}

void FirstPersonPlayer::Die() {
  if (dead) return;
  // Set before anything else, so a repeated call cannot play the sound or start the fade twice.
  dead = true;
  hitPoints = std::min(hitPoints, 0.0f);
  zoomed = false;
  eng::log::info("die-----");
  play(dieSound, 1.0f);
  // The pending timer is cancelled, so normal speed must be restored here, though only if the
  // scale is still the one slow motion set.
  if (sloMoActive) {
    stop_routine(slowmo_);
    if (engine().time().time_scale() == slowmo_scale_set_) engine().time().set_time_scale(1.0f);
    sloMoActive = false;
  }
  start_routine(DeathRoutine());
}

eng::Routine FirstPersonPlayer::DeathRoutine() {
  // The fade runs on real time so that a slowed or paused game still ends.
  float length = std::isfinite(deathFadeTime) ? std::max(0.0f, deathFadeTime) : 0.0f;
  double begin = engine().time().unscaled_time();
  while (true) {
    // With a length of 1.5, 0.75 real seconds give 0.5. A zero length gives 1 at once, which also
    // avoids the division.
    float t = length > 0.0f ? static_cast<float>((engine().time().unscaled_time() - begin) / length)
                            : 1.0f;
    if (deathFade) {
      deathFade->game_object().set_active(true);
      deathFade->color.a = eng::clamp01(t);
    }
    // Tested after the alpha is written, so the overlay reaches full opacity before the loop ends.
    if (t >= 1.0f) break;
    co_await eng::next_frame();
  }
  if (FpsHealthListener* l = listener()) l->SendFailInfo();
}

void FirstPersonPlayer::StartSlowMotion(float seconds) {
  if (dead || !std::isfinite(seconds) || seconds <= 0.0f) return;
  eng::Time& time = engine().time();
  float scale = eng::clamp(std::isfinite(slowMoTimeScale) ? slowMoTimeScale : 0.4f, 0.05f, 1.0f);
  // Something slower already runs (the bullet camera, the pause): leave it.
  if (!sloMoActive && time.time_scale() < scale) return;
  // Ends the earlier timer, which would otherwise cut the new slow motion short; a repeated call
  // thus restarts the duration.
  stop_routine(slowmo_);
  time.set_time_scale(scale);
  // Reads back what the engine holds, so the later equality tests compare with the stored value
  // rather than the requested one.
  slowmo_scale_set_ = time.time_scale();
  sloMoActive = true;
  slowmo_ = start_routine(SlowMotionRoutine(seconds));
}

eng::Routine FirstPersonPlayer::SlowMotionRoutine(float seconds) {
  co_await eng::wait_realtime(seconds);
  sloMoActive = false;
  // A different scale means something else took over the clock meanwhile, and it is left alone.
  if (engine().time().time_scale() == slowmo_scale_set_) engine().time().set_time_scale(1.0f);
}

void FirstPersonPlayer::update_zoom() {
  FpsWeapon* weapon = weapons ? weapons->CurrentWeapon() : nullptr;
  // Aiming stops a sprint (the legs see `zoomed` on their next update).
  bool blocked_now = !weapon || weapon->unarmed || !weapon->canZoom ||
                     (weapons && weapons->switching) || (sights && sights->reloading);
  // Unlike blocked_now, these conditions only suspend aiming. A toggled aim returns after landing
  // from a jump, whereas a reload or weapon switch clears the toggle.
  bool held_off = movement && (movement->hideWeapon || movement->holdingObject ||
                               movement->lowerGunForClimb || movement->lowerGunForSwim ||
                               (!movement->grounded && !(weapon && weapon->canJumpZoom)));
  if (input && input->zoomTogglePress) zoom_toggled_ = !zoom_toggled_;
  if (blocked_now) zoom_toggled_ = false;
  bool wanted = input && (input->zoomHold || zoom_toggled_);
  bool now = wanted && !blocked_now && !held_off && !dead;
  // Compares with last frame's state, so the sound plays on entering the aim and not while holding
  // it.
  if (now && !zoomed) play(zoomSound, 0.5f);
  zoomed = now;
}

void FirstPersonPlayer::update() {
  if (input) input->refresh();
  if (!dead) update_zoom();
  if (painFlash) {
    // Fades by 1.5 per second of game time: a melee hit at 0.7 is gone in about 0.47 seconds,
    // another hit at 0.5 in about 0.33.
    pain_alpha_ = std::max(0.0f, pain_alpha_ - engine().time().delta_time() * 1.5f);
    painFlash->color.a = pain_alpha_;
  }
}

void FirstPersonPlayer::hash_state(eng::StateHasher& h) const {
  h.add(hitPoints), h.add(zoomed), h.add(dead), h.add(lastHitTime);
}

}  // namespace kit
