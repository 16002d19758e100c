#include "game/animals/Destination.h"

#include "engine/core/transform.h"
#include "engine/nav/nav_mesh_agent.h"

namespace {
// Closer moves than this keep the path it has (planning every frame to the
// same point only costs).
constexpr float kReplan = 0.05f;
}  // namespace

void Destination::start() {
  if (!agent) agent = game_object().get_component<eng::NavMeshAgent>();
}

void Destination::update() {
  if (!agent || !destination || !agent->is_active_and_enabled()) return;
  const glm::vec3 p = destination->transform().position();
  if (set_ && glm::distance(p, last_) < kReplan) return;
  set_ = agent->set_destination(p);
  last_ = p;
}
