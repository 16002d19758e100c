/*
 * Makes an animal run between points while the player is near. start subscribes to the static
 * Player_Updated_Info event, whose name argument picks the body that update measures against.
 * update switches the agent on or off by that distance, and once the agent has arrived it calls
 * RunOn for the next destination.
 */
#include "game/animals/MoveAway_Script.h"

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/nav/nav_mesh_agent.h"
#include "game/animals/Health_Bar_Decreas.h"
#include "game/flow/GameController.h"

const eng::MethodTable* MoveAway_Script::methods() const {
  static const eng::MethodTable table{
      {"Update_Player_Info", &MoveAway_Script::Update_Player_Info},
  };
  return &table;
}

eng::NavMeshAgent* MoveAway_Script::Agent() const {
  if (Self_Health && Self_Health->agent) return Self_Health->agent.get();
  return game_object().get_component<eng::NavMeshAgent>();
}

eng::Animator* MoveAway_Script::Anim() const {
  if (Self_Health && Self_Health->anim) return Self_Health->anim.get();
  return game_object().get_component<eng::Animator>();
}

void MoveAway_Script::start() {
  if (!Self_Health) Self_Health = game_object().get_component<Health_Bar_Decreas>();
  Update_Player_Info("chrt");
  GameController::Player_Updated_Info.add(this, &MoveAway_Script::Update_Player_Info);
}

void MoveAway_Script::on_destroy() {
  // The event is static and can outlast this component, so the handler is taken off here.
  GameController::Player_Updated_Info.remove(this, &MoveAway_Script::Update_Player_Info);
}

void MoveAway_Script::Update_Player_Info(const std::string& name) {
  if (name == "fps" && Fps_Player) player_ = Fps_Player;
  if (name == "chrt" && Character_Player) player_ = Character_Player;
  eng::log::info("nammm_{}", name);
}

void MoveAway_Script::update() {
  eng::NavMeshAgent* agent = Agent();
  if (!isSimpleRun) {
    if (!player_) return;
    const float d = glm::distance(player_->transform().position(), transform().position());
    if (d >= kNoticeDistance) return;
    const bool steady = !Self_Health || Self_Health->getHit_;
    // Between stoppingDistance and a metre beyond it the agent keeps its state. With 10, it goes
    // on below 10 and off above 11 (off only with a Self_Health), so a player at 10.5 does not
    // make it flicker.
    if (d < stoppingDistance && steady) {
      if (agent) agent->set_enabled(true);
    } else {
      if (d > stoppingDistance + 1.0f && Self_Health) {
        if (agent) agent->set_enabled(false);
        if (eng::Animator* a = Anim(); a && a->has_parameter("walk")) a->set_bool("walk", false);
      }
      return;
    }
  }
  if (agent && agent->is_active_and_enabled() && !agent->path_pending() &&
      agent->remaining_distance() < 0.1f)
    RunOn();
}

void MoveAway_Script::RunOn() {
  eng::NavMeshAgent* agent = Agent();
  if (agent) agent->set_speed(AgentSpeed);
  if (eng::Animator* a = Anim(); a && a->has_parameter("walk")) a->set_bool("walk", true);
  const int count = static_cast<int>(points.size());
  if (!isSimpleRun) destPoint = count > 0 ? engine().random().range(0, count) : 0;
  if (count == 0 || !agent) return;
  // The wrap brings any stored index into range, even a negative one: with 4 points, -1 gives (-1
  // + 4) % 4 = 3, and the next is 0.
  destPoint = ((destPoint % count) + count) % count;
  if (points[destPoint]) agent->set_destination(points[destPoint]->transform().position());
  destPoint = (destPoint + 1) % count;
}
