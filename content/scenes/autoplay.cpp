#include "content/scenes/autoplay.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/prefs/prefs_store.h"
#include "engine/ui/button.h"
#include "engine/ui/toggle.h"
#include "game/animals/Animal.h"
#include "game/flow/GameController.h"
#include "game/flow/PrefsKeys.h"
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
    // The first hunt on a fresh install opens on the tutorial.
    if (game->Tutorial && game->Tutorial->active_in_hierarchy()) {
      if (shown_at_ < 0.0) shown_at_ = now;
      if (now - shown_at_ < accept_after) return;
      eng::log::info("autoplay: tutorial read");
      game->Toturial_Ok_Butten();
      shown_at_ = -1.0;
      return;
    }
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

namespace content {

void FlowWalker::awake() {
  engine().keep_across_loads(game_object());
}

void FlowWalker::update() {
  if (finished_) return;
  const std::string& name = engine().active_scene().name();
  double now = engine().time().unscaled_time();
  if (name != scene_) {
    scene_ = name;
    entered_ = now;
    acted_ = false;
    if (name == "GamePlay") {
      ++hunts_;
      if (hunts_ == 1) engine().create("AutoHunter").add_component<AutoHunter>().ending = ending;
    }
  }
  if (now - entered_ < dwell) return;
  if (name == "GamePlay") {
    if (hunts_ > 1)
      Finish(true, fmt::format("level {} begins", engine().prefs().get_int(PrefsKeys::Level)));
    return;
  }
  if (!acted_) {
    acted_ = true;
    Act(name);
  } else if (now - entered_ > stuck_after) {
    Finish(false, fmt::format("stuck on {}", name));
  }
}

bool FlowWalker::Press(std::string_view object_name) {
  eng::GameObject* o = engine().find(object_name);
  auto* button = o ? o->get_component<eng::ui::Button>() : nullptr;
  if (!button || !button->click()) {
    eng::log::error("autoplay: cannot press {}", object_name);
    return false;
  }
  eng::log::info("autoplay: pressed {}", object_name);
  return true;
}

void FlowWalker::Act(const std::string& scene) {
  if (scene == "StartUp" || scene == "Splash") {
    if (scene == "Splash") engine().load_scene("Home");
    acted_ = false;  // the start-up screen moves on by itself
    return;
  }
  if (scene == "Home" || scene == "MAinMenu") {
    Press("PlayButton");
  } else if (scene == "LevelSelection2") {
    // The newest open level, turning pages until its card shows.
    int level = std::max(1, engine().prefs().get_int(PrefsKeys::unlocking_no_pref));
    std::string card = "Level" + std::to_string(level);
    for (int page = 0; page < 3 && !engine().find(card); ++page) Press("BottomButton");
    eng::GameObject* o = engine().find(card);
    auto* toggle = o ? o->get_component<eng::ui::Toggle>() : nullptr;
    if (toggle && !toggle->is_on()) toggle->click();
    eng::log::info("autoplay: chose level {} (Level {})", level,
                   engine().prefs().get_int(PrefsKeys::Level));
    Press("NextButton");
  } else if (scene == "Garage" || scene == "CarChooseScene" || scene == "Levels") {
    Press("ContinueButton");
  } else if (scene == "LevelComplet") {
    if (eng::GameObject* rate = engine().find("RateDialog")) {
      (void)rate;
      Press("NoButton");
    }
    bool won = engine().prefs().get_string(PrefsKeys::LevelEnd) == PrefsKeys::LevelEndComplete;
    Press(won ? "NextButton" : "RefreshButton");
  } else {
    Finish(false, fmt::format("no way on from {}", scene));
  }
}

void FlowWalker::Finish(bool ok, std::string why) {
  finished_ = true;
  failed_ = !ok;
  if (ok)
    eng::log::info("autoplay: {}", why);
  else
    eng::log::error("autoplay: {}", why);
}

}  // namespace content
