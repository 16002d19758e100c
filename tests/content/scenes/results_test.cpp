// The results screen of the build, "LevelComplet", as the hunt (or
// --scene) opens it: what an ending it does not know shows, the rate-us
// question standing over the results, and Next going on to the level after
// the one won.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "content/audio/sounds.h"
#include "content/scenes/build_list.h"
#include "content/scenes/survival.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/prefs/prefs_store.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/layout.h"
#include "engine/ui/toggle.h"
#include "game/flow/LevelCompleteScript.h"
#include "game/flow/MissionSelection.h"
#include "game/flow/PrefsKeys.h"
#include "support/engine_fixture.h"
#include "support/sdl_mouse.h"

namespace {

class ResultsScreen : public ::testing::Test {
 protected:
  ResultsScreen() {
    content::register_build_scenes(engine);
    // The survival hunt without the grass and far scenery nobody looks at.
    content::SurvivalOptions options;
    options.grass = 0;
    options.scenery = false;
    engine.register_scene("Survival", [options](eng::Scene& s) {
      s.create("Survival");
      content::build_survival(s, options);
    });
  }

  void Open() {
    ASSERT_TRUE(engine.load_scene_now("LevelComplet"));
    engine.run_frames(1, test::kFrame);
  }
  void OpenAskingForARating() {
    engine.prefs().set_string(PrefsKeys::LevelEnd, PrefsKeys::LevelEndComplete);
    engine.prefs().set_int(PrefsKeys::Level, 3);
    engine.prefs().set_int(PrefsKeys::RateUsDialogCount, 1);  // the second win asks
    Open();
  }
  bool Shown(const char* name) const { return engine.find(name) != nullptr; }
  std::string Scene() { return engine.active_scene().name(); }
  // The results of `level` of the safari, won or lost, with `unlocked`
  // levels open before them (and no rating asked for).
  void Ended(bool won, int level, int unlocked) {
    auto& prefs = engine.prefs();
    prefs.set_string(PrefsKeys::GameMode, PrefsKeys::GameModeSafari);
    prefs.set_string(PrefsKeys::LevelEnd,
                     won ? PrefsKeys::LevelEndComplete : PrefsKeys::LevelEndGameOver);
    prefs.set_int(PrefsKeys::Level, level);
    prefs.set_int(PrefsKeys::unlocking_no_pref, unlocked);
    prefs.set_int(PrefsKeys::RateUsDialogCount, 0);
    Open();
  }
  // The level the level selection shows chosen: its toggle the only one on,
  // its card on the page shown, its picture the big one; 0 when that is
  // not so.
  int ChosenOnTheLevelSelection() {
    auto* selection = engine.find_object_of_type<MissionSelection>();
    if (!selection) return 0;
    int chosen = 0;
    for (size_t i = 0; i < selection->levelObjects.size(); ++i)
      if (selection->levelObjects[i].levelBtn->get_component<eng::ui::Toggle>()->is_on()) {
        if (chosen) return 0;
        chosen = static_cast<int>(i) + 1;
      }
    if (!chosen || !Shown(("Level" + std::to_string(chosen)).c_str())) return 0;
    if (selection->levelImage->sprite != selection->levelObjects[chosen - 1].levelImage) return 0;
    return chosen;
  }

  eng::Engine engine;
  test::SdlMouse mouse{engine};
};

// Only a recorded win is a win: a screen opened with no ending, or one it
// does not know, shows the loss and opens no level.
TEST_F(ResultsScreen, AnEndingItDoesNotKnowShowsTheLossAndOpensNothing) {
  struct Case {
    const char* name;
    std::optional<std::string> ending;
    bool levelPlayed;
  } cases[] = {
      {"a fresh install", std::nullopt, false},
      {"no ending after level 1 was chosen", std::nullopt, true},
      {"an ending of another spelling", "Complete", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto& prefs = engine.prefs();
    prefs.delete_all();
    if (c.ending) prefs.set_string(PrefsKeys::LevelEnd, *c.ending);
    if (c.levelPlayed) {
      prefs.set_int(PrefsKeys::Level, 1);
      prefs.set_int(PrefsKeys::unlocking_no_pref, 1);
    }
    prefs.set_int(PrefsKeys::RateUsDialogCount, 1);  // a win now would ask
    Open();
    EXPECT_TRUE(Shown("OverText"));
    EXPECT_FALSE(Shown("CompleteText"));
    EXPECT_FALSE(Shown("NextButton"));
    EXPECT_FALSE(Shown("UnlockedText"));
    EXPECT_FALSE(Shown("RateDialog"));
    EXPECT_EQ(prefs.get_int(PrefsKeys::unlocking_no_pref), c.levelPlayed ? 1 : 0);
    EXPECT_EQ(prefs.get_int(PrefsKeys::RateUsDialogCount), 1);
    EXPECT_EQ(Shown("Level"), c.levelPlayed);  // no "Level 0"
    // Nor the win's fanfare a few seconds in.
    EXPECT_NE(engine.find_with_tag("MainCamera")->get_component<eng::AudioSource>()->clip,
              content::audio::sound(content::audio::Sound::UnlockFanfare));
  }
}

// The rate-us question stands over the results: nothing under it answers a
// click until it is answered.
TEST_F(ResultsScreen, TheRateDialogKeepsClicksFromTheButtonsUnderIt) {
  OpenAskingForARating();
  ASSERT_TRUE(Shown("RateDialog"));
  auto* events = engine.find_object_of_type<eng::ui::EventSystem>();
  ASSERT_NE(events, nullptr);
  auto onAnswer = [&](glm::vec2 p) {
    for (eng::GameObject* o = events->raycast(p); o; o = o->parent())
      if (o->name() == "YesButton" || o->name() == "NoButton") return true;
    return false;
  };
  for (const char* under : {"HomeButton", "RefreshButton", "NextButton"}) {
    SCOPED_TRACE(under);
    // Every point of the button that the dialog's own answers leave free.
    eng::ui::Rect r;
    ASSERT_TRUE(mouse.bounds(under, &r));
    for (float x = r.min.x + 4.0f; x < r.max.x; x += 24.0f)
      for (float y = r.min.y + 4.0f; y < r.max.y; y += 24.0f) {
        if (onAnswer({x, y})) continue;
        mouse.click({x, y});
        ASSERT_TRUE(Shown("RateDialog"));
      }
    EXPECT_EQ(engine.active_scene().name(), "LevelComplet");
    EXPECT_FALSE(Shown("Loading"));
  }
  mouse.click("NoButton");
  EXPECT_FALSE(Shown("RateDialog"));
  mouse.click("HomeButton");
  engine.run_frames(1, test::kFrame);
  EXPECT_EQ(engine.active_scene().name(), "Home");
}

// Next after a win goes on toward the level after the one played: the
// level selection opens on it, chosen and on its page, and goes on from
// there with it. After the last level, or a loss (whose results leave Next
// out), it opens on level 1 as it does from the menu.
TEST_F(ResultsScreen, NextOpensTheLevelSelectionOnTheLevelAfterTheOneWon) {
  struct Case {
    const char* name;
    bool won;
    int played, unlocked;
    int chosen;
  } cases[] = {
      {"the newest level won", true, 3, 3, 4},
      {"an older level won", true, 2, 6, 3},
      {"the last level of a page won", true, 8, 8, 9},
      {"the last level won", true, 20, 20, 1},
      {"a loss", false, 3, 5, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ended(c.won, c.played, c.unlocked);
    ASSERT_EQ(Shown("NextButton"), c.won);
    if (c.won)
      mouse.click("NextButton");
    else  // bound by name all the same
      engine.find_object_of_type<LevelCompleteScript>()->NextButton_OnClickListener();
    engine.run_frames(2, test::kFrame);
    ASSERT_EQ(Scene(), "LevelSelection2");
    EXPECT_EQ(engine.prefs().get_int(PrefsKeys::Level), c.chosen);
    EXPECT_EQ(ChosenOnTheLevelSelection(), c.chosen);
    EXPECT_EQ(engine.find_object_of_type<MissionSelection>()->currentPage(), (c.chosen - 1) / 8);
  }
  // On with that level to the vehicle showroom.
  Ended(true, 5, 5);
  mouse.click("NextButton");
  mouse.click("NextButton");  // the level selection's: on to the showroom
  engine.run_frames(2, test::kFrame);
  EXPECT_EQ(engine.active_scene().build_index(), 6);
  EXPECT_EQ(engine.prefs().get_int(PrefsKeys::Level), 6);
  // From the menu the level selection opens on level 1 again.
  ASSERT_TRUE(engine.load_scene_now("Home"));
  engine.run_frames(1, test::kFrame);
  mouse.click("PlayButton");
  engine.run_frames(2, test::kFrame);
  ASSERT_EQ(Scene(), "LevelSelection2");
  EXPECT_EQ(ChosenOnTheLevelSelection(), 1);
  EXPECT_EQ(engine.prefs().get_int(PrefsKeys::Level), 1);
}

// The survival hunt has no showroom between its levels: Next after a win
// starts the next survival level; after the last one it leads to the
// survival levels.
TEST_F(ResultsScreen, ASurvivalWinsNextStartsTheNextSurvivalLevel) {
  const int last = content::survival_level_count();
  struct Case {
    int played;
    const char* to;
    int level;
  } cases[] = {{2, "Survival", 3}, {last, "SurvivalSelection", last}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.played);
    auto& prefs = engine.prefs();
    prefs.set_string(PrefsKeys::GameMode, PrefsKeys::GameModeSurvival);
    prefs.set_string(PrefsKeys::LevelEnd, PrefsKeys::LevelEndComplete);
    prefs.set_int(PrefsKeys::SurvivalLevel, c.played);
    prefs.set_int(PrefsKeys::SurvivalUnlocked, c.played);
    prefs.set_int(PrefsKeys::Level, 4);
    prefs.set_int(PrefsKeys::RateUsDialogCount, 0);
    Open();
    mouse.click("NextButton");
    EXPECT_EQ(Scene(), c.to);
    EXPECT_EQ(prefs.get_int(PrefsKeys::SurvivalLevel), c.level);
    EXPECT_EQ(prefs.get_int(PrefsKeys::Level), 4);  // the safari's choice untouched
  }
}

}  // namespace
