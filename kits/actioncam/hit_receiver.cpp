/*
 * Counts a bullet's strike on a receiver, sprays blood there if allowed, and finds the receiver
 * that answers for a struck object.
 */
#include "kits/actioncam/hit_receiver.h"

#include "engine/core/engine.h"
#include "engine/math/math.h"
#include "engine/render/particles.h"

namespace kit {

void BulletHitReceiver::OnBulletHit(glm::vec3 point, glm::vec3 direction) {
  ++hits_;
  last_point_ = point;
  eng::Engine* engine = engine_if_running();
  if (!bleed || !engine) return;
  // The spray flies back out of the wound, toward the shooter.
  auto& puff = engine->create("BulletBlood");
  glm::vec3 back = eng::safe_normalize(-direction);
  // A unit vector dotted with itself gives 1 and a zero one 0, so this catches a missing direction
  // and sprays upward.
  if (glm::dot(back, back) < 0.5f) back = {0.0f, 1.0f, 0.0f};
  puff.transform().set_pose(point, eng::look_rotation(back));
  eng::add_particles(puff, eng::ParticlePreset::Blood).emit(40);
  engine->destroy(puff, 4.0);
}

BulletHitReceiver* find_receiver(const eng::GameObject* object) {
  return object ? object->get_component_in_parent<BulletHitReceiver>() : nullptr;
}

}  // namespace kit
