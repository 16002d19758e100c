// The first-person hunter: hit points, aiming (`zoomed`), damage and death,
// the player's slow motion, and the way to every other part of the rig.
//
//   Fps_Main                 the rig's main object
//     FPS Player             FirstPersonPlayer, FpsMovement, FpsInput,
//                            CharacterController, Rigidbody (kinematic), FpsBody
//       Body                 body shadow and third-person weapon meshes
//     FPS Look               FpsLook (the camera's parent)
//       Main Camera          Camera, Animation (camera clips), AudioListener;
//                            the game adds its CameraControl here
//       Weapon Pivot         FpsWeaponPivot, FpsSights, Animation (sprint clips)
//         Weapons            FpsWeaponSwitcher, FpsGunSway, 3 AudioSources
//           <weapon>...      one child per weapon (an FpsWeapon component)
//           Arms             the first-person arms
//     Object Pool            TarnObjectPool
//     Weapon Effects         FpsWeaponEffects
//
// kit::build_fps_rig() (kits/fps/fps_rig.h) makes all of it. The parts are
// found at awake when not set.
//
// Damage: ApplyDamage(amount, attacker, melee) lowers the hit points, plays
// the pain sound and flash and tells the health listener; below 1 hit point
// the player dies (the message "Die" does the same at once): it logs
// "die-----", plays its death sound, fades the screen and then calls the
// listener's SendFailInfo().
#pragma once

#include <glm/glm.hpp>
#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace eng {
class Animation;
}
namespace eng::ui {
class Image;
}

namespace kit {

class FpsBody;
class FpsGunSway;
class FpsHealthListener;
class FpsInput;
class FpsLook;
class FpsMovement;
class FpsSights;
class FpsWeaponEffects;
class FpsWeaponPivot;
class FpsWeaponSwitcher;
class TarnObjectPool;

class FirstPersonPlayer : public eng::Component {
 public:
  FirstPersonPlayer() = default;
  FirstPersonPlayer(const FirstPersonPlayer& other);

  // --- Settings ------------------------------------------------------------
  float maximumHitPoints = 100.0f;
  bool showAmmo = true;           // the ammo HUD is shown
  bool removePrefabRoot = false;  // the player is taken out of its main object at start
  float slowMoTimeScale = 0.4f;   // time scale of the player's slow motion
  float deathFadeTime = 1.5f;     // seconds of the fade before SendFailInfo
  std::shared_ptr<const eng::AudioClip> painSound, dieSound, zoomSound;
  eng::Ref<eng::ui::Image> painFlash;  // red overlay shown by a hit
  eng::Ref<eng::ui::Image> deathFade;  // black overlay faded in on death
  eng::Ref<eng::GameObject> pickUpReticle;

  // --- State the weapon and the animals read --------------------------------
  float hitPoints = 100.0f;
  bool zoomed = false;         // aiming down the sights (cleared by a reload)
  bool canBackstab = false;    // the target ahead can be stabbed from behind
  float lastHitTime = -16.0f;  // game time of the last hit marker
  bool dead = false;
  bool sloMoActive = false;

  // --- The rig -------------------------------------------------------------
  eng::Ref<FpsInput> input;
  eng::Ref<FpsMovement> movement;
  eng::Ref<FpsLook> look;
  eng::Ref<FpsSights> sights;
  eng::Ref<FpsWeaponSwitcher> weapons;
  eng::Ref<FpsWeaponPivot> pivot;
  eng::Ref<FpsGunSway> gunSway;
  eng::Ref<FpsBody> body;
  eng::Ref<FpsWeaponEffects> effects;
  eng::Ref<TarnObjectPool> pool;
  eng::Ref<eng::GameObject> mainCamera;  // the eye
  eng::Ref<eng::GameObject> weaponObj;   // the weapon holder ("Weapons")
  // The rig's own clips ("RifleSprinting", "PistolSprinting", on the weapon
  // pivot) and the camera's ("CameraReloadMP5"... see kits/fps/fps_clips.h).
  eng::Ref<eng::Animation> rigAnimation;
  eng::Ref<eng::Animation> cameraAnimation;
  // Told about every hit and the death; the scene's first when none is set.
  FpsHealthListener* healthListener = nullptr;

  // A hit from `attacker` (may be null). Nothing once dead or for amounts
  // that are not positive and finite.
  void ApplyDamage(float damage, eng::Transform* attacker, bool isMeleeAttack);
  // The same by message ("ApplyDamage" with an amount): no attacker.
  void ApplyDamageAmount(float damage);
  // Adds hit points up to the maximum.
  void HealPlayer(float amount);
  // Dies now (the "Die" message).
  void Die();
  // Stamps the hit marker (a shot hit a creature or a prop).
  void UpdateHitTime();
  // Slows the game to slowMoTimeScale for `seconds` of real time; the time
  // scale comes back only if nobody changed it meanwhile.
  void StartSlowMotion(float seconds);
  // The pick-up button and reticle.
  void PickUpBtn(bool show);
  // Where the last hit came from (world), for the pain direction.
  glm::vec3 lastAttackerPosition() const { return last_attacker_; }

  const eng::MethodTable* methods() const override;
  void hash_state(eng::StateHasher& h) const override;

 protected:
  void awake() override;
  void start() override;
  void update() override;

 private:
  void find_parts();
  void update_zoom();
  eng::Routine DeathRoutine();
  eng::Routine SlowMotionRoutine(float seconds);
  FpsHealthListener* listener();
  void play(const std::shared_ptr<const eng::AudioClip>& clip, float volume);

  glm::vec3 last_attacker_{0.0f};
  float pain_alpha_ = 0.0f;
  bool zoom_toggled_ = false;
  eng::RoutineHandle slowmo_;
  float slowmo_scale_set_ = 1.0f;
};

}  // namespace kit
