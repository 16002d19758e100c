// The results screen of the build, "LevelComplet", as the hunt (or
// --scene) opens it: what an ending it does not know shows, and the rate-us
// question standing over the results.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "content/audio/sounds.h"
#include "content/scenes/build_list.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/prefs/prefs_store.h"
#include "engine/ui/event_system.h"
#include "engine/ui/layout.h"
#include "game/flow/PrefsKeys.h"
#include "support/engine_fixture.h"
#include "support/sdl_mouse.h"

namespace {

class ResultsScreen : public ::testing::Test {
 protected:
  ResultsScreen() { content::register_build_scenes(engine); }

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

}  // namespace
