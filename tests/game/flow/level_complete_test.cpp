// The results screen: which ending it shows, the unlock rule, the rate-us
// prompt on the 2nd, 5th, 8th... completion, and its buttons.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>

#include "content/scenes/build_list.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/platform/open_url.h"
#include "engine/prefs/prefs_store.h"
#include "game/ads/StoreLinks.h"
#include "game/flow/LevelCompleteScript.h"
#include "game/flow/PrefsKeys.h"
#include "support/engine_fixture.h"

namespace {

// Show stores what a played level would leave behind and then loads a cut-down results scene, and
// the tests look at which parts that scene shows and what it wrote back. One engine serves a whole
// test, so prefs that Show does not set, such as the count of wins, carry over from one Show to
// the next.
class Results : public ::testing::Test {
 protected:
  Results() {
    engine.add_service<StoreLinks>().addresses.appPage = "https://store.example.com/longshot";
    // The builder runs on each load and points `results` and `music` into the new scene, so a
    // pointer copied out before a Show is stale after it.
    engine.register_scene("LevelComplet", [this](eng::Scene& s) {
      auto& camera = s.create("Main Camera");
      camera.set_tag("MainCamera");
      music = &camera.add_component<eng::AudioSource>();
      // One second of sound is long enough: music that starts at 3.5 s is still playing when its
      // test looks at 3.6 s.
      music->clip = eng::AudioClip::make("music", 1, 48000, std::vector<float>(48000, 0.25f));
      auto& r = s.create("Results").add_component<LevelCompleteScript>();
      auto part = [&s](const char* name) {
        auto& o = s.create(name);
        return &o;
      };
      r.overText = part("OverText");
      r.CompleteText = part("CompleteText");
      r.TimesUptext = part("TimesUpText");
      r.NextButton = part("NextButton");
      r.RateDialog = part("RateDialog");
      // Hidden from the start, so a visible dialog can only be the screen's own doing.
      r.RateDialog->set_active(false);
      r.dialogue = part("Dialogue");
      r.Loading = part("Loading");
      r.Loading->set_active(false);
      r.unlockedText = part("Unlocked");
      results = &r;
    });
    // The scenes the buttons lead to. `name` is captured by value because the builder runs long
    // after the loop has ended.
    for (const char* name : {"Home", "GamePlay", "LevelSelection2"})
      engine.register_scene(name, [name](eng::Scene& s) { s.create(name); });
  }

  // Plays a level to `ending` and opens the results.
  void Show(std::string_view ending, int level, int unlocked, int timeUp = 0) {
    auto& prefs = engine.prefs();
    // The prefs must be in place before the load, because the screen takes its ending from them as
    // it opens.
    prefs.set_string(PrefsKeys::LevelEnd, ending);
    prefs.set_int(PrefsKeys::Level, level);
    prefs.set_int(PrefsKeys::unlocking_no_pref, unlocked);
    prefs.set_int(PrefsKeys::timeUp, timeUp);
    engine.load_scene_now("LevelComplet");
    engine.run_frames(1, test::kFrame);
  }
  // An empty reference counts as not shown. Only the object's own switch is read, which is enough
  // here because the parts have no parent.
  bool Shown(const eng::Ref<eng::GameObject>& o) const { return o && o->active_self(); }

  eng::Engine engine;
  LevelCompleteScript* results = nullptr;
  eng::AudioSource* music = nullptr;
};

// Level 3 with 7 open keeps the unlock rule out of these cases. The second case leaves a time-out
// flag beside a win: the win must show no time-out text and must still clear the flag.
TEST_F(Results, TheStoredEndingChoosesWhatIsShown) {
  struct Case {
    const char* name;
    std::string_view ending;
    int timeUp;
    bool won, timesUp;
  } cases[] = {
      {"completed", PrefsKeys::LevelEndComplete, 0, true, false},
      {"completed after an earlier time-out", PrefsKeys::LevelEndComplete, 1, true, false},
      {"failed", PrefsKeys::LevelEndGameOver, 0, false, false},
      {"timed out", PrefsKeys::LevelEndGameOver, 1, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Show(c.ending, 3, 7, c.timeUp);
    EXPECT_EQ(Shown(results->CompleteText), c.won);
    EXPECT_EQ(Shown(results->NextButton), c.won);
    EXPECT_EQ(Shown(results->overText), !c.won);
    EXPECT_EQ(Shown(results->TimesUptext), c.timesUp);
    EXPECT_EQ(engine.prefs().get_int(PrefsKeys::timeUp), 0);  // read once
  }
}

TEST_F(Results, WinningTheNewestLevelOpensTheNextOneUpToTwenty) {
  struct Case {
    const char* name;
    std::string_view ending;
    int level, unlocked, after;
  } cases[] = {
      {"the newest level", PrefsKeys::LevelEndComplete, 4, 4, 5},
      {"an older level", PrefsKeys::LevelEndComplete, 3, 7, 7},
      {"the last level", PrefsKeys::LevelEndComplete, 20, 20, 20},
      {"level 1 before the selection screen ever opened", PrefsKeys::LevelEndComplete, 1, 0, 2},
      {"a lost newest level", PrefsKeys::LevelEndGameOver, 4, 4, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Show(c.ending, c.level, c.unlocked);
    EXPECT_EQ(engine.prefs().get_int(PrefsKeys::unlocking_no_pref), c.after);
    // The text goes with a real raise only. A stored 0 counts as 1 level open, so winning level 1
    // gives 2 > 1 and shows it, while level 20 stays at 20 and does not.
    EXPECT_EQ(Shown(results->unlockedText), c.after > std::max(1, c.unlocked));
  }
  // The raise is on disk at once: a crash on this screen keeps it.
  auto dir =
      std::filesystem::temp_directory_path() / ("longshot-results-" + std::to_string(getpid()));
  // The process id in the name keeps parallel runs apart, and clearing first removes what an
  // earlier run with the same id left behind.
  std::filesystem::remove_all(dir);
  {
    eng::EngineConfig config;
    config.data_dir = dir;
    eng::Engine disk(config);
    // None of the script's parts are set in this scene, so the unlock must also work with every
    // reference empty.
    disk.register_scene("LevelComplet",
                        [](eng::Scene& s) { s.create("R").add_component<LevelCompleteScript>(); });
    disk.prefs().set_string(PrefsKeys::LevelEnd, PrefsKeys::LevelEndComplete);
    disk.prefs().set_int(PrefsKeys::Level, 4);
    disk.prefs().set_int(PrefsKeys::unlocking_no_pref, 4);
    // The starting values reach the disk here, so the file holds 4 before the screen opens.
    disk.prefs().flush();
    disk.load_scene_now("LevelComplet");
    disk.run_frames(1, test::kFrame);
    // A second store reads the files while `disk` is still alive, so a save made on shutdown
    // cannot stand in for the one the screen must make itself.
    EXPECT_EQ(eng::PrefsStore::open(dir)->get_int(PrefsKeys::unlocking_no_pref), 5);
  }
  std::filesystem::remove_all(dir);
}

TEST_F(Results, AsksForARatingOnTheSecondFifthAndEighthWin) {
  engine.prefs().set_int(PrefsKeys::RateUsDialogCount, 0);
  std::vector<int> asked;
  // The count runs on through the loads, 1 to 8, and the prompt belongs to the counts that leave 2
  // when divided by 3.
  for (int win = 1; win <= 8; ++win) {
    Show(PrefsKeys::LevelEndComplete, 1, 5);
    if (Shown(results->RateDialog)) asked.push_back(win);
  }
  EXPECT_EQ(asked, (std::vector<int>{2, 5, 8}));
  EXPECT_EQ(engine.prefs().get_int(PrefsKeys::RateUsDialogCount), 8);
  Show(PrefsKeys::LevelEndGameOver, 1, 5);  // losses do not count
  EXPECT_EQ(engine.prefs().get_int(PrefsKeys::RateUsDialogCount), 8);
  EXPECT_FALSE(Shown(results->RateDialog));
}

TEST_F(Results, TheRateDialogsAnswers) {
  // With 1 win stored, the next is the second, which brings up the prompt.
  engine.prefs().set_int(PrefsKeys::RateUsDialogCount, 1);
  Show(PrefsKeys::LevelEndComplete, 1, 5);
  ASSERT_TRUE(Shown(results->RateDialog));
  results->RateDialogNoButton_NoButton_OnClickListener();
  EXPECT_FALSE(Shown(results->RateDialog));
  EXPECT_TRUE(Shown(results->dialogue));
  // A refusal leaves the key absent, not stored as 0, and opens no page.
  EXPECT_FALSE(engine.prefs().has_key(PrefsKeys::rate));
  EXPECT_TRUE(eng::url_opener(engine).requests().empty());

  // The refusal closed the dialog, so it is opened by hand for the other answer.
  results->RateDialog->set_active(true);
  results->RateDialogYesButton_YesButton_OnClickListener();
  EXPECT_EQ(engine.prefs().get_int(PrefsKeys::rate), 1);
  EXPECT_FALSE(Shown(results->RateDialog));
  EXPECT_EQ(eng::url_opener(engine).requests(),
            std::vector<std::string>{"https://store.example.com/longshot"});
}

TEST_F(Results, ButtonsLeadHomeToARetryOrToTheNextChoice) {
  // By name, as the buttons are bound.
  struct Case {
    const char *press, *scene;
    // The stored level after the press. Each case starts from level 2, and only the next button
    // moves it, to 3.
    int level;
  } buttons[] = {
      {"homeButton_OnClickListener", "Home", 2},
      {"RefreshButton_OnClickListener", "GamePlay", 2},      // the same level again
      {"NextButton_OnClickListener", "LevelSelection2", 3},  // on to the next, open, level
  };
  for (const Case& c : buttons) {
    SCOPED_TRACE(c.scene);
    Show(PrefsKeys::LevelEndComplete, 2, 5);
    ASSERT_TRUE(results->call(c.press));
    // The loading sign is up as soon as the press returns, while the new scene arrives with the
    // next frame. From then on `results` belongs to the scene left behind, until the next Show
    // sets it.
    EXPECT_TRUE(Shown(results->Loading));
    engine.run_frames(1, test::kFrame);
    EXPECT_EQ(engine.active_scene().name(), c.scene);
    EXPECT_EQ(engine.prefs().get_int(PrefsKeys::Level), c.level);
  }
}

TEST_F(Results, TheMusicStartsAfterThreeAndAHalfSeconds) {
  engine.add_service<eng::AudioSystem>(engine);
  // If the wait followed the slowed clock, 3.5 s would take 17.5 s of frames and the last check
  // would fail.
  engine.time().set_time_scale(0.2f);  // the hunt ended in slow motion
  Show(PrefsKeys::LevelEndComplete, 1, 5);
  // With the frame Show ran this makes 206 frames, 3.43 s; the 10 after it reach 3.6 s, so the
  // start is pinned between the two.
  engine.run_frames(205, test::kFrame);  // 3.43 s
  EXPECT_FALSE(music->is_playing());
  engine.run_frames(10, test::kFrame);
  EXPECT_TRUE(music->is_playing());
}

// A hand-edited count at the top of the int range: the shipped results
// screen counts the win without wrapping to a negative count (which would
// also stop every later prompt).
TEST(ResultsCounters, TheWinCounterSaturatesOnTheShippedScreen) {
  eng::Engine engine;
  content::register_build_scenes(engine);
  // The first value has room for one more win and lands on INT_MAX; the second has none and must
  // stay there.
  for (int stored : {INT_MAX - 1, INT_MAX}) {
    SCOPED_TRACE(stored);
    engine.prefs().set_string(PrefsKeys::LevelEnd, PrefsKeys::LevelEndComplete);
    engine.prefs().set_int(PrefsKeys::Level, 3);
    engine.prefs().set_int(PrefsKeys::unlocking_no_pref, 5);
    engine.prefs().set_int(PrefsKeys::RateUsDialogCount, stored);
    ASSERT_TRUE(engine.load_scene_now("LevelComplet"));
    engine.run_frames(2, test::kFrame);
    EXPECT_EQ(engine.prefs().get_int(PrefsKeys::RateUsDialogCount), INT_MAX);
  }
}

}  // namespace
