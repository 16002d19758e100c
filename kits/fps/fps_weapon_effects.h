// What a shot leaves in the world: the impact puff by surface (blood on
// creatures, dust elsewhere), bullet marks on hard surfaces (kept up to a
// limit, the oldest reused), and tracers drawn with the engine's lines.
#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/physics/physics_world.h"

namespace eng {
class Collider;
class Material;
class Mesh;
class ParticleSystem;
}  // namespace eng

namespace kit {

class FpsWeaponEffects : public eng::Component {
 public:
  int maxBulletMarks = 40;
  float markSize = 0.08f;
  float tracerSpeed = 350.0f;
  float tracerLength = 3.0f;
  std::shared_ptr<const eng::AudioClip> fleshImpactSound, hardImpactSound;

  // Impact effect at `point` facing `normal`: blood when the collider's
  // object (or root) is tagged "Flesh" or "Animal", or `byCreature`; dust
  // otherwise. Melee hits play the impact sound louder.
  void ImpactEffects(const eng::Collider* collider, glm::vec3 point, bool byCreature, bool melee,
                     glm::vec3 normal);
  // A mark on the surface the ray hit (none on creatures, triggers, or for melee).
  void BulletMarks(const eng::RaycastHit& hit, bool melee);
  // A tracer from `start` along `direction`, flying `length` metres (under
  // water `swimLength`, when above 0). The player's own are drawn thinner:
  // they start right by the eye.
  void BulletTracers(glm::vec3 direction, glm::vec3 start, float length, float swimLength,
                     bool isPlayer);

  int mark_count() const { return static_cast<int>(marks_.size()); }

 protected:
  void awake() override;

 private:
  eng::ParticleSystem* puff(bool flesh);
  eng::Ref<eng::ParticleSystem> blood_, dust_;
  std::vector<eng::Ref<eng::GameObject>> marks_;
  size_t next_mark_ = 0;
  std::shared_ptr<eng::Mesh> mark_mesh_;
  std::shared_ptr<eng::Material> mark_material_;
};

}  // namespace kit
