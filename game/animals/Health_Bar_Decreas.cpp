/*
 * Lowers an animal's slider per hit and turns what is left into a hit reaction, a death, or both.
 * Both HealthStatus forms end in React, which starts the timed routines: HitReaction gives back
 * the agent and the two reaction flags in steps, and Removal takes the body away. isDie links
 * them, closing HealthStatus to further hits and keeping HitReaction from waking a dead animal's
 * agent.
 */
#include "game/animals/Health_Bar_Decreas.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/ui/canvas.h"
#include "engine/ui/slider.h"
#include "game/animals/MoveAway_Script.h"
#include "game/animals/Rendom_NevMesh.h"
#include "game/animals/SurvivalReports.h"

const eng::MethodTable* Health_Bar_Decreas::methods() const {
  // Two overloads share the name; the cast picks the one without an argument.
  static const eng::MethodTable table{
      {"HealthStatus",
       static_cast<void (Health_Bar_Decreas::*)()>(&Health_Bar_Decreas::HealthStatus)},
  };
  return &table;
}

void Health_Bar_Decreas::awake() {
  if (!anim) anim = game_object().get_component<eng::Animator>();
  if (!agent) agent = game_object().get_component<eng::NavMeshAgent>();
  if (!random_Nav) random_Nav = game_object().get_component<Rendom_NevMesh>();
  if (!move_away) move_away = game_object().get_component<MoveAway_Script>();
}

void Health_Bar_Decreas::start() {
  // The survival controller may wake after the animals.
  if (!Survival_levelsManager)
    Survival_levelsManager = engine().find_object_of_type<SurvivalReports>();
}

void Health_Bar_Decreas::HealthStatus() {
  HealthStatus(hitDamage);
}

void Health_Bar_Decreas::HealthStatus(float barDamage) {
  if (isDie) return;
  if (!std::isfinite(barDamage) || barDamage < 0.0f) {
    eng::log::warn("'{}': a hit taking {} of the health bar ignored", game_object().name(),
                   barDamage);
    return;
  }
  if (slider_bar) slider_bar->set_value(slider_bar->value() - barDamage);
  React();
}

void Health_Bar_Decreas::React() {
  // With the default 1 s reaction, a hit at 0 s gets getHit_ back at 1 s and getHit_Status at 3 s;
  // hits in between still lower the bar but start no second reaction.
  if (anim && getHit_ && getHit_Status) {
    anim->set_bool("walk", false);
    anim->set_bool("getHit", true);
    if (agent) agent->set_enabled(false);
    start_routine(HitReaction());
    if (Survival_levelsManager) Survival_levelsManager->Play_Get_HitSound(ObjectName);
    getHit_ = false;
    getHit_Status = false;
  }
  // With no bar there is nothing to run out.
  if (!slider_bar || slider_bar->value() >= kDeathValue) return;
  // A full bar of 1 falls by the default 0.25 to 0.75, 0.5 and 0.25; the fourth hit leaves 0,
  // below 0.05, and gets here.
  if (random_Nav) random_Nav->set_enabled(false);
  if (auto* bar = game_object().get_component_in_children<eng::ui::Canvas>())
    bar->set_enabled(false);
  if (agent) agent->set_enabled(false);
  if (anim) anim->set_trigger("death");
  if (move_away) {
    engine().destroy(*move_away);
    move_away = nullptr;
  }
  if (Survival_levelsManager) {
    Survival_levelsManager->Update_Hunting_Status(game_object().name());
    Survival_levelsManager->Play_DeathSound(ObjectName);
  }
  start_routine(Removal());
  isDie = true;
}

eng::Routine Health_Bar_Decreas::HitReaction() {
  co_await eng::wait_seconds(Get_Hit_Duration);
  if (anim) anim->set_bool("getHit", false);
  // A body that died meanwhile stays down.
  if (agent && !isDie) agent->set_enabled(true);
  getHit_ = true;
  co_await eng::wait_seconds(2.0);
  getHit_Status = true;
}

eng::Routine Health_Bar_Decreas::Removal() {
  co_await eng::wait_seconds(2.0);
  engine().destroy(game_object(), 5.0);
}
