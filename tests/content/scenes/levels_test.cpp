// The "Levels" screen of the build, clicked with the mouse through SDL: it
// opens on the tab the showroom's mode button asked for, its tabs switch
// between the career and the free hunts, a locked card takes no click, and
// an open one stores its level (on disk at once) and starts its hunt.
#include "content/scenes/levels.h"

#include <gtest/gtest.h>

#include <string>

#include "content/scenes/autoplay.h"
#include "content/scenes/build_list.h"
#include "content/scenes/survival.h"
#include "engine/core/engine.h"
#include "engine/prefs/prefs_store.h"
#include "engine/ui/button.h"
#include "game/flow/PrefsKeys.h"
#include "game/vehicles/CarSelectionScript.h"
#include "support/engine_fixture.h"
#include "support/sdl_mouse.h"
#include "support/temp_dir.h"

namespace {

class LevelsScreenTest : public ::testing::Test {
 protected:
  LevelsScreenTest() {
    content::register_build_scenes(engine);
    // The survival hunt without the grass and far scenery nobody looks at.
    content::SurvivalOptions options;
    options.grass = 0;
    options.scenery = false;
    engine.register_scene("Survival", [options](eng::Scene& s) {
      s.create("Survival");
      content::build_survival(s, options);
    });
    engine.prefs().set_int(PrefsKeys::unlocking_no_pref, 3);
    engine.prefs().set_int(PrefsKeys::SurvivalUnlocked, 2);
    engine.prefs().flush();
  }
  ~LevelsScreenTest() override { CarSelectionScript::levelsMode = LevelsMode::Career; }

  void Open(LevelsMode mode) {
    CarSelectionScript::levelsMode = mode;
    ASSERT_TRUE(engine.load_scene_now("Levels"));
    engine.run_frames(1, test::kFrame);
  }
  std::string Scene() { return engine.active_scene().name(); }
  bool Shown(const char* name) { return engine.find(name) != nullptr; }
  // What the store holds on disk, as the next start of the game reads it.
  int Kept(std::string_view key) { return eng::PrefsStore::open(dir.path())->get_int(key); }

  test::TempDir dir{"longshot-levels"};
  eng::Engine engine{eng::EngineConfig{.data_dir = dir.path()}};
  test::SdlMouse mouse{engine};
};

TEST_F(LevelsScreenTest, OpensOnTheAskedTabAndTheTabsSwitch) {
  for (LevelsMode mode : {LevelsMode::Career, LevelsMode::Free}) {
    SCOPED_TRACE(static_cast<int>(mode));
    Open(mode);
    const bool career = mode == LevelsMode::Career;
    EXPECT_EQ(Shown("CareerPanel"), career);
    EXPECT_EQ(Shown("FreePanel"), !career);
    mouse.click(career ? "FreeTab" : "CareerTab");
    EXPECT_EQ(Shown("CareerPanel"), !career);
    EXPECT_EQ(Shown("FreePanel"), career);
    EXPECT_EQ(Scene(), "Levels");
  }
  // Every hunt of each tab has its card, the open ones unlocked.
  auto* screen = engine.find_object_of_type<content::LevelsScreen>();
  ASSERT_NE(screen, nullptr);
  ASSERT_EQ(screen->careerLevels.size(), 20u);
  EXPECT_EQ(static_cast<int>(screen->freeLevels.size()), content::survival_level_count());
  for (size_t i = 0; i < 20; ++i)
    EXPECT_EQ(screen->careerLevels[i].levelBtn->child(3)->active_self(), i >= 3) << i + 1;
  for (size_t i = 0; i < screen->freeLevels.size(); ++i)
    EXPECT_EQ(screen->freeLevels[i].levelBtn->child(3)->active_self(), i >= 2) << i + 1;
}

TEST_F(LevelsScreenTest, ALockedCardIsRefusedAndAnOpenOneStartsItsHunt) {
  struct Case {
    LevelsMode mode;
    const char *locked, *open;
    std::string_view key;
    int level;
    const char* hunt;
  } cases[] = {
      {LevelsMode::Career, "Level4", "Level3", PrefsKeys::Level, 3, "GamePlay"},
      {LevelsMode::Free, "FreeLevel3", "FreeLevel2", PrefsKeys::SurvivalLevel, 2, "Survival"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hunt);
    engine.prefs().set_int(PrefsKeys::Level, 1);
    engine.prefs().set_int(PrefsKeys::SurvivalLevel, 1);
    Open(c.mode);
    mouse.click(c.locked);
    engine.run_frames(2, test::kFrame);
    EXPECT_EQ(Scene(), "Levels");
    EXPECT_FALSE(Shown("Loading"));
    EXPECT_EQ(engine.prefs().get_int(c.key), 1);

    mouse.click(c.open);
    EXPECT_EQ(Kept(c.key), c.level);
    EXPECT_EQ(Scene(), c.hunt);
    // The other hunt's choice is left as it was.
    EXPECT_EQ(engine.prefs().get_int(c.key == PrefsKeys::Level ? PrefsKeys::SurvivalLevel
                                                               : PrefsKeys::Level),
              1);
  }
}

TEST_F(LevelsScreenTest, BackLeadsToTheGarageBehindTheLoadingOverlay) {
  Open(LevelsMode::Free);
  ASSERT_TRUE(engine.find("BackButton")->get_component<eng::ui::Button>()->click());
  EXPECT_TRUE(Shown("Loading"));
  engine.run_frames(1, test::kFrame);
  EXPECT_EQ(Scene(), "Garage");
}

// The scripted player of --autoplay, when the walk reaches "Levels", plays
// the newest open hunt of the tab shown, tapping its card where it is drawn.
TEST_F(LevelsScreenTest, TheScriptedPlayerPlaysTheNewestOpenHuntOfTheTabShown) {
  engine.input().set_source(nullptr);  // the scripted fingers of a headless run
  struct Case {
    LevelsMode mode;
    const char* hunt;
    std::string_view key;
    int level;
  } cases[] = {{LevelsMode::Career, "GamePlay", PrefsKeys::Level, 3},
               {LevelsMode::Free, "Survival", PrefsKeys::SurvivalLevel, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hunt);
    Open(c.mode);
    auto& walker = engine.create("FlowWalker").add_component<content::FlowWalker>();
    for (int i = 0; i < 3 * 60 && Scene() == "Levels"; ++i) engine.run_frames(1, test::kFrame);
    EXPECT_EQ(Scene(), c.hunt);
    EXPECT_EQ(engine.prefs().get_int(c.key), c.level);
    EXPECT_FALSE(walker.failed());
    engine.destroy(walker.game_object());
  }
}

}  // namespace
