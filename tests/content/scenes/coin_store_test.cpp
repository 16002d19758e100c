// The coin store as the game ships it: reached from the main menu's coins
// button with the mouse (SDL events through the engine's input), its packs
// offered for a rewarded video, what the ad manager's answer pays, and the
// wallet on the menu again after a restart. Also: the item names of every
// scene of the build, which key their stored unlocks, are each their own.
#include "content/scenes/coin_store.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "content/lang/language_file.h"
#include "content/scenes/build_list.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/prefs/prefs_store.h"
#include "engine/ui/text.h"
#include "game/ads/AdManager.h"
#include "game/economy/CurrentCash.h"
#include "game/economy/Items_.h"
#include "game/economy/Wallet.h"
#include "game/flow/PrefsKeys.h"
#include "game/presentation/LocalizedText.h"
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

TEST_F(CoinStore, AWatchedVideoPaysItsPackAndTheMenuShowsItAfterARestart) {
  Start();
  mouse.click("CoinsButton");
  ASSERT_EQ(Scene(), "Store");
  mouse.click("CoinPack500");
  CurrentCash::Instance->Rewarding_Player(true);
  engine.run_frames(30, test::kFrame);
  EXPECT_EQ(Text("Balance"), "1000");
  EXPECT_EQ(Text("CoinsReceived"), "+500");
  EXPECT_EQ(engine.find("UnlockDialogue"), nullptr);
  mouse.click("BackButton");
  EXPECT_EQ(Text("Balance"), "1000");

  eng::Engine again(OnDisk(dir));
  content::register_build_scenes(again);
  again.load_scene_now("Home");
  again.run_frames(1, test::kFrame);
  EXPECT_EQ(again.find("Balance")->get_component<eng::ui::Text>()->text(), "1000");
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
  for (const content::CoinPack& pack : content::kCoinPacks)
    EXPECT_TRUE(items.count(std::string(pack.item))) << pack.item;
}

}  // namespace
