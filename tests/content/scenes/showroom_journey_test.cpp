// A player's way through the showrooms, as the build ships them and with
// the mouse through SDL: the quad bike bought with coins in the garage, the
// jeep painted and the driver dressed, the bow unlocked by a rewarded video
// on the weapons, and a hunt started in the quad bike with the bow and the
// paint. The game then closes and opens again: everything is still
// unlocked and chosen, and the next hunt is the same.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "content/scenes/build_list.h"
#include "engine/core/engine.h"
#include "engine/prefs/prefs_store.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "game/ads/AdManager.h"
#include "game/ads/HouseAdScreen.h"
#include "game/flow/GameController.h"
#include "game/flow/PrefsKeys.h"
#include "game/flow/SafariController.h"
#include "game/vehicles/CarSelectionScript.h"
#include "game/vehicles/ColorPickerTester.h"
#include "game/weapons/WeaponBehavior.h"
#include "kits/ads/ad_world.h"
#include "kits/colorpicker/color_picker.h"
#include "kits/fps/fps_weapon_switcher.h"
#include "kits/player/first_person_player.h"
#include "support/engine_fixture.h"
#include "support/hunt_scene.h"
#include "support/sdl_mouse.h"
#include "support/temp_dir.h"

namespace {

constexpr int kBow = 8;  // its place on the weapons

class ShowroomJourney : public ::testing::Test {
 protected:
  ShowroomJourney() { Launch(); }
  ~ShowroomJourney() override { ColorPickerTester::is_Color_Changed = false; }

  // The game opened on the player's data folder: the start-up screen makes
  // the ad manager, and every ad asked for is filled.
  void Launch() {
    mouse.reset();
    engine.reset();
    ColorPickerTester::is_Color_Changed = false;
    ColorPickerTester::Current_Color = {};
    eng::EngineConfig config;
    config.data_dir = data.path();
    engine = std::make_unique<eng::Engine>(config);
    content::register_build_scenes(*engine);
    test::register_hunt(*engine);  // the hunt without its grass
    mouse = std::make_unique<test::SdlMouse>(*engine);
    engine->load_scene_now("StartUp");
    engine->run_frames(1, test::kFrame);
    ASSERT_NE(admanager::instance, nullptr);
    engine->find_service<kit::ads::AdWorld>()->conditions.fill_rate = 1.0;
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
  bool AdUp() const { return admanager::instance->houseAds->presenting(); }
  // An ad on the screen, sat through to its end and closed.
  void WatchTheAd() {
    ASSERT_TRUE(AdUp());
    engine->run_frames(static_cast<int>(admanager::instance->houseAds->remaining() * 60.0) + 10,
                       test::kFrame);
    mouse->click("HouseAdClose");
    EXPECT_FALSE(AdUp());
  }
  static std::string Worn(const eng::GameObject& o) {
    return o.get_component<eng::MeshRenderer>()->shared_material()->name;
  }

  // The hunt as it opens: the quad bike, painted, the bow in his hands and
  // the chosen clothes on him.
  void ExpectTheHuntAsChosen(eng::Color paint) {
    ASSERT_NE(SafariController::Instance, nullptr);
    ASSERT_TRUE(SafariController::Instance->currentSelectedVehicle);
    eng::GameObject& quad = *SafariController::Instance->currentSelectedVehicle;
    EXPECT_EQ(quad.name(), "QuadBike");
    EXPECT_TRUE(quad.active_in_hierarchy());
    eng::GameObject* body = quad.find_child("Body");
    ASSERT_NE(body, nullptr);
    const eng::Color worn = body->get_component<eng::MeshRenderer>()->shared_material()->color();
    EXPECT_NEAR(worn.r, paint.r, 1.5f / 255.0f);
    EXPECT_NEAR(worn.g, paint.g, 1.5f / 255.0f);
    EXPECT_NEAR(worn.b, paint.b, 1.5f / 255.0f);
    EXPECT_EQ(Worn(*SafariController::Instance->player), "Ranger");
    // In first person, once the objective is accepted.
    GameController::Instance->ObjectiveDialogueOk_Button_Click();
    engine->run_frames(150, test::kFrame);
    auto* fps = engine->find_object_of_type<kit::FirstPersonPlayer>();
    ASSERT_TRUE(fps && fps->weapons);
    eng::GameObject* held = fps->weapons->CurrentWeaponObject();
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->get_component<WeaponBehavior>()->weaponName, "bow");
  }

  test::TempDir data{"showroom-journey"};
  std::unique_ptr<eng::Engine> engine;
  std::unique_ptr<test::SdlMouse> mouse;
  CarSelectionScript* carousel = nullptr;
};

TEST_F(ShowroomJourney, BoughtPaintedAndDressedThenHuntedAndStillSoAfterARestart) {
  // Coins enough for the quad bike, as after a few hunts.
  engine->prefs().set_int(PrefsKeys::First_Time_Cash, 1);
  engine->prefs().set_float(PrefsKeys::TotalCoins, 5000.0f);

  // The garage: the jeep painted, the driver in ranger's clothes.
  Open("Garage");
  ASSERT_EQ(carousel->Current_Item_Index(), 0);
  mouse->click("PaintButton");
  ASSERT_TRUE(Active("ColorPicker"));
  eng::ui::Rect bar, square;
  ASSERT_TRUE(mouse->bounds("HueBar", &bar));
  ASSERT_TRUE(mouse->bounds("Square", &square));
  mouse->click(bar.min + glm::vec2(bar.size().x * 0.5f, bar.size().y * 0.35f));
  mouse->drag(square.min + square.size() * 0.5f,
              square.min + square.size() * glm::vec2(0.9f, 0.8f));
  const eng::Color picked = engine->find_object_of_type<kit::ColorPicker>()->CurrentColor();
  mouse->click("PaintButton");  // closed again
  mouse->click("SkinsButton");
  mouse->click("Ranger");

  // The quad bike, bought with coins, and on with it.
  mouse->click("NextButton");
  ASSERT_EQ(carousel->Current_Item_Index(), 1);
  mouse->click("Vehicle_QuadBike");
  ASSERT_TRUE(Active("Unlocked_"));
  mouse->click("UnlockButton");
  mouse->click("SuccessOkButton");
  ASSERT_TRUE(Active("PlayButton"));
  mouse->click("PlayButton");
  if (AdUp()) WatchTheAd();  // the interstitial on the way
  ASSERT_EQ(engine->active_scene().name(), "CarChooseScene");

  // The bow, for a rewarded video watched to its end.
  carousel = engine->find_object_of_type<CarSelectionScript>();
  while (carousel->Current_Item_Index() != kBow) mouse->click("NextButton");
  ASSERT_TRUE(Active("PriceButton")) << "the bow is locked";
  admanager::instance->RequestRewardVideo();
  engine->run_frames(200, test::kFrame);
  mouse->click("PriceButton");
  mouse->click("WatchButton");
  WatchTheAd();
  engine->run_frames(20, test::kFrame);
  if (Active("SuccessOkButton")) mouse->click("SuccessOkButton");
  ASSERT_TRUE(Active("PlayButton"));
  mouse->click("PlayButton");
  if (AdUp()) WatchTheAd();
  ASSERT_EQ(engine->active_scene().name(), "GamePlay");
  engine->run_frames(3, test::kFrame);
  ExpectTheHuntAsChosen(picked);

  // The game closes and opens again.
  Launch();
  Open("Garage");
  EXPECT_EQ(carousel->Current_Item_Index(), 1) << "on the quad bike";
  EXPECT_TRUE(Active("PlayButton")) << "owned";
  mouse->click("PlayButton");
  if (AdUp()) WatchTheAd();
  ASSERT_EQ(engine->active_scene().name(), "CarChooseScene");
  carousel = engine->find_object_of_type<CarSelectionScript>();
  EXPECT_EQ(carousel->Current_Item_Index(), kBow) << "on the bow";
  EXPECT_TRUE(Active("PlayButton")) << "owned";
  mouse->click("PlayButton");
  if (AdUp()) WatchTheAd();
  ASSERT_EQ(engine->active_scene().name(), "GamePlay");
  engine->run_frames(3, test::kFrame);
  ExpectTheHuntAsChosen(picked);
}

}  // namespace
