// The main menu: play, the store and privacy links (recorded, never opened
// in a test), erasing progress only after asking, and the tester-only
// button.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/open_url.h"
#include "engine/prefs/prefs_store.h"
#include "game/ads/StoreLinks.h"
#include "game/flow/MainMenu_.h"
#include "game/flow/PrefsKeys.h"
#include "support/engine_fixture.h"

namespace {

// The debug flag goes in through the engine's constructor, which is why the fixture takes it as a
// parameter instead of setting it in a test body.
eng::EngineConfig Build(bool debug) {
  eng::EngineConfig config;
  config.app.debug_build = debug;
  return config;
}

class MainMenu : public ::testing::Test {
 protected:
  explicit MainMenu(bool debug = true) : engine(Build(debug)) {
    // Three distinct addresses, so a button wired to the wrong field shows up in the recorded
    // requests.
    engine.add_service<StoreLinks>().addresses = {"https://store.example.com/app",
                                                  "https://store.example.com/dev",
                                                  "https://example.com/privacy"};
    // The scene is only described here and gets built when Open loads it, so `menu` stays null
    // until then. The lambda may keep `this`, because the engine holding it is a member of the
    // same fixture.
    engine.register_scene("Home", [this](eng::Scene& s) {
      auto& m = s.create("Menu").add_component<MainMenu_>();
      for (auto* part : {&m.Loading, &m.streaming_obj, &m.clearProgressDialog, &m.shareNotice}) {
        *part = &s.create("Part");
        (*part)->set_active(false);
      }
      m.unlockpref_button = &s.create("ClearButton");
      menu = &m;
    });
    engine.register_scene("LevelSelection2", [](eng::Scene& s) { s.create("Selection"); });
  }

  void Open() {
    engine.load_scene_now("Home");
    engine.run_frames(1, test::kFrame);
  }
  const std::vector<std::string>& Opened() { return eng::url_opener(engine).requests(); }

  eng::Engine engine;
  MainMenu_* menu = nullptr;
};

TEST_F(MainMenu, PlayGoesToLevelSelection) {
  // Set before the scene loads, so the 1.0 read after Open comes from opening the menu and not
  // from the test.
  engine.time().set_time_scale(0.00001f);  // left paused by a hunt
  Open();
  EXPECT_FLOAT_EQ(engine.time().time_scale(), 1.0f);
  menu->PlayButton_OnClickListener();
  EXPECT_TRUE(menu->Loading->active_self());
  // The loading picture shows at once, but the new scene is only expected after a frame. From then
  // on Home is no longer the active scene, so `menu` should not be used past this point.
  engine.run_frames(1, test::kFrame);
  EXPECT_EQ(engine.active_scene().name(), "LevelSelection2");
}

TEST_F(MainMenu, EachLinkOpensItsPage) {
  Open();
  menu->MoreButton_OnClickListener();
  menu->Rate_OnClickListener();
  menu->privacy_OnClickListener();
  // The requests are kept in the order of the presses, so the list is compared as a whole:
  // developer page, app page, privacy page.
  EXPECT_EQ(Opened(), (std::vector<std::string>{"https://store.example.com/dev",
                                                "https://store.example.com/app",
                                                "https://example.com/privacy"}));
  EXPECT_TRUE(menu->streaming_obj->active_self());
  EXPECT_FALSE(eng::url_opener(engine).use_system_browser);
}

TEST_F(MainMenu, ClearingProgressAsksFirst) {
  Open();
  engine.prefs().set_int(PrefsKeys::unlocking_no_pref, 9);
  menu->ClearProgress_OnClickListener();
  EXPECT_TRUE(menu->clearProgressDialog->active_self());
  menu->ClearProgressCancel_OnClickListener();
  EXPECT_FALSE(menu->clearProgressDialog->active_self());
  // Cancelling closes the dialogue and leaves the 9 in place; only the second round, which ends in
  // clear_pref, removes the key.
  EXPECT_EQ(engine.prefs().get_int(PrefsKeys::unlocking_no_pref), 9);

  menu->ClearProgress_OnClickListener();
  menu->clear_pref();
  EXPECT_FALSE(engine.prefs().has_key(PrefsKeys::unlocking_no_pref));
  EXPECT_FALSE(menu->clearProgressDialog->active_self());
}

TEST(MainMenuOnDisk, AnErasureIsWrittenAtOnce) {
  auto dir = std::filesystem::temp_directory_path() / ("longshot-menu-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  eng::EngineConfig config;
  config.data_dir = dir;
  eng::Engine engine(config);
  engine.prefs().set_int(PrefsKeys::unlocking_no_pref, 9);
  // Flushed first so that the 9 is really on disk. Without this the check below would pass even if
  // the erasure were never written.
  engine.prefs().flush();
  engine.register_scene("Home", [](eng::Scene& s) { s.create("Menu").add_component<MainMenu_>(); });
  engine.load_scene_now("Home");
  engine.find_object_of_type<MainMenu_>()->clear_pref();
  // A second store opened on the same folder sees what is on disk, whereas the running engine's
  // own store would show the erasure either way.
  EXPECT_FALSE(
      eng::PrefsStore::open(dir)->has_key(PrefsKeys::unlocking_no_pref));  // before any exit
  std::filesystem::remove_all(dir);
}

TEST_F(MainMenu, ShareSaysItIsNotAvailableForAMoment) {
  Open();
  menu->share();
  EXPECT_TRUE(menu->shareNotice->active_self());
  // If a frame is a sixtieth of a second, 140 frames are about 2.33 s and 160 about 2.67 s, so the
  // notice has to vanish between those two times.
  engine.run_frames(140, test::kFrame);
  EXPECT_TRUE(menu->shareNotice->active_self());
  engine.run_frames(20, test::kFrame);
  EXPECT_FALSE(menu->shareNotice->active_self());
}

TEST_F(MainMenu, WithoutALanguageScreenTheButtonStays) {
  Open();
  eng::LogCapture log(eng::LogLevel::Warning);
  menu->Language_OnClickListener();
  engine.run_frames(1, test::kFrame);
  EXPECT_EQ(engine.active_scene().name(), "Home");
  EXPECT_TRUE(log.contains("no language screen"));
}

class MainMenuRelease : public MainMenu {
 protected:
  // The same menu scene with debug_build false, so the button's visibility can differ only through
  // that flag.
  MainMenuRelease() : MainMenu(false) {}
};

TEST_F(MainMenu, TheEraseButtonShowsInDebugBuilds) {
  Open();
  EXPECT_TRUE(menu->unlockpref_button->active_self());
}

TEST_F(MainMenuRelease, TheEraseButtonIsHiddenInReleaseBuilds) {
  Open();
  EXPECT_FALSE(menu->unlockpref_button->active_self());
}

}  // namespace
