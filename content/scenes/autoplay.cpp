#include "content/scenes/autoplay.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "game/animals/Animal.h"
#include "game/flow/GameController.h"
#include "game/flow/SafariController.h"

namespace content {

std::optional<AutoplayEnding> autoplay_ending_from_string(std::string_view text) {
  if (text == "complete" || text.empty()) return AutoplayEnding::Complete;
  if (text == "timeout") return AutoplayEnding::TimeOut;
  if (text == "fail") return AutoplayEnding::Fail;
  if (text == "death") return AutoplayEnding::Death;
  return std::nullopt;
}

void AutoHunter::update() {
  GameController* game = GameController::Instance;
  if (!game) return;
  double now = engine().time().time();
  if (!accepted_) {
    bool up = game->ObjectiveDialogue && game->ObjectiveDialogue->active_in_hierarchy();
    if (!up) return;
    if (shown_at_ < 0.0) shown_at_ = now;
    if (now - shown_at_ < accept_after) return;
    if (!game->ObjectiveDialogue_Ok_Btn || !game->ObjectiveDialogue_Ok_Btn->click()) return;
    accepted_ = true;
    eng::log::info("autoplay: objective accepted");
    next_step_ = now + (ending == AutoplayEnding::Complete ? kill_interval : give_up_after);
    return;
  }
  if (now < next_step_) return;
  switch (ending) {
    case AutoplayEnding::Complete:
      KillNextTarget();
      next_step_ = now + kill_interval;
      break;
    case AutoplayEnding::TimeOut:
      next_step_ = 1e300;  // waits for the clock
      break;
    case AutoplayEnding::Fail:
      eng::log::info("autoplay: giving up");
      game->LevelFailed();
      next_step_ = 1e300;
      break;
    case AutoplayEnding::Death:
      eng::log::info("autoplay: the character dies");
      game->Character_Death();
      next_step_ = 1e300;
      break;
  }
}

void AutoHunter::KillNextTarget() {
  SafariController* safari = SafariController::Instance;
  if (!safari || !safari->selectedLevelInfo) return;
  for (const auto& target : safari->selectedLevelInfo->animalsToKill) {
    if (target.countOfAnimalsToKill <= 0) continue;
    for (const auto& spawned : safari->spawnedAnimals()) {
      auto* animal = spawned ? spawned->get_component<Animal>() : nullptr;
      if (!animal || animal->death() || animal->animalName != target.animalType) continue;
      eng::log::info("autoplay: {} down", to_string(animal->animalName));
      animal->Die();
      return;
    }
  }
}

}  // namespace content
