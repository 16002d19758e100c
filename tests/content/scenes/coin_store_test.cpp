// The coin store as the game ships it: reached from the main menu's coins
// button with the mouse (SDL events through the engine's input), its packs
// offered for a rewarded video, what the ad manager's house ad pays when it
// is watched through, closed early or not to be had, and the wallet on the
// menu again after a restart. Also: the item names of every
// scene of the build, which key their stored unlocks, are each their own.
#include "content/scenes/coin_store.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "content/lang/language_file.h"
#include "content/scenes/build_list.h"
#include "content/scenes/weapon_selection.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/prefs/prefs_store.h"
#include "engine/ui/text.h"
#include "game/ads/AdManager.h"
#include "game/ads/HouseAdScreen.h"
#include "game/economy/CurrentCash.h"
#include "game/economy/Items_.h"
#include "game/economy/Wallet.h"
#include "game/flow/PrefsKeys.h"
#include "game/presentation/LocalizedText.h"
#include "kits/ads/ad_world.h"
#include "support/engine_fixture.h"
#include "support/sdl_mouse.h"
#include "support/temp_dir.h"

namespace {

eng::EngineConfig OnDisk(const test::TempDir& dir) {
  eng::EngineConfig config;
  config.data_dir = dir.path();
  return config;
}

class CoinStore : public ::testing::Test {
 protected:
  CoinStore() : engine(OnDisk(dir)) { content::register_build_scenes(engine); }

  // From the start-up screen (where the ad manager is made) to the menu.
  void Start() {
    engine.load_scene_now("StartUp");
    engine.run_frames(100, test::kFrame);
    ASSERT_EQ(engine.active_scene().name(), "Home");
  }
  std::string Text(const char* object) {
    eng::GameObject* o = engine.find(object);
    return o ? o->get_component<eng::ui::Text>()->text() : "(not shown)";
  }
  std::string Scene() { return engine.active_scene().name(); }
  // The networks have a rewarded video ready: every load is filled from
  // now on, and one has had the time to come in.
  void VideoReady() {
    engine.find_service<kit::ads::AdWorld>()->conditions.fill_rate = 1.0;
    admanager::instance->RequestRewardVideo();
    engine.run_frames(200, test::kFrame);
  }
  bool AdUp() { return admanager::instance->houseAds->presenting(); }

  test::TempDir dir{"longshot-coin-store"};
  eng::Engine engine;
  test::SdlMouse mouse{engine};
};

TEST_F(CoinStore, FromTheMenuToThePacksAndBack) {
  Start();
  EXPECT_EQ(Text("Balance"), "500");  // a fresh install's coins
  mouse.click("CoinsButton");
  ASSERT_EQ(Scene(), "Store");
  EXPECT_EQ(Text("Balance"), "500");
  for (const content::CoinPack& pack : content::kCoinPacks) {
    SCOPED_TRACE(pack.item);
    EXPECT_EQ(engine.find(std::string("Card") + std::string(pack.item))
                  ->child(1)
                  ->get_component<eng::ui::Text>()
                  ->text(),
              "+" + wallet::Format(pack.coins));
  }
  mouse.click("CoinPack250");
  EXPECT_NE(engine.find("WatchVideoDialogue"), nullptr);
  // Offline no network has a video: the player hears so, and is paid nothing.
  mouse.click("WatchButton");
  EXPECT_NE(engine.find("NoVideoDialogue"), nullptr);
  EXPECT_EQ(Text("Balance"), "500");
  mouse.click("NoVideoOkButton");
  EXPECT_EQ(engine.find("UnlockDialogue"), nullptr);
  mouse.click("BackButton");
  EXPECT_EQ(Scene(), "Home");
}

TEST_F(CoinStore, APackPaysForAVideoWatchedToTheEndOnlyAndTheMenuKeepsItAfterARestart) {
  Start();
  mouse.click("CoinsButton");
  ASSERT_EQ(Scene(), "Store");

  // Closed early: nothing.
  VideoReady();
  mouse.click("CoinPack250");
  mouse.click("WatchButton");
  ASSERT_TRUE(AdUp());
  // Someone else's answer meanwhile (another code) is not ours to take.
  admanager::RewardedVideoResult.raise(CurrentCash::kUnlockItemReward, true);
  EXPECT_EQ(Text("Balance"), "500");
  engine.run_frames(120, test::kFrame);
  mouse.click("HouseAdClose");
  EXPECT_FALSE(AdUp());
  EXPECT_NE(engine.find("NoVideoDialogue"), nullptr);
  EXPECT_EQ(Text("Balance"), "500");
  mouse.click("NoVideoOkButton");

  // Watched to the end: the pack's coins, rising under the balance.
  VideoReady();
  mouse.click("CoinPack250");
  mouse.click("WatchButton");
  ASSERT_TRUE(AdUp());
  engine.run_frames(static_cast<int>(admanager::instance->houseAds->remaining() * 60.0) + 10,
                    test::kFrame);
  mouse.click("HouseAdClose");
  EXPECT_FALSE(AdUp());
  engine.run_frames(20, test::kFrame);
  EXPECT_EQ(Text("Balance"), "750");
  EXPECT_EQ(Text("CoinsReceived"), "+250");
  EXPECT_EQ(engine.find("UnlockDialogue"), nullptr);
  mouse.click("BackButton");
  EXPECT_EQ(Text("Balance"), "750");

  eng::Engine again(OnDisk(dir));
  content::register_build_scenes(again);
  again.load_scene_now("Home");
  again.run_frames(1, test::kFrame);
  EXPECT_EQ(again.find("Balance")->get_component<eng::ui::Text>()->text(), "750");
}

TEST_F(CoinStore, ErasingProgressShowsAFreshWalletAtOnce) {
  Start();
  wallet::SetBalance(engine.prefs(), 1234);
  engine.load_scene_now("Home");
  engine.run_frames(1, test::kFrame);
  ASSERT_EQ(Text("Balance"), "1234");
  mouse.click("ClearProgressButton");
  mouse.click("Erase");
  EXPECT_EQ(Text("Balance"), "500");
  EXPECT_EQ(wallet::Balance(engine.prefs()), 500.0f);
}

// Every word of the store and of the wallet on the menu, in each language
// of the game (hidden panels too).
TEST(CoinStoreTexts, EveryLabelHasItsTextInEveryLanguage) {
  eng::Engine engine;
  content::register_build_scenes(engine);
  for (const char* language :
       {"localizedText_en", "localizedText_de", "localizedText_fr", "localizedText_es"}) {
    auto table = content::lang::read_language_file(content::lang::language_file(language));
    ASSERT_TRUE(table) << language;
    for (const char* scene : {"Store", "Home"}) {
      engine.load_scene_now(scene);
      for (auto* text : engine.find_objects_of_type<LocalizedText>(true))
        EXPECT_TRUE(table->count(text->key))
            << language << ": " << scene << "/" << text->game_object().name() << " " << text->key;
    }
  }
}

// Each scene's item names key their unlocks: a name used twice would
// unlock two items with one purchase.
TEST(BuildItems, EveryItemOfEverySceneHasANameOfItsOwn) {
  eng::Engine engine;
  content::register_build_scenes(engine);
  std::map<std::string, int> items;
  for (std::string_view name : content::kSceneNames) {
    SCOPED_TRACE(name);
    eng::LogCapture errors(eng::LogLevel::Error);
    engine.load_scene_now(name);
    engine.run_frames(1, test::kFrame);
    EXPECT_FALSE(errors.contains("share one stored unlock"));
    std::map<std::string, int> here;
    for (Items_* item : engine.find_objects_of_type<Items_>(true)) ++here[item->ItemName()];
    for (auto& [item, count] : here) EXPECT_EQ(count, 1) << item;
    items.insert(here.begin(), here.end());
  }
  // The real scenes' names are in it: the coin packs and every weapon of
  // the selection.
  for (const content::CoinPack& pack : content::kCoinPacks)
    EXPECT_TRUE(items.count(std::string(pack.item))) << pack.item;
  const auto weapons = content::weapons::load(content::weapons::default_weapons_file());
  ASSERT_FALSE(weapons.weapons.empty());
  for (const auto& weapon : weapons.weapons)
    EXPECT_TRUE(items.count(content::weapon_item_name(weapon))) << weapon.name;
}

}  // namespace
