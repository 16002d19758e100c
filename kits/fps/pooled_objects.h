// The objects the weapons take from TarnObjectPool. Each is handed what it
// needs by the weapon, then initialised; each goes back to the pool on its
// own when its time is up.
//
//   Shell: a spent case flung from the ejection port with a spin, ringing
//   when it lands, gone after `duration` seconds.
//   Arrow: flies with physics, sticks where it hits and deals its damage
//   through `hit`, gone after `lifetime`.
//   Grenade: bounces, goes off after its fuse.
#pragma once

#include <functional>
#include <glm/glm.hpp>
#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace eng {
class ParticleSystem;
}

namespace kit {

class FirstPersonPlayer;
class TarnObjectPool;

class ShellEjection : public eng::Component {
 public:
  ShellEjection() = default;
  ShellEjection(const ShellEjection& other);

  // --- Handed over by the weapon before InitializeShell() ------------------
  eng::Ref<eng::GameObject> playerObj;
  eng::Ref<eng::Rigidbody> playerRigidBody;
  eng::Ref<eng::GameObject> gunObj;      // the weapon
  eng::Ref<eng::Rigidbody> RBComponent;  // its own body
  eng::Ref<FirstPersonPlayer> FPSPlayerComponent;
  eng::Ref<eng::GameObject> weaponObj;  // the weapon holder
  bool dzAiming = false;
  int objectPoolIndex = 0;
  float rotateUp = 0.25f, rotateSide = 0.25f;  // spin (turns per second, random up to these)
  float duration = 5.0f;                       // seconds before it goes back to the pool

  std::shared_ptr<const eng::AudioClip> landSound;
  float landVolume = 0.35f;

  // Starts the flight: spin, lifetime, sound on the first bounce.
  void InitializeShell();
  bool landed() const { return landed_; }

 protected:
  void on_enable() override;
  void update() override;
  void on_collision_enter(const eng::Collision&) override;

 private:
  void recycle();
  double start_time_ = 0.0;
  bool live_ = false;
  bool landed_ = false;
};

class ArrowObject : public eng::Component {
 public:
  ArrowObject() = default;
  ArrowObject(const ArrowObject& other);

  float damage = 50.0f;     // base damage of a hit
  float damageAdd = 50.0f;  // bonus at full draw
  float lifetime = 12.0f;
  std::shared_ptr<const eng::AudioClip> hitSound;

  // --- Handed over by the weapon --------------------------------------------
  float extraDamage = 0.0f;  // damageAdd x draw
  float speedFactor = 1.0f;  // draw 0..1
  int objectPoolIndex = 0;
  float visibleDelay = 0.0f;  // hidden for this long (seconds) after launch
  // Called once with what the arrow hit and its damage (base + extra).
  std::function<void(const eng::RaycastHit&, float)> hit;

  void InitializeProjectile();
  bool stuck() const { return stuck_; }

 protected:
  void on_enable() override;
  void update() override;

 private:
  void recycle();
  double start_time_ = 0.0;
  glm::vec3 last_position_{0.0f};
  bool live_ = false;
  bool stuck_ = false;
};

class GrenadeObject : public eng::Component {
 public:
  GrenadeObject() = default;
  GrenadeObject(const GrenadeObject& other);

  float fuseTime = 2.0f;  // written by the weapon before InitializeGrenade()
  float radius = 6.0f;    // blast reach, metres
  float damage = 200.0f;  // at the centre, falling to 0 at the edge
  int objectPoolIndex = 0;
  std::shared_ptr<const eng::AudioClip> explosionSound;
  // What the blast throws up, placed where it goes off (shared by every
  // grenade of the pool; either may be missing): a burst of dust and a
  // smoke cloud.
  eng::Ref<eng::ParticleSystem> blastDust, blastSmoke;
  int blastDustCount = 60, blastSmokeCount = 14;
  // Called for each collider in reach with its damage.
  std::function<void(eng::Collider&, float)> blast;

  void InitializeGrenade();
  bool exploded() const { return exploded_; }

 protected:
  void on_enable() override;
  void update() override;

 private:
  void explode();
  double start_time_ = 0.0;
  bool live_ = false;
  bool exploded_ = false;
};

}  // namespace kit
