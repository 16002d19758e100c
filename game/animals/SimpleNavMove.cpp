/*
 * Keeps an agent walking round a list of points: start sends it to the first goal, and update
 * sends it on whenever less than 0.5 of the way is left.
 */
#include "game/animals/SimpleNavMove.h"

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/nav/nav_mesh_agent.h"

void SimpleNavMove::start() {
  agent = game_object().get_component<eng::NavMeshAgent>();
  if (auto* animator = game_object().get_component<eng::Animator>()) {
    animator->set_bool("idle", false);
    animator->set_bool("walk", true);
  }
  if (!agent) return;
  agent->set_auto_braking(false);
  if (agent->enabled()) GotoNextPoint();
}

void SimpleNavMove::update() {
  if (agent && agent->enabled() && !agent->path_pending() && agent->remaining_distance() < 0.5f)
    GotoNextPoint();
}

void SimpleNavMove::GotoNextPoint() {
  if (points.empty() || !agent) return;
  // destPoint can be set from outside, past the list's end: 5 with three points wraps to 2.
  destPoint %= static_cast<int>(points.size());
  if (points[destPoint]) agent->set_destination(points[destPoint]->transform().position());
  destPoint = (destPoint + 1) % static_cast<int>(points.size());
}
