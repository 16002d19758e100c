/*
 * Entering colliders are matched by object name or tag, and a match becomes a change elsewhere: a
 * failed level, children set walking, an animal's movement flag, or a shown indicator. Only the
 * indicator zone keeps something in the preferences, a flag read at start and again on entry.
 * Scene references are tested before use, so an unset one just drops its own step.
 */
#include "game/flow/LevelTriggers.h"

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/prefs/prefs_store.h"
#include "game/animals/Rendom_NevMesh.h"
#include "game/animals/SimpleNavMove.h"
#include "game/flow/GameController.h"
#include "game/flow/PrefsKeys.h"

void CheckPointManager::start() {
  game_ = engine().find_object_of_type<GameController>();
}

void CheckPointManager::on_trigger_enter(eng::Collider& other) {
  if (other.game_object().name() != "FPS Player") return;
  if (is_Start_Move_Childs) start_routine(MoveChilds());
  if (is_Way_End && game_) game_->LevelFailed();
}

eng::Routine CheckPointManager::MoveChilds() {
  co_await eng::wait_seconds(Run_Delay_Time);
  for (eng::GameObject* child : game_object().children()) {
    auto* animator = child->get_component<eng::Animator>();
    // A child without an animator is passed over whole, so its SimpleNavMove is not switched on
    // either.
    if (!animator) continue;
    animator->set_bool("idle", false);
    animator->set_bool("walk", true);
    if (auto* walker = child->get_component<SimpleNavMove>()) walker->set_enabled(true);
  }
}

namespace {
bool IsPlayerOrVehicle(const eng::GameObject& o) {
  return o.compare_tag("Player") || o.compare_tag("Vehicle");
}
}  // namespace

void AreaBoundary::on_trigger_enter(eng::Collider& other) {
  const eng::GameObject& o = other.game_object();
  if (IsPlayerOrVehicle(o)) {
    eng::log::info("collided---");
    if (Object_) Object_->movement = true;
  }
  if (o.compare_tag("Flesh")) eng::log::info("collided-Flesh--");
}

void AreaBoundary::on_trigger_exit(eng::Collider& other) {
  if (!IsPlayerOrVehicle(other.game_object())) return;
  eng::log::info("exit---");
  if (Object_) Object_->movement = false;
}

void InitialTrigger::start() {
  if (engine().prefs().get_int(PrefsKeys::indication_) == 1) game_object().set_active(false);
}

void InitialTrigger::on_trigger_enter(eng::Collider& other) {
  const eng::GameObject& o = other.game_object();
  if (o.name() != "FPS Player" && o.name() != "ThirdPersonController (Player)" &&
      !o.compare_tag("Vehicle"))
    return;
  auto& prefs = engine().prefs();
  // The flag can turn 1 after start() has read it. With two such zones loaded at 0, the first one
  // entered shows its indicator and stores 1; the second then finds 1 and hides its own.
  if (prefs.get_int(PrefsKeys::indication_) == 1) {
    if (Indicator) Indicator->set_active(false);
  } else {
    if (Indicator) Indicator->set_active(true);
    prefs.set_int(PrefsKeys::indication_, 1);
    prefs.flush();
  }
  game_object().set_active(false);
}
