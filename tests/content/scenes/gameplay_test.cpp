// The real "GamePlay" scene, played headless by the scripted hunter to each
// of its endings (with what the screen shows through the sniper's kill
// shots), and the pause menu's ways out.
#include "content/scenes/gameplay.h"

#include <gtest/gtest.h>

#include "content/scenes/autoplay.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/prefs/prefs_store.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "game/animals/Animal.h"
#include "game/flow/GameController.h"
#include "game/flow/PrefsKeys.h"
#include "game/flow/SafariController.h"
#include "game/flow/Timer.h"
#include "game/weapons/Gun.h"
#include "support/hunt_scene.h"

namespace {

class GamePlayScene : public ::testing::Test {
 protected:
  GamePlayScene() {
    test::register_hunt(engine);
    engine.register_scene("Home", [](eng::Scene& s) { s.create("HomeScreen"); });
  }

  void Start(int level, std::optional<content::AutoplayEnding> ending) {
    engine.prefs().set_int(PrefsKeys::Level, level);
    engine.prefs().set_int(PrefsKeys::tutorial1, 1);  // straight to the objective
    engine.load_scene_now("GamePlay");
    if (ending) engine.create("AutoHunter").add_component<content::AutoHunter>().ending = *ending;
  }

  // Plays until the results load or `seconds` of game time pass; returns
  // the game time it took. Quarter-second frames keep long levels quick.
  double PlayToResults(double seconds, double dt = 0.25) {
    double start = engine.time().time();
    while (engine.active_scene().name() != "LevelComplet" && engine.time().time() - start < seconds)
      engine.step(dt);
    return engine.time().time() - start;
  }

  eng::Engine engine;
};

// Frame by frame through a hunt: while a kill shot's flight is on screen
// none of the level's screens (controls, targets and clock, map) is drawn,
// the clock counts on under them unless that shot won the level, and they
// are all back on the first frame of the player's own view.
struct FlightWatch {
  int flights = 0;
  int hidden_faults = 0, clock_faults = 0, return_faults = 0;
  bool shown = false;

  void Look(eng::Engine& engine) {
    Gun* gun = Gun::instance;
    const bool now = gun && gun->NormalCamera && !gun->NormalCamera->enabled();
    std::vector<eng::ui::Canvas*> screens;
    for (const char* name : {"MAinCanvas", "GeneralCanvas", "MiniMapCanvas"})
      if (eng::GameObject* o = engine.find(name))
        screens.push_back(o->get_component<eng::ui::Canvas>());
    if (now) {
      if (!shown) ++flights;
      for (auto* c : screens) hidden_faults += c->enabled();
      SafariController* safari = SafariController::Instance;
      if (safari && !safari->checkForAllTaskCompletion())
        clock_faults += !(Timer::Instance->running() && Timer::Instance->is_active_and_enabled());
    } else if (shown) {
      for (auto* c : screens) return_faults += !c->enabled();
    }
    shown = now;
  }
};

class ScriptedHunt : public GamePlayScene, public ::testing::WithParamInterface<int> {};

// Level 1 wants one gazelle, level 3 two zebras: a kill shot in the middle
// of the hunt and one that ends it.
TEST_P(ScriptedHunt, CompletesTheLevelOnceThroughItsKillShots) {
  const int level = GetParam();
  eng::LogCapture log(eng::LogLevel::Info);
  Start(level, content::AutoplayEnding::Complete);
  FlightWatch watch;
  const double start = engine.time().time();
  while (engine.active_scene().name() != "LevelComplet" && engine.time().time() - start < 90.0) {
    engine.step(1.0 / 30.0);
    if (engine.active_scene().name() == "GamePlay") watch.Look(engine);
  }
  EXPECT_EQ(engine.active_scene().name(), "LevelComplet");
  EXPECT_EQ(engine.prefs().get_string(PrefsKeys::LevelEnd), "complete");
  int wins = 0;
  for (const auto& m : log.messages()) wins += m.text == "Game Completed";
  EXPECT_EQ(wins, 1);
  EXPECT_GE(watch.flights, level == 1 ? 1 : 2);
  EXPECT_EQ(watch.hidden_faults, 0) << "screens drawn over the flight";
  EXPECT_EQ(watch.clock_faults, 0) << "the clock stopped under a flight";
  EXPECT_EQ(watch.return_faults, 0) << "screens missing once the view came back";
}

INSTANTIATE_TEST_SUITE_P(Levels, ScriptedHunt, ::testing::Values(1, 3));

TEST_F(GamePlayScene, EveryOtherEndingReachesTheResultsAsGameOver) {
  struct Case {
    const char* name;
    content::AutoplayEnding ending;
    int level;
    int time_up;
  } cases[] = {
      {"failed", content::AutoplayEnding::Fail, 1, 0},
      // A buffalo grazes 22 m from the start of level 6: standing still, he
      // is killed long before the clock runs out.
      {"death", content::AutoplayEnding::Death, 6, 0},
      {"timed out", content::AutoplayEnding::TimeOut, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine.prefs().set_int(PrefsKeys::timeUp, 0);
    Start(c.level, c.ending);
    PlayToResults(60.0 * 20);
    EXPECT_EQ(engine.active_scene().name(), "LevelComplet");
    EXPECT_EQ(engine.prefs().get_string(PrefsKeys::LevelEnd), "GameOver");
    EXPECT_EQ(engine.prefs().get_int(PrefsKeys::timeUp), c.time_up);
  }
}

TEST_F(GamePlayScene, EveryLevelSetsUpItsTargetsOnTheGround) {
  for (int level = 1; level <= 20; ++level) {
    SCOPED_TRACE(level);
    Start(level, std::nullopt);
    engine.run_frames(3, 1.0 / 60.0);
    GameController::Instance->ObjectiveDialogueOk_Button_Click();
    engine.run_frames(2, 1.0 / 60.0);
    SafariController* safari = SafariController::Instance;
    ASSERT_NE(safari, nullptr);
    ASSERT_NE(safari->selectedLevelInfo, nullptr);
    EXPECT_EQ(safari->selectedLevel, level - 1);
    EXPECT_FALSE(safari->selectedLevelInfo->animalsToKill.empty());
    // Every kill asked for has an animal of its kind to hunt.
    for (const auto& target : safari->selectedLevelInfo->animalsToKill) {
      int present = 0;
      for (const auto& a : safari->spawnedAnimals())
        if (a && a->get_component<Animal>()->animalName == target.animalType) ++present;
      EXPECT_GE(present, target.countOfAnimalsToKill) << to_string(target.animalType);
    }
    EXPECT_TRUE(Timer::Instance->running());
  }
}

TEST_F(GamePlayScene, PauseThenResumeHomeOrRetry) {
  Start(1, std::nullopt);
  engine.run_frames(3, 1.0 / 60.0);
  GameController::Instance->ObjectiveDialogueOk_Button_Click();
  engine.run_frames(2, 1.0 / 60.0);
  GameController::Instance->PauseAction();
  double before = engine.time().time();
  engine.run_frames(60, 1.0 / 60.0);
  EXPECT_LT(engine.time().time() - before, 0.001);  // time all but stands still
  GameController::Instance->Resume();
  EXPECT_FLOAT_EQ(engine.time().time_scale(), 1.0f);

  GameController::Instance->PauseAction();
  GameController::Instance->Refresh();
  engine.step(1.0 / 60.0);
  EXPECT_EQ(engine.active_scene().name(), "GamePlay");
  EXPECT_FLOAT_EQ(engine.time().time_scale(), 1.0f);

  engine.run_frames(3, 1.0 / 60.0);
  GameController::Instance->PauseAction();
  GameController::Instance->LoadHome();
  engine.step(1.0 / 60.0);
  EXPECT_EQ(engine.active_scene().name(), "Home");
}

}  // namespace
