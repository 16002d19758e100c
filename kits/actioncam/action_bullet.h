// The bullet of the action camera. It waits, disabled, until it is enabled:
// then it flies straight along its forward axis at `muzzleVelocity` (game
// time, so a slowed world slows it), looks ahead for things that take hits
// (BulletHitReceiver) and tells the scene's ActionCamera presets what it
// sees, and ends at the first collider it strikes or when `lifetime` has
// run out. Its end runs OnFlightEnd() (a game's extension hooks in there,
// while the bullet's children still stand) and then destroys its object.
// Destroyed any other way, it runs OnFlightEnd() as it goes.
//
//   auto& shot = engine.instantiate(bullet_template, muzzle, aim);
//   shot.get_component<kit::ActionBullet>()->set_enabled(true);   // fly
//
// A BulletTrail on a child draws the wake behind it: a fading streak and
// puffs of vapour left hanging in the air.
#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <optional>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/physics/physics_world.h"
#include "engine/ui/color.h"

namespace eng {
class LineRenderer;
class ParticleSystem;
}  // namespace eng

namespace kit {

class BulletHitReceiver;

class ActionBullet : public eng::Component {
 public:
  ActionBullet() { set_enabled(false); }

  float muzzleVelocity = 900.0f;       // metres per second
  float lifetime = 0.75f;              // seconds of flight
  float detectionRange = 2000.0f;      // how far ahead it looks for targets
  float targetDetectDistance = 30.0f;  // a target this close is "detected"
  uint32_t layerMask = eng::kAllLayers;
  // Colliders under this object are flown through (the shooter's body).
  eng::Ref<eng::GameObject> ignore;

  bool flying() const { return flying_; }
  bool ended() const { return ended_; }
  float age() const { return age_; }
  float travelled() const { return travelled_; }
  glm::vec3 origin() const { return origin_; }
  glm::vec3 direction() const { return direction_; }

 protected:
  void on_enable() override;
  void update() override;
  void on_destroy() override;
  // The flight is over (impact, lifetime, or the object going); the
  // object is destroyed right after.
  virtual void OnFlightEnd() {}

 private:
  std::optional<eng::RaycastHit> cast(const eng::PhysicsWorld& physics, glm::vec3 from,
                                      float distance) const;
  void look_ahead(const eng::PhysicsWorld& physics, glm::vec3 from);
  void end();

  bool flying_ = false, ended_ = false;
  bool first_detected_ = false, target_detected_ = false;
  float age_ = 0.0f, travelled_ = 0.0f;
  glm::vec3 origin_{0.0f}, direction_{0.0f, 0.0f, 1.0f};
};

// The wake of the ActionBullet on this object's parent: a ribbon from the
// bullet back along its path, `length` metres at most, fading to nothing,
// and a puff of vapour every `spacing` metres, each hanging for
// `vapourLife` seconds.
class BulletTrail : public eng::Component {
 public:
  float length = 6.0f;
  float width = 0.012f;  // at the bullet
  eng::Color color{0.92f, 0.94f, 1.0f, 0.55f};
  float spacing = 0.05f;
  float vapourLife = 0.02f;
  float vapourSize = 0.02f;

 protected:
  void awake() override;
  void late_update() override;

 private:
  eng::Ref<eng::LineRenderer> line_;
  eng::Ref<eng::ParticleSystem> vapour_;
  float emitted_at_ = 0.0f;  // distance flown at the last puff
};

}  // namespace kit
