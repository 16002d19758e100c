// The weapon's set-up: finding the rig it hangs on, its clips and sounds,
// drawing and holstering.

#include "game/weapons/WeaponBehavior.h"

#include <algorithm>

#include "engine/anim/animation.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/state_hash.h"
#include "engine/core/transform.h"
#include "engine/math/math.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "game/weapons/CameraControl.h"
#include "kits/fps/ammo_text.h"
#include "kits/fps/fps_body.h"
#include "kits/fps/fps_input.h"
#include "kits/fps/fps_look.h"
#include "kits/fps/fps_movement.h"
#include "kits/fps/fps_sights.h"
#include "kits/fps/fps_weapon_effects.h"
#include "kits/fps/fps_weapon_switcher.h"
#include "kits/fps/pooled_objects.h"
#include "kits/fps/tarn_object_pool.h"
#include "kits/player/first_person_player.h"

// ============================================================================
// [SECTION] Rig
// ============================================================================

bool WeaponBehavior::find_rig() {
  // Parents are tried first because the weapon normally hangs below the player; the search down
  // from the root covers a weapon that sits on another branch of the same tree.
  eng::GameObject* self = &game_object();
  kit::FirstPersonPlayer* player = self->get_component_in_parent<kit::FirstPersonPlayer>();
  if (!player) player = self->root().get_component_in_children<kit::FirstPersonPlayer>(true);
  // Stored before the null test, so a failed search empties player_ but leaves the other rig
  // references as they were.
  player_ = player;
  if (!player) return false;
  movement_ = player->movement.get();
  input_ = player->input.get();
  sights_ = player->sights.get();
  look_ = player->look.get();
  switcher_ = player->weapons.get();
  pivot_ = player->pivot.get();
  effects_ = player->effects.get();
  body_ = player->body.get();
  pool_ = player->pool.get();
  camera_ = player->mainCamera.get();
  camera_control_ = camera_ ? camera_->get_component<CameraControl>() : nullptr;
  if (camera_control_) {
    // The camera's CameraControl overrides whatever playerObj and weaponObj already held. The
    // fallbacks below only fill what is still empty, ending with the player's own object and the
    // weapon's parent.
    if (camera_control_->playerObj) playerObj = camera_control_->playerObj.get();
    if (camera_control_->weaponObj) weaponObj = camera_control_->weaponObj.get();
  }
  if (!playerObj) playerObj = &player->game_object();
  if (!weaponObj) weaponObj = player->weaponObj ? player->weaponObj.get() : self->parent();
  camera_anim_ = camera_ ? camera_->get_component<eng::Animation>() : nullptr;
  // The sprint clips are the rig's own, on the weapon pivot above the holder.
  rig_anim_ = player->rigAnimation ? player->rigAnimation.get()
              : pivot_             ? pivot_->game_object().get_component<eng::Animation>()
                                   : nullptr;
  weapon_anim_ = weaponMesh ? weaponMesh->get_component<eng::Animation>() : nullptr;
  if (weaponObj) {
    // The sources are told apart only by their order on the holder, so reordering them swaps the
    // sounds. One that is absent becomes null, which play_once() skips.
    auto sources = weaponObj->get_components<eng::AudioSource>();
    fire_source_ = sources.size() > 0 ? sources[0] : nullptr;
    other_source_ = sources.size() > 1 ? sources[1] : nullptr;
    auto_source2_ = sources.size() > 2 ? sources[2] : nullptr;
  }
  if (switcher_) {
    // The sun object set on the weapon wins over the switcher's, while the shade colour is
    // overwritten on every call.
    if (!sunLightObj && switcher_->sunLightObj) sunLightObj = switcher_->sunLightObj.get();
    shadeColor = switcher_->shadeColor;  // one shade for every weapon, the rig's
    if (eng::GameObject* hud = switcher_->ammoGuiObjInstance.get()) {
      ammo_text_ = hud->get_component<kit::AmmoText>();
      kit::AmmoText* second = nullptr;
      // The first child with an AmmoText is taken. If none has one, the last assignment in the
      // condition leaves second null.
      for (eng::GameObject* c : hud->children())
        if ((second = c->get_component<kit::AmmoText>())) break;
      ammo_text2_ = second;
    }
  }
  return true;
}

bool WeaponBehavior::third_person() const {
  return camera_control_ && camera_control_->thirdPersonActive;
}
bool WeaponBehavior::zoomed() const {
  return player_ && player_->zoomed;
}
bool WeaponBehavior::reloading() const {
  return sights_ && sights_->reloading;
}
void WeaponBehavior::set_reloading(bool on) {
  if (sights_) sights_->reloading = on;
}
bool WeaponBehavior::switching() const {
  return switcher_ && switcher_->switching;
}
// Without a player the weapon acts as if at 100 hit points.
float WeaponBehavior::hit_points() const {
  return player_ ? player_->hitPoints : 100.0f;
}
bool WeaponBehavior::weapon_lowered() const {
  return movement_ &&
         (movement_->hideWeapon || movement_->lowerGunForClimb || movement_->lowerGunForSwim);
}
double WeaponBehavior::now() const {
  return engine().time().time();
}

double WeaponBehavior::audioTime() const {
  if (auto* audio = engine().find_service<eng::AudioSystem>()) return audio->dsp_time();
  // Unscaled time stands in because, like the audio clock, it does not slow with the time scale,
  // so the beat of automatic fire holds.
  return engine().time().unscaled_time();
}

bool WeaponBehavior::reloadRunning() const {
  // Either sign is enough: this weapon's routine still running, or the rig's shared flag still up.
  return is_running(reload_routine_.handle) || reloading();
}

// ============================================================================
// [SECTION] Clips and sounds
// ============================================================================

eng::AnimationState* WeaponBehavior::clip(eng::Animation* anim, const char* name) const {
  return anim ? anim->state(name) : nullptr;
}

void WeaponBehavior::rewind_cross_fade(eng::Animation* anim, const char* name, float speed,
                                       float fade, bool stop_all) {
  eng::AnimationState* s = clip(anim, name);
  if (!s) return;
  // Rewound before the fade, since put_at_end() or an earlier play may have left the clip at its
  // last frame.
  s->set_time(0.0f);
  s->speed = speed;
  anim->cross_fade(name, fade, stop_all ? eng::PlayMode::StopAll : eng::PlayMode::StopSameLayer);
}

void WeaponBehavior::put_at_end(eng::Animation* anim, const char* name) {
  if (eng::AnimationState* s = clip(anim, name)) s->set_time(s->length());
}

void WeaponBehavior::play_once(eng::AudioSource* source,
                               const std::shared_ptr<const eng::AudioClip>& sound, float volume) {
  if (source && sound) source->play_one_shot(sound, volume);
}

float WeaponBehavior::random(float lo, float hi) {
  return engine().random().range(lo, hi);
}

// ============================================================================
// [SECTION] Set-up and drawing
// ============================================================================

void WeaponBehavior::start() {
  if (FPScamera) fovTemp = FPScamera->field_of_view;
  find_rig();
  if (player_ && !player_->showAmmo) {
    if (ammo_text_) ammo_text_->set_enabled(false);
    if (ammo_text2_) ammo_text2_->set_enabled(false);
  }
  if (fire_source_) fire_source_->clip = fireSnd;
  setup_effects();
  // Set before the unarmed return, so bare hands count as set up too, although they skip the
  // ammunition, clip speeds and rest pose below.
  setup_ = true;
  if (unarmed) return;
  // A melee weapon starts with a full clip whatever its data says. Others are limited to the clip:
  // 40 bullets with a clip of 30 become 30. The inner max keeps the upper bound from falling below
  // 0, which std::clamp does not allow.
  if (meleeWeapon())
    bulletsLeft = bulletsPerClip;
  else
    bulletsLeft = std::clamp(bulletsLeft, 0, std::max(bulletsPerClip, 0));
  liquidMask = bulletMask & ~(1u << kWaterLayer);
  // One second before time zero, so the fire-rate test in CanThrowNow() passes from the start: at
  // time 0 the gap is 1 s, against a default fireRate of 0.097.
  shootStartTime = -1.0f;
  if (auto* s = clip(weapon_anim_.get(), "Fire")) s->speed = fireAnimSpeed;
  if (auto* s = clip(weapon_anim_.get(), "Ready")) s->speed = readyAnimSpeed;
  if (auto* s = clip(weapon_anim_.get(), "Reload")) s->speed = reloadAnimSpeed;
  if (!magazineWeapon())
    if (auto* s = clip(weapon_anim_.get(), "Neutral")) s->speed = 1.5f;
  // A negative speed plays the clip backwards, here at one and a half times its normal pace.
  if (auto* s = clip(rig_anim_.get(), "RifleSprinting")) s->speed = -1.5f;
  if (PistolSprintAnim)
    if (auto* s = clip(rig_anim_.get(), "PistolSprinting")) s->speed = -1.5f;
  ammo = std::clamp(ammo, 0, std::max(maxAmmo, 0));
  // This can also settle the reload style: 50 with a clip of 30 becomes 30, and magazineWeapon()
  // is then true.
  bulletsToReload = std::clamp(bulletsToReload, 0, std::max(bulletsPerClip, 0));
  initialSilentShots = silentShots;
  recoveryTimeAmt = PistolSprintAnim ? 0.2f : 0.4f;
  if (weaponMesh) {
    // The model's rest pose, read before the weapon's own frames can move it.
    initialWeaponMeshScale = weaponMesh->transform().local_scale();
    weaponMeshInitalPos = weaponMesh->transform().local_position();
    initialRollAngle = weaponMesh->transform().local_euler_angles().z;
  }
  // Materials are gathered from every mesh renderer under the model except ignoreMeshShading. One
  // shared by two renderers is listed twice.
  shaded_materials_.clear();
  if (weaponMesh)
    for (eng::MeshRenderer* r : weaponMesh->get_components_in_children<eng::MeshRenderer>(true))
      if (r != ignoreMeshShading.get())
        for (const auto& m : r->materials()) shaded_materials_.push_back(m);
}

void WeaponBehavior::InitializeWeapon() {
  find_rig();
  if (fire_source_) {
    fire_source_->spatial_blend = 0.0f;
    fire_source_->pan = 0.0f;
  }
  // The same clip start() gives the fire source, so the two can take turns in automatic fire.
  if (auto_source2_) auto_source2_->clip = fireSnd;
  // Replaces the value from the data: a gap longer than one shot interval starts the beat over.
  firingPauseMinimumTime = fireRate;
  CancelWeaponPull();
  // Only a weapon fed straight from its reserve is hidden when empty; one with a magazine stays in
  // view.
  if (!unarmed && !doReload && !nonReloadWeapon && ammo <= 0 && movement_)
    movement_->hideWeapon = true;
  // The flashlight keeps its state from the last time the weapon was out.
  if (useLight) {
    if (lightConeMesh) lightConeMesh->set_enabled(lightOn);
    if (spot) spot->set_enabled(lightOn);
    if (point) point->set_enabled(lightOn);
  }
  const bool can_ready = !unarmed && (ammo > 0 || doReload || meleeWeapon());
  // Past this point is a real draw. In the first 2 s of a level, or when no switch is under way,
  // the weapon appears without the ready delay, sound or clip.
  if (!can_ready || engine().time().time_since_level_load() <= 2.0 || !switching()) return;
  stop_reload();
  startTime = static_cast<float>(now());
  // Starting on the target with no velocity keeps the smoothing from swinging the model in from
  // the angle it was holstered at.
  gunAngles = gunAnglesTarget;
  gunAngleVel = glm::vec3(0.0f);
  // On a normal draw "Ready" is rewound again at the end of this method; its end position lasts
  // only when the off-hand throw returns early.
  if (fireOnRelease || !magazineWeapon()) {
    put_at_end(weapon_anim_.get(), "Ready");
    put_at_end(weapon_anim_.get(), "Fire");
  }
  readyTimeAmt = readyTime;
  if (switcher_ && switcher_->offhandThrowActive) {
    // Coming back from an off-hand throw is quicker: by default 0.6 × 0.4 = 0.24 s. The flag is
    // used up here, so the next draw takes the full time.
    readyTimeAmt = readyTime * offhandThrowReadyMod;
    switcher_->offhandThrowActive = false;
    return;
  }
  play_once(other_source_.get(), readySnd, 1.0f);
  rewind_cross_fade(weapon_anim_.get(), "Ready", readyAnimSpeed, 0.35f);
}

bool WeaponBehavior::CanThrowNow() const {
  // With a magazine, reserve ammunition alone is enough, even if the magazine is empty.
  const bool loaded = doReload ? bulletsLeft > 0 || ammo > 0 : ammo > 0;
  // Both waits must be strictly over: with a releaseTime of 0.5 and a releaseTimer of 10.0, a
  // throw is possible only after 10.5.
  return loaded && now() - shootStartTime > fireRate && now() - releaseTimer > releaseTime;
}

void WeaponBehavior::CancelWeaponPull() {
  // Drops a half-drawn bow or a held grenade without firing it. doReleaseFire and the pull and
  // release timers are not touched.
  fireOnReleaseState = pullAnimState = releaseAnimState = false;
  fireHoldTimer = fireHoldMult = 0.0f;
}

void WeaponBehavior::on_disable() {
  // A holstered weapon drops what it was doing; its routines stop with it.
  // A reload cut short must not leave the rig thinking one still runs (the
  // next weapon could not fire) nor the switch button hidden.
  // Only the drawn weapon reloads, so the rig's flag was this one's.
  if (reloading() || is_running(reload_routine_.handle)) {
    set_reloading(false);
    if (SwitchWeapn_Btn) SwitchWeapn_Btn->set_active(true);
  }
  // Must follow the reload test above, which asks whether the routine is still running; stopped
  // first, a reload with its flag down would go unnoticed.
  stop_all_routines();
  meleeActive = false;
  burstState = burstHold = false;
  burstShotsFired = 0;
}

const eng::MethodTable* WeaponBehavior::methods() const {
  // Built once, on the first call, and shared by all weapons. The names are plain text, so
  // renaming a method does not change the name it is called by.
  static const eng::MethodTable table{
      {"InitializeWeapon", &WeaponBehavior::InitializeWeapon},
      {"CancelWeaponPull", &WeaponBehavior::CancelWeaponPull},
      {"ZooMvalue", &WeaponBehavior::ZooMvalue},
      {"Reload", &WeaponBehavior::Reload},
  };
  return &table;
}

void WeaponBehavior::hash_state(eng::StateHasher& h) const {
  // A new field that affects firing is not covered until it is added here.
  h.add(bulletsLeft);
  h.add(ammo);
  h.add(shots_fired_);
  h.add(nextFireTime);
  h.add(IndexZoom);
}
