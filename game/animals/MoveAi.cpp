/*
 * Finds its unset references once at start, then leaves each run to RunFromPlayer, which also
 * moves nextTurnTime on and so sets the pace of update.
 */
#include "game/animals/MoveAi.h"

#include "engine/anim/animation.h"
#include "engine/core/engine.h"
#include "engine/nav/nav_mesh_agent.h"
#include "game/animals/NavMeshRun.h"

void MoveAi::start() {
  if (!agent) agent = game_object().get_component<eng::NavMeshAgent>();
  if (!anim) anim = game_object().get_component<eng::Animation>();
  if (!player) player = engine().find_with_tag("Player");
  RunFromPlayer(*this, agent.get(), player.get(), multiplyBy, false, nextTurnTime);
}

void MoveAi::update() {
  if (engine().time().time() > nextTurnTime)
    RunFromPlayer(*this, agent.get(), player.get(), multiplyBy, false, nextTurnTime);
}
