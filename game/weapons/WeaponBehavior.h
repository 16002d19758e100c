// One weapon of the first-person hunter: firearms (rifles, pistol, shotgun,
// the sniper rifle), bows that fire on release, melee weapons and thrown
// grenades, all one component chosen by its settings. The rig's weapon
// switcher (kit::FpsWeaponSwitcher) draws one at a time.
//
// [SECTION] index (the same markers are in WeaponBehavior.cpp)
//   Set-up and drawing       start(), InitializeWeapon()
//   Frame                    update(): HUD, reload management, pose, dry
//                            click, fire mode, smoke, flash fading, draw and
//                            release, off-hand melee, trigger and bursts
//   Fire gate                Fire(): the thirteen tests and steps of a shot
//   Sounds                   PlayerAltAutoFireSources(): shots scheduled on
//                            the audio clock, two sources taking turns
//   Reloading                magazine, shell by shell, cancel, early finish
//   Aim and pose             ZooMvalue(), pose state, sprint clips, view
//                            kick and climb, angles, roll, shading, light
//   Effects                  muzzle flash and light, smoke, shells
//   The shot                 spread, pellets, rays, melee sweeps,
//                            projectiles, tracers and hits
//
// Times are seconds of game time unless they are audio-clock times (the
// audio system's dsp_time(), which ignores the time scale). Automatic fire
// keeps its beat on the audio clock: each shot is scheduled `fireRate`
// after the last, so shots land exactly fireRate apart however the frames
// fall; a pause longer than `firingPauseMinimumTime` starts the beat over.
//
// The weapon's tuning comes from the weapon data files (content/weapons);
// every field keeps the name those files use.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/physics/physics_world.h"
#include "engine/ui/color.h"
#include "kits/fps/fps_weapon.h"

namespace eng {
class Animation;
class AnimationState;
class AudioSource;
class AudioSystem;
class Camera;
class Light;
class Material;
class MeshRenderer;
class ParticleSystem;
class Renderer;
}  // namespace eng

namespace kit {
class AmmoText;
class FirstPersonPlayer;
class FpsBody;
class FpsInput;
class FpsLook;
class FpsMovement;
class FpsSights;
class FpsWeaponEffects;
class FpsWeaponPivot;
class FpsWeaponSwitcher;
class TarnObjectPool;
}  // namespace kit

class CameraControl;

// The layer the shot's second ray under a water surface leaves out.
inline constexpr int kWaterLayer = 18;
// Layers that take the rig's damage calls.
inline constexpr int kCreatureLayer = 13;
inline constexpr int kBreakableLayer = 1;
// What an "Animal" root takes from any hit, whatever the weapon's damage.
inline constexpr float kAnimalHitDamage = 20.0f;

class WeaponBehavior : public eng::Component, public kit::FpsWeapon {
 public:
  WeaponBehavior() = default;

  // --- Identity and wiring --------------------------------------------------
  int weaponNumber = 0;                  // switcher slot; 5 to 7 use the rifle reload camera clip
  std::string weaponName;                // for log lines ("sniper", "m4")
  eng::Ref<eng::GameObject> weaponMesh;  // the model; its Animation holds the clips
  eng::Ref<eng::GameObject> playerObj;   // from the main camera's CameraControl
  eng::Ref<eng::GameObject> weaponObj;   // the holder with the three audio sources
  eng::Ref<eng::Component> Goldenbulletscript;  // a BulletCameraShot (kill shots)
  eng::Ref<eng::Camera> FPScamera;              // the scope's camera
  eng::Ref<eng::GameObject> SwitchWeapn_Btn;    // hidden while a reload runs

  // --- Ammunition -------------------------------------------------------------
  int bulletsLeft = 0;
  int bulletsPerClip = 30;
  int ammo = 150;
  int maxAmmo = 999;
  int bulletsToReload = 50;  // = bulletsPerClip: magazine; fewer: shell by shell
  bool doReload = true;      // fires from the magazine (else straight from ammo)
  bool nonReloadWeapon = false;

  // --- Firing ----------------------------------------------------------------
  int damage = 10;
  int force = 200;
  float range = 100.0f;
  float fireRate = 0.097f;
  int projectileCount = 1;
  int projectilePoolIndex = 0;  // 0: hit-scan; else the TarnObjectPool entry
  float projSpawnForward = 0.5f;
  float projectileForce = 0.0f;
  bool pullProjectileForce = false;
  float minimumProjForce = 1.5f;
  float projRotUp = 0.0f, projRotSide = 0.0f;
  float fuseTime = 2.0f;
  bool semiAuto = false;
  bool fireModeSelectable = false;
  bool burstFire = false, burstAndAuto = false;
  int burstShots = 3;
  bool silentShots = false;
  bool fireableUnderwater = true;
  float shotSpread = 0.0f;
  bool useRecoilIncrease = false;
  int shotsBeforeRecoil = 4;
  float aimDirRecoilIncrease = 2.0f, viewKickIncrease = 1.75f;
  uint32_t bulletMask = eng::kAllLayers;  // layers the shot rays hit (scene data)
  uint32_t liquidMask = 0;                // bulletMask without the water layer (set at start)
  bool useWeaponKick = true;
  float fireAnimSpeed = 1.0f, fireAnimFadeSpeed = 0.35f;
  float readyTime = 0.6f, readyAnimSpeed = 1.0f;
  float offhandThrowReadyMod = 0.4f;
  float recoveryTimeAmt = 0.4f;  // 0.2 for a pistol (set at start)
  double schedulingTime = 0.1;
  double firingPauseMinimumTime = 0.05;
  double lastFireTime = 0.0, nextFireTime = 0.0;
  float shootStartTime = -16.0f;
  bool shooting = false;
  int bulletsJustFired = 0;
  int hitCount = 0;

  // --- Fire on release (bow, grenade) -------------------------------------------
  bool fireOnRelease = false;
  float pullTime = 0.5f, releaseTime = 0.5f;
  float pullTimer = 0.5f, releaseTimer = 0.5f;
  float maxHoldTime = 3.0f;
  float fireHoldTimer = 0.0f, fireHoldMult = 0.0f;
  bool pullAnimState = false, releaseAnimState = false, fireOnReleaseState = false,
       doReleaseFire = false;
  float PullAnimSpeed = 1.0f;
  bool doCamPullAnim1 = false, doCamPullAnim2 = false, doCamReleaseAnim1 = false,
       doCamReleaseAnim2 = false;
  float CamPullAnim1speed = 1.0f, CamPullAnim2speed = 1.0f, CamReleaseAnim1speed = 1.0f,
        CamReleaseAnim2speed = 1.0f;

  // --- Tracers ---------------------------------------------------------------
  float smokeForward = 0.15f;
  bool useTracers = true;
  glm::vec3 tracerOffset{0.0f};
  float tracerDist = 0.0f, tracerSwimDist = 0.0f, tracerDistTp = 0.0f;

  // --- Sounds (holder source 0: fire and first auto-fire; 1: other; 2: second auto-fire)
  std::shared_ptr<const eng::AudioClip> fireSnd, meleeSnd, reloadSnd, reloadLastSnd, noammoSnd,
      readySnd, pullSnd, blockSound;
  float fireVol = 0.9f;
  float firePitch = 0.0f;
  bool curAutofireAsource = false;

  // --- Scope (sniper) --------------------------------------------------------
  std::vector<float> ZoomFOVLists;  // entry 0 stands for no zoom
  int IndexZoom = 0;
  bool Zooming = false;
  float fovTemp = 60.0f;

  // --- Pose and sprint ------------------------------------------------------
  bool canShoot = true;
  bool sprintState = false;
  float recoveryTime = 0.0f;
  bool sprintAnimState = false;
  bool hideAnimState = false;
  float horizontal = 0.0f, vertical = 0.0f;

  // --- Off-hand melee ---------------------------------------------------------
  bool offhandMeleeAttack = false;
  float meleeAttackTime = 0.3f;
  float offhandMeleeDelay = 0.15f, offhandMeleeRange = 1.5f, offhandMeleeDamage = 100.0f;
  bool allowDownwardMelee = true;
  bool meleeIfNoAmmo = false;
  bool meleeActive = false, meleeBlendState = false;
  float lastMeleeTime = 0.0f;
  bool swingSide = false;
  float meleeAnimSpeed = 1.0f;

  // --- View kick ----------------------------------------------------------------
  float kickUp = 7.0f, kickSide = 2.0f, kickRoll = 15.0f;
  float kickUpAmt = 0.0f, kickSideAmt = 0.0f, kickRollAmt = 20.0f;
  glm::quat kickRotation{1.0f, 0.0f, 0.0f, 0.0f};
  bool useViewClimb = false;
  float viewClimbUp = 1.0f, viewClimbSide = 1.0f, viewClimbRight = 0.75f;

  // --- Roll of the model --------------------------------------------------------
  bool doWeaponRoll = true;
  float rollSmoothSpeed = 0.15f;
  float rollSwayAmt = 30.0f;
  float zoomRollBob = 6.0f, walkRollBob = 1.5f, sprintRollBob = 3.5f;
  float strafeRoll = 0.5f;
  float blockRoll = 30.0f, backstabRoll = 30.0f;
  float rollRot = 0.0f, rollVel = 0.0f, rollNeutralAngle = 0.0f, rollBobAmt = 0.0f,
        rollSmoothSpeedAmt = 0.0f, weapRollAmt = 1.0f, strafeSmoothed = 0.0f,
        initialRollAngle = 0.0f;
  glm::vec3 gunAnglesTarget{0.0f}, gunAngles{0.0f}, gunAngleVel{0.0f};

  // --- Appearance ----------------------------------------------------------------
  bool shadeWeapon = false, manualShadingMode = false, shaded = false;
  eng::Ref<eng::GameObject> sunLightObj;  // from the switcher when not set
  eng::Color shadeColor{0.45f, 0.45f, 0.5f, 1.0f};
  float sunTestInterval = 0.25f, lastUpdate = 0.0f;
  eng::Ref<eng::MeshRenderer> ignoreMeshShading;
  eng::Color smoothedColor = eng::Color::white;
  bool useLight = false, lightOn = false, useZoomSwitch = false, flipLightFacing = false;
  eng::Ref<eng::GameObject> lightBaseObj;
  eng::Ref<eng::MeshRenderer> lightConeMesh;
  eng::Ref<eng::Light> spot, point;
  bool thirdpersonState = false;
  glm::vec3 initialWeaponMeshScale{1.0f}, weaponMeshInitalPos{0.0f};

  // --- Effects ---------------------------------------------------------------
  eng::Ref<eng::GameObject> muzzleFlash;
  eng::Color muzzleFlashColor{1.0f, 1.0f, 1.0f, 0.0f};
  float muzzleFlashReduction = 6.5f;
  eng::Ref<eng::GameObject> muzzleLightObj;
  float muzzleLightDelay = 0.1f, muzzleLightReduction = 100.0f;
  bool useMuzzleSmoke = true;
  eng::Ref<eng::ParticleSystem> muzzleSmokeParticles;
  glm::vec3 muzzleSmokeOffset{0.0f};
  float muzzleSmokeAlpha = 0.25f;
  bool useBarrelSmoke = true;
  eng::Ref<eng::ParticleSystem> barrelSmokeParticles;
  glm::vec3 barrelSmokeOffset{0.0f};
  int barrelSmokeShots = 0;
  bool spawnShell = false;
  int shellRBPoolIndex = 0;
  eng::Ref<eng::GameObject> shellEjectPosition, shellEjectPositionZoom;
  float shellEjectDelay = 0.0f;
  glm::vec3 shellScale{1.0f};
  float shellForce = 0.2f, shellUp = 0.75f, shellSide = 1.0f, shellForward = 0.1f;
  float shellRotateUp = 0.25f, shellRotateSide = 0.25f;
  int shellDuration = 5;

  // --- Reloading -------------------------------------------------------------
  int bulletsNeeded = 0, bulletsReloaded = 0;
  float reloadTime = 1.75f;
  float reloadStartTime = 0.0f, reloadEndTime = 0.0f, reloadLastStartTime = 0.0f;
  float reloadLastTime = 1.2f;
  bool lastReload = false;
  float reloadAnimSpeed = 1.15f, shellRldAnimSpeed = 0.7f;
  bool sprintReloadState = false;

  // --- Readying -------------------------------------------------------------
  float startTime = -16.0f;   // game time the weapon was last drawn
  float readyTimeAmt = 0.6f;  // no shot before startTime + readyTimeAmt

  // --- Operations -----------------------------------------------------------------
  void InitializeWeapon() override;
  bool CheckForReload() override;
  void ZooMvalue(int value) override;
  bool CanThrowNow() const override;
  void PlayerAltAutoFireSources(double playTime);
  void CancelWeaponPull();
  // One shot through the gate; false when a test refused it.
  bool Fire();

  // Read by tests and the HUD.
  bool magazineWeapon() const { return bulletsToReload == bulletsPerClip; }
  bool meleeWeapon() const { return meleeSwingDelay != 0.0f; }
  bool reloadRunning() const;
  bool burstRunning() const { return burstState; }
  // Why the last Fire() call refused, for tests and debugging ("" when it fired).
  const char* lastRefusal() const { return refusal_; }
  // Shots that left so far (the gate's step 8), and for the recent ones when
  // their sound starts on the audio clock: scheduled on the beat, or played
  // at once (slow motion, off-hand strikes).
  struct ShotSound {
    double at = 0.0;
    bool scheduled = false;
  };
  int shotsFired() const { return shots_fired_; }
  const std::vector<ShotSound>& shotSounds() const { return shot_sounds_; }
  // Audio-clock time now (the engine's audio system, or real time without one).
  double audioTime() const;

  const eng::MethodTable* methods() const override;
  void hash_state(eng::StateHasher& h) const override;

 protected:
  void start() override;
  void update() override;
  void late_update() override;
  void on_disable() override;

 private:
  // [SECTION] Rig
  bool find_rig();
  bool third_person() const;
  bool zoomed() const;
  bool reloading() const;
  void set_reloading(bool on);
  bool switching() const;
  float hit_points() const;
  bool weapon_lowered() const;
  double now() const;

  // [SECTION] Frame parts
  void follow_time_scale(float scale);
  void feed_hud();
  void dry_click();
  void fire_mode_button();
  void draw_and_release(float dt);
  void trigger();
  void reset_burst() { burstShotsFired = 0; }

  // [SECTION] Reloading
  void reload_management();
  void reload_button();
  bool reload_possible() const;
  void start_reload();
  void stop_reload();
  void cancel_reload();
  void transfer_magazine();
  eng::Routine Reload();

  // [SECTION] Aim and pose
  void pose_state();
  void enter_shooting_pose();
  void sprint_clips();
  void offhand_melee();
  void WeaponKick();
  void weapon_angles();
  void weapon_roll();
  void third_person_scale();
  void shading();
  void flashlight();

  // [SECTION] Effects
  void setup_effects();
  void muzzle_flash_shot();
  void fade_flash(float dt);
  void barrel_smoke();
  eng::Routine ShellEject();

  // [SECTION] The shot
  eng::Routine FireOneShot();
  glm::vec3 spray_direction();
  glm::vec3 aim_pellet(glm::vec3 direction);
  void hit_scan(glm::vec3 direction, glm::vec3 look_direction);
  void melee_sweep(glm::vec3 direction, bool offhand);
  void launch_projectile(glm::vec3 direction, glm::vec3 look_direction);
  void hit_object(const eng::RaycastHit& hit, glm::vec3 direction, bool second_cast);
  void kill_shot(eng::GameObject& root, glm::vec3 point);

  // [SECTION] Clips and sounds
  eng::AnimationState* clip(eng::Animation* anim, const char* name) const;
  void rewind_cross_fade(eng::Animation* anim, const char* name, float speed, float fade,
                         bool stop_all = false);
  void put_at_end(eng::Animation* anim, const char* name);
  void play_once(eng::AudioSource* source, const std::shared_ptr<const eng::AudioClip>& clip,
                 float volume);
  float random(float lo, float hi);

  // Rig parts, found at start and again on each draw.
  eng::Ref<kit::FirstPersonPlayer> player_;
  eng::Ref<kit::FpsMovement> movement_;
  eng::Ref<kit::FpsInput> input_;
  eng::Ref<kit::FpsSights> sights_;
  eng::Ref<kit::FpsLook> look_;
  eng::Ref<kit::FpsWeaponSwitcher> switcher_;
  eng::Ref<kit::FpsWeaponPivot> pivot_;
  eng::Ref<kit::FpsWeaponEffects> effects_;
  eng::Ref<kit::FpsBody> body_;
  eng::Ref<kit::TarnObjectPool> pool_;
  eng::Ref<CameraControl> camera_control_;
  eng::Ref<eng::GameObject> camera_;
  eng::Ref<eng::Animation> weapon_anim_, camera_anim_, rig_anim_;
  eng::Ref<eng::AudioSource> fire_source_, other_source_, auto_source2_;
  eng::Ref<kit::AmmoText> ammo_text_, ammo_text2_;
  eng::Ref<eng::MeshRenderer> flash_renderer_, smoke_renderer_;
  eng::Ref<eng::Light> muzzle_light_;
  std::vector<std::shared_ptr<eng::Material>> shaded_materials_;
  bool setup_ = false;

  // Working state.
  bool burstState = false, burstHold = false, semiState = false;
  int burstShotsFired = 0;
  bool cantFireState = false, waterFireState = false, fireModeState = false;
  bool initialSilentShots = false;
  float muzzleFlashAlpha_ = 0.0f;
  bool flash_shown_ = false;
  float muzzle_light_time_ = -16.0f;
  glm::vec4 smokeColor_{1.0f};
  bool emitBarrelSmoke = false;
  float barrelSmokeTime = -16.0f;
  float barrelSmokeCarry = 0.0f;  // puffs owed to the next frame
  glm::vec3 weaponLookDirection{0.0f, 0.0f, 1.0f};
  // A copy (of a template) starts with no routines of its own.
  struct RoutineSlot {
    eng::RoutineHandle handle;
    RoutineSlot() = default;
    RoutineSlot(const RoutineSlot&) {}
    RoutineSlot& operator=(const RoutineSlot&) {
      handle = {};
      return *this;
    }
  };
  RoutineSlot shot_routine_, reload_routine_;
  bool offhand_shot_ = false;  // the running shot is an off-hand strike
  bool sprint_at_strike_ = false;
  float damageAmt = 10.0f;
  const char* refusal_ = "";
  int shots_fired_ = 0;
  std::vector<ShotSound> shot_sounds_;
  double fire_hold_since_ = -16.0;
  bool was_fire_held_ = false;
};
