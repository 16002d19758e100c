/*
 * Runs one first-person weapon: draws it, gates and times its shots, reloads it, and carries each
 * shot to what it hits. start() and InitializeWeapon() cache the rig through find_rig(). update()
 * then settles reload and pose before draw_and_release(), offhand_melee() and trigger() ask Fire()
 * for a shot. Fire() checks its gates in order, keeps the beat on the audio clock and starts
 * FireOneShot(), which spends the round and sends its pellets through hit_scan(), melee_sweep() or
 * launch_projectile() into hit_object(). The reloading, zoom and switching flags live on the rig's
 * components rather than here, so this code shares them with the rest of the rig. Time stamps come
 * from two clocks: lastFireTime and nextFireTime are audio time, the others game time.
 */
#include "game/weapons/WeaponBehavior.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animation.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/state_hash.h"
#include "engine/core/transform.h"
#include "engine/math/math.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particles.h"
#include "engine/ui/slider.h"
#include "game/animals/Animal.h"
#include "game/animals/Health_Bar_Decreas.h"
#include "game/weapons/BulletCameraShot.h"
#include "game/weapons/CameraControl.h"
#include "game/weapons/ShotTargets.h"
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

namespace {

// A stamp far enough in the past that "time since" tests pass at once: at game time 0 it already
// reads as 16 seconds ago, longer than a reload of less than that.
constexpr float kNoTime = -16.0f;
// The sprint clip past this share of its length still counts as sprinting.
constexpr float kSprintClipShare = 0.35f;
// When the list of shot sounds passes this length, Fire() drops the oldest half: 257 entries
// become 129.
constexpr size_t kShotTimesKept = 256;
// A hot barrel gives off a few wisps a frame at normal speed (so fewer a
// frame in slow motion), where a muzzle's puff is a hundred at once.
constexpr float kBarrelSmokePerSecond = 180.0f;

// The camera clips that cancel_reload() sends to their end, so that no reload motion goes on
// shaking the view.
const char* const kCameraReloadClips[] = {"CameraReloadMP5", "CameraReloadAK47",
                                          "CameraReloadPistol", "CameraReloadSingle",
                                          "CameraSwitch"};

bool contains_layer(uint32_t mask, int layer) {
  return (mask >> layer) & 1u;
}

}  // namespace

// ============================================================================
// [SECTION] Rig
// ============================================================================

bool WeaponBehavior::find_rig() {
  // Fills the cached pointers to the rig. Both start() and InitializeWeapon() call it, so a weapon
  // drawn later picks up what has changed since. It returns false without a player, and then
  // leaves the other pointers as they were.
  eng::GameObject* self = &game_object();
  kit::FirstPersonPlayer* player = self->get_component_in_parent<kit::FirstPersonPlayer>();
  // The weapon may hang beside the player rather than under it, so the search goes on from the
  // root, inactive objects included.
  if (!player) player = self->root().get_component_in_children<kit::FirstPersonPlayer>(true);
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
  // The camera control's own references win over what is already set; the two lines after this
  // block fill in only what is still empty.
  if (camera_control_) {
    if (camera_control_->playerObj) playerObj = camera_control_->playerObj.get();
    if (camera_control_->weaponObj) weaponObj = camera_control_->weaponObj.get();
  }
  if (!playerObj) playerObj = &player->game_object();
  if (!weaponObj) weaponObj = player->weaponObj ? player->weaponObj.get() : self->parent();
  camera_anim_ = camera_ ? camera_->get_component<eng::Animation>() : nullptr;
  rig_anim_ = weaponObj ? weaponObj->get_component<eng::Animation>() : nullptr;
  weapon_anim_ = weaponMesh ? weaponMesh->get_component<eng::Animation>() : nullptr;
  if (weaponObj) {
    // The sources are told apart by their order on weaponObj alone: first the shots, second the
    // handling sounds, third the partner that takes every other scheduled shot. Reordering these
    // components swaps the sounds.
    auto sources = weaponObj->get_components<eng::AudioSource>();
    fire_source_ = sources.size() > 0 ? sources[0] : nullptr;
    other_source_ = sources.size() > 1 ? sources[1] : nullptr;
    auto_source2_ = sources.size() > 2 ? sources[2] : nullptr;
  }
  if (switcher_) {
    if (!sunLightObj && switcher_->sunLightObj) sunLightObj = switcher_->sunLightObj.get();
    if (eng::GameObject* hud = switcher_->ammoGuiObjInstance.get()) {
      ammo_text_ = hud->get_component<kit::AmmoText>();
      kit::AmmoText* second = nullptr;
      // Stops at the first child with a text. If none has one, `second` ends as null and the HUD
      // runs on one text.
      for (eng::GameObject* c : hud->children())
        if ((second = c->get_component<kit::AmmoText>())) break;
      ammo_text2_ = second;
    }
  }
  return true;
}

// Without a camera control the view counts as first person.
bool WeaponBehavior::third_person() const {
  return camera_control_ && camera_control_->thirdPersonActive;
}
bool WeaponBehavior::zoomed() const {
  return player_ && player_->zoomed;
}
// The flag sits on the sights, so it is the rig's and not this weapon's. Without sights it reads
// false and set_reloading() does nothing, which is why reloadRunning() looks at the routine too.
bool WeaponBehavior::reloading() const {
  return sights_ && sights_->reloading;
}
void WeaponBehavior::set_reloading(bool on) {
  if (sights_) sights_->reloading = on;
}
bool WeaponBehavior::switching() const {
  return switcher_ && switcher_->switching;
}
// A weapon without a player counts as alive, with 100 points, so the checks in update() let it
// run.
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

// The clock that the scheduled shots are timed on. Without an audio system real time stands in;
// neither choice is game time, so Fire() adds a game-time check of its own in slow motion.
double WeaponBehavior::audioTime() const {
  if (auto* audio = engine().find_service<eng::AudioSystem>()) return audio->dsp_time();
  return engine().time().unscaled_time();
}

// Either sign is enough: the routine can be running while the flag is down, and the flag may be up
// without a routine of this weapon.
bool WeaponBehavior::reloadRunning() const {
  return is_running(reload_routine_.handle) || reloading();
}

// ============================================================================
// [SECTION] Clips and sounds
// ============================================================================

eng::AnimationState* WeaponBehavior::clip(eng::Animation* anim, const char* name) const {
  // Null when there is no animation to ask. Callers test the result, so a weapon without the
  // component simply skips its clip work.
  return anim ? anim->state(name) : nullptr;
}

// Rewinds before fading, because a clip that ran out or was parked at its end would otherwise fade
// in on its last pose. Callers that want to keep the clip's present speed must pass it in, since
// `speed` overwrites it.
void WeaponBehavior::rewind_cross_fade(eng::Animation* anim, const char* name, float speed,
                                       float fade, bool stop_all) {
  eng::AnimationState* s = clip(anim, name);
  if (!s) return;
  s->set_time(0.0f);
  s->speed = speed;
  anim->cross_fade(name, fade, stop_all ? eng::PlayMode::StopAll : eng::PlayMode::StopSameLayer);
}

// Parks a clip on its last pose, so that it reads as finished without being played.
void WeaponBehavior::put_at_end(eng::Animation* anim, const char* name) {
  if (eng::AnimationState* s = clip(anim, name)) s->set_time(s->length());
}

void WeaponBehavior::play_once(eng::AudioSource* source,
                               const std::shared_ptr<const eng::AudioClip>& sound, float volume) {
  if (source && sound) source->play_one_shot(sound, volume);
}

// Draws from the engine's shared generator, so adding, removing or reordering calls changes the
// numbers that later draws get.
float WeaponBehavior::random(float lo, float hi) {
  return engine().random().range(lo, hi);
}

// ============================================================================
// [SECTION] Set-up and drawing
// ============================================================================

void WeaponBehavior::start() {
  // The view before any zoom. ZooMvalue(0) returns to this number, so it has to be read before the
  // zoom first touches the camera.
  if (FPScamera) fovTemp = FPScamera->field_of_view;
  find_rig();
  if (player_ && !player_->showAmmo) {
    if (ammo_text_) ammo_text_->set_enabled(false);
    if (ammo_text2_) ammo_text2_->set_enabled(false);
  }
  if (fire_source_) fire_source_->clip = fireSnd;
  setup_effects();
  // Set before the unarmed return, so bare hands still get through update(). Fire(),
  // CheckForReload() and late_update() also hold back until it is true.
  setup_ = true;
  if (unarmed) return;
  // A melee weapon is kept full so that the empty-magazine tests pass. For the others the count is
  // brought into range: with 30 to a clip, 45 becomes 30 and -2 becomes 0. The inner max keeps the
  // upper bound from falling below the lower one, which std::clamp does not allow.
  if (meleeWeapon())
    bulletsLeft = bulletsPerClip;
  else
    bulletsLeft = std::clamp(bulletsLeft, 0, std::max(bulletsPerClip, 0));
  // For the second ray of a shot into water. It starts on the surface, so with the water layer
  // still in the mask it could stop there again.
  liquidMask = bulletMask & ~(1u << kWaterLayer);
  // One second before time zero, so a weapon with a fire rate under a second need not wait at the
  // start of the level.
  shootStartTime = -1.0f;
  if (auto* s = clip(weapon_anim_.get(), "Fire")) s->speed = fireAnimSpeed;
  if (auto* s = clip(weapon_anim_.get(), "Ready")) s->speed = readyAnimSpeed;
  if (auto* s = clip(weapon_anim_.get(), "Reload")) s->speed = reloadAnimSpeed;
  if (!magazineWeapon())
    if (auto* s = clip(weapon_anim_.get(), "Neutral")) s->speed = 1.5f;
  // A negative speed runs the sprint clip toward its start, which is the raised weapon;
  // sprint_clips() turns it forward when a sprint begins.
  if (auto* s = clip(rig_anim_.get(), "RifleSprinting")) s->speed = -1.5f;
  if (PistolSprintAnim)
    if (auto* s = clip(rig_anim_.get(), "PistolSprinting")) s->speed = -1.5f;
  ammo = std::clamp(ammo, 0, std::max(maxAmmo, 0));
  bulletsToReload = std::clamp(bulletsToReload, 0, std::max(bulletsPerClip, 0));
  // A melee strike makes silentShots true; Fire() puts this value back for the next real shot.
  initialSilentShots = silentShots;
  // Seconds that Fire() waits after the weapon comes up from a sprint; pistols are ready in half
  // the time.
  recoveryTimeAmt = PistolSprintAnim ? 0.2f : 0.4f;
  // The resting pose of the model: the scale is put back after third person, the position while
  // aiming, and the angle is what weapon_roll() adds its roll to.
  if (weaponMesh) {
    initialWeaponMeshScale = weaponMesh->transform().local_scale();
    weaponMeshInitalPos = weaponMesh->transform().local_position();
    initialRollAngle = weaponMesh->transform().local_euler_angles().z;
  }
  // The list is rebuilt from empty, so running the set-up again cannot enter a material twice.
  shaded_materials_.clear();
  if (weaponMesh)
    for (eng::MeshRenderer* r : weaponMesh->get_components_in_children<eng::MeshRenderer>(true))
      if (r != ignoreMeshShading.get())
        for (const auto& m : r->materials()) shaded_materials_.push_back(m);
}

void WeaponBehavior::InitializeWeapon() {
  find_rig();
  // Played flat and centred: these are the shooter's own shots, with no place in the world to hear
  // them from.
  if (fire_source_) {
    fire_source_->spatial_blend = 0.0f;
    fire_source_->pan = 0.0f;
  }
  if (auto_source2_) auto_source2_->clip = fireSnd;
  // A gap longer than one beat makes Fire() start a new beat at the present moment rather than
  // continue the old one.
  firingPauseMinimumTime = fireRate;
  CancelWeaponPull();
  if (!unarmed && !doReload && !nonReloadWeapon && ammo <= 0 && movement_)
    movement_->hideWeapon = true;
  // The flashlight keeps its state from the last time the weapon was out.
  if (useLight) {
    if (lightConeMesh) lightConeMesh->set_enabled(lightOn);
    if (spot) spot->set_enabled(lightOn);
    if (point) point->set_enabled(lightOn);
  }
  // A weapon fed straight from the reserve has nothing to draw once that is empty. A magazine
  // weapon is drawn even when out of rounds.
  const bool can_ready = !unarmed && (ammo > 0 || doReload || meleeWeapon());
  // The set-up above this line runs for each call. What follows belongs to a real change of
  // weapons, so it is skipped in the first two seconds of a level and when the switcher is not
  // switching.
  if (!can_ready || engine().time().time_since_level_load() <= 2.0 || !switching()) return;
  stop_reload();
  // Opens the drawing time: Fire() refuses until startTime + readyTimeAmt has passed.
  startTime = static_cast<float>(now());
  // Jumps to the resting angles with no speed left over, so the weapon does not swing in from
  // where it was when it was put away.
  gunAngles = gunAnglesTarget;
  gunAngleVel = glm::vec3(0.0f);
  // Marks both clips as finished, so neither is left halfway from the last time the weapon was
  // out.
  if (fireOnRelease || !magazineWeapon()) {
    put_at_end(weapon_anim_.get(), "Ready");
    put_at_end(weapon_anim_.get(), "Fire");
  }
  readyTimeAmt = readyTime;
  // A grenade thrown from the off hand comes up without the Ready clip and its sound, and in its
  // own time: a readyTime of 0.6 with a modifier of 0.5 gives 0.3 seconds. The request is used up
  // here, so the next ordinary draw is not shortened.
  if (switcher_ && switcher_->offhandThrowActive) {
    readyTimeAmt = readyTime * offhandThrowReadyMod;
    switcher_->offhandThrowActive = false;
    return;
  }
  play_once(other_source_.get(), readySnd, 1.0f);
  rewind_cross_fade(weapon_anim_.get(), "Ready", readyAnimSpeed, 0.35f);
}

// Drops a draw without a shot. With releaseAnimState down, draw_and_release() finds nothing to
// release, and the zeroed hold keeps a later throw from inheriting its strength.
void WeaponBehavior::CancelWeaponPull() {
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
  // Has to follow the test above, which asks whether the reload routine is still running. It also
  // ends a strike that is still waiting for its swing, so a holstered weapon hits nothing.
  stop_all_routines();
  meleeActive = false;
  burstState = burstHold = false;
  burstShotsFired = 0;
}

// The methods that can be called by name. The strings are the contract: a caller looks for exactly
// these spellings.
const eng::MethodTable* WeaponBehavior::methods() const {
  static const eng::MethodTable table{
      {"InitializeWeapon", &WeaponBehavior::InitializeWeapon},
      {"CancelWeaponPull", &WeaponBehavior::CancelWeaponPull},
      {"ZooMvalue", &WeaponBehavior::ZooMvalue},
      {"Reload", &WeaponBehavior::Reload},
  };
  return &table;
}

void WeaponBehavior::hash_state(eng::StateHasher& h) const {
  h.add(bulletsLeft);
  h.add(ammo);
  h.add(shots_fired_);
  h.add(nextFireTime);
  h.add(IndexZoom);
}

// ============================================================================
// [SECTION] Frame
// ============================================================================

void WeaponBehavior::update() {
  // The order of the steps below matters. pose_state() decides canShoot before the sprint clips
  // and the trigger read it, while reload_management() runs earlier and so works with the pose of
  // the frame before.
  const auto& time = engine().time();
  const float dt = time.delta_time();
  const float scale = time.time_scale();
  const double t = now();

  // The pitches follow slow motion even on a frame that is otherwise skipped.
  if (other_source_) other_source_->pitch = std::max(scale, 0.01f);
  // A pitch of exactly 0.1 is the mark kill_shot() leaves on the source. It is left alone here, so
  // the slowed shot keeps its sound until aim_pellet() resets it on a ray that hits nothing.
  if (fire_source_ && fire_source_->pitch != 0.1f)
    fire_source_->pitch = std::max(firePitch * scale, 0.01f);
  if (auto_source2_ && fire_source_) auto_source2_->pitch = fire_source_->pitch;

  // Written as "not greater than zero" so that a NaN stops the frame as well. With the clock at a
  // standstill nothing below may move, and several steps scale by dt.
  if (!(scale > 0.0f) || !(dt > 0.0f)) return;
  if (!setup_) return;

  if (movement_) {
    horizontal = movement_->inputX;
    vertical = movement_->inputY;
  }
  // The direction the weapon's holder faces, or the camera's without a holder. Tracers, smoke and
  // the aim in the dead zone start from it, so it is renewed before those steps run.
  if (camera_) {
    const glm::vec3 cam = camera_->transform().position();
    eng::GameObject* holder = game_object().parent();
    const glm::vec3 fwd = holder ? holder->transform().forward() : camera_->transform().forward();
    weaponLookDirection = eng::safe_normalize((cam + fwd * 20.0f) - cam);
  }
  // A weapon that feeds from the reserve, such as a thrown one, has nothing left to show when that
  // is gone, so the rig is told to lower it.
  if (!doReload && !nonReloadWeapon && ammo < 1 && movement_ && !unarmed)
    movement_->hideWeapon = true;
  // Comes before the trigger, so a round fired in this frame shows in the HUD on the next one.
  feed_hud();

  const bool alive = hit_points() >= 1.0f;
  if (!unarmed && alive) {
    // True while the time kept for the last shell's motion is still running.
    lastReload = t < reloadLastStartTime + reloadLastTime;
    reload_management();
    pose_state();
    dry_click();
    fire_mode_button();
    barrel_smoke();
    // The string of shots is over a little after its last beat: with a fire rate of 0.1, 0.3
    // seconds after the shot. barrel_smoke() needs the count once 0.25 seconds have passed, so it
    // must run before this line clears it.
    if (t - shootStartTime > fireRate + 0.2f) bulletsJustFired = 0;
  }
  // The scope keeps closing in on the chosen level: a slider of whole levels
  // reports a level once, and one call only goes a tenth of the way. Aiming
  // down the sights hands the view to the sights.
  if (Zooming && FPScamera && !ZoomFOVLists.empty() && !zoomed()) {
    // The index is clamped here because the list and the index can be set independently of each
    // other.
    const float target = ZoomFOVLists[static_cast<size_t>(
        std::clamp(IndexZoom, 0, static_cast<int>(ZoomFOVLists.size()) - 1))];
    // Makes the approach independent of the frame rate. At 60 frames a second k is 0.1; at 30 it
    // is 1 - 0.9 * 0.9 = 0.19, which is what two of the shorter frames would have covered
    // together.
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

  // draw_and_release() raises the flag that trigger() fires on, so a released shot leaves in the
  // same frame. offhand_melee() also comes before trigger(), so a strike blocks the shot that the
  // same press might ask for.
  if (hit_points() > 0.0f && !unarmed) {
    fade_flash(dt);
    reload_button();
    draw_and_release(dt);
    offhand_melee();
    trigger();
    if (t - shootStartTime > 0.2f) shooting = false;
  }
  // A dying player's weapon goes still: a draw or a fire clip caught midway is stopped, and a
  // grenade throw waiting in the switcher is called off.
  if (hit_points() < 1.0f) {
    if (fireOnRelease && weapon_anim_) {
      if (weapon_anim_->has_clip("Pull")) weapon_anim_->stop("Pull");
      if (switcher_) switcher_->offhandThrowActive = false;
    }
    if (weapon_anim_ && weapon_anim_->has_clip("Fire")) weapon_anim_->stop("Fire");
  }
}

void WeaponBehavior::feed_hud() {
  // Both texts get the same numbers, so they cannot drift apart, and either may be missing.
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
// How far the weapon has gone into its sprint pose, from 0 when raised to 1 at the clip's end. A
// missing clip reads 0, so a rig without it counts as not sprinting.
float sprint_share(eng::AnimationState* s) {
  return s ? s->normalized_time() : 0.0f;
}
}  // namespace

// Clicks once for each press. Letting go arms cantFireState and the click disarms it, so holding
// the trigger on an empty weapon does not repeat the sound. Fire() uses the same flag for its
// click under water.
void WeaponBehavior::dry_click() {
  const bool fire_hold = input_ && input_->fireHold;
  if (!fire_hold) {
    cantFireState = true;
    waterFireState = false;
    return;
  }
  auto* sprint = clip(rig_anim_.get(), PistolSprintAnim ? "PistolSprinting" : "RifleSprinting");
  // The magazine and the reserve must both be empty, since with rounds in reserve a reload answers
  // the press instead. A weapon that strikes when empty does not click.
  if (cantFireState && canShoot && bulletsLeft <= 0 && doReload && ammo <= 0 && !meleeIfNoAmmo &&
      sprint_share(sprint) < kSprintClipShare) {
    play_once(other_source_.get(), noammoSnd, 1.0f);
    shooting = false;
    cantFireState = false;
  }
}

// One step per press, held back by fireModeState until the button comes up. With burstAndAuto the
// round is semi-automatic, burst, automatic and back; without it the weapon goes between
// semi-automatic and its one other mode.
void WeaponBehavior::fire_mode_button() {
  const bool press = input_ && (input_->fireModePress || input_->xboxDpadUpPress);
  if (!press) {
    fireModeState = true;
    return;
  }
  auto* sprint = clip(rig_anim_.get(), PistolSprintAnim ? "PistolSprinting" : "RifleSprinting");
  if (!fireModeState || !canShoot || reloadRunning() || sprint_share(sprint) >= kSprintClipShare)
    return;
  // What the old mode had begun must not run on in the new one: the rest of a burst, or a released
  // shot still waiting.
  burstState = false;
  burstShotsFired = 0;
  doReleaseFire = false;
  if (fireModeSelectable) {
    const bool pellets = projectileCount > 1;
    if (semiAuto) {
      semiAuto = false;
      if (burstAndAuto) burstFire = true;
      // The flash starts with an alpha of 0.4 to 0.5 and loses this much each second: from 0.5, a
      // rate of 6.5 clears it in about 0.08 seconds and the pellets' 2.0 in 0.25.
      muzzleFlashReduction = pellets ? 2.0f : 6.5f;
    } else if (burstFire && burstAndAuto) {
      // Burst to automatic: the flash fades at the automatic rate, as it
      // does for an automatic weapon from the start.
      burstFire = false;
      muzzleFlashReduction = pellets ? 2.0f : 6.5f;
    } else {
      // Reached from automatic, or from burst when there is no automatic. In the second case
      // burstFire stays set; trigger() ignores it while semiAuto is on, so the next press returns
      // to burst.
      semiAuto = true;
      muzzleFlashReduction = pellets ? 2.0f : 3.5f;
    }
    play_once(other_source_.get(), noammoSnd, 1.0f);
    fireModeState = false;
  }
}

// Handles weapons that fire on letting go. With a pullTime of 0.5 and a releaseTime of 0.2, a
// press at 10.0 let go at 10.3 still draws until 10.5, plays the release from there, and raises
// doReleaseFire just after 10.7, where trigger() turns it into a shot.
void WeaponBehavior::draw_and_release(float dt) {
  // A lowered weapon draws nothing (the pose cancels a draw every frame).
  if (!fireOnRelease || ammo <= 0 || meleeActive || weapon_lowered()) return;
  if (switcher_ && switcher_->displayingGrenade) return;
  if (movement_ && movement_->holdingObject) return;
  const float t = static_cast<float>(now());
  const bool grenade_weapon = switcher_ && switcher_->grenadeWeapon == weaponNumber;
  const bool offhand_throw = switcher_ && switcher_->offhandThrowActive;
  const bool fire_hold = input_ && input_->fireHold;
  // Two ways to draw: holding fire, or the switcher's request for a grenade. During an offhand
  // throw the fire button does not count. Both wait until the last shot and the last release are
  // over.
  const bool drawing = ((fire_hold && !offhand_throw) ||
                        (grenade_weapon && switcher_ && switcher_->pullGrenadeState)) &&
                       t - shootStartTime > fireRate && t - releaseTimer > releaseTime;
  if (drawing) {
    fireHoldTimer = std::min(fireHoldTimer + dt, maxHoldTime);
    // The share of a full draw, from 0 to 1: half a second of a two-second hold gives 0.25.
    // launch_projectile() turns it into speed, force or a shorter fuse. Without a hold time the
    // draw counts as full, which also avoids a division by zero.
    fireHoldMult = maxHoldTime > 0.0f ? fireHoldTimer / maxHoldTime : 1.0f;
    // Both flags are down only on the first frame of a draw, so the clip and the sound start once,
    // however long the button is held.
    if (!pullAnimState && !releaseAnimState) {
      if (eng::AnimationState* pull = clip(weapon_anim_.get(), "Pull")) {
        // On a layer of its own the pull leaves the clips of the base layer running, because the
        // fade stops its own layer alone.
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
    // The request ends when the grenade button is up, and from the next frame the release branch
    // takes over. A quick tap is therefore enough for a whole throw, since pullTime still has to
    // pass.
    if (grenade_weapon && switcher_ && !(input_ && input_->grenadeHold))
      switcher_->pullGrenadeState = false;
  } else if (fireOnReleaseState && t - pullTimer > pullTime && t > startTime + readyTimeAmt) {
    pullAnimState = false;
    releaseTimer = t;
    // The release clip would cut into a reload that is running, so it is skipped then; the draw
    // itself still ends.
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
  // Passed on idle frames as well. It is releaseAnimState, raised by a draw and lowered below,
  // that limits this to one shot per draw.
  if (!fireOnReleaseState && t - releaseTimer > releaseTime) {
    if (releaseAnimState) {
      if (!reloading()) doReleaseFire = true;
      if (other_source_) other_source_->stop();
    }
    releaseAnimState = false;
    if (grenade_weapon && offhand_throw && switcher_) switcher_->grenadeThrownState = true;
  }
}

void WeaponBehavior::trigger() {
  bool pulled, blocked;
  // A weapon that fires on release answers to doReleaseFire and not to the button, and stays
  // blocked after a click under water until the button comes up. The others follow the held button
  // and are blocked by a strike.
  if (fireOnRelease) {
    pulled = doReleaseFire;
    blocked = waterFireState;
  } else {
    pulled = input_ && input_->fireHold;
    blocked = meleeActive;
  }
  // Letting go, or being blocked, arms the next press: without this a semi-automatic weapon would
  // fire once and a burst would not start again.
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
  // Semi-automatic wins over burst, because burstFire may remain set while the weapon is switched
  // to single shots.
  const bool burst_mode = burstFire && !semiAuto;
  if (pulled && !blocked) {
    if (semiAuto) {
      if (!semiState) {
        // The order matters: Fire() refuses a semi-automatic shot once semiState is up. The flag
        // goes up even after a refusal, so a press that came too early is not tried again while
        // the button is held.
        Fire();
        semiState = true;
      }
    } else if (!burst_mode) {
      Fire();
    } else if (!burstState && !burstHold) {
      // burstState carries the burst to its end even if the trigger is let go; burstHold keeps a
      // held trigger from starting a second one.
      burstState = true;
      burstHold = true;
    }
  }
  if (burst_mode && burstState) {
    // Asked for on each frame and mostly refused by the fire rate. FireOneShot() counts the shots
    // that leave, so refused frames do not shorten the burst.
    if (burstShotsFired < burstShots) Fire();
    if (burstShotsFired >= burstShots) {
      burstState = false;
      burstShotsFired = 0;
    }
  }
}

// ============================================================================
// [SECTION] Fire gate
// ============================================================================

bool WeaponBehavior::Fire() {
  // Keeps the reason for the last refusal in refusal_. A shot that passes the gates clears it.
  auto refuse = [this](const char* why) {
    refusal_ = why;
    return false;
  };
  if (!setup_) return refuse("not set up");
  // 1. Ammunition and the semi-automatic hold.
  if (!meleeActive) {
    // An offhand strike needs no ammunition, so this block is skipped for it. Magazine weapons
    // look at the magazine, the others at the reserve.
    if (doReload && bulletsLeft <= 0) return refuse("empty magazine");
    if (!doReload && ammo <= 0) return refuse("no ammunition");
    if (semiAuto && semiState) return refuse("semi-automatic: release the trigger");
  }
  // 2. The third-person camera is being turned.
  if (camera_control_ && camera_control_->rotating) return refuse("camera rotating");
  // 3. Under water.
  if (!meleeActive && movement_ && movement_->holdingBreath &&
      (!fireableUnderwater || movement_->lowerGunForSwim)) {
    // One click per press: dry_click() arms this flag again when the button is up. waterFireState
    // then holds back a weapon that fires on release.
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
    // A shell-loaded weapon may break off its reload, but only with two batches in it and a full
    // reloadTime since the last one. Loading single shells that means at least two in the weapon,
    // so the first shell cannot be fired the moment it is in.
    if (!(bulletsLeft >= 2 * bulletsToReload && t - reloadEndTime > reloadTime))
      return refuse("loading shells");
  }
  // 5. The pose.
  if (!doReleaseFire && !meleeActive) {
    // A strike, or a shot already released, goes through whatever the pose; an ordinary shot waits
    // until the weapon is up and has settled after a sprint.
    if (!canShoot) return refuse("pose: cannot shoot");
    if (switching()) return refuse("switching weapons");
    if (!(t - recoveryTime > recoveryTimeAmt)) return refuse("recovering from a sprint");
  }
  // 6. Drawing the weapon.
  if (!(t > startTime + readyTimeAmt)) return refuse("drawing the weapon");
  // 7. The audio clock.
  const double a = audioTime();
  // Allows for a shot taken slightly before its beat, but not for two on one beat. With a fire
  // rate of 0.1 and a last beat at 5.00, nothing passes before 5.08.
  if (a < lastFireTime + 0.8 * fireRate) return refuse("fire rate");
  // After a pause the beat starts afresh from now. In the example, a trigger pulled at 5.30 fires
  // at 5.30, while a shot accepted before 5.10 keeps its place on the old beat.
  if (a > lastFireTime + firingPauseMinimumTime) nextFireTime = a;
  const float scale = engine().time().time_scale();
  // The audio clock does not slow down with the game, so in slow motion the gap must also have
  // passed in game time, or shots would come far too close together.
  if (scale < 1.0f && t - shootStartTime < fireRate) return refuse("fire rate (slow motion)");
  // Accepts the shot up to schedulingTime ahead, so its sound can be scheduled exactly on the beat
  // instead of on whichever frame comes next.
  if (!(a > nextFireTime - schedulingTime)) return refuse("not yet scheduled");

  // 8. The shot leaves.
  refusal_ = "";
  // Nothing below refuses any more; from here on the shot counts.
  ++shots_fired_;
  // A slightly different pitch per shot keeps a long burst from sounding like one repeated sample.
  // update() applies it, scaled with the clock.
  firePitch = random(0.96f, 1.0f);
  if (meleeActive) {
    play_once(fire_source_.get(), meleeSnd, fireVol);
    silentShots = true;
    shot_sounds_.push_back({a, false});
  } else {
    // Away from normal speed the shot is heard at once rather than on the beat, as the beat is
    // kept in audio time and the world no longer is.
    if (scale != 1.0f) {
      play_once(fire_source_.get(), fireSnd, fireVol);
      shot_sounds_.push_back({a, false});
    } else {
      PlayerAltAutoFireSources(nextFireTime);
      shot_sounds_.push_back({nextFireTime, true});
    }
    silentShots = initialSilentShots;
  }
  if (shot_sounds_.size() > kShotTimesKept)
    shot_sounds_.erase(shot_sounds_.begin(), shot_sounds_.begin() + kShotTimesKept / 2);
  // 9. The beat.
  lastFireTime = nextFireTime;
  // Counted from the planned beat and not from this frame, so lateness of single frames does not
  // add up over a long burst.
  nextFireTime += fireRate;
  // 10. A shot ends a shell-by-shell chain.
  if (!magazineWeapon()) {
    // The far-past stamps let the next reload begin as a new chain, with its first batch going in
    // without a wait.
    bulletsReloaded = 0;
    reloadStartTime = reloadEndTime = reloadLastStartTime = kNoTime;
  }
  // 11. The shot runs; a reload stops.
  const bool offhand = meleeActive;
  // One shot at a time: a swing still waiting to land is dropped in favour of the new one.
  stop_routine(shot_routine_.handle);
  // Handed over in a member because the routine takes no arguments, so it must be set before the
  // routine starts. meleeActive itself may have ended by the time the strike lands.
  offhand_shot_ = offhand;
  shot_routine_.handle = start_routine(FireOneShot());
  stop_reload();
  // 12. Flash, shell and the string of shots.
  if (!meleeWeapon() && !offhand) {
    if (!third_person()) muzzle_flash_shot();
    if (spawnShell) start_routine(ShellEject());
    // The length of the present string of shots, which widens the spread, strengthens the climb of
    // the view and decides when the barrel smokes.
    ++bulletsJustFired;
  }
  // 13.
  if (!(movement_ && movement_->holdingObject)) {
    // This stamp is in game time. The reload, the smoke and the roll measure from it, as does the
    // slow-motion gate above.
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
  // The shots alternate between two sources, so the tail of one can ring out while the next is
  // already scheduled. With no second source, both turns fall to the first.
  if (fire_source_) fire_source_->clip = fireSnd;
  if (auto_source2_) auto_source2_->clip = fireSnd;
  eng::AudioSource* source = curAutofireAsource ? fire_source_.get() : auto_source2_.get();
  if (!source) source = fire_source_.get();
  if (source && fireSnd) {
    source->volume = fireVol;
    source->play_scheduled(playTime);
  }
  curAutofireAsource = !curAutofireAsource;
}

// ============================================================================
// [SECTION] Reloading
// ============================================================================

void WeaponBehavior::stop_reload() {
  // Ends a reload without giving any rounds; shells that already went in stay. The handle is
  // cleared and the flag lowered together, because reloadRunning() accepts either as a sign of a
  // reload.
  stop_routine(reload_routine_.handle);
  reload_routine_.handle = {};
  set_reloading(false);
  if (other_source_) {
    other_source_->stop();
    other_source_->clip = nullptr;
  }
}

void WeaponBehavior::start_reload() {
  // Ends an earlier run first: two routines side by side would both move rounds from the reserve.
  stop_routine(reload_routine_.handle);
  reload_routine_.handle = start_routine(Reload());
}

void WeaponBehavior::transfer_magazine() {
  // The sum of magazine and reserve stays the same. With 12 of 30 loaded, 18 are needed: a reserve
  // of 50 gives 30 and 32, a reserve of 10 gives 22 and 0. A full magazine is left untouched.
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

bool WeaponBehavior::reload_possible() const {
  // The rule for a reload asked for by the player or by other code. A held trigger keeps it off;
  // the automatic reload of an empty magazine has its own conditions in reload_management().
  const bool fire_hold = input_ && input_->fireHold;
  return !reloadRunning() && ammo > 0 && doReload && bulletsLeft < bulletsPerClip &&
         now() - shootStartTime > fireRate && !fire_hold;
}

bool WeaponBehavior::CheckForReload() {
  // True means that the routine was started. Reload() makes checks of its own at its start and may
  // still end there, for instance during a sprint.
  if (!setup_ || unarmed || !reload_possible()) return false;
  sprintReloadState = true;
  if (SwitchWeapn_Btn) SwitchWeapn_Btn->set_active(false);  // a refused reload shows it again
  start_reload();
  return true;
}

void WeaponBehavior::reload_button() {
  if (!input_ || !input_->reloadPress || !reload_possible()) return;
  // Bars the half-done credit in cancel_reload() until pose_state() next finds the player in the
  // shooting pose and lowers the flag.
  sprintReloadState = true;
  if (SwitchWeapn_Btn) SwitchWeapn_Btn->set_active(false);  // a refused reload shows it again
  start_reload();
  eng::log::info("Reee-Started");
}

void WeaponBehavior::reload_management() {
  // Starts the automatic reload of an empty magazine, and calls off a running reload when the
  // player sprints, when the weapon is lowered, or when the trigger breaks into shell loading.
  if (!doReload || meleeActive) return;
  const float t = static_cast<float>(now());
  const bool fire_hold = input_ && input_->fireHold;
  // Holding fire, standing still or a cancelled sprint does not count as sprinting here, and with
  // sprintReload the two go together.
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
    // Waits for the last shot's beat and for the draw to finish. reloadRunning() keeps this from
    // restarting the reload on each frame while the magazine is still empty.
    if (bulletsLeft < 1 && t - shootStartTime > fireRate && (canShoot || sprint_reload) &&
        ammo > 0 && !reloadRunning() && !switching() && t > startTime + readyTimeAmt) {
      if (SwitchWeapn_Btn) SwitchWeapn_Btn->set_active(false);
      start_reload();
      if (magazineWeapon())
        if (auto* s = clip(weapon_anim_.get(), "Reload")) s->speed = reloadAnimSpeed;
      if (auto* s = clip(weapon_anim_.get(), "Ready")) s->speed = readyAnimSpeed;
    }
    return;
  }
  if (reloadRunning()) cancel_reload();
}

void WeaponBehavior::cancel_reload() {
  // Unlike stop_reload(), this settles what the interrupted reload was worth, returns the clips to
  // rest and shows the switch button again.
  const float t = static_cast<float>(now());
  set_reloading(false);
  stop_routine(reload_routine_.handle);
  reload_routine_.handle = {};
  if (!magazineWeapon()) {
    // Shells that already went in stay in the weapon; only the chain is forgotten.
    bulletsReloaded = 0;
    reloadStartTime = reloadEndTime = reloadLastStartTime = kNoTime;
    if (auto* s = clip(weapon_anim_.get(), "Neutral")) {
      s->speed = 1.5f;
      weapon_anim_->play("Neutral", eng::PlayMode::StopSameLayer);
    }
  }
  for (const char* name : kCameraReloadClips) put_at_end(camera_anim_.get(), name);
  // Past halfway the new magazine counts as in. With a reloadTime of 2.0, breaking off after 1.2
  // seconds fills the weapon, while after 0.8 no rounds move and the clip runs backward. Setting
  // sprintReloadState afterwards keeps the credit from being given twice in one sprint.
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
        // A negative speed takes the hand back the way it came, half as fast again as the reload
        // itself.
        s->speed = -1.5f * reloadAnimSpeed;
        weapon_anim_->cross_fade("Reload", 0.35f, eng::PlayMode::StopSameLayer);
      }
  }
  if (SwitchWeapn_Btn) SwitchWeapn_Btn->set_active(true);
}

eng::Routine WeaponBehavior::Reload() {
  auto show_button = [this] {
    if (SwitchWeapn_Btn) SwitchWeapn_Btn->set_active(true);
  };
  // Each pass is one step: the whole magazine, or one batch of shells.
  for (;;) {
    // A strike has both hands busy, so a pass that begins during one ends the routine.
    if (meleeActive) co_return;
    const bool sprint_refuses =
        movement_ && movement_->sprintActive && !movement_->cancelSprint &&
        !movement_->sprintReload &&
        (std::abs(movement_->inputX) > 0.75f || std::abs(movement_->inputY) > 0.75f);
    // Asked again on each pass, so shell loading also ends here when the reserve runs out. Callers
    // hide the button before they start the routine, which is why each refusal must show it.
    if (engine().time().time_since_level_load() < 2.0 || sprint_refuses || weapon_lowered() ||
        ammo <= 0) {
      show_button();
      co_return;
    }
    // Aiming and reloading exclude each other, so the sights go down as the reload begins.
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
    // cancel_reload() measures from here whether the reload was more than half done.
    reloadStartTime = static_cast<float>(now());
    burstState = false;
    burstShotsFired = 0;
    // The first batch of shells goes in at once and the later ones wait their turn; a magazine
    // waits the whole time before its rounds arrive.
    if (magazineWeapon() || bulletsReloaded > 0) co_await eng::wait_seconds(reloadTime);
    // Worked out after the wait, since it has to match what the weapon holds at this moment.
    bulletsNeeded = bulletsPerClip - bulletsLeft;
    if (magazineWeapon()) {
      set_reloading(false);
      transfer_magazine();
      show_button();
      co_return;
    }
    // The closing pass of a shell chain. The weapon was filled on the pass before, and by now the
    // last shell has had its reloadTime as well.
    if (bulletsNeeded <= 0) {
      set_reloading(false);
      bulletsReloaded = 0;
      show_button();
      co_return;
    }
    // With 5 of 8 loaded and two to a batch, 3 are needed: the first pass loads 2, the second
    // loads the last 1, and a third finds nothing missing and ends.
    const int batch = std::min(bulletsToReload, bulletsNeeded);
    if (ammo >= batch) {
      bulletsLeft += batch;
      ammo -= batch;
      bulletsReloaded += bulletsToReload;
    } else {
      bulletsLeft += ammo;
      ammo = 0;
    }
    if (SwitchWeapn_Btn) SwitchWeapn_Btn->set_active(false);
    // bulletsNeeded still holds the number from before this batch, so the comparison asks whether
    // anything is left after it.
    const bool more = bulletsNeeded > bulletsToReload && ammo > 0;
    if (other_source_) {
      other_source_->clip = more ? reloadSnd : reloadLastSnd;
      other_source_->volume = 1.0f;
      const float scale = engine().time().time_scale();
      other_source_->pitch = std::max(random(0.95f * scale, scale), 0.01f);
      if (other_source_->clip) other_source_->play();
    }
    if (auto* s = clip(weapon_anim_.get(), "Reload")) s->speed = more ? shellRldAnimSpeed : 1.0f;
    // With the reserve empty, the next pass ends at the top and the flag stays down. If rounds
    // remain, that pass raises it again for its closing wait.
    if (!more) {
      reloadLastStartTime = static_cast<float>(now());
      set_reloading(false);
    }
    // Passes in the speed chosen just above, because rewind_cross_fade() would otherwise replace
    // it.
    if (auto* s = clip(weapon_anim_.get(), "Reload"))
      rewind_cross_fade(weapon_anim_.get(), "Reload", s->speed, 0.35f);
    rewind_cross_fade(camera_anim_.get(), "CameraReloadSingle", 1.0f, 0.35f);
    // Fire() and reload_management() measure from here whether the shell has had its time and the
    // trigger may break in.
    reloadEndTime = static_cast<float>(now());
  }
}

// ============================================================================
// [SECTION] Aim and pose
// ============================================================================

void WeaponBehavior::ZooMvalue(int value) {
  // A value beyond the list leaves the chosen level as it was, though the lines below still switch
  // zooming on for anything from 1 upward.
  if (value >= 0 && value < static_cast<int>(ZoomFOVLists.size())) IndexZoom = value;
  if (value >= 1) Zooming = true;
  if (value == 0) Zooming = false;
  if (!FPScamera) return;
  if (!Zooming) {
    FPScamera->field_of_view = fovTemp;
  } else if (!ZoomFOVLists.empty()) {
    const float target = ZoomFOVLists[static_cast<size_t>(IndexZoom)];
    const float current = FPScamera->field_of_view;
    // Goes a tenth of the way, from 60 toward 20 in one call to 56; update() covers the rest frame
    // by frame.
    FPScamera->field_of_view = current + (target - current) / 10.0f;
  }
}

void WeaponBehavior::enter_shooting_pose() {
  // Stamped on the change alone. The pose is confirmed on nearly every frame, and a fresh stamp
  // each time would keep the wait after a sprint from ever running out.
  if (!sprintState) {
    recoveryTime = static_cast<float>(now());
    sprintState = true;
  }
  canShoot = true;
}

void WeaponBehavior::pose_state() {
  if (!movement_) {
    enter_shooting_pose();
    return;
  }
  const kit::FpsMovement& m = *movement_;
  // A lowered weapon drops its draw. Climbing also takes away the right to shoot, while the other
  // two ways of lowering it leave canShoot up.
  if (weapon_lowered()) {
    if (fireOnRelease) CancelWeaponPull();
    hideAnimState = true;
    if (m.lowerGunForClimb) {
      if (sights_) sights_->climbMove = meleeWeapon() ? -1.4f : -0.4f;
      canShoot = false;
      sprintState = false;
    } else {
      enter_shooting_pose();
    }
    return;
  }
  // Back from being lowered: Ready is placed on its last pose with almost no fade, so the weapon
  // is simply there again and the drawing motion is not repeated.
  if (hideAnimState) {
    if (eng::AnimationState* ready = clip(weapon_anim_.get(), "Ready")) {
      weapon_anim_->cross_fade("Ready", 0.001f, eng::PlayMode::StopAll);
      ready->set_time(ready->length());
    }
    hideAnimState = false;
  }
  if (sights_) sights_->climbMove = 0.0f;
  const bool fire_hold = input_ && input_->fireHold;
  // What brings the weapon up whatever the sprint says: among others crouching, aiming, a jump, a
  // fall and a held trigger. A prone player gains nothing from the trigger, so crawling keeps the
  // weapon down.
  const bool shooting_pose = (!m.sprintActive && !m.prone) || (reloading() && !m.sprintReload) ||
                             m.crouched || (zoomed() && !meleeWeapon()) || m.cancelSprint ||
                             (!m.grounded && m.jumping) || m.fallingDistance > 0.75f ||
                             (fire_hold && !m.prone);
  if (shooting_pose) {
    enter_shooting_pose();
    sprintReloadState = false;
    return;
  }
  const bool sprint_moving = (m.inputY == 0.0f && !m.forwardSprintOnly && m.moving) ||
                             (m.inputY != 0.0f && (m.forwardSprintOnly || m.moving)) ||
                             (m.inputX != 0.0f && m.prone);
  // Clearing sprintState makes the return to the shooting pose stamp a new recovery time.
  if (sprint_moving) {
    sprintState = false;
    canShoot = false;
  } else {
    enter_shooting_pose();
  }
}

void WeaponBehavior::sprint_clips() {
  // One clip serves both ways, forward to carry the weapon low and backward to bring it up.
  // sprintAnimState remembers the direction, so the fade starts on the change and not on each
  // frame.
  const char* name = PistolSprintAnim ? "PistolSprinting" : "RifleSprinting";
  eng::AnimationState* s = clip(rig_anim_.get(), name);
  if (!s) return;
  const float fast = PistolSprintAnim ? 4.0f : 2.0f;
  const bool leave = canShoot || weapon_lowered() || !movement_ || movement_->crouched ||
                     (movement_->proneRisen && movement_->midPos < movement_->standingCamHeight) ||
                     reloading() || movement_->cancelSprint || !movement_->moving;
  if (leave) {
    if (sprintAnimState) {
      if (switcher_) switcher_->sprintSwitchTime = static_cast<float>(now());
      // A clip left running past its end has to come back to it first. At a length of 1.0 and a
      // time of 3.0, a speed of -2 would spend a whole second before the weapon moved.
      s->set_time(std::min(s->time(), s->length()));
      s->speed = -fast;
      rig_anim_->cross_fade(name, 0.35f, eng::PlayMode::StopSameLayer);
      sprintAnimState = false;
    }
  } else if (!sprintAnimState) {
    if (switcher_) switcher_->sprintSwitchTime = static_cast<float>(now());
    // The same from the other side: a clip that ran below zero starts again from the raised pose
    // without delay.
    s->set_time(std::max(s->time(), 0.0f));
    s->speed = fast;
    rig_anim_->cross_fade(name, 0.35f, eng::PlayMode::StopSameLayer);
    sprintAnimState = true;
    if (switching() && reloading() && clip(weapon_anim_.get(), "Reload"))
      weapon_anim_->cross_fade("Reload", 0.35f, eng::PlayMode::StopSameLayer);
  }
}

void WeaponBehavior::offhand_melee() {
  // Ends a strike that has had its time, then looks whether a new one may begin. The end comes
  // before the early returns, so a strike finishes even when no new one is allowed.
  const float t = static_cast<float>(now());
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
  if (!allowDownwardMelee && look_ && look_->rotationY < -70.0f) return;
  const bool melee_press = input_ && input_->meleePress;
  // Needs a fresh press rather than a held trigger, so running dry in the middle of automatic fire
  // does not go over into a strike by itself.
  const bool empty_strike = meleeIfNoAmmo && !meleeWeapon() && ammo == 0 && bulletsLeft == 0 &&
                            input_ && input_->firePress;
  if (!melee_press && !empty_strike) return;
  const bool crawling = movement_ && movement_->prone && movement_->moving;
  // No strike during another one, within a shot's beat, while drawing the weapon or a bow, during
  // a burst or a throw, or when crawling.
  if (meleeActive || !(t - shootStartTime > fireRate) || !(t - lastMeleeTime > meleeAttackTime) ||
      (switcher_ && switcher_->offhandThrowActive) || fireHoldMult != 0.0f ||
      !(t > startTime + readyTimeAmt) || crawling || burstState)
    return;
  meleeActive = meleeBlendState = true;
  lastMeleeTime = t;
  // The last shot's beat would hold back the strike in Fire(). With both at zero the audio clock
  // is far past them, and the beat restarts at the moment of the strike.
  lastFireTime = nextFireTime = 0.0;
  // Remembered for FireOneShot(), which waits a little longer before the swing when the player was
  // sprinting.
  sprint_at_strike_ = movement_ && movement_->sprintActive;
  stop_reload();
  if (eng::AnimationState* s = clip(camera_anim_.get(), "Reload")) s->set_time(0.0f);
  put_at_end(weapon_anim_.get(), "Reload");
  put_at_end(weapon_anim_.get(), "Fire");
  for (const char* name : {"CameraReloadAK47", "CameraReloadPistol", "CameraReloadMP5"})
    if (eng::AnimationState* s = clip(camera_anim_.get(), name)) s->set_time(0.0f);
  // meleeActive is already up, which makes Fire() skip the checks for ammunition, water, reload
  // and pose.
  Fire();
}

void WeaponBehavior::WeaponKick() {
  // Turns the camera itself by a small kick and, with useViewClimb, also pushes the look
  // direction, which the player has to pull back by hand.
  if (third_person() || !camera_) return;
  const kit::FpsMovement* m = movement_.get();
  const bool prone = m && m->prone;
  // Aimed or prone shots kick with the plain amounts. From the hip the push is 1.75 times as
  // strong, and 2.75 times when moving in a crouch, with half the roll.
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
  // Sideways the kick may go either way; upward it has a lower limit. A kickUp of 1 from the hip
  // gives 1.75, and so between 2.6 and 3.5 degrees.
  const float side = random(-2.0f * kickSideAmt, 2.0f * kickSideAmt);
  const float up = random(1.5f * kickUpAmt, 2.0f * kickUpAmt);
  const bool dz = look_ && look_->dzAiming;
  if (!dz) {
    // Either direction, but at least half the full amount, so a shot does not come out with no
    // visible roll.
    const float r = random(0.0f, 1.0f) < 0.5f ? random(-kickRollAmt, -0.5f * kickRollAmt)
                                              : random(0.5f * kickRollAmt, kickRollAmt);
    randZkick = 1.5f * r;
  }
  eng::Transform& cam = camera_->transform();
  const glm::vec3 e = cam.local_euler_angles();
  kickRotation = eng::quat_from_euler({e.x - up, e.y - side, e.z});
  // A tenth of the way to the kicked rotation: a kick of 3 degrees moves the camera by about 0.3.
  cam.set_local_rotation(eng::slerp(cam.local_rotation(), kickRotation, 0.1f));
  if (!useViewClimb || dz || !look_) return;
  float d = 1.0f;
  // The climb grows with the string of shots. With three shots before recoil and an increase of
  // 1.2, a count of 5 gives (5 - 3 + 1) to the power 1, so 3; up to the third it stays at 1.2.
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
  if (viewClimbSide > 0.0f || viewClimbRight > 0.0f)
    look_->recoilX += ks * (side * 0.25f * viewClimbSide + viewClimbRight);
}

void WeaponBehavior::weapon_angles() {
  const float sdt = engine().time().smooth_delta_time();
  if (!(sdt > 0.0f)) return;
  // Damped as angles, axis by axis, so a turn from 350 to 10 degrees goes the 20 degrees across
  // zero and not 340 back.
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
  // Sets how strongly the walking bob rolls the model: one amount for running, one for the hip and
  // one for the sights.
  const bool can_run = movement_ && movement_->canRun && movement_->sprintActive;
  if (can_run)
    rollBobAmt = sprintRollBob;
  else if (!zoomed() || reloading() || meleeWeapon())
    rollBobAmt = walkRollBob;
  else
    rollBobAmt = zoomRollBob;
  rollSmoothSpeedAmt = (zoomed() && meleeWeapon()) ? 0.2f : rollSmoothSpeed;
  const float t = static_cast<float>(now());
  // A shot brings the model upright for one beat, so a backstab or block tilt does not carry into
  // the fire clip.
  if (t - shootStartTime < fireRate)
    weapRollAmt = 0.0f;
  else if (player_ && player_->canBackstab)
    weapRollAmt = backstabRoll;
  else if (zoomIsBlock && zoomed())
    weapRollAmt = blockRoll;
  else
    weapRollAmt = 0.0f;
  // Eases the strafe input, so tapping left and right tilts the model gently instead of snapping
  // it over.
  strafeSmoothed = eng::lerp(strafeSmoothed, horizontal, 7.0f * sdt);
  // The model holds a roll angle (degrees) that eases toward what sway,
  // strafing and the bob ask for, about the muzzle's axis.
  const float k = 60.0f * sdt;
  const float sway = sights_ ? sights_->sideMove : 0.0f;
  const float bob = sights_ ? sights_->horizontalBobOffset : 0.0f;
  float target = weapRollAmt;
  if (!zoomed() || zoomIsBlock) {
    target += k * rollSwayAmt * sway * rollSmoothSpeedAmt - strafeRoll * k * strafeSmoothed +
              k * -2.5f * bob * rollBobAmt * rollSmoothSpeedAmt;
  } else {
    // Behind the sights the sway is left out, and the model drifts back to its resting place so
    // that the sights line up.
    eng::Transform& mt = weaponMesh->transform();
    mt.set_local_position(eng::move_towards(mt.local_position(), weaponMeshInitalPos, 0.05f * sdt));
  }
  rollNeutralAngle = eng::delta_angle(initialRollAngle + weapRollAmt, initialRollAngle + rollRot);
  rollRot = eng::smooth_damp_angle(rollRot, target, rollVel, sdt, sdt, eng::kInfinity);
  eng::Transform& mt = weaponMesh->transform();
  // Replaces the roll alone; pitch and yaw stay as they are on the model at this moment.
  const glm::vec3 e = mt.local_euler_angles();
  mt.set_local_euler_angles({e.x, e.y, initialRollAngle + rollRot});
}

void WeaponBehavior::third_person_scale() {
  // In third person the model is shrunk to a thousandth rather than switched off, so its object
  // stays active. The scale is written on the change of view alone.
  if (!weaponMesh || !weaponMesh->get_component<eng::Animation>()) return;
  const bool tp = third_person();
  if (tp == thirdpersonState) return;
  thirdpersonState = tp;
  weaponMesh->transform().set_local_scale(tp ? glm::vec3(0.001f) : initialWeaponMeshScale);
}

void WeaponBehavior::shading() {
  const float sdt = engine().time().smooth_delta_time();
  const float t = static_cast<float>(now());
  eng::Color target = eng::Color::white;
  if (shadeWeapon && sunLightObj && camera_) {
    // The ray toward the sun is cast at intervals, and the colour keeps easing toward the last
    // answer in between. In manual mode `shaded` is left for others to set.
    if (t - lastUpdate >= sunTestInterval) {
      lastUpdate = t;
      if (!manualShadingMode)
        if (auto* physics = engine().find_service<eng::PhysicsWorld>()) {
          const eng::Transform& cam = camera_->transform();
          // Starts a little below the eye, nearer to where the weapon is held.
          const glm::vec3 lit = cam.position() - cam.up() * 0.25f;
          shaded = physics
                       ->linecast(lit, sunLightObj->transform().position(), bulletMask,
                                  eng::QueryTriggers::Ignore)
                       .has_value();
        }
    }
    if (shaded) {
      // The red channel alone decides. A colour already as dark as the shade is its own target, so
      // it is not made brighter by entering the shade.
      if (smoothedColor.r <= shadeColor.r)
        target = smoothedColor;  // already dark enough
      else
        target = shadeColor;
    }
  } else {
    shaded = false;
  }
  const eng::Color next = eng::Color::lerp(smoothedColor, target, 5.0f * sdt);
  // Once the colour has arrived, the materials are no longer written to.
  if (next.r == smoothedColor.r && next.g == smoothedColor.g && next.b == smoothedColor.b) return;
  smoothedColor = next;
  for (const auto& m : shaded_materials_) m->set_color("_Color", smoothedColor);
}

void WeaponBehavior::flashlight() {
  if (!useLight) return;
  if (spot && lightBaseObj) {
    // The lamp takes its direction from its base on each frame. The half turn about the up axis
    // serves models whose base faces backward.
    glm::quat r = lightBaseObj->transform().rotation();
    if (flipLightFacing) r = r * eng::angle_axis(180.0f, eng::kVecUp);
    spot->transform().set_rotation(r);
  }
  const bool press = input_ && (input_->flashlightPress || (useZoomSwitch && input_->zoomPress));
  if (!press) return;
  play_once(other_source_.get(), noammoSnd, 1.0f);
  // One state for the cone, the spot and the point light. It outlives holstering, and
  // InitializeWeapon() applies it again when the weapon comes out.
  lightOn = !lightOn;
  if (lightConeMesh) lightConeMesh->set_enabled(lightOn);
  if (spot) spot->set_enabled(lightOn);
  if (point) point->set_enabled(lightOn);
}

// ============================================================================
// [SECTION] Effects
// ============================================================================

void WeaponBehavior::setup_effects() {
  flash_renderer_ = muzzleFlash ? muzzleFlash->get_component<eng::MeshRenderer>() : nullptr;
  muzzle_light_ =
      (muzzleFlash && muzzleLightObj) ? muzzleLightObj->get_component<eng::Light>() : nullptr;
  if (!unarmed && !meleeWeapon()) {
    if (flash_renderer_) {
      flash_renderer_->set_enabled(false);
      // Takes the material's own colour as the start; muzzle_flash_shot() replaces it with a fresh
      // tint at the first shot.
      muzzleFlashColor = flash_renderer_->material().get_color("_TintColor");
    }
    if (muzzle_light_) muzzle_light_->set_enabled(false);
  }
  muzzleFlashReduction = projectileCount > 1 ? 2.0f : semiAuto ? 3.5f : 6.5f;
}

void WeaponBehavior::muzzle_flash_shot() {
  if (!muzzleFlash) return;
  // Under water there is no light and no smoke, and the flash takes the water's tint.
  const bool under_water = movement_ && movement_->holdingBreath;
  const float t = static_cast<float>(now());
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
      // Placed from the camera and along the barrel. The offset to the side and upward is left out
      // when zoomed, as the muzzle is then in the middle of the view.
      glm::vec3 at =
          cam.position() + cam.forward() * smokeForward + weaponLookDirection * muzzleSmokeOffset.z;
      if (!zoomed()) at += cam.right() * muzzleSmokeOffset.x + cam.up() * muzzleSmokeOffset.y;
      // The puff leaves along the barrel, away from the eye, whichever
      // way the player faces.
      muzzleSmokeParticles->transform().set_pose(at, eng::look_rotation(weaponLookDirection));
      muzzleSmokeParticles->emit(100);
    }
  }
  eng::Color tint = under_water && switcher_ ? switcher_->waterMuzzleFlashColor : eng::Color::white;
  // The starting alpha differs a little per shot, and fade_flash() counts it down to zero. With
  // the random turn below, two flashes in a row do not look the same.
  tint.a = random(0.4f, 0.5f);
  muzzleFlashColor = tint;
  eng::Transform& ft = muzzleFlash->transform();
  const glm::vec3 e = ft.local_euler_angles();
  ft.set_local_euler_angles({e.x, e.y, random(0.0f, 360.0f)});
  if (flash_renderer_) {
    flash_renderer_->material().set_color("_TintColor", muzzleFlashColor);
    flash_renderer_->set_enabled(true);
  }
  flash_shown_ = true;
}

void WeaponBehavior::fade_flash(float dt) {
  // Third person hides the flash at once, since it belongs to the first-person model. The light is
  // handled apart from that and fades in both views.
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
  // The light holds its full 8.0 for muzzleLightDelay and fades after it: at a reduction of 40 it
  // is out 0.2 seconds later.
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
  // Needs a long enough string of shots and a short rest after it. The max asks for at least one
  // shot, or a setting of 0 would make an unused barrel smoke.
  if (t - shootStartTime > 0.25f && bulletsJustFired >= std::max(barrelSmokeShots, 1)) {
    // The start is stamped when the smoke begins and not while it lasts, so that the half second
    // below can run out.
    if (!emitBarrelSmoke) barrelSmokeTime = t;
    emitBarrelSmoke = true;
  }
  if (emitBarrelSmoke && t - barrelSmokeTime > 0.5f) emitBarrelSmoke = false;
  if (!emitBarrelSmoke) return;
  const bool fire_hold = input_ && input_->fireHold;
  // While the weapon is still firing, the smoke waits for the gap rather than hanging in front of
  // the sights.
  if (fire_hold && !reloading() && !(t - shootStartTime > 0.1f)) return;
  if (!(t - lastMeleeTime > 2.0f * meleeAttackTime)) return;
  if (movement_ && movement_->sprintActive) return;
  const eng::Transform& cam = camera_->transform();
  glm::vec3 at =
      cam.position() + cam.forward() * smokeForward + weaponLookDirection * barrelSmokeOffset.z;
  const bool dz_zoom = pivot_ && pivot_->deadzoneZooming;
  if (!zoomed() || dz_zoom)
    at += cam.right() * barrelSmokeOffset.x + cam.up() * barrelSmokeOffset.y;
  // A thin wisp, by game time: in the bullet camera's slow motion the same
  // half second lasts many frames and must not thicken into a cloud.
  barrelSmokeCarry += kBarrelSmokePerSecond * engine().time().delta_time();
  const int puffs = static_cast<int>(barrelSmokeCarry);
  barrelSmokeCarry -= static_cast<float>(puffs);
  barrelSmokeParticles->transform().set_position(at);
  if (puffs > 0) barrelSmokeParticles->emit(puffs);
}

eng::Routine WeaponBehavior::ShellEject() {
  // What follows is read after the delay, so view, zoom and position are those of the moment the
  // shell comes out.
  if (shellEjectDelay > 0.0f) co_await eng::wait_seconds(shellEjectDelay);
  // For shells, a pool index of 0 or below means that this weapon has none.
  if (!pool_ || shellRBPoolIndex <= 0) co_return;
  const bool tp = third_person();
  const bool dz = pivot_ && pivot_->deadzoneZooming;
  // In third person the shell leaves the body's weapon model. Aiming has a place of its own,
  // except in the dead zone, where the weapon is not in the middle of the view.
  eng::GameObject* at = nullptr;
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
  // A shell from the pool may have served before, so everything it needs is written again, and
  // InitializeShell() is called once the rest is in place.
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
  if (shellEjectPosition && shellEjectPosition->parent())
    shell->set_parent(shellEjectPosition->parent());
  glm::vec3 scale = shellScale;
  if (tp) scale *= shellScale.x > 3.0f ? 0.75f : 2.0f;
  shell->transform().set_local_scale(scale);
  // Scatters the shells: sideways between 0.7 and 1.1 of the set amount, upward 0.6 to 1.1 and
  // forward 0.4 to 0.6. The vector is in the weapon's own axes and is turned into the world's
  // before the push.
  const glm::vec3 local{shellSide * (0.7f + 0.4f * random(0.0f, 1.0f)),
                        shellUp * (0.6f + 0.5f * random(0.0f, 1.0f)),
                        shellForward * (0.4f + 0.2f * random(0.0f, 1.0f))};
  float push = shellForce;
  if (tp && shellScale.x <= 3.0f) push *= 1.5f;
  if (body) body->add_force(transform().transform_direction(local) * push, eng::ForceMode::Impulse);
  if (eject) eject->InitializeShell();
}

// ============================================================================
// [SECTION] The shot
// ============================================================================

namespace {

// The first hit along a ray that is not the shooter's own body.
std::optional<eng::RaycastHit> cast_ray(const eng::PhysicsWorld& physics, glm::vec3 origin,
                                        glm::vec3 direction, float range, uint32_t mask,
                                        const eng::GameObject* shooter) {
  // The cheap single ray is usually enough. Only when it stops at the shooter are the hits along
  // the ray gone through, and the first foreign one in that list is taken, which relies on the
  // list being ordered by distance.
  auto hit = physics.raycast(origin, direction, range, mask, eng::QueryTriggers::Ignore);
  if (!hit || !shooter || !hit->game_object ||
      !(hit->game_object == shooter || hit->game_object->is_child_of(*shooter)))
    return hit;
  for (const auto& h :
       physics.raycast_all(origin, direction, range, mask, eng::QueryTriggers::Ignore))
    if (h.game_object && h.game_object != shooter && !h.game_object->is_child_of(*shooter))
      return h;
  return std::nullopt;
}

}  // namespace

glm::vec3 WeaponBehavior::spray_direction() {
  // A direction scattered about the weapon's forward axis. A shotSpread of 0.06 becomes 0.012 when
  // aiming in single-shot mode, and 0.009 when crouching as well. Melee weapons do not gain from
  // zooming.
  const bool selectable_semi = fireModeSelectable && semiAuto;
  float s = shotSpread;
  if (zoomed() && !meleeWeapon())
    s = selectable_semi ? s / 5.0f : s / 3.0f;
  else
    s = selectable_semi ? s * 0.5f : s;
  const float amount = (movement_ && movement_->crouched) ? s * 0.75f : s;
  // Grows the spread with the string of shots on the same curve as the climb of the view: 1.2 up
  // to shotsBeforeRecoil, then a power of the shots beyond it.
  float g = 1.0f;
  if (useRecoilIncrease)
    g = bulletsJustFired > shotsBeforeRecoil
            ? std::pow(static_cast<float>(bulletsJustFired - shotsBeforeRecoil + 1),
                       1.2f / aimDirRecoilIncrease)
            : 1.2f;
  const float u = random(0.0f, 1.0f), v = random(0.0f, 1.0f);
  // Sideways and upward offsets at a depth of 1, so the pellets fall in a square; u and v of 0.5
  // would give the exact centre. The result is not of unit length.
  const glm::vec3 local{g * amount * (1.0f - 2.0f * u), g * amount * (1.0f - 2.0f * v), 1.0f};
  return transform().transform_direction(local);
}

glm::vec3 WeaponBehavior::aim_pellet(glm::vec3 direction) {
  if (!camera_ || !playerObj) return eng::safe_normalize(direction);
  const eng::Transform& cam = camera_->transform();
  const eng::Transform& body = playerObj->transform();
  // A point in the player's body, 0.8 above its origin, from which third-person shots leave. The
  // camera may stand well behind it.
  const glm::vec3 eye = body.position() + body.up() * 0.8f;
  const glm::vec3 fwd = cam.forward();
  // With nothing in the way, the aim is a point ahead in the open, so the returned direction is
  // still defined.
  glm::vec3 aim = cam.position() + (fwd + direction) * 20.0f;
  if (auto* physics = engine().find_service<eng::PhysicsWorld>()) {
    // Begins as far ahead of the camera as the player is away from it, so that things between a
    // third-person camera and the player do not catch the aim.
    const glm::vec3 origin = cam.position() + fwd * glm::distance(cam.position(), eye);
    // Adding the camera's forward vector about halves the angle of the spread when weapon and
    // camera face the same way.
    auto hit = cast_ray(*physics, origin, fwd + direction, range, bulletMask, playerObj.get());
    if (hit) {
      aim = hit->point;
      // The aim ray also decides the kill shot, so this may already have taken the animal before
      // the pellet itself is cast.
      if (Goldenbulletscript && hit->root) kill_shot(*hit->root, hit->point);
    } else if (fire_source_) {
      // Nothing was hit, so the 0.1 that a kill shot leaves on the source is taken off, and
      // update() drives the pitch again.
      fire_source_->pitch = 1.0f;
    }
  }
  return eng::safe_normalize(aim - eye);
}

void WeaponBehavior::kill_shot(eng::GameObject& root, glm::vec3 point) {
  auto* animal = root.get_component<Animal>();
  auto* shot = dynamic_cast<BulletCameraShot*>(Goldenbulletscript.get());
  // The last test keeps a second pellet, or a later shot, from starting the bullet camera again
  // for an animal already marked as dead.
  if (!animal || !shot || !animal->isreadyforkillshot || animal->death()) return;
  shot->SetFollow(true);
  // Keeps the weapon from throwing out shells from here on, as Fire() asks this flag before it
  // starts ShellEject().
  spawnShell = false;
  shot->Shoot(point);
  // Must stay the same number that update() compares with, or the pitch is overwritten on the next
  // frame.
  if (fire_source_) fire_source_->pitch = 0.1f;
  animal->set_death(true);
  root.set_layer(0);
  if (switcher_) {
    switcher_->HideScope();
    switcher_->ResetScope();
  }
  eng::log::info("kill shot: {}", root.name());
}

void WeaponBehavior::hit_scan(glm::vec3 direction, glm::vec3 look_direction) {
  // In first person the ray starts at the camera and follows the scattered direction. In third
  // person it starts at the body and follows the direction aim_pellet() found, so it meets what
  // the camera points at.
  auto* physics = engine().find_service<eng::PhysicsWorld>();
  if (!physics || !camera_) return;
  const eng::Transform& cam = camera_->transform();
  const eng::GameObject* shooter = playerObj.get();
  if (third_person() && playerObj) {
    const eng::Transform& body = playerObj->transform();
    const glm::vec3 eye = body.position() + body.up() * 0.8f;
    if (auto hit = cast_ray(*physics, eye, look_direction, range, bulletMask, shooter))
      hit_object(*hit, look_direction, false);
    if (useTracers && effects_ && body_ && body_->tpWeaponModel) {
      const eng::Transform& gun = body_->tpWeaponModel->transform();
      effects_->BulletTracers(look_direction, gun.position() + gun.up() * 0.2f, tracerDistTp, 0.0f,
                              true);
    }
    return;
  }
  const bool dz = look_ && look_->dzAiming;
  // In the dead zone the weapon points away from the middle of the view, so its own direction is
  // added in.
  const glm::vec3 ray_dir = dz ? weaponLookDirection + direction : direction;
  const glm::vec3 hit_dir = weaponLookDirection + direction;
  if (auto hit = cast_ray(*physics, cam.position(), ray_dir, range, bulletMask, shooter)) {
    hit_object(*hit, hit_dir, false);
    // A shot into water marks the surface first and then goes on from there, blind to the water
    // layer. The second hit deals damage but leaves no impact marks.
    if (hit->game_object && hit->game_object->compare_tag("Water"))
      if (auto under = cast_ray(*physics, hit->point, direction, range, liquidMask, shooter))
        hit_object(*under, hit_dir, true);
  }
  if (useTracers && effects_) {
    const glm::vec3 start = cam.position() + cam.right() * tracerOffset.x +
                            cam.up() * tracerOffset.y + cam.forward() * smokeForward +
                            weaponLookDirection * tracerOffset.z;
    effects_->BulletTracers(hit_dir, start, tracerDist, tracerSwimDist, true);
  }
}

void WeaponBehavior::melee_sweep(glm::vec3 direction, bool offhand) {
  // Tries a thick sweep first, which forgives a strike that is slightly off, and then a thin ray
  // along the same line.
  auto* physics = engine().find_service<eng::PhysicsWorld>();
  if (!physics || !camera_) return;
  const eng::Transform& cam = camera_->transform();
  const float reach = offhand ? offhandMeleeRange : range;
  const float height_mod = movement_ ? movement_->playerHeightMod : 0.0f;
  // A little under a third of the player's own radius; without a movement component, 0.3 * 0.4 =
  // 0.12.
  const float radius = 0.3f * (movement_ ? movement_->radius : 0.4f);
  const bool tp = third_person();
  const float zoom = camera_control_ ? camera_control_->zoomDistance : 0.0f;
  const glm::vec3 dir = tp ? cam.forward() : weaponLookDirection + direction;
  // The third-person camera stands behind the player, so its distance is added to the reach. A
  // height modifier lengthens the sweep: a reach of 2 with a modifier of 0.5 gives 2.5.
  const float sweep = (tp ? reach + zoom : reach) + reach * height_mod * 0.5f;
  auto hit = physics->sphere_cast(cam.position(), radius, dir, sweep, bulletMask,
                                  eng::QueryTriggers::Ignore);
  const eng::GameObject* shooter = playerObj.get();
  // The sweep starts inside or near the player and can stop at their own body. Such a hit is
  // thrown away, and the ray below, which skips the shooter, takes over.
  if (hit && hit->game_object && shooter &&
      (hit->game_object == shooter || hit->game_object->is_child_of(*shooter)))
    hit.reset();
  if (!hit)
    hit = cast_ray(*physics, cam.position(), dir, tp ? reach + zoom : reach, bulletMask, shooter);
  if (hit) hit_object(*hit, tp ? cam.forward() : direction, false);
}

void WeaponBehavior::launch_projectile(glm::vec3 direction, glm::vec3 look_direction) {
  // Takes an arrow, a grenade or another body from the pool, places it in front of the shooter and
  // hands it what it needs to report its hits back here.
  if (!pool_ || !camera_ || !playerObj) return;
  const bool dz = look_ && look_->dzAiming;
  const bool tp = third_person();
  const float d = dz ? 0.5f : projSpawnForward;
  glm::vec3 position;
  glm::quat rotation;
  if (!tp) {
    const eng::Transform& cam = camera_->transform();
    position = cam.position() + cam.forward() * d;
    rotation = cam.rotation();
  } else {
    const eng::Transform& body = playerObj->transform();
    position = body.position() + body.forward() * d + body.up() * 0.8f;
    rotation = body.rotation();
  }
  eng::GameObject* projectile = pool_->SpawnPooledObj(projectilePoolIndex, position, rotation);
  if (!projectile) return;
  auto* physics = engine().find_service<eng::PhysicsWorld>();
  // The projectile appears close to the player and would otherwise collide with their capsule on
  // the way out.
  if (physics && movement_ && movement_->capsule())
    for (eng::Collider* c : projectile->get_components_in_children<eng::Collider>(true))
      physics->ignore_collision(*c, *movement_->capsule());
  const float draw = fireHoldMult;
  // Held as a reference that can go empty: the projectile may strike after this weapon has gone,
  // and then the callbacks do nothing.
  eng::Ref<WeaponBehavior> self(this);
  if (auto* arrow = projectile->get_component<kit::ArrowObject>()) {
    // Both grow with the draw, so a half-drawn arrow gets half the extra damage and half the speed
    // factor.
    arrow->extraDamage = arrow->damageAdd * draw;
    arrow->speedFactor = draw;
    arrow->objectPoolIndex = projectilePoolIndex;
    auto* eye_cam = camera_->get_component<eng::Camera>();
    const bool near_eye = (eye_cam && eye_cam->near_clip < 0.1f) || tp;
    arrow->visibleDelay = near_eye && !dz ? 0.2f : 0.0f;
    arrow->hit = [self, direction](const eng::RaycastHit& hit, float) {
      if (self) self->hit_object(hit, direction, false);
    };
    arrow->InitializeProjectile();
  }
  if (auto* body = projectile->get_component<eng::Rigidbody>()) {
    // The pool may return a body that is still moving or turning from its last use, and the
    // impulse below is added on top of what it has.
    body->set_velocity(glm::vec3(0.0f));
    body->set_angular_velocity(glm::vec3(0.0f));
    // With a force of 30, a minimum of 5 and half a draw, this gives 20. The minimum makes a
    // barely drawn shot still leave the weapon.
    const float f =
        pullProjectileForce ? projectileForce * draw + minimumProjForce : projectileForce;
    body->add_force((tp ? look_direction : direction) * f, eng::ForceMode::Impulse);
    if (projRotUp > 0.0f || projRotSide > 0.0f) {
      body->set_max_angular_velocity(10.0f);
      body->add_relative_torque(
          {random(projRotUp, 1.5f * projRotUp), random(projRotSide, 1.5f * projRotSide), 0.0f},
          eng::ForceMode::Impulse);
    }
  }
  if (auto* grenade = projectile->get_component<kit::GrenadeObject>()) {
    // Holding a grenade burns its fuse: with a fuseTime of 4, three quarters of a draw leave 1.2
    // seconds. The 0.2 keeps a fully held one from going off in the hand.
    grenade->fuseTime = fuseTime * (1.0f - draw) + 0.2f;
    grenade->objectPoolIndex = projectilePoolIndex;
    grenade->blast = [self](eng::Collider& c, float amount) {
      if (!self) return;
      // A blast has no ray, so the hit is put together from the collider; the normal stays at its
      // default because no marks are made.
      eng::RaycastHit hit;
      hit.collider = &c;
      hit.game_object = &c.game_object();
      hit.root = &c.game_object().root();
      hit.rigidbody = c.attached_rigidbody();
      hit.point = c.transform().position();
      // Set before the call, because hit_object() keeps a positive amount for a second cast
      // instead of taking the weapon's own damage. An amount of 0 falls back to the weapon's.
      self->damageAmt = amount;
      self->hit_object(hit, glm::vec3(0.0f, 1.0f, 0.0f), true);
    };
    grenade->InitializeGrenade();
  }
  // Comes last, since the arrow, the force and the fuse all use the draw. offhand_melee() also
  // waits for this to be zero.
  fireHoldTimer = fireHoldMult = 0.0f;
}

void WeaponBehavior::hit_object(const eng::RaycastHit& hit, glm::vec3 direction, bool second_cast) {
  // Where rays, sweeps, arrows and blasts meet. It pushes loose bodies, damages creatures and
  // props by layer, leaves marks, and last deals with the animals by tag.
  if (!hit.game_object) return;
  eng::GameObject& object = *hit.game_object;
  eng::GameObject& root = hit.root ? *hit.root : object.root();
  // Asks offhand_shot_ and not meleeActive, because the strike may have ended by the time its hit
  // arrives.
  const bool melee = meleeWeapon() || offhand_shot_;
  // 1. A push for loose bodies.
  if (hit.rigidbody && hit.rigidbody->use_gravity() && !hit.rigidbody->is_kinematic()) {
    // Dividing by the step keeps the push the same however finely physics runs. At 0.02 the force
    // is divided by 2; in slow motion at 0.002 it is divided by 0.2, ten times the force over a
    // tenth of the time.
    const float step = engine().time().physics_step();
    hit.rigidbody->add_force_at_position(direction * static_cast<float>(force) / (step * 100.0f),
                                         hit.point);
  }
  // 2. The rig's creatures and props, by layer.
  if (!second_cast || damageAmt <= 0.0f)
    damageAmt = offhand_shot_ ? offhandMeleeDamage : static_cast<float>(damage);
  const glm::vec3 attacker = camera_ ? camera_->transform().position() : hit.point;
  bool marked = false;
  // The first component on the object that is of a wanted kind takes the damage and ends the
  // search, so one call damages one target. Creatures whose AI is off are passed over.
  auto damage_kind = [&](std::initializer_list<ShotTarget::Kind> kinds, bool creature) {
    for (const auto& c : object.components()) {
      auto* target = dynamic_cast<ShotTarget*>(c.get());
      if (!target) continue;
      bool wanted = false;
      for (auto k : kinds) wanted = wanted || target->shot_kind() == k;
      if (!wanted || (creature && !target->ai_enabled())) continue;
      target->ApplyDamage(damageAmt, direction, attacker, &transform(), true, false);
      marked = true;
      return;
    }
  };
  const int layer = object.layer();
  if (layer == kCreatureLayer) {
    // Two calls, so an object that carries both a body and a hit zone takes the damage through
    // each of them.
    damage_kind({ShotTarget::Kind::CharacterDamage}, true);
    damage_kind({ShotTarget::Kind::LocationDamage}, true);
  } else if (layer == kBreakableLayer) {
    damage_kind({ShotTarget::Kind::BreakableProp}, false);
  } else if (layer == 0) {
    damage_kind({ShotTarget::Kind::FallingFruit}, false);
    damage_kind(
        {ShotTarget::Kind::BreakableProp, ShotTarget::Kind::ExplosiveProp, ShotTarget::Kind::Mine},
        false);
  }
  // Reports the hit to the player once, however many targets on the object took damage.
  if (marked && player_) player_->UpdateHitTime();
  // 3. Impact effects and marks.
  if (!second_cast && effects_) {
    if (object.compare_tag("Flesh") || object.compare_tag("Animal")) {
      // A spread of pellets gives one impact on an animal and not one for each pellet.
      // FireOneShot() sets the count back to zero for the next shot.
      if (++hitCount == 1)
        effects_->ImpactEffects(hit.collider, hit.point, false, melee, hit.normal);
    } else {
      effects_->ImpactEffects(hit.collider, hit.point, false, melee, hit.normal);
      // Triggers get the impact but no lasting mark.
      if (!(hit.collider && hit.collider->is_trigger())) effects_->BulletMarks(hit, melee);
    }
  } else if (!second_cast && (object.compare_tag("Flesh") || object.compare_tag("Animal"))) {
    ++hitCount;
  }
  // 4. The animals, by the root's tag.
  if (root.compare_tag("Flesh")) {
    // The two tags look in different places: "Flesh" asks the object that was hit, "Animal" its
    // root, with a fixed amount in place of the weapon's damage.
    if (auto* health = object.get_component<Health_Bar_Decreas>()) health->HealthStatus();
  } else if (root.compare_tag("Animal")) {
    if (auto* animal = root.get_component<kit::Animal>())
      animal->damage(glm::vec3(0.0f, 1.0f, 0.0f), kAnimalHitDamage);
  }
}

eng::Routine WeaponBehavior::FireOneShot() {
  // Copied before the waits below, because the member can be changed while this routine sleeps.
  const bool offhand = offhand_shot_;
  if (offhand && sprint_at_strike_) co_await eng::wait_seconds(0.15);
  // Starts the count of animal hits for this shot. It follows the wait, so hits reported in the
  // meantime are not counted in.
  hitCount = 0;
  const bool melee = meleeWeapon() || offhand;
  if (melee) {
    // Swings alternate through swingSide. When a backstab is possible the right-hand swing is
    // taken instead, and an offhand strike has a clip of its own.
    const bool left = offhand || (!swingSide && !(player_ && player_->canBackstab));
    if (left) {
      rewind_cross_fade(camera_anim_.get(), "CameraMeleeSwingLeft", 1.6f, 0.35f);
      if (!offhand) {
        rewind_cross_fade(weapon_anim_.get(), "MeleeSwingLeft", fireAnimSpeed, 0.1f);
        swingSide = true;
      } else {
        rewind_cross_fade(weapon_anim_.get(), "Melee", meleeAnimSpeed, 0.1f);
      }
    } else {
      rewind_cross_fade(camera_anim_.get(), "CameraMeleeSwingRight", 1.7f, 0.35f);
      rewind_cross_fade(weapon_anim_.get(), "MeleeSwingRight", fireAnimSpeed, 0.1f);
      swingSide = false;
    }
    // The swing has to travel before it lands. Aim and target are taken after the wait, so the
    // strike hits what is in front of the player then.
    co_await eng::wait_seconds(offhand ? offhandMeleeDelay : meleeSwingDelay);
  } else {
    if (useWeaponKick) {
      rewind_cross_fade(weapon_anim_.get(), "Fire", fireAnimSpeed, fireAnimFadeSpeed);
      WeaponKick();
    }
    // One round per shot, taken before the pellets leave and however many there are: from the
    // magazine if the weapon has one, otherwise from the reserve.
    if (doReload)
      bulletsLeft = std::max(bulletsLeft - 1, 0);
    else
      ammo = std::max(ammo - 1, 0);
    if (burstFire && !semiAuto) ++burstShotsFired;
  }
  // Put back after the waits, since hit_object() reads the member to choose the damage and the
  // marks.
  offhand_shot_ = offhand;
  // Each pellet draws its own spread and aim. An offhand strike stops after one, so a shotgun's
  // pellet count does not multiply it.
  for (int pellet = 0; pellet < projectileCount; ++pellet) {
    const glm::vec3 direction = spray_direction();
    const glm::vec3 look_direction = aim_pellet(direction);
    if (melee) {
      melee_sweep(direction, offhand);
      if (offhand) break;
    } else if (projectilePoolIndex == 0) {
      hit_scan(direction, look_direction);
    } else {
      launch_projectile(direction, look_direction);
    }
  }
}
