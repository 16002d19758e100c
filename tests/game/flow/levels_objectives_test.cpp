// A survival level's objectives: the chain from one objective object to the
// next and to the level's completion, the counts written up to their
// targets, the panel slots, the introductory activity, and an objective
// that asks for nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/prefs/prefs_store.h"
#include "engine/ui/rect_transform.h"
#include "game/flow/PrefsKeys.h"
#include "tests/game/flow/survival_fixture.h"

namespace {

using K = SurvivalKind;

class Objectives : public test::SurvivalTest {
 protected:
  Objectives() {
    engine.prefs().set_int(PrefsKeys::tutorial1, 1);  // straight to the objective
    engine.prefs().set_int(manager->levelKey, 1);
  }
  bool Completed() { return game->LevelWon(); }
};

TEST_F(Objectives, AChainHandsOverWithTheCountsKeptAndOnlyTheLastCompletes) {
  auto& level = Level(1);
  auto& first = Objective(level, "First", {{K::Deer, 2}});
  auto& second = Objective(level, "Second", {{K::Deer, 3}, {K::Lion, 1}});
  second.game_object().set_active(false);
  first.isNextObjective = &second.game_object();
  frames(2);
  EXPECT_TRUE(level.active_self());
  EXPECT_TRUE(dialog->active_self());  // the first objective's dialog
  EXPECT_EQ(manager->levels_objectives(), &first);

  dialog->set_active(false);  // OK pressed
  Kill("Gazelle");
  Kill("Gazelle");
  EXPECT_FALSE(first.game_object().active_self());
  EXPECT_TRUE(second.game_object().active_self());
  EXPECT_FALSE(Completed());
  frames(1);
  EXPECT_TRUE(dialog->active_self());  // the second one asks for its own OK
  EXPECT_EQ(manager->levels_objectives(), &second);
  EXPECT_EQ(TotalOf(K::Deer), "2");

  // Both of the second's kinds are needed, the deer counted over the whole level.
  Kill("LionSV");
  EXPECT_FALSE(Completed());
  Kill("Gazelle");  // the third deer of the level
  EXPECT_TRUE(Completed());
  EXPECT_TRUE(GameController::Level_End);
}

TEST_F(Objectives, ACountIsWrittenUpToItsTargetAndAKindWithoutOneNever) {
  auto& objective = Objective(Level(1), "Objective", {{K::Lion, 1}, {K::Tiger, 3}});
  frames(2);
  Kill("LionSV");
  Kill("LionSV");
  Kill("Hyena");
  EXPECT_EQ(manager->total_lion_Hunt, 2);
  EXPECT_EQ(TotalOf(K::Lion), "1");  // stops at the target
  EXPECT_EQ(TotalOf(K::Hyena), "");  // not part of it: target -1
  EXPECT_FALSE(Completed());
  (void)objective;
}

TEST_F(Objectives, IconsGoToTheirSlotsAndANoneSlotDoesNotStopTheOthers) {
  Objective(Level(1), "Objective", {{K::Lion, 1}, {K::Deer, 1}, {K::Zebra, 1}},
            {P::lion, P::none, P::deer, P::zebra});
  frames(2);
  auto at = [&](K kind) {
    return Row(kind)->get_component<eng::ui::RectTransform>()->anchored_position.y;
  };
  EXPECT_EQ(at(K::Lion), -40.0f);
  EXPECT_EQ(at(K::Deer), -120.0f);
  EXPECT_EQ(at(K::Zebra), -160.0f);
}

TEST_F(Objectives, TheIntroductoryActivityPlaysItsTimeThenTheDialogOpens) {
  auto& level = Level(1);
  auto& activity = engine.create("Activity", &level);
  auto& after = make("Controls");
  after.set_active(false);
  auto& objective = Objective(level, "Objective", {{K::Deer, 1}});
  objective.Is_Start_Activity = true;
  objective.ExtraActivity = &activity;
  objective.ExtraActivity_H_Canvas = {&after, nullptr};
  objective.Extra_Act_Off_Time = 2.0f;
  frames(2);
  frames(115);  // just short of 2 s + 0.15 s from its start
  EXPECT_FALSE(dialog->active_self());
  EXPECT_TRUE(activity.active_self());
  frames(20);
  EXPECT_TRUE(dialog->active_self());
  EXPECT_FALSE(activity.active_self());
  EXPECT_TRUE(after.active_self());
}

TEST_F(Objectives, AnObjectiveThatAsksNothingIsMetByTheFirstKnownKill) {
  Objective(Level(1), "Objective", {});
  frames(2);
  Kill("Rhino");  // no kind word: no report at all
  EXPECT_FALSE(Completed());
  Kill("Zebra");  // not counted (no target), but reported
  EXPECT_EQ(manager->total_zebra_Hunt, 0);
  EXPECT_TRUE(Completed());
}

TEST_F(Objectives, ALevelWithoutAnyObjectiveOrManagerDoesNotBreak) {
  Level(1);  // nothing in it: the dialog never opens, nothing completes
  auto& stray = make("Stray").add_component<Levels_Objectives>();
  stray.SetTarget(K::Deer, 1);
  std::vector<std::string> errors;
  auto id = eng::Log::instance().add_listener([&](const eng::LogMessage& m) {
    if (m.level == eng::LogLevel::Error) errors.push_back(m.text);
  });
  frames(2);
  eng::Log::instance().remove_listener(id);
  Kill("Gazelle");
  EXPECT_FALSE(dialog->active_self());
  EXPECT_FALSE(Completed());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("no SurvivalLevelsManager"), std::string::npos);
}

TEST_F(Objectives, EveryKillIsLoggedAndTheEndingSaysWhichItWas) {
  auto& level = Level(1);
  auto& first = Objective(level, "First", {{K::Gorilla, 1}});
  auto& second = Objective(level, "Second", {{K::Gorilla, 2}});
  second.game_object().set_active(false);
  first.isNextObjective = &second.game_object();
  frames(2);
  std::vector<std::string> lines;
  auto id =
      eng::Log::instance().add_listener([&](const eng::LogMessage& m) { lines.push_back(m.text); });
  Kill("Gorilla");
  frames(1);
  Kill("Gorilla");
  eng::Log::instance().remove_listener(id);
  auto has = [&](const std::string& text) {
    return std::find(lines.begin(), lines.end(), text) != lines.end();
  };
  EXPECT_TRUE(has("name---Gorilla---counter1"));
  EXPECT_TRUE(has("NExtMsg"));
  EXPECT_TRUE(has("name---Gorilla---counter2"));
  EXPECT_TRUE(has("achieved"));
  EXPECT_TRUE(has("totalst----2-----Targetst----2"));
}

}  // namespace
