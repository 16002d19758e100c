// The survival hunt as the game ships it: from the main menu's button to
// the survival levels, a card clicked with the mouse, and a chained level
// played to its end by the scripted hunter in the real "Survival" scene
// (its shots, the animals' deaths and reports, the objective handing over)
// until the results screen records the win for the survival levels alone.
#include "content/scenes/survival.h"

#include <gtest/gtest.h>

#include <string>

#include "content/scenes/autoplay.h"
#include "content/scenes/build_list.h"
#include "engine/core/engine.h"
#include "engine/prefs/prefs_store.h"
#include "engine/ui/button.h"
#include "engine/ui/slider.h"
#include "game/animals/Health_Bar_Decreas1.h"
#include "game/flow/GameController.h"
#include "game/flow/LevelCompleteScript.h"
#include "game/flow/Levels_Objectives.h"
#include "game/flow/PrefsKeys.h"
#include "game/flow/SurvivalLevelsManager.h"
#include "game/weapons/ShotTargets.h"
#include "support/engine_fixture.h"
#include "support/sdl_mouse.h"

namespace {

class SurvivalScenes : public ::testing::Test {
 protected:
  SurvivalScenes() {
    content::register_build_scenes(engine);
    // The hunt without the grass and far scenery nobody looks at headless.
    content::SurvivalOptions options;
    options.grass = 0;
    options.scenery = false;
    engine.register_scene("Survival", [options](eng::Scene& s) {
      s.create("Survival");
      content::build_survival(s, options);
    });
  }
  std::string Scene() { return engine.active_scene().name(); }
  // Frames until the scene is `name`, at most `seconds` of game time.
  bool RunUntil(const std::string& name, double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60.0) && Scene() != name; ++i)
      engine.run_frames(1, test::kFrame);
    return Scene() == name;
  }

  eng::Engine engine;
};

TEST_F(SurvivalScenes, TheMainMenuLeadsToTheOpenLevelsAndACardStartsItsHunt) {
  test::SdlMouse mouse{engine};
  engine.prefs().set_int(PrefsKeys::SurvivalUnlocked, 2);
  ASSERT_TRUE(engine.load_scene_now("Home"));
  engine.run_frames(2, test::kFrame);
  mouse.click("SurvivalButton");
  ASSERT_TRUE(RunUntil("SurvivalSelection", 1.0));
  engine.run_frames(2, test::kFrame);
  auto* selection = engine.find_object_of_type<content::SurvivalSelection>();
  ASSERT_NE(selection, nullptr);
  EXPECT_GE(selection->levelCount, 10);
  // A locked card takes no press.
  mouse.click("Level3");
  engine.run_frames(2, test::kFrame);
  EXPECT_EQ(Scene(), "SurvivalSelection");
  mouse.click("Level2");
  ASSERT_TRUE(RunUntil("Survival", 1.0));
  EXPECT_EQ(engine.prefs().get_int(PrefsKeys::SurvivalLevel), 2);
  EXPECT_EQ(engine.prefs().get_int(PrefsKeys::Level), 0);  // the safari's choice untouched
}

TEST_F(SurvivalScenes, AChainedLevelIsHuntedToTheResultsWhichOpenTheNextSurvivalLevel) {
  // Level 3: two gazelles, then the lion the shots drew.
  auto& prefs = engine.prefs();
  prefs.set_int(PrefsKeys::SurvivalLevel, 3);
  prefs.set_int(PrefsKeys::SurvivalUnlocked, 3);
  prefs.set_int(PrefsKeys::unlocking_no_pref, 4);
  prefs.set_int(PrefsKeys::Level, 4);
  prefs.set_int(PrefsKeys::tutorial1, 1);
  ASSERT_TRUE(engine.load_scene_now("Survival"));
  engine.create("AutoHunter").add_component<content::AutoHunter>();
  auto* manager = engine.find_object_of_type<SurvivalLevelsManager>();
  ASSERT_NE(manager, nullptr);
  engine.run_frames(3, test::kFrame);
  ASSERT_NE(manager->levels_objectives(), nullptr);
  Levels_Objectives* first = manager->levels_objectives();
  EXPECT_EQ(first->Target(SurvivalKind::Deer), 2);

  // The first objective met hands over to the lion's.
  for (int i = 0; i < 90 * 60 && manager->levels_objectives() == first; ++i)
    engine.run_frames(1, test::kFrame);
  ASSERT_NE(manager->levels_objectives(), first) << "the gazelles were not hunted";
  EXPECT_EQ(manager->total_Deer_Hunt, 2);
  EXPECT_FALSE(GameController::Instance->LevelWon());
  EXPECT_EQ(manager->levels_objectives()->Target(SurvivalKind::Lion), 1);
  // The lion's objective opens its own dialog, and play goes on after its OK.
  engine.run_frames(2, test::kFrame);
  EXPECT_TRUE(GameController::Instance->ObjectiveDialogue->active_self());
  for (int i = 0; i < 10 * 60 && GameController::Instance->ObjectiveDialogue->active_self(); ++i)
    engine.run_frames(1, test::kFrame);
  EXPECT_FALSE(GameController::Instance->ObjectiveDialogue->active_self());
  EXPECT_TRUE(GameController::Instance->MAinCanvas->active_self());  // the controls are back

  ASSERT_TRUE(RunUntil("LevelComplet", 120.0)) << "the lion was not hunted";
  EXPECT_EQ(prefs.get_string(PrefsKeys::LevelEnd), "complete");
  EXPECT_EQ(prefs.get_string(PrefsKeys::GameMode), "survival");
  engine.run_frames(2, test::kFrame);
  EXPECT_EQ(prefs.get_int(PrefsKeys::SurvivalUnlocked), 4);
  EXPECT_EQ(prefs.get_int(PrefsKeys::unlocking_no_pref), 4);  // no safari level opened
  auto* results = engine.find_object_of_type<LevelCompleteScript>();
  ASSERT_NE(results, nullptr);
  results->RefreshButton_OnClickListener();
  ASSERT_TRUE(RunUntil("Survival", 1.0));
  EXPECT_EQ(prefs.get_int(PrefsKeys::SurvivalLevel), 3);  // retry plays it again
}

TEST_F(SurvivalScenes, RetryFromThePausePlaysTheSurvivalLevelAgain) {
  test::SdlMouse mouse{engine};
  engine.prefs().set_int(PrefsKeys::SurvivalLevel, 2);
  engine.prefs().set_int(PrefsKeys::tutorial1, 1);
  ASSERT_TRUE(engine.load_scene_now("Survival"));
  engine.run_frames(3, test::kFrame);
  GameController* hunt = GameController::Instance;
  ASSERT_NE(hunt, nullptr);
  hunt->ObjectiveDialogueOk_Button_Click();
  engine.run_frames(2, test::kFrame);
  mouse.click("Pause");
  engine.run_frames(2, test::kFrame);
  mouse.click("Retry");
  for (int i = 0; i < 30 && GameController::Instance == hunt; ++i)
    engine.run_frames(1, test::kFrame);
  EXPECT_NE(GameController::Instance, hunt) << "no new hunt";
  EXPECT_EQ(Scene(), "Survival");
}

TEST_F(SurvivalScenes, AShotAtARhinoBringsUpTheSharedPanelAndFiveTakeItDown) {
  // Level 4 keeps a rhino on the shared health panel beside its giraffes.
  engine.prefs().set_int(PrefsKeys::SurvivalLevel, 4);
  engine.prefs().set_int(PrefsKeys::tutorial1, 1);
  ASSERT_TRUE(engine.load_scene_now("Survival"));
  engine.run_frames(3, test::kFrame);
  eng::GameObject* rhino = engine.find("Rhino 1");
  ASSERT_NE(rhino, nullptr);
  auto* health = rhino->get_component<Health_Bar_Decreas1>();
  ASSERT_NE(health, nullptr);
  eng::GameObject* panel = health->CommonHealth.get();
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(panel->active_self());
  // Where the rifle's hit lands on a body of layer 0 (the shot's props).
  ShotTarget* target = nullptr;
  for (const auto& c : rhino->components())
    if (auto* t = dynamic_cast<ShotTarget*>(c.get())) target = t;
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(rhino->layer(), 0);
  target->ApplyDamage(20.0f, {0, 0, 1}, {}, nullptr, true, false);
  EXPECT_TRUE(panel->active_self());
  auto* slider = panel->get_component_in_children<eng::ui::Slider>(true);
  ASSERT_NE(slider, nullptr);
  EXPECT_NEAR(slider->value(), 0.8f, 1e-4f);
  for (int i = 0; i < 4; ++i) target->ApplyDamage(20.0f, {0, 0, 1}, {}, nullptr, true, false);
  EXPECT_FALSE(rhino->compare_tag("Flesh"));  // down: untagged, out of the hunt
  EXPECT_FALSE(panel->active_self());
  // It counts for no objective.
  auto* manager = engine.find_object_of_type<SurvivalLevelsManager>();
  for (int i = 0; i < kSurvivalKindCount; ++i)
    EXPECT_EQ(manager->Kills(static_cast<SurvivalKind>(i)), 0);
}

}  // namespace
