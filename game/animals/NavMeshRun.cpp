/*
 * Turns a runner's back on the player, plays its clip and sends its agent to a mesh point ahead.
 * RunFromPlayer does the whole run and keeps no state; the calling component supplies the
 * references and decides when. NavMeshRun decides by distance alone and does not read the
 * nextTurnTime that the function writes.
 */
#include "game/animals/NavMeshRun.h"

#include <cmath>

#include "engine/anim/animation.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/navigation.h"

namespace {
constexpr float kTurnEvery = 5.0f;
constexpr float kSampleRadius = 5.0f;
}  // namespace

bool RunFromPlayer(eng::Component& self, eng::NavMeshAgent* agent, const eng::GameObject* player,
                   float multiplyBy, bool keepUpright, float& nextTurnTime) {
  eng::GameObject& body = self.game_object();
  if (auto* legacy = body.get_component<eng::Animation>(); legacy && legacy->has_clip("Run"))
    legacy->play("Run");
  eng::Transform& t = body.transform();
  if (player) {
    glm::vec3 away = t.position() - player->transform().position();
    if (keepUpright) away.y = 0.0f;
    // Within about a millimetre of the player there is no usable direction, so the present heading
    // stays.
    if (glm::dot(away, away) > 1e-6f) t.set_forward(away);
  }
  const glm::vec3 ahead = t.position() + t.forward() * multiplyBy;
  // Set before the search, so that a run which finds no point also waits its 5 s when the caller
  // goes by nextTurnTime.
  nextTurnTime = static_cast<float>(self.engine().time().time()) + kTurnEvery;
  if (keepUpright) t.set_euler_angles({0.0f, t.euler_angles().y, 0.0f});
  auto* nav = self.engine().find_service<eng::Navigation>();
  auto hit = nav ? nav->sample_position(ahead, kSampleRadius, eng::nav_area_mask("Default"))
                 : std::nullopt;
  // The turn and the clip have already happened here; false tells only that no destination was
  // given.
  if (!hit || !agent || !agent->is_active_and_enabled()) return false;
  return agent->set_destination(hit->position);
}

void NavMeshRun::start() {
  if (!agent) agent = game_object().get_component<eng::NavMeshAgent>();
  if (!player) player = engine().find_with_tag("Player");
  RunFromPlayer(*this, agent.get(), player.get(), multiplyBy, true, nextTurnTime);
}

void NavMeshRun::update() {
  if (!player) return;
  const float d = glm::distance(player->transform().position(), transform().position());
  if (d < 20.0f) eng::log::debug("dis---under--18");
  if (d < kRunDistance) {
    eng::log::debug("dis---under--10");
    RunFromPlayer(*this, agent.get(), player.get(), multiplyBy, true, nextTurnTime);
  }
}
