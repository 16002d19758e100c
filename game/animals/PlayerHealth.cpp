/*
 * Keeps the player's health in a bar or a slider and runs his death when it falls to kDeadAt. No
 * separate number is stored: the bar's x scale or the slider's value is the health. Each way to
 * die hides the weapons at once, reports the failed level and leaves switching off the object to a
 * routine. PlayerDie does so without looking at the health.
 */
#include "game/animals/PlayerHealth.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/prefs/prefs_store.h"
#include "engine/ui/slider.h"
#include "game/flow/GameController.h"
#include "game/flow/PrefsKeys.h"

const eng::MethodTable* PlayerHealth::methods() const {
  static const eng::MethodTable table{
      {"DecreaseHealth", &PlayerHealth::DecreaseHealth},
      {"DecreaseHealth_by_WildAnimals", &PlayerHealth::DecreaseHealth_by_WildAnimals},
      {"DecreaseHealthNEw", &PlayerHealth::DecreaseHealthNEw},
      {"PlayerDie", &PlayerHealth::PlayerDie},
  };
  return &table;
}

float PlayerHealth::StepForLevel(int level) {
  switch (level) {
    case 1:
    case 2:
    case 5:
      return 0.2f;
    case 3:
    case 4:
      return 0.3f;
    case 6:
    case 7:
      return 0.1f;
    case 8:
    case 9:
    case 10:
      return 0.15f;
    default:
      return 0.0f;
  }
}

void PlayerHealth::SendToLevelManager(const char* message) {
  if (LevelManager)
    LevelManager->send_message(message, {}, eng::MessageOptions::DontRequireReceiver);
}

eng::Routine PlayerHealth::DeactivateLater(double seconds) {
  co_await eng::wait_seconds(seconds);
  game_object().set_active(false);
}

void PlayerHealth::DecreaseHealth() {
  const float step = StepForLevel(engine().prefs().get_int(PrefsKeys::Level, 0));
  // A level without a step makes the blow do nothing.
  if (step <= 0.0f || !PlayerHealthBar) return;
  eng::Transform& bar = PlayerHealthBar->transform();
  glm::vec3 scale = bar.local_scale();
  // The bar itself marks the death, so later blows cannot fail the level again. In level 1 the
  // scale goes 1, 0.8, 0.6, 0.4, 0.2, 0: the fifth blow kills, and a sixth returns here.
  if (!(scale.x > kDeadAt)) return;  // dead already
  scale.x -= step;
  bar.set_local_scale(scale);
  if (scale.x > kDeadAt) return;
  eng::log::info("playerDie");
  if (FPS_Weapons) FPS_Weapons->set_active(false);
  SendToLevelManager("LevelFailed");
  start_routine(DeactivateLater(2.0));
}

void PlayerHealth::DecreaseHealth_by_WildAnimals(float val) {
  // A negative blow would heal, and NaN would spoil the slider's value.
  if (!std::isfinite(val) || val < 0.0f) {
    eng::log::warn("PlayerHealth: a blow of {} refused", val);
    return;
  }
  if (slider_) slider_->set_value(slider_->value() - val);
  // The slider is read again, so the test goes by the value it kept. One_Time_Sound is the
  // once-only mark of this death.
  if (!slider_ || slider_->value() > kDeadAt || !One_Time_Sound) return;
  eng::log::info("playerDie");
  if (FPS_Weapons) FPS_Weapons->set_active(false);
  game_object().send_message("Die", {}, eng::MessageOptions::DontRequireReceiver);
  if (LevelManager)
    if (auto* game = LevelManager->get_component<GameController>()) game->LevelFailed();
  One_Time_Sound = false;
  start_routine(DeactivateLater(2.0));
}

void PlayerHealth::DecreaseHealthNEw(float val) {
  // val is the new health, not a loss, and no death is tested here.
  if (slider_) slider_->set_value(val);
}

void PlayerHealth::PlayerDie() {
  if (FPS_Weapons) FPS_Weapons->set_active(false);
  start_routine(DieLater());
}

eng::Routine PlayerHealth::DieLater() {
  // 1.3 s and 0.7 s add up to the 2 s of the other deaths; the object running this routine is
  // switched off last.
  co_await eng::wait_seconds(1.3);
  SendToLevelManager("LevelFailed");
  co_await eng::wait_seconds(0.7);
  game_object().set_active(false);
}
