// The coin store's small screens on one wallet: the float ones (storeCash,
// freevideocoins, updatecoinstext) and the whole-coin ones
// (StoreClickHandler, StoreHandler) read and change the same balance, keep
// their labels in step, and never take it below zero.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/prefs/prefs_store.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/economy/CoinLabels.h"
#include "game/economy/StoreClickHandler.h"
#include "game/economy/Wallet.h"
#include "game/flow/PrefsKeys.h"
#include "game/presentation/TextEffects.h"
#include "support/engine_fixture.h"

namespace {

using eng::ui::Text;

// One scene holds every coin screen over the same preferences, so a change made through one screen
// can be checked on the labels of the others. A test must load the scene, through Open or
// directly, before it uses the pointers below.
class StoreScreens : public ::testing::Test {
 protected:
  StoreScreens() {
    // The builder runs on each load, so the screen pointers are set anew when a test loads "Store"
    // a second time.
    engine.register_scene("Store", [this](eng::Scene& s) {
      auto label = [&s](const char* name) {
        auto& o = s.create(name);
        o.add_component<eng::ui::RectTransform>();
        return &o.add_component<Text>();
      };
      cash = &s.create("Cash").add_component<storeCash>();
      cash->Cash_Text = label("CashText");
      cash->display_text = label("Plus");
      free = &s.create("Free").add_component<freevideocoins>();
      free->Cash_Text = label("FreeText");
      s.create("Updater").add_component<updatecoinstext>().coinsText = label("UpdatedText");
      clicks = &s.create("Clicks").add_component<StoreClickHandler>();
      // The null entry stands for a label slot left unset; the two real labels must still be
      // updated around it.
      clicks->coinsText = {label("ClickText1"), label("ClickText2"), nullptr};
      clicks->notEnoughCoinsDialog = &s.create("NotEnough");
      clicks->notEnoughCoinsDialog->set_active(false);
      auto* floating = label("Floating");
      clicks->Coins_dnor_Text = &floating->game_object().add_component<AnimateText>();
      floating->game_object().set_active(false);
      handler = &s.create("Handler").add_component<StoreHandler>();
    });
  }

  // Sets the seeded flag along with the balance, or the first screen would put the starting 500
  // coins in its place. Both are written before the load, because the screens read them as they
  // start.
  void Open(float coins) {
    engine.prefs().set_int(PrefsKeys::First_Time_Cash, 1);
    engine.prefs().set_float(PrefsKeys::TotalCoins, coins);
    engine.load_scene_now("Store");
    engine.run_frames(1, test::kFrame);
  }
  // The name must exist in the scene: find gives null for an unknown one, and this dereferences it
  // unchecked.
  std::string Shown(const char* label) { return engine.find(label)->get_component<Text>()->text(); }
  // What the whole-coin screens show (their labels and the one they update).
  void ExpectWholeCoinLabels(const char* shown) {
    for (const char* label : {"ClickText1", "ClickText2", "UpdatedText"})
      EXPECT_EQ(Shown(label), shown) << label;
  }

  eng::Engine engine;
  // Owned by the scene, not the fixture: null until the first load, and stale once their object is
  // destroyed.
  storeCash* cash = nullptr;
  freevideocoins* free = nullptr;
  StoreClickHandler* clicks = nullptr;
  StoreHandler* handler = nullptr;
};

TEST_F(StoreScreens, HalfACoinIsNeitherLostNorSpentByTheWholeCoinScreens) {
  Open(0.5f);
  EXPECT_EQ(Shown("CashText"), "0.5");
  ExpectWholeCoinLabels("0.5");

  clicks->decreaseCoins(1);  // half a coin does not pay for one
  EXPECT_TRUE(clicks->notEnoughCoinsDialog->active_self());
  EXPECT_EQ(wallet::Balance(engine.prefs()), 0.5f);
  clicks->hideNotEnoughCoinsDialog();
  EXPECT_FALSE(clicks->notEnoughCoinsDialog->active_self());

  handler->addCoins(1);
  ExpectWholeCoinLabels("1.5");  // every label hears of it
  cash->addcoins(0.5f);
  EXPECT_EQ(Shown("CashText"), "2");
  EXPECT_EQ(Shown("Plus"), "+0.5");
  // The balance is 0.5 + 1 + 0.5 = 2, so this price equals it exactly and must be accepted.
  clicks->decreaseCoins(2);
  EXPECT_FALSE(clicks->notEnoughCoinsDialog->active_self());
  ExpectWholeCoinLabels("0");
  // The -1 default tells a stored zero from a missing key.
  EXPECT_EQ(engine.prefs().get_float(PrefsKeys::TotalCoins, -1.0f), 0.0f);  // one float key
}

TEST_F(StoreScreens, ALargeBalanceStaysExactUpToTheCap) {
  Open(9'999'950.0f);
  ExpectWholeCoinLabels("9999950");
  // 9,999,950 + 100 would be 10,000,050, so the cap cuts it to 10,000,000.
  handler->addCoins(100);
  ExpectWholeCoinLabels("10000000");
  // A float holds every whole number up to 16,777,216, so taking one coin off the cap loses
  // nothing to rounding.
  clicks->decreaseCoins(1);
  ExpectWholeCoinLabels("9999999");
  free->addcoins(1);
  EXPECT_EQ(Shown("FreeText"), "10000000");
  EXPECT_EQ(wallet::Balance(engine.prefs()), wallet::kCap);
}

TEST_F(StoreScreens, SpendingShowsItsFloatingAmountAndTellsEveryListener) {
  Open(80);
  int heard = 0;
  // The event is static and the callback holds a reference to a local, so it must be unsubscribed
  // before the test returns.
  auto id = StoreClickHandler::coinsAddedEvent.subscribe([&heard](int change) { heard += change; });
  clicks->decreaseCoins(50);
  EXPECT_EQ(heard, -50);
  ExpectWholeCoinLabels("30");
  engine.run_frames(2, test::kFrame);
  AnimateText& floating = *clicks->Coins_dnor_Text;
  EXPECT_TRUE(floating.game_object().active_self());
  EXPECT_EQ(floating.txt->text(), "-50");

  clicks->decreaseCoins(50);  // short: the dialog, nothing spent, nobody told
  EXPECT_EQ(heard, -50);
  EXPECT_TRUE(clicks->notEnoughCoinsDialog->active_self());
  EXPECT_EQ(wallet::Balance(engine.prefs()), 30.0f);
  StoreClickHandler::coinsAddedEvent.unsubscribe(id);
}

TEST_F(StoreScreens, AFreshWalletIsSeededByTheFirstScreenThatShowsIt) {
  // Loaded without Open, so the seeded flag is still unset and the wallet gets its 500 coins.
  engine.load_scene_now("Store");
  engine.run_frames(1, test::kFrame);
  EXPECT_EQ(Shown("CashText"), "500");
  EXPECT_EQ(engine.prefs().get_int(PrefsKeys::First_Time_Cash), 1);
  cash->addcoins(100);  // no sound set up: added silently
  EXPECT_EQ(Shown("CashText"), "600");
  // 600 must survive the reload; a second seeding would show 500 again.
  engine.load_scene_now("Store");  // seeded once only
  engine.run_frames(1, test::kFrame);
  EXPECT_EQ(Shown("CashText"), "600");
}

TEST_F(StoreScreens, ANewerClickHandlerReplacesTheOlderOne) {
  Open(10);
  // From the next frame the older handler's object is gone and the fixture's clicks pointer
  // dangles, so the rest of the test uses only the newer one.
  auto& newer = engine.create("Clicks2").add_component<StoreClickHandler>();
  engine.run_frames(1, test::kFrame);
  EXPECT_EQ(StoreClickHandler::Instance, &newer);
  EXPECT_EQ(engine.find("Clicks"), nullptr);
  // The handler listened to the older event: it no longer hears changes.
  newer.coinsText = {engine.find("ClickText1")->get_component<Text>()};
  // 10 - 4 = 6 appears on the label given to the newer handler, while the updater's label keeps
  // 10.
  newer.decreaseCoins(4);
  EXPECT_EQ(Shown("ClickText1"), "6");
  EXPECT_EQ(Shown("UpdatedText"), "10");
}

}  // namespace
