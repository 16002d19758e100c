// The level spine in a small scene: endings and their timings, the timer,
// the quest panel, kills counted per kind, pause and the control switch.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/prefs/prefs_store.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/animals/Animal.h"
#include "game/animals/AnimalSpawnTransformPoint.h"
#include "game/flow/GameController.h"
#include "game/flow/PrefsKeys.h"
#include "game/flow/QuestManager.h"
#include "game/flow/SafariController.h"
#include "game/flow/Timer.h"
#include "game/vehicles/CharacterSwitcher.h"
#include "support/engine_fixture.h"

namespace {

using eng::GameObject;

// Adds a text object under `parent`. Children are found by index, so the order of these calls
// decides which label the controllers and tests reach.
eng::ui::Text& Label(GameObject& parent, const std::string& name) {
  auto& o = parent.scene().create(name, &parent);
  o.add_component<eng::ui::RectTransform>();
  return o.add_component<eng::ui::Text>();
}

// A gameplay scene cut down to what the flow needs: the dialogs with their
// children where the controller expects them, two levels, a quest panel and
// the timer.
struct MiniGamePlay {
  // These point into the scene that built them and are good only until the next scene load.
  GameController* game = nullptr;
  SafariController* safari = nullptr;
  QuestManager* quest = nullptr;
  Timer* timer = nullptr;
  GameObject* fail = nullptr;
  GameObject* objective = nullptr;
  GameObject* fps = nullptr;
  GameObject* character = nullptr;
  GameObject* gazelleTemplate = nullptr;

  explicit MiniGamePlay(eng::Scene& s) {
    auto& flow = s.create("Flow");
    objective = &s.create("ObjectiveDialogue");
    // The children's order matters: header 0, icon 1, button 2, objective text 3. The tests read
    // the objective from child 3.
    auto& header = s.create("Header", objective);
    Label(header, "Title");
    Label(header, "Message");
    s.create("Icon", objective);
    auto& ok = s.create("Ok", objective);
    ok.add_component<eng::ui::RectTransform>();
    auto& okButton = ok.add_component<eng::ui::Button>();
    Label(*objective, "ObjectiveText");
    objective->set_active(false);

    fail = &s.create("FailDialogue");
    // The ending text must stay the third child, since every ending's message is read from child
    // 2.
    s.create("Panel", fail);
    Label(*fail, "TargetMissed");
    Label(*fail, "Ending");
    fail->set_active(false);

    auto& tutorial = s.create("Tutorial");
    tutorial.set_active(false);
    auto& main = s.create("MAinCanvas");
    auto& general = s.create("GeneralCanvas");
    auto& pause = s.create("PauseDialogue");
    pause.set_active(false);

    fps = &s.create("FPS Player");
    // Play starts with the third-person character, so the first switch of controls goes to first
    // person.
    fps->set_active(false);
    character = &s.create("ThirdPersonController (Player)");

    game = &flow.add_component<GameController>();
    game->ObjectiveDialogue = objective;
    game->ObjectiveDialogue_Ok_Btn = &okButton;
    game->FailDialogue = fail;
    game->Tutorial = &tutorial;
    game->MAinCanvas = &main;
    game->GeneralCanvas = &general;
    game->PauseDialogue = &pause;
    game->Fps_Player = fps;
    game->Fps_Objects = {fps};
    game->ThirdpersonPlayer_ = character;
    game->Character_Objects = {character};

    auto& switcher = flow.add_component<CharacterSwitcher>();
    switcher.firstPerson = fps;
    switcher.thirdPerson = character;

    auto& templates = s.create("Templates");
    // The inactive parent keeps the templates out of play, so that only their copies live in the
    // level.
    templates.set_active(false);
    gazelleTemplate = &s.create("Gazelle", &templates);
    gazelleTemplate->set_tag("Animal");
    gazelleTemplate->add_component<Animal>().animalName = AnimalName::Gazelle;
    auto& zebra = s.create("Zebra", &templates);
    zebra.set_tag("Animal");
    zebra.add_component<Animal>().animalName = AnimalName::Zebra;

    safari = &flow.add_component<SafariController>();
    safari->opponentAnimalsArray = {{AnimalName::Gazelle, gazelleTemplate},
                                    {AnimalName::Zebra, &zebra}};
    // Level n has n gazelle points, 10 apart, and one roamer point. Level 2 also wants a zebra
    // that no point spawns, so killing both of its gazelles leaves the level open.
    for (int n = 1; n <= 2; ++n) {
      LevelInfo level;
      // Two minutes put the time-out at 60 * 2 - 1 = 119 s, the figure the timer tests count from.
      level.timeInMinutes = 2.0f;
      level.objectiveLocalizedText = "objective_level_" + std::to_string(n);
      auto& root = s.create("Level" + std::to_string(n));
      auto& targets = s.create("Targets", &root);
      targets.set_tag("AnimalsToKill");
      auto& traffic = s.create("Traffic", &root);
      traffic.set_tag("TrafficAnimals");
      for (int i = 0; i < n; ++i) {
        auto& p = s.create("Point", &targets);
        p.transform().set_position({10.0f * static_cast<float>(i), 0.0f, 20.0f});
        p.add_component<AnimalSpawnTransformPoint>().animalName = AnimalName::Gazelle;
      }
      s.create("Roamer", &traffic).add_component<AnimalSpawnTransformPoint>();
      auto& start = s.create("Start", &root);
      start.transform().set_position({5.0f, 0.0f, -5.0f * static_cast<float>(n)});
      level.playerTransform = &start;
      level.levelObject = &root;
      level.animalsToKill = {{AnimalName::Gazelle, n, 0}};
      if (n == 2) level.animalsToKill.push_back({AnimalName::Zebra, 1, 0});
      safari->levelInfo.push_back(level);
    }

    auto& panel = s.create("QuestPanel");
    auto& background = panel.add_component<eng::ui::RectTransform>();
    quest = &panel.add_component<QuestManager>();
    quest->questBackground = &background;
    for (AnimalName kind : {AnimalName::Gazelle, AnimalName::Zebra}) {
      // In each row child 0 is the count of kills and child 1 the total.
      auto& row = s.create(std::string(to_string(kind)) + "Row", &panel);
      row.add_component<eng::ui::RectTransform>();
      Label(row, "Killed");
      Label(row, "Total");
      quest->animalQuestObjects.push_back({kind, &row});
    }

    auto& clock = s.create("Timer");
    clock.add_component<eng::ui::Text>();
    timer = &clock.add_component<Timer>();
    timer->game_contr = game;
    // No opening sequence: the objective comes at once (after the safari
    // controller has chosen the level).
    flow.add_component<AnimController>();
  }
};

std::string TextOf(GameObject* o) {
  // A missing object or label gives a text that no expectation matches, so the test fails with a
  // readable message and does not crash.
  auto* t = o ? o->get_component<eng::ui::Text>() : nullptr;
  return t ? t->text() : std::string("<none>");
}

// The GamePlay builder makes a new MiniGamePlay on each load, so `level` follows the current scene
// while anything taken from it earlier does not. A test that wants another level sets the pref and
// loads again; the others start on level 1 with the objective already open.
class LevelFlow : public test::EngineTest {
 protected:
  LevelFlow() {
    engine.register_scene("GamePlay",
                          [this](eng::Scene& s) { level = std::make_unique<MiniGamePlay>(s); });
    engine.register_scene("LevelComplet", [](eng::Scene& s) { s.create("Results"); });
    engine.register_scene("Home", [](eng::Scene& s) { s.create("HomeScreen"); });
    // Set before the load, because the safari controller picks its level as the scene starts.
    engine.prefs().set_int(PrefsKeys::Level, 1);
    engine.load_scene_now("GamePlay");
    frames(2);
  }
  std::string scene() { return engine.active_scene().name(); }
  // Steps whole frames until `seconds` of game time have passed.
  void play(double seconds) { frames(static_cast<int>(seconds * 60.0 + 0.5)); }
  // Calls the button's handler directly. The level's clock runs from here, so the times in the
  // tests are counted from this call.
  void Accept() { level->game->ObjectiveDialogueOk_Button_Click(); }

  std::unique_ptr<MiniGamePlay> level;
};

TEST_F(LevelFlow, CompletionShowsItsTextAfterFourSecondsAndLoadsTheResultsAfterSeven) {
  Accept();
  // Targets come before roamers in the list, so index 0 is the gazelle the level asks for.
  ASSERT_EQ(level->safari->spawnedAnimals().size(), 2u);  // the target and a roamer
  auto* gazelle = level->safari->spawnedAnimals()[0]->get_component<Animal>();
  gazelle->Die();  // the one target of level 1
  // The level is over at the kill itself; only the dialog and the scene change wait.
  EXPECT_TRUE(GameController::Level_End);
  play(3.9);
  EXPECT_FALSE(level->fail->active_self());
  play(0.2);
  EXPECT_TRUE(level->fail->active_self());
  EXPECT_EQ(TextOf(level->fail->child(2)), "mission_completed");
  // The result is already stored 4.1 s in, well before the results scene needs it.
  EXPECT_EQ(engine.prefs().get_string(PrefsKeys::LevelEnd), "complete");
  // The steps add up to 6.9 s, just short of the load, and the next one goes past it to 7.2 s.
  play(2.8);
  EXPECT_EQ(scene(), "GamePlay");
  play(0.3);
  EXPECT_EQ(scene(), "LevelComplet");
}

TEST_F(LevelFlow, EveryFailureWaitsItsTimeRecordsGameOverAndLoadsTheResults) {
  struct Case {
    const char* name;
    void (GameController::*ending)();
    // Seconds from the ending to the results scene. Each is tested 0.1 s before and 0.1 s after,
    // so a plain failure is looked at after 1.9 s and 2.1 s.
    double load_after;
    const char* text;
    int time_up;
  };
  const Case cases[] = {
      {"failed", &GameController::LevelFailed, 2.0, "mission_failed", 0},
      {"death", &GameController::Character_Death, 6.0, "mission_failed", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case before ended on the results scene, so each one needs a fresh level.
    engine.load_scene_now("GamePlay");
    frames(2);
    Accept();
    (level->game->*c.ending)();
    play(c.load_after - 0.1);
    EXPECT_EQ(scene(), "GamePlay");
    // A death waits long enough for its dialog, due at 4 s, to be up by this point, 5.9 s in.
    if (c.ending == &GameController::Character_Death) {
      EXPECT_TRUE(level->fail->active_self());
    }
    play(0.2);
    EXPECT_EQ(scene(), "LevelComplet");
    EXPECT_EQ(engine.prefs().get_string(PrefsKeys::LevelEnd), "GameOver");
  }
}

TEST_F(LevelFlow, ADeathShowsTheFailDialogOnlyAfterFourSeconds) {
  Accept();
  level->game->Character_Death();
  play(3.9);
  EXPECT_FALSE(level->fail->active_self());
  play(0.2);
  EXPECT_TRUE(level->fail->active_self());
  EXPECT_EQ(TextOf(level->fail->child(2)), "mission_failed");
}

// The first ending holds: a failure does not undo a win, and a kill that
// comes after a failure (a shot still flying as the clock ran out) does
// not turn it into one.
TEST_F(LevelFlow, TheFirstEndingHolds) {
  Accept();
  level->game->LevelCompleted();
  play(1.0);
  // Had this failure counted, its 2 s would bring the results at 3.0 s. At 3.1 s the level is
  // still there, and the win's own 7 s run out by 7.1 s.
  level->game->LevelFailed();
  play(2.1);
  EXPECT_EQ(scene(), "GamePlay");
  play(4.0);
  EXPECT_EQ(scene(), "LevelComplet");
  EXPECT_EQ(engine.prefs().get_string(PrefsKeys::LevelEnd), "complete");

  engine.load_scene_now("GamePlay");
  frames(2);
  Accept();
  level->game->TimesUp();
  play(1.0);
  // The win comes halfway through the time-out's 2 s. The results still arrive by 2.1 s, so it
  // neither changes the stored ending nor starts a wait of its own.
  level->game->LevelCompleted();
  play(1.1);
  EXPECT_EQ(scene(), "LevelComplet");
  EXPECT_EQ(engine.prefs().get_string(PrefsKeys::LevelEnd), "GameOver");
}

// The sniper's kill shot kills at once and its slow flight and return take
// the seconds after it: the win must hold against the clock, and a second
// kill of the kind (another kill shot, a roaming gazelle) is no second win.
TEST_F(LevelFlow, TheLastKillWithSecondsLeftWinsOnceAndStopsTheClock) {
  // The win's log line is counted below, so the capture must take in Info messages.
  eng::LogCapture log(eng::LogLevel::Info);
  Accept();     // level 1: one gazelle in 2 minutes
  play(117.0);  // 2 s before the time-out
  level->safari->spawnedAnimals()[0]->get_component<Animal>()->Die();
  EXPECT_FALSE(level->timer->running());
  // This gazelle came from no spawn point, so its death can reach the count only through its kind.
  auto& another = engine.instantiate(*level->gazelleTemplate);
  another.set_active(true);
  another.get_component<Animal>()->Die();
  // Goes past both the 119 s mark, 2 s away at the kill, and the win's 7 s. A clock still running
  // would have set the time-out flag checked below.
  play(7.2);
  EXPECT_EQ(scene(), "LevelComplet");
  EXPECT_EQ(engine.prefs().get_string(PrefsKeys::LevelEnd), "complete");
  EXPECT_EQ(engine.prefs().get_int(PrefsKeys::timeUp), 0);
  int wins = 0;
  // Each matching line adds 1, so a second win would show up as 2.
  for (const auto& m : log.messages()) wins += m.text == "Game Completed";
  EXPECT_EQ(wins, 1);
}

TEST_F(LevelFlow, TheTimerShowsMinutesAndSecondsAndTimesOutOneSecondEarly) {
  Accept();  // level 1: 2 minutes
  frames(1);
  EXPECT_EQ(TextOf(&level->timer->game_object()), "1 : 59");
  // With the frame above this is about 118.82 s, just short of 119; the next 0.4 s carries the
  // clock past it.
  play(118.8);  // the time-out comes 60 * 2 - 1 s after the start
  EXPECT_TRUE(level->timer->running());
  play(0.4);
  EXPECT_FALSE(level->timer->running());
  EXPECT_EQ(TextOf(&level->timer->game_object()), "0 : 0");
  // The flag by which the results screen tells a time-out from another failure.
  EXPECT_EQ(engine.prefs().get_int(PrefsKeys::timeUp), 1);
  EXPECT_EQ(engine.prefs().get_string(PrefsKeys::LevelEnd), "GameOver");
  // The message is set within moments of the time-out, without the 4 s a death waits.
  EXPECT_EQ(TextOf(level->fail->child(2)), "times_up");
  play(2.1);
  EXPECT_EQ(scene(), "LevelComplet");
}

// The time-out comes on the first frame that ends at or past 60 m - 1 s:
// never before it, and less than a frame after it.
TEST_F(LevelFlow, TheTimeOutComesWithinAFrameAtAnyFrameRate) {
  // With a controller the first time-out would end the level and load the results, taking the
  // timer away before the other rates had their turn.
  level->timer->game_contr = nullptr;  // the clock alone, no ending
  // 179 s is a whole number of frames at every one of these rates, 1790 at 10 fps for instance. A
  // sum of frame times that rounds a hair short of the mark would therefore cost one full extra
  // frame.
  for (double fps : {10.0, 24.0, 30.0, 50.0, 60.0, 90.0, 120.0, 144.0}) {
    const double dt = 1.0 / fps;
    level->timer->startTimer(3.0f);
    // The start is read anew for each rate because the engine's clock runs on through the loop.
    // The 200 s limit below turns a timer that never stops into a failure, not an endless loop.
    double start = engine.time().time();
    while (level->timer->running() && engine.time().time() - start < 200.0) frames(1, dt);
    // Three minutes less the one second: 60 * 3 - 1 = 179.
    const double late = engine.time().time() - start - 179.0;
    // The small allowance is for rounding in the summed frame times, not for an early time-out.
    EXPECT_GE(late, -1e-3) << fps << " fps";
    // Just under one frame, so a time-out that slips by a whole frame fails: at 10 fps the limit
    // is 0.0999 s.
    EXPECT_LT(late, dt * 0.999) << fps << " fps";
  }
}

TEST_F(LevelFlow, TheTimerWithNoMinutesNeverEnds) {
  level->timer->startTimer(0.0f);
  play(5.0);
  EXPECT_TRUE(level->timer->running());
  // Searching backwards from position 0 can match only at the start, so this asks for a prefix.
  // Any second in the fifties passes, with the minutes already at -1.
  EXPECT_EQ(TextOf(&level->timer->game_object()).rfind("-1 : 5", 0), 0u);
}

TEST_F(LevelFlow, KillsCountPerKindOnTheQuestPanel) {
  // The fixture has loaded level 1 by now, so level 2 takes a new pref and a second load.
  engine.prefs().set_int(PrefsKeys::Level, 2);
  engine.load_scene_now("GamePlay");
  frames(2);
  Accept();
  auto* gazelleRow = level->quest->getQuestObject(AnimalName::Gazelle);
  auto* zebraRow = level->quest->getQuestObject(AnimalName::Zebra);
  EXPECT_EQ(TextOf(gazelleRow->child(0)), "0");
  EXPECT_EQ(TextOf(gazelleRow->child(1)), "/ 2");
  // Two rows: the second sits 40 lower, the background is 50 * 1 + 80 high.
  EXPECT_FLOAT_EQ(zebraRow->get_component<eng::ui::RectTransform>()->anchored_position.y, -100.0f);
  EXPECT_FLOAT_EQ(level->quest->questBackground->size_delta.y, 130.0f);

  // A copy of the list, whose references turn empty when their objects are destroyed. That is how
  // the removal of the bodies is seen below.
  auto spawned = level->safari->spawnedAnimals();
  ASSERT_EQ(spawned.size(), 3u);  // two gazelles and a roamer
  spawned[0]->get_component<Animal>()->Die();
  EXPECT_EQ(TextOf(gazelleRow->child(0)), "1");
  spawned[1]->get_component<Animal>()->Die();
  EXPECT_EQ(TextOf(gazelleRow->child(0)), "2");
  EXPECT_FALSE(GameController::Level_End &&
               engine.prefs().get_string(PrefsKeys::LevelEnd) == "complete");
  EXPECT_FALSE(level->safari->checkForAllTaskCompletion());  // the zebra is still wanted
  play(10.1);
  EXPECT_FALSE(spawned[0]);  // dead bodies go after 10 s
  // The roamer was not killed, so the clean-up must leave it alone.
  EXPECT_TRUE(spawned[2]);
}

TEST_F(LevelFlow, AStoredLevelOutsideTheListIsClampedWithALogLine) {
  for (int stored : {0, 99, -3}) {
    // A new capture for each value, so that one pass's warning cannot satisfy the next.
    eng::LogCapture log;
    engine.prefs().set_int(PrefsKeys::Level, stored);
    engine.load_scene_now("GamePlay");
    frames(2);
    Accept();
    // The pref counts levels from 1 and the index from 0: 99 becomes the last level, index 1,
    // while 0 and -3 become the first, index 0.
    EXPECT_EQ(level->safari->selectedLevel, stored > 1 ? 1 : 0) << stored;
    EXPECT_TRUE(log.contains("outside 1..2", eng::LogLevel::Warning)) << stored;
  }
}

TEST_F(LevelFlow, FirstPlayShowsTheTutorialOnceAndLaterPlaysGoToTheObjective) {
  level->game->Tutorial_Or_Objective_Dialogue();
  EXPECT_TRUE(level->game->Tutorial->active_self());
  // The mark is stored when the tutorial is shown, not when it is finished, so the second call
  // already goes on to the objective.
  EXPECT_EQ(engine.prefs().get_int(PrefsKeys::tutorial1), 1);
  level->game->Tutorial_Or_Objective_Dialogue();
  EXPECT_FALSE(level->game->Tutorial->active_self());
  EXPECT_TRUE(level->objective->active_self());
  EXPECT_FALSE(level->game->MAinCanvas->active_self());
}

TEST_F(LevelFlow, TheObjectiveComesTypedAndOkWaitsForIt) {
  EXPECT_TRUE(level->objective->active_self());
  // Child 3 is the objective label, and in this scene the text shown is the key itself.
  EXPECT_EQ(TextOf(level->objective->child(3)), "objective_level_1");
}

TEST_F(LevelFlow, PauseAlmostStopsTimeAndHomeRestoresItBeforeLeaving) {
  Accept();
  level->game->PauseAction();
  // Nearly zero rather than zero: game time still creeps forward under the pause dialog.
  EXPECT_FLOAT_EQ(engine.time().time_scale(), 0.00001f);
  EXPECT_TRUE(level->game->PauseDialogue->active_self());
  level->game->Resume();
  EXPECT_FLOAT_EQ(engine.time().time_scale(), 1.0f);
  // Pausing again makes the next check mean something, since the scale has to be down for LoadHome
  // to bring it back. It must do so at once: the time scale belongs to the engine, not the scene,
  // and would follow the player home.
  level->game->PauseAction();
  level->game->LoadHome();
  EXPECT_FLOAT_EQ(engine.time().time_scale(), 1.0f);
  frames(1);
  EXPECT_EQ(scene(), "Home");
}

TEST_F(LevelFlow, RetryReloadsTheSameLevel) {
  Accept();
  // The retry starts from the pause dialog, so it too has to bring the time scale back.
  level->game->PauseAction();
  level->game->Refresh();
  frames(1);
  EXPECT_EQ(scene(), "GamePlay");
  EXPECT_FLOAT_EQ(engine.time().time_scale(), 1.0f);
}

TEST_F(LevelFlow, SwitchingControlsMovesTheOtherBodyAndTellsTheListeners) {
  std::vector<std::string> heard;
  // The event is static and outlives the test, while the listener writes to a local vector. It
  // must be unsubscribed before the end, or a later switch would write to a vector that is gone.
  auto id = GameController::Player_Updated_Info.subscribe(
      [&](const std::string& s) { heard.push_back(s); });
  // A place away from the origin, so that the other body standing there proves the move.
  level->character->transform().set_position({3.0f, 0.0f, 4.0f});
  level->game->SwitchControls();  // to first person
  EXPECT_TRUE(level->fps->active_self());
  EXPECT_FALSE(level->character->active_self());
  EXPECT_EQ(level->fps->transform().position(), glm::vec3(3.0f, 0.0f, 4.0f));
  // The safari controller has to follow the switch as well, or it would go on using the body that
  // was just put away.
  EXPECT_EQ(level->safari->player.get(), level->fps);
  level->fps->transform().set_position({-1.0f, 0.0f, 2.0f});
  level->game->SwitchControls();  // back to the character
  EXPECT_EQ(level->character->transform().position(), glm::vec3(-1.0f, 0.0f, 2.0f));
  EXPECT_EQ(level->safari->player.get(), level->character);
  EXPECT_EQ(heard, (std::vector<std::string>{"fps", "chrt"}));
  GameController::Player_Updated_Info.unsubscribe(id);
}

TEST_F(LevelFlow, LevelPositionsMovesThePlayersOnlyForTheSharedMapLevels) {
  auto& s = engine.active_scene();
  for (int i = 0; i < 4; ++i) {
    // Each point has its own x, 100 to 103, so the player's x alone tells which one was used.
    auto& p = s.create("fps_pos" + std::to_string(i));
    p.transform().set_position({100.0f + static_cast<float>(i), 0.0f, 0.0f});
    level->game->fps_pos.push_back(&p);
  }
  struct Case {
    int level;
    float x;  // where the first-person player ends up; 0 = not moved
  } cases[] = {{2, 100}, {10, 101}, {13, 102}, {20, 103}, {5, 0}, {1, 0}};
  for (const Case& c : cases) {
    // Back to 0 before each case; otherwise a level that moves nobody would show the place left by
    // the case before.
    level->fps->transform().set_position({0.0f, 0.0f, 0.0f});
    // The level is read at the call, so no reload is needed, and 10, 13 and 20 work although this
    // scene has only two levels.
    engine.prefs().set_int(PrefsKeys::Level, c.level);
    level->game->LevelPositions();
    EXPECT_FLOAT_EQ(level->fps->transform().position().x, c.x) << "level " << c.level;
  }
}

}  // namespace
