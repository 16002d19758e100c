// The ad manager in the scenes the game ships, from "StartUp" on: one
// manager and one house-ad screen for the whole run, an interstitial over a
// paused hunt that leaves the pause to the pause dialog, and the way home
// with its one interstitial over the main menu. Every press is a click
// through SDL.
#include <gtest/gtest.h>

#include "content/scenes/autoplay.h"
#include "content/scenes/build_list.h"
#include "engine/core/engine.h"
#include "engine/prefs/prefs_store.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/layout.h"
#include "game/ads/AdManager.h"
#include "game/ads/HouseAdScreen.h"
#include "game/flow/GameController.h"
#include "game/flow/PrefsKeys.h"
#include "support/engine_fixture.h"
#include "support/sdl_mouse.h"

namespace {

class HouseAds : public ::testing::Test {
 protected:
  HouseAds() {
    content::register_build_scenes(engine);
    engine.prefs().set_int(PrefsKeys::tutorial1, 1);
  }

  // The start-up screen, then the networks made quick and sure.
  admanager& StartUp() {
    engine.load_scene_now("StartUp");
    engine.run_frames(1, test::kFrame);
    EXPECT_NE(admanager::instance, nullptr);
    engine.find_service<kit::ads::AdWorld>()->conditions = {0.5, 1.0, true};
    admanager::instance->RequestInterstital();
    Seconds(0.6);
    return *admanager::instance;
  }
  void Seconds(double s) { engine.run_frames(static_cast<int>(s * 60.0 + 0.5), test::kFrame); }
  // The hunt of level 1 under way: its objective typed out and accepted.
  void Hunt(test::SdlMouse& mouse) {
    GameController& game = *GameController::Instance;
    for (int i = 0; i < 60 * 30 && !game.ObjectiveDialogue_Ok_Btn->clickable(); ++i)
      engine.step(test::kFrame);
    mouse.click("OkButton");
    ASSERT_TRUE(game.Is_Character_Or_FPs) << "the hunt did not start";
    Seconds(0.5);
  }
  bool AdUp() {
    return admanager::instance && admanager::instance->houseAds &&
           admanager::instance->houseAds->presenting();
  }

  eng::Engine engine;
};

TEST_F(HouseAds, OneManagerAndOneAdScreenLiveThroughEveryLoadAndStillShowAds) {
  admanager& first = StartUp();
  HouseAdScreen* screen = first.houseAds.get();
  for (const char* scene : {"Home", "LevelSelection2", "LevelComplet", "StartUp", "Home"}) {
    SCOPED_TRACE(scene);
    engine.load_scene_now(scene);
    engine.run_frames(2, test::kFrame);
    EXPECT_EQ(admanager::instance, &first);
    EXPECT_EQ(engine.find_objects_of_type<admanager>(true).size(), 1u);
    EXPECT_EQ(engine.find_objects_of_type<HouseAdScreen>(true).size(), 1u);
  }
  // The second start-up's manager took nothing with it as it went.
  EXPECT_EQ(engine.find_service<kit::ads::AdWorld>()->surface(), screen);
  first.AdmobPriorityInter = true;
  first.ShowGenericVideoAd();
  EXPECT_TRUE(AdUp());
}

TEST_F(HouseAds, AnInterstitialOverThePauseClosesBackToThePauseAndResumeRestartsTheHunt) {
  StartUp();
  engine.prefs().set_int(PrefsKeys::Level, 1);
  engine.load_scene_now("GamePlay");
  test::SdlMouse mouse{engine};
  GameController& game = *GameController::Instance;
  Hunt(mouse);
  EXPECT_FALSE(AdUp());  // none during the hunt
  mouse.click("Pause");
  ASSERT_TRUE(AdUp());
  EXPECT_TRUE(game.PauseDialogue->active_self());
  EXPECT_FLOAT_EQ(engine.time().time_scale(), 0.00001f);
  Seconds(2);
  mouse.click("HouseAdClose");
  EXPECT_FALSE(AdUp());
  EXPECT_TRUE(game.PauseDialogue->active_self());  // still paused, under where the ad was
  EXPECT_FLOAT_EQ(engine.time().time_scale(), 0.00001f);
  mouse.click("Resume");
  EXPECT_FALSE(game.PauseDialogue->active_self());
  EXPECT_FLOAT_EQ(engine.time().time_scale(), 1.0f);
  EXPECT_FALSE(AdUp());
}

TEST_F(HouseAds, GoingHomeShowsOneInterstitialOverTheMainMenu) {
  StartUp();
  engine.prefs().set_int(PrefsKeys::Level, 1);
  engine.load_scene_now("GamePlay");
  test::SdlMouse mouse{engine};
  Hunt(mouse);
  mouse.click("Pause");
  mouse.click("HouseAdClose");  // the pause's ad, closed at once
  Seconds(1);                   // a fresh one loaded for the way home
  mouse.click("Home");
  EXPECT_EQ(engine.active_scene().name(), "Home");
  ASSERT_TRUE(AdUp());
  EXPECT_FLOAT_EQ(engine.time().time_scale(), 1.0f);
  mouse.click("PlayButton");  // under the ad: nothing happens
  EXPECT_EQ(engine.active_scene().name(), "Home");
  mouse.click("HouseAdClose");
  EXPECT_FALSE(AdUp());
  mouse.click("PlayButton");
  Seconds(0.1);
  EXPECT_EQ(engine.active_scene().name(), "LevelSelection2");
}

}  // namespace

namespace {

// The scripted player of --autoplay meets a house ad on the main menu:
// it closes it with a finger on its close button and goes on.
TEST_F(HouseAds, TheScriptedPlayerClosesAHouseAdAndGoesOn) {
  auto& walker = engine.create("FlowWalker").add_component<content::FlowWalker>();
  admanager& ads = StartUp();
  ads.AdmobPriorityInter = true;
  for (int i = 0; i < 600 && engine.active_scene().name() != "Home"; ++i) Seconds(0.1);
  ASSERT_EQ(engine.active_scene().name(), "Home");
  ads.ShowGenericVideoAd();
  ASSERT_TRUE(AdUp());
  for (int i = 0; i < 100 && engine.active_scene().name() == "Home"; ++i) Seconds(0.1);
  EXPECT_FALSE(AdUp());
  EXPECT_EQ(engine.active_scene().name(), "LevelSelection2");
  EXPECT_FALSE(walker.failed());
}

}  // namespace
