// The two showrooms as the build ships them, the garage "Garage" and the
// weapons "CarChooseScene", both run by the carousel and clicked through
// SDL: next wraps round and previous stops at the first item, every move
// closes the wallet's dialogs and clicks, a locked item is never played,
// the quad bike bought with a fresh install's coins is the one the hunt
// gives after a restart, play asks for an interstitial on its way, and
// back and the mode buttons lead where they should.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "content/scenes/build_list.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/prefs/prefs_store.h"
#include "game/ads/AdManager.h"
#include "game/ads/HouseAdScreen.h"
#include "game/economy/Weaponinfo.h"
#include "game/economy/Weaponselection.h"
#include "game/flow/PrefsKeys.h"
#include "game/flow/SafariController.h"
#include "game/vehicles/CarSelectionScript.h"
#include "game/vehicles/SitInVehicleGarage.h"
#include "kits/ads/ad_world.h"
#include "support/engine_fixture.h"
#include "support/hunt_scene.h"
#include "support/sdl_mouse.h"
#include "support/temp_dir.h"

namespace {

constexpr int kSniper = 7, kBow = 8;

class Showroom : public ::testing::Test {
 protected:
  Showroom() { Start(); }

  // A game on the player's data folder, as after a launch, with sound and
  // a mouse.
  void Start() {
    mouse.reset();
    engine.reset();
    eng::EngineConfig config;
    config.data_dir = data.path();
    engine = std::make_unique<eng::Engine>(config);
    audio = &engine->add_service<eng::AudioSystem>(*engine);
    content::register_build_scenes(*engine);
    test::register_hunt(*engine);  // the hunt without its grass
    mouse = std::make_unique<test::SdlMouse>(*engine);
  }

  void Open(const char* scene) {
    engine->load_scene_now(scene);
    engine->run_frames(2, test::kFrame);
    carousel = engine->find_object_of_type<CarSelectionScript>();
    ASSERT_NE(carousel, nullptr) << scene;
  }

  bool Active(std::string_view name) const {
    eng::GameObject* o = engine->find(name);
    return o && o->active_in_hierarchy();
  }

  // The carousel's items that show; on the weapons, also what the read-out
  // names (it must be the same weapon).
  std::vector<int> Shown() const {
    std::vector<int> shown;
    for (size_t i = 0; i < carousel->All_Items.size(); ++i)
      if (carousel->All_Items[i]->active_in_hierarchy()) shown.push_back(static_cast<int>(i));
    if (carousel->isWeaponSelection) {
      EXPECT_EQ(Weaponselection::selected_weapon, carousel->Current_Item_Index());
      for (Weaponinfo* w : engine->find_objects_of_type<Weaponinfo>())
        EXPECT_EQ(w->Number, carousel->Current_Item_Index())
            << "a weapon shows that is not on show";
    }
    return shown;
  }

  void Seconds(double s) { engine->run_frames(static_cast<int>(s * 60.0 + 0.5), test::kFrame); }

  test::TempDir data{"showroom"};
  std::unique_ptr<eng::Engine> engine;
  std::unique_ptr<test::SdlMouse> mouse;
  eng::AudioSystem* audio = nullptr;
  CarSelectionScript* carousel = nullptr;
};

struct Screen {
  const char* scene;
  int items;
  int opensOn;  // on a fresh install
};
constexpr Screen kScreens[] = {{"Garage", 2, 0}, {"CarChooseScene", 11, kSniper}};

TEST_F(Showroom, NextWrapsRoundAndPreviousStopsAtTheFirstItem) {
  for (const Screen& s : kScreens) {
    SCOPED_TRACE(s.scene);
    Open(s.scene);
    ASSERT_EQ(static_cast<int>(carousel->All_Items.size()), s.items);
    EXPECT_EQ(carousel->Current_Item_Index(), s.opensOn);
    EXPECT_EQ(Shown(), std::vector<int>{s.opensOn});

    while (carousel->Current_Item_Index() > 0) {
      EXPECT_TRUE(Active("PreviousButton"));
      mouse->click("PreviousButton");
    }
    EXPECT_EQ(Shown(), std::vector<int>{0});
    EXPECT_FALSE(Active("PreviousButton"));

    // Previous on the first item (its arrow is hidden; a key or a script
    // can still ask) moves nothing but closes the dialogs and clicks.
    for (auto* dialog : {&carousel->UnlockDialogue, &carousel->WatchVideo_Dialogue})
      (*dialog)->set_active(true);
    const int voices = audio->voices_in_use();
    carousel->SelectPrev();
    EXPECT_EQ(audio->voices_in_use(), voices + 1) << "no click";
    EXPECT_EQ(Shown(), std::vector<int>{0});
    EXPECT_FALSE(carousel->UnlockDialogue->active_self());
    EXPECT_FALSE(carousel->WatchVideo_Dialogue->active_self());
    EXPECT_FALSE(Active("PreviousButton"));

    for (int i = 1; i < s.items; ++i) {
      mouse->click("NextButton");
      EXPECT_EQ(Shown(), std::vector<int>{i});
      EXPECT_TRUE(Active("PreviousButton"));
    }
    mouse->click("NextButton");  // past the last: round to the first
    EXPECT_EQ(Shown(), std::vector<int>{0});
    EXPECT_FALSE(Active("PreviousButton"));
  }
}

// The quad bike (coins) and the bow (a video) are locked on a fresh
// install: no play button, and play asked anyway (a script, a stale frame)
// opens the item's unlock and stores and loads nothing.
TEST_F(Showroom, PlayOnALockedItemOpensItsUnlockAndStoresNothing) {
  struct Case {
    const char* scene;
    const char* item;   // its store item
    const char* panel;  // what play opens
  } cases[] = {{"Garage", "Vehicle_QuadBike", "Unlocked_"},
               {"CarChooseScene", "Weapon_bow", "WatchVideoDialogue"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    Open(c.scene);
    mouse->click("NextButton");
    ASSERT_EQ(carousel->Item_Buttons[carousel->Current_Item_Index()]->name(), c.item);
    EXPECT_FALSE(Active("PlayButton"));
    eng::LogCapture log;
    carousel->PlayBtn();
    Seconds(1);
    EXPECT_TRUE(log.contains("Not Availabe"));
    EXPECT_EQ(engine->active_scene().name(), c.scene);
    EXPECT_TRUE(Active(c.panel));
    EXPECT_FALSE(Active("Loading"));
    for (std::string_view key :
         {PrefsKeys::SelectedVehicle, PrefsKeys::SelectedCArs, PrefsKeys::SelectedCArsIndex})
      EXPECT_FALSE(engine->prefs().has_key(key)) << key;
  }
}

// A weapon bought earlier, paged to and played within one frame (a key
// and a script can): played, though its item has not started yet.
TEST_F(Showroom, AnOwnedItemPlayedTheFrameItIsShownIsPlayed) {
  engine->prefs().set_int(PrefsKeys::ItemCash("Weapon_pistol"), 1);
  Open("CarChooseScene");
  while (carousel->Current_Item_Index() > 1) carousel->SelectPrev();
  carousel->PlayBtn();
  engine->run_frames(2, test::kFrame);
  EXPECT_EQ(engine->active_scene().name(), "GamePlay");
  EXPECT_EQ(engine->prefs().get_string(PrefsKeys::SelectedCArs), "Weapon_pistol");
}

TEST_F(Showroom, TheQuadBikeBoughtInTheGarageIsDrivenInTheHuntAfterARestart) {
  Open("Garage");
  mouse->click("NextButton");
  ASSERT_TRUE(Active("Vehicle_QuadBike"));  // its lock and price
  mouse->click("Vehicle_QuadBike");
  ASSERT_TRUE(Active("Unlocked_"));
  mouse->click("UnlockButton");
  ASSERT_TRUE(Active("Success_"));
  mouse->click("SuccessOkButton");
  EXPECT_FALSE(Active("UnlockDialogue"));
  EXPECT_FALSE(Active("Vehicle_QuadBike"));
  ASSERT_TRUE(Active("PlayButton"));
  mouse->click("PlayButton");
  EXPECT_EQ(engine->active_scene().name(), "CarChooseScene");
  {  // on disk at once, not only when the game closes
    auto file = eng::PrefsStore::open(data.path());
    EXPECT_EQ(file->get_int(PrefsKeys::SelectedVehicle, -1), 1);
    EXPECT_EQ(file->get_int(PrefsKeys::ItemCash("Vehicle_QuadBike")), 1);
    EXPECT_EQ(file->get_float(PrefsKeys::TotalCoins), 0.0f);
  }

  Start();         // the game closed and opened again
  Open("Garage");  // on the quad bike, owned
  EXPECT_EQ(Shown(), std::vector<int>{1});
  EXPECT_TRUE(Active("PlayButton"));
  test::start_hunt(*engine, 1);
  engine->run_frames(3, test::kFrame);
  ASSERT_NE(SafariController::Instance, nullptr);
  ASSERT_TRUE(SafariController::Instance->currentSelectedVehicle);
  EXPECT_EQ(SafariController::Instance->currentSelectedVehicle->name(), "QuadBike");
}

// What the store says against what the hunt drives and the garage opens
// on: a vehicle the player does not own, or off the list, is the jeep.
TEST_F(Showroom, AStoredVehicleThePlayerDoesNotOwnIsTheJeep) {
  struct Case {
    const char* what;
    int stored;          // -1: nothing stored
    const char* unlock;  // an unlock key written, or null
    const char* driven;
    const char* logged;  // a warning's words, or null
  } cases[] = {
      {"nothing chosen yet", -1, nullptr, "Jeep", nullptr},
      {"a bought quad bike", 1, "Vehicle_QuadBike_Item_Cash", "QuadBike", nullptr},
      {"a quad bike not bought", 1, nullptr, "Jeep", "is not unlocked"},
      {"a quad bike with a video key", 1, "Vehicle_QuadBike_Item_video", "Jeep", "is not unlocked"},
      {"past the last vehicle", 2, nullptr, "Jeep", "names no vehicle"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine->prefs().delete_all();
    if (c.stored >= 0) engine->prefs().set_int(PrefsKeys::SelectedVehicle, c.stored);
    if (c.unlock) engine->prefs().set_int(c.unlock, 1);
    Open("Garage");
    EXPECT_EQ(carousel->All_Items[carousel->Current_Item_Index()]->name(),
              std::string("Show_") + c.driven);
    eng::LogCapture log;
    test::start_hunt(*engine, 1);
    engine->run_frames(2, test::kFrame);
    ASSERT_TRUE(SafariController::Instance && SafariController::Instance->currentSelectedVehicle);
    EXPECT_EQ(SafariController::Instance->currentSelectedVehicle->name(), c.driven);
    if (c.logged)
      EXPECT_TRUE(log.contains(c.logged, eng::LogLevel::Warning));
    else
      EXPECT_FALSE(log.contains("SelectedVehicle", eng::LogLevel::Warning) ||
                   log.contains("is not unlocked", eng::LogLevel::Warning));
  }
}

// Play stores the choice, and on its way on asks the ad manager (made on
// the start-up screen, alive through every load) for an interstitial.
TEST_F(Showroom, PlayAsksForAnInterstitialOnTheWayOn) {
  engine->load_scene_now("StartUp");
  engine->run_frames(1, test::kFrame);
  ASSERT_NE(admanager::instance, nullptr);
  engine->find_service<kit::ads::AdWorld>()->conditions = {0.5, 1.0, true};
  struct Case {
    const char* scene;
    const char* to;
  } cases[] = {{"Garage", "CarChooseScene"}, {"CarChooseScene", "GamePlay"}};
  auto adUp = [] {
    return admanager::instance && admanager::instance->houseAds &&
           admanager::instance->houseAds->presenting();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    admanager::instance->RequestInterstital();
    Seconds(0.6);
    Open(c.scene);
    ASSERT_FALSE(adUp());
    mouse->click("PlayButton");
    EXPECT_EQ(engine->active_scene().name(), c.to);
    EXPECT_TRUE(adUp()) << "no interstitial";
    mouse->click("HouseAdClose");
    EXPECT_FALSE(adUp());
  }
  EXPECT_EQ(engine->prefs().get_int(PrefsKeys::SelectedVehicle, -1), 0);
  EXPECT_EQ(engine->prefs().get_int(PrefsKeys::SelectedCArsIndex, -1), kSniper);
  EXPECT_EQ(engine->prefs().get_string(PrefsKeys::SelectedCArs), "Weapon_sniper");
}

// Each move sends the driver of the vehicle now on show to it (to the
// jeep's door and in, astride the quad) and stands every other back where
// he started; coming back to a vehicle, its driver walks in again.
TEST_F(Showroom, EveryMoveInTheGarageSeatsTheDriverOfTheVehicleOnShow) {
  // The colour help seen: it would take the clicks while it is up.
  engine->prefs().set_int(PrefsKeys::ColorHelpShown, 1);
  Open("Garage");
  std::vector<SitInVehicleGarage*> drivers;
  for (const auto& slot : carousel->All_Items)
    drivers.push_back(slot->get_component_in_children<SitInVehicleGarage>(true));
  ASSERT_EQ(drivers.size(), 2u);
  ASSERT_TRUE(drivers[0] && drivers[1]) << "a vehicle on show without its driver";
  EXPECT_FALSE(drivers[0]->isBike);
  EXPECT_TRUE(drivers[1]->isBike);
  // Where each stands before he walks: the carousel stands both back on
  // any move, previous on the first included.
  carousel->SelectPrev();
  const glm::vec3 start[] = {drivers[0]->transform().position(),
                             drivers[1]->transform().position()};
  auto walking = [&](int i) {
    return i == 0 ? drivers[0]->carStatus() != PlayerCarStatus::Idle
                  : drivers[1]->bikeStatus() != PlayerBikeStatus::Idle;
  };
  struct Move {
    const char* what;
    std::function<void()> press;
    int shown;
  } moves[] = {
      {"the screen opens", [] {}, 0},
      {"next", [&] { mouse->click("NextButton"); }, 1},
      {"next, round to the first", [&] { mouse->click("NextButton"); }, 0},
      {"previous on the first", [&] { carousel->SelectPrev(); }, 0},
      {"next again", [&] { mouse->click("NextButton"); }, 1},
      {"previous", [&] { mouse->click("PreviousButton"); }, 0},
  };
  for (const Move& m : moves) {
    SCOPED_TRACE(m.what);
    m.press();
    const int other = 1 - m.shown;
    // Stood back at once, before he could take a step.
    EXPECT_FALSE(walking(other));
    EXPECT_LT(glm::distance(drivers[other]->transform().position(), start[other]), 1e-3f);
    if (m.shown == 0 && std::string(m.what) == "previous on the first")
      EXPECT_LT(glm::distance(drivers[0]->transform().position(), start[0]), 0.2f)
          << "not stood back to walk in again";
    Seconds(3);
    EXPECT_TRUE(walking(m.shown)) << "the driver on show did not get in";
    EXPECT_FALSE(walking(other));
  }
}

// The colour picker's help shows once, two seconds after the garage
// first opens, never over the wallet's dialog, and not at all once the
// picker has been opened.
TEST_F(Showroom, TheColourHelpShowsOnceAndNeverOverADialog) {
  auto help = [&] { return carousel->colorHelpDialog->active_self(); };
  Open("Garage");
  ASSERT_TRUE(carousel->colorHelpDialog) << "the garage has no colour help";
  Seconds(1.5);
  EXPECT_FALSE(help());
  Seconds(1);
  ASSERT_TRUE(help());
  mouse->click("Close");
  EXPECT_FALSE(help());
  Open("Garage");  // once only
  Seconds(4);
  EXPECT_FALSE(help());

  // On a fresh install, the wallet's dialog up when the two seconds are
  // over: the help waits until it is closed.
  engine->prefs().delete_all();
  Open("Garage");
  mouse->click("NextButton");
  mouse->click("Vehicle_QuadBike");
  ASSERT_TRUE(Active("UnlockDialogue"));
  Seconds(3);
  EXPECT_FALSE(help());
  mouse->click("AskCancelButton");
  Seconds(1.1);
  EXPECT_TRUE(help());
  mouse->click("Close");

  // The picker opened (Paint) before the help's time: no help, ever.
  engine->prefs().delete_all();
  Open("Garage");
  mouse->click("PaintButton");
  EXPECT_EQ(engine->prefs().get_int(PrefsKeys::ColorPickedOnce), 1);
  Seconds(3);
  EXPECT_FALSE(help());
}

TEST_F(Showroom, BackAndTheModeButtonsLeadOn) {
  struct Case {
    const char* scene;
    const char* button;
    const char* to;
    LevelsMode mode;  // what "Levels" is asked for
  } cases[] = {
      {"Garage", "BackButton", "LevelSelection2", LevelsMode::Career},
      {"Garage", "FreeModeButton", "Levels", LevelsMode::Free},
      {"Garage", "CareerModeButton", "Levels", LevelsMode::Career},
      {"CarChooseScene", "BackButton", "Garage", LevelsMode::Career},
      {"CarChooseScene", "LevelsButton", "Levels", LevelsMode::Career},  // as it was
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.scene) + " " + c.button);
    CarSelectionScript::levelsMode = LevelsMode::Career;
    Open(c.scene);
    mouse->click(c.button);
    EXPECT_EQ(engine->active_scene().name(), c.to);
    EXPECT_EQ(CarSelectionScript::levelsMode, c.mode);
  }
}

}  // namespace
