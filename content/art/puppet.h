// Puppets: components that show a procedural model with parts on their
// object and pose it every frame from what the object is doing.
//
// A puppet owns an eng::Mesh of its own (the posed copy) and puts it on the
// object's MeshRenderer (adding one with a plain lit material if there is
// none). The model at rest and its rig are shared by every puppet of the
// same model and seed, clones included.
//
// What it is doing comes from an eng::Animator on the object or a parent,
// read by the parameter names the animal and character controllers use;
// with no Animator, from the puppet's public fields, so a scene without
// animation controllers still moves. The clocks run on scaled game time:
// slow motion slows the legs, a paused game freezes them.
//
// Cheap in a herd: a puppet outside the main camera's view is not posed,
// one far away is posed every 2nd or 4th frame (distances are judged
// through the camera's zoom, so a scoped animal counts as near), and a
// dead one stops posing once it lies still.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>

#include "content/art/animals.h"
#include "content/art/gait.h"
#include "content/art/hunter.h"
#include "engine/core/component.h"
#include "engine/render/mesh.h"

namespace eng {
class Animator;
class MeshRenderer;
}  // namespace eng

namespace content::art {

// A model and what posing it needs, made once per model and seed.
struct PuppetModel {
  eng::MeshData rest;
  // Mesh-space centre and radius of a sphere that holds every pose.
  eng::Vec3 centre{0.0f};
  float radius = 0.0f;
  // The box of the vertices no part moves (empty: lo above hi).
  eng::Vec3 still_lo{std::numeric_limits<float>::max()};
  eng::Vec3 still_hi{std::numeric_limits<float>::lowest()};
};

class Puppet : public eng::Component {
 public:
  Puppet() = default;
  // A copy shares the model and makes a posed mesh of its own when it wakes.
  Puppet(const Puppet& other);
  ~Puppet() override;

  // Distances (metres, at a 60 degree field of view) beyond which the
  // puppet is posed every 2nd and every 4th frame.
  float half_rate_distance = 40.0f;
  float quarter_rate_distance = 90.0f;
  // Off: pose every frame wherever it is (a cut-scene close-up, tests).
  bool cull = true;

  // The posed mesh on the renderer (null before the puppet wakes).
  const std::shared_ptr<eng::Mesh>& mesh() const { return mesh_; }
  const std::shared_ptr<const PuppetModel>& model() const { return model_; }
  // Frames this puppet was posed on so far, and the last one (0: never).
  uint64_t poses_done() const { return poses_; }
  uint64_t last_posed_frame() const { return last_posed_; }
  // Seconds on the puppet's clock (scaled game time since it woke).
  float clock() const { return clock_; }

 protected:
  void awake() override;
  void late_update() override;
  void on_destroy() override;

  // Reads what the object is doing and moves the clocks on by `dt`.
  virtual void advance(float dt) = 0;
  // The pose for now.
  virtual Pose evaluate() const = 0;
  // True once posing again would give the same pose (a body at rest).
  virtual bool settled() const { return false; }

  void set_model(std::shared_ptr<const PuppetModel> model);
  // The Animator that drives this puppet, if any (on the object or above).
  eng::Animator* animator() const;

 private:
  // How often this frame wants a pose: 0 not at all, else every n-th frame.
  int pose_interval() const;
  void pose_now();

  std::shared_ptr<const PuppetModel> model_;
  std::shared_ptr<eng::Mesh> mesh_;
  eng::MeshRenderer* renderer_ = nullptr;
  float clock_ = 0.0f;
  uint64_t poses_ = 0, last_posed_ = 0;
  bool settled_posed_ = false;
};

// An art animal, walking, running, grazing, attacking, flinching and dying
// by the animal controller's parameters:
//   bool "walk", "idle", "attack", "getHit"; trigger (or bool) "death";
//   float "speed" (ground speed, m/s).
// Dying wins over a hit, a hit over an attack, an attack over walking.
// Walking at a speed past the walk-trot change of its legs is a run;
// walking with no speed walks at its legs' easy pace. Idle animals graze
// now and then (head down). Once dead it stays dead (the death trigger is
// remembered) until revive().
class AnimalPuppet : public Puppet {
 public:
  AnimalPuppet() : AnimalPuppet(AnimalKind::Gazelle, 1) {}
  AnimalPuppet(AnimalKind kind, uint32_t seed);
  AnimalPuppet(const AnimalPuppet&) = default;

  // Used when no Animator is found.
  bool walk = false;
  bool idle = true;
  bool attack = false;
  bool get_hit = false;
  bool dead = false;
  float speed = 0.0f;

  AnimalKind kind() const { return kind_; }
  uint32_t seed() const { return seed_; }
  const GaitRig& rig() const { return *rig_; }
  // What it shows now and for how long it has (game seconds).
  AnimState state() const { return state_; }
  float state_time() const { return state_time_; }
  // The speed walking with no speed given uses, and where walking turns
  // into a run, for this animal's legs (m/s).
  float easy_pace() const;
  float run_speed() const;
  // Back on its feet (the death is forgotten; the dead flag is cleared).
  void revive();

 protected:
  void advance(float dt) override;
  Pose evaluate() const override;
  bool settled() const override;

 private:
  AnimalKind kind_;
  uint32_t seed_;
  std::shared_ptr<const GaitRig> rig_;
  AnimState state_ = AnimState::Idle;
  float state_time_ = 0.0f;
  float ground_speed_ = 0.0f;
  float graze_ = 0.0f;
  float cycles_ = 0.0f;
  bool died_ = false;
};

// The hunter as a third-person figure, by the character controller's
// parameters: float "Forward" (0 stands, 0.5 walks, 1 runs), bool
// "Grounded" (off: in the air), trigger (or bool) "die", and the bike
// sequence's bool "DriveBike" (on: he swings astride the saddle, off: back
// onto his feet, each over a moment). Without an Animator the public fields
// drive it. Dead stays dead until revive().
class HumanPuppet : public Puppet {
 public:
  HumanPuppet() : HumanPuppet(1) {}
  explicit HumanPuppet(uint32_t seed);
  HumanPuppet(const HumanPuppet&) = default;

  float forward = 0.0f;
  bool grounded = true;
  bool dead = false;
  bool riding = false;

  uint32_t seed() const { return seed_; }
  const HumanRig& rig() const { return *rig_; }
  const HumanParams& params() const { return params_; }
  void revive();

 protected:
  void advance(float dt) override;
  Pose evaluate() const override;
  bool settled() const override;

 private:
  uint32_t seed_;
  std::shared_ptr<const HumanRig> rig_;
  HumanParams params_;
};

}  // namespace content::art
