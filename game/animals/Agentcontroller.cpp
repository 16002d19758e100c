/*
 * Chooses a destination once at start and sends the agent to the place it has then; a destination
 * that moves later is not followed.
 */
#include "game/animals/Agentcontroller.h"

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/nav/nav_mesh_agent.h"

void Agentcontroller::start() {
  if (!Agent_) Agent_ = game_object().get_component<eng::NavMeshAgent>();
  if (!Anim) Anim = game_object().get_component<eng::Animator>();
  Current_Destination = nullptr;
  // There is no break, so with entries 0 and 2 active, entry 2 wins.
  for (const auto& d : Destination)
    if (d && d->active_in_hierarchy()) Current_Destination = d;
  if (!Agent_ || !Current_Destination) {
    eng::log::warn("Agentcontroller '{}': {}; it stays", name(),
                   Agent_ ? "no active destination" : "no agent");
    return;
  }
  Agent_->set_speed(kSpeed);
  Agent_->set_destination(Current_Destination->transform().position());
}
