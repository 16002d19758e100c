// The unlock dialog as the screens build it (content/scenes/wallet_dialog):
// which of its five panels shows after each press, what a price takes from
// the wallet at its edges, what a rewarded video's answer does, and that an
// unlock outlives the game.
#include "content/scenes/wallet_dialog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "content/scenes/screen_ui.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/prefs/prefs_store.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/ads/AdManager.h"
#include "game/economy/Auto_Unlock.h"
#include "game/economy/CurrentCash.h"
#include "game/economy/Items_.h"
#include "game/economy/Wallet.h"
#include "game/flow/PrefsKeys.h"
#include "game/presentation/TextEffects.h"
#include "support/engine_fixture.h"
#include "support/temp_dir.h"

namespace {

using eng::GameObject;
using namespace content::screens;

// Shown() can report only the panels listed here. One missing from the list would read as "", just
// like no panel at all.
const char* const kPanels[] = {"Unlocked_", "NotEnoughCash_", "Success_", "WatchVideoDialogue",
                               "NoVideoDialogue"};

// A shop of three items on the real dialog: a rifle for 250 coins, a bow
// for a video, and a pack of 100 free coins.
class WalletDialog : public ::testing::Test {
 protected:
  // The scene is registered here but built only on load, so a test can still change `withAds` and
  // `rifleCost` before it calls Open().
  explicit WalletDialog(eng::EngineConfig config = {}) : engine(config) { RegisterShop(engine); }

  // Takes the engine as a parameter so that the restart test can put the same shop on a second
  // one. The builder keeps `this`, so the fixture must outlive every load of the scene.
  void RegisterShop(eng::Engine& e) {
    e.register_scene("Shop", [this](eng::Scene& s) {
      start_screen(s);
      auto& canvas = make_canvas(s, "Canvas", 0);
      auto& balance = content::coins_badge(canvas, "Coins", {1, 1}, {-24, -24});
      auto& cash = content::build_wallet_dialog(canvas, balance);
      cash.selectButton = &s.create("SelectButton");
      if (withAds) s.create("AdManager").add_component<admanager>();
      Item(canvas, cash, "Rifle", Item_to_Pick::coins, rifleCost);
      Item(canvas, cash, "Bow", Item_to_Pick::rewarded, 0.0f);
      Items_& pack = Item(canvas, cash, "CoinPack100", Item_to_Pick::simple, 0.0f);
      pack.Is_Get_Free_Coins_By_video = true;
      pack.Free_Coins_Amount = 100.0f;
      // Item() has already subscribed Button_Click. Without this clear a press would run both that
      // handler and the free coins one.
      pack.game_object().get_component<eng::ui::Button>()->on_click.clear();
      eng::Ref<Items_> p = &pack;
      pack.game_object().get_component<eng::ui::Button>()->on_click.subscribe(
          call(p, &Items_::GetFree_Coins_Video_));
    });
  }

  Items_& Item(GameObject& canvas, CurrentCash& cash, const std::string& name, Item_to_Pick how,
               float cost) {
    // The button gets an empty callback because its real handler needs the Items_ component, which
    // can only be added once the button's object exists.
    auto& b = button(canvas, name, "", {0, 0}, {0, 0}, {100, 100}, [] {});
    auto& item = b.game_object().add_component<Items_>();
    item.Items_Value = how;
    item.cost_ = cost;
    item.Current_Cash_Instance = &cash;
    item.LockingChild_Images = {&canvas.scene().create("Lock", &b.game_object()), nullptr};
    eng::Ref<Items_> it = &item;
    b.on_click.subscribe(call(it, &Items_::Button_Click));
    return item;
  }

  // Opens the shop on a wallet already seeded, holding `coins`, nothing
  // bought but (with `rifleOwned`) the rifle.
  void Open(float coins, bool rifleOwned = false) {
    // Clearing comes first so that nothing bought in an earlier case survives. The keys below are
    // written before the load so that the wallet and items start from them.
    engine.prefs().delete_all();
    if (rifleOwned) engine.prefs().set_int(PrefsKeys::ItemCash("Rifle"), 1);
    engine.prefs().set_int(PrefsKeys::First_Time_Cash, 1);
    engine.prefs().set_float(PrefsKeys::TotalCoins, coins);
    engine.load_scene_now("Shop");
    engine.run_frames(1, test::kFrame);
    // Each load builds a new dialog, so the pointer is fetched again. One kept from an earlier
    // Open() would belong to the replaced scene.
    cash = CurrentCash::Instance;
    ASSERT_NE(cash, nullptr);
  }

  // Fails when the button is hidden or refuses the click, so a step cannot pass by pressing
  // nothing. The frame afterwards lets the dialog settle before the test looks at it.
  void Press(const char* name) {
    GameObject* o = engine.find(name);
    ASSERT_NE(o, nullptr) << name << " is not shown";
    ASSERT_TRUE(o->get_component<eng::ui::Button>()->click()) << name;
    engine.run_frames(1, test::kFrame);
  }

  // The one panel shown, "closed" when the dialog is, "" for anything else.
  std::string Shown() {
    if (!cash->UnlockDialogue->active_self()) return "closed";
    std::string shown;
    for (const char* p : kPanels)
      if (engine.find(p)) {
        // Two panels at once give "", which matches no expected name, so an overlap fails the test
        // instead of reporting whichever came first.
        if (!shown.empty()) return "";
        shown = p;
      }
    return shown;
  }

  // Dereferences the lookup unchecked, so the shop must be open and hold an item of that name.
  Items_& Named(const char* name) { return *engine.find(name)->get_component<Items_>(); }
  std::string Balance() { return cash->Cash_Text->text(); }
  bool Locked(const char* name) {
    for (GameObject* child : engine.find(name)->children())
      if (child->name() == "Lock") return child->active_self();
    // An item with no "Lock" child counts as unlocked.
    return false;
  }

  eng::Engine engine;
  CurrentCash* cash = nullptr;
  // Read while the scene is being built, so it has to be set before Open() to have an effect.
  bool withAds = false;
  float rifleCost = 250.0f;
};

TEST_F(WalletDialog, EachPressShowsOnePanelAndCancelGetsReadyToAskAgain) {
  struct Step {
    const char* press;
    const char* shown;
  };
  // Every case reopens the shop with its own coins. `balance` is the badge's text after the last
  // step: 500 - 250 leaves "250" for the purchase, and the other cases leave the 100 untouched.
  struct Case {
    const char* what;
    float coins;
    std::vector<Step> steps;
    const char* balance;
  } cases[] = {
      {"bought",
       500,
       {{"Rifle", "Unlocked_"}, {"UnlockButton", "Success_"}, {"SuccessOkButton", "closed"}},
       "250"},
      {"short of coins, then asked again",
       100,
       {{"Rifle", "Unlocked_"},
        {"UnlockButton", "NotEnoughCash_"},
        {"NotEnoughOkButton", "closed"},
        {"Rifle", "Unlocked_"},
        {"AskCancelButton", "closed"}},
       "100"},
      {"a video item without a video",
       100,
       {{"Bow", "WatchVideoDialogue"},
        {"WatchButton", "NoVideoDialogue"},
        {"NoVideoOkButton", "closed"}},
       "100"},
      {"a video offer declined",
       100,
       {{"CoinPack100", "WatchVideoDialogue"}, {"WatchCancelButton", "closed"}},
       "100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open(c.coins);
    for (const Step& s : c.steps) {
      Press(s.press);
      EXPECT_EQ(Shown(), s.shown) << "after " << s.press;
    }
    EXPECT_EQ(Balance(), c.balance);
  }
}

TEST_F(WalletDialog, APriceTakesNoMoreThanTheWalletHolds) {
  const float kNaN = std::numeric_limits<float>::quiet_NaN();
  // The capped rows show the cap at work: 9999750 left after paying 250 means the wallet counted
  // 10000000, whether it was seeded with kCap or 1e30.
  struct Case {
    float coins, price;
    const char* shown;
    const char* left;
  } cases[] = {
      {250, 250, "Success_", "0"},  // equal to the balance: bought, nothing left
      {249.5f, 250, "NotEnoughCash_", "249.5"},
      {0.5f, 1, "NotEnoughCash_", "0.5"},
      {0.5f, 0.5f, "Success_", "0"},
      {wallet::kCap, 250, "Success_", "9999750"},
      {1e30f, 250, "Success_", "9999750"},  // a hand-edited fortune counts as the cap
      {-40, 250, "NotEnoughCash_", "0"},    // and a debt as nothing
      {kNaN, 250, "NotEnoughCash_", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.price << " of " << c.coins);
    // Set before Open() because the scene builder copies it into the item's cost_. Set later, it
    // would price only the next case.
    rifleCost = c.price;
    eng::LogCapture quiet;
    Open(c.coins);
    Press("Rifle");
    // The question shows the price in the wallet's own format before any coins are taken.
    EXPECT_EQ(cash->Coin_Text_Dialogue->text(), wallet::Format(c.price));
    Press("UnlockButton");
    EXPECT_EQ(Shown(), c.shown);
    EXPECT_EQ(Balance(), c.left);
    // Derived from the expected panel, not from the dialog, so the item, its lock and the stored
    // keys are each checked against the table.
    const bool bought = std::string(c.shown) == "Success_";
    EXPECT_EQ(Named("Rifle").Item_Status, bought);
    EXPECT_EQ(Locked("Rifle"), !bought);
    // A purchase writes both the cash key and the status key, and a refusal writes neither.
    EXPECT_EQ(engine.prefs().get_int(PrefsKeys::ItemCash("Rifle")), bought ? 1 : 0);
    EXPECT_EQ(engine.prefs().get_int(PrefsKeys::ItemStatus("Rifle")), bought ? 1 : 0);
    // Checks the stored amount, not the label. A NaN left in the store would fail here too, since
    // it compares false with everything.
    EXPECT_GE(wallet::Balance(engine.prefs()), 0.0f);
  }
}

TEST_F(WalletDialog, TheSelectButtonShowsOnlyForWhatThePlayerMayTake) {
  Open(500);
  Named("Rifle").purchsebtncheck();
  EXPECT_FALSE(cash->selectButton->active_self());  // a coins item not yet bought
  // The bow is still locked as well, but it is not priced in coins, so the button shows for it.
  Named("Bow").purchsebtncheck();
  EXPECT_TRUE(cash->selectButton->active_self());
  Press("Rifle");
  // Makes the bow the last item checked while the dialog still asks about the rifle. The purchase
  // must go to the item that opened the dialog.
  Named("Bow").purchsebtncheck();  // the showroom moved on meanwhile
  Press("UnlockButton");
  EXPECT_TRUE(cash->selectButton->active_self());  // the rifle, just bought
  Press("SuccessOkButton");
  Press("Rifle");  // bought: the button opens nothing
  EXPECT_EQ(Shown(), "closed");
  // 500 - 250. A second charge for the owned rifle would have left 0.
  EXPECT_EQ(Balance(), "250");
}

TEST_F(WalletDialog, AWatchedVideoUnlocksItsItemOrPaysItsCoinsEveryTime) {
  Open(40);
  Press("Bow");
  // Hands over the video's answer directly, since this shop has no ad manager. The press on the
  // item alone has told the dialog what to reward.
  cash->Rewarding_Player(true);
  EXPECT_EQ(Shown(), "closed");
  EXPECT_TRUE(Named("Bow").Item_Status);
  EXPECT_FALSE(Locked("Bow"));
  EXPECT_EQ(engine.prefs().get_int(PrefsKeys::ItemVideo("Bow")), 1);

  // Two rounds from 40 coins, 40 + 100 and then 140 + 100, show that the pack can be taken again.
  for (const char* balance : {"140", "240"}) {
    Press("CoinPack100");
    cash->Rewarding_Player(true);
    EXPECT_EQ(Shown(), "closed");
    EXPECT_EQ(Balance(), balance);
    AnimateText& rising = *cash->Coins_dnor_Text;
    // Tests both conditions because in the second round the text may still be active from the
    // first, only faded out.
    EXPECT_FALSE(rising.game_object().active_self() && rising.alphaValue > 0.0f);  // a moment later
    engine.run_frames(20, test::kFrame);
    EXPECT_TRUE(rising.game_object().active_self() && rising.alphaValue > 0.0f);
    EXPECT_EQ(rising.txt->text(), "+100");
    engine.run_frames(60, test::kFrame);  // risen and faded
    EXPECT_LE(rising.alphaValue, 0.0f);
  }
  // An offer is never "unlocked": it pays again next time.
  EXPECT_FALSE(engine.prefs().has_key(PrefsKeys::ItemVideo("CoinPack100")));
  EXPECT_FALSE(engine.prefs().has_key(PrefsKeys::ItemCash("CoinPack100")));
}

TEST_F(WalletDialog, OnlyTheAnswerToItsOwnRequestCounts) {
  withAds = true;  // the stand-in: no network has a video
  Open(40);
  eng::LogCapture log;
  // Answers nobody here asked for.
  admanager::RewardedVideoResult.raise(CurrentCash::kFreeCoinsReward, true);
  // No item has been pressed yet, so this must unlock nothing, and the free coins answer before it
  // must not pay.
  admanager::RewardedVideoResult.raise(CurrentCash::kUnlockItemReward, true);
  Press("Bow");
  // Pressing the bow only opens the offer. The request starts with WatchButton, so a success
  // raised in between is still ignored.
  admanager::RewardedVideoResult.raise(CurrentCash::kUnlockItemReward, true);
  EXPECT_FALSE(Named("Bow").Item_Status);
  EXPECT_EQ(Balance(), "40");
  // Asked: the manager answers "no video" for our code.
  Press("WatchButton");
  EXPECT_EQ(Shown(), "NoVideoDialogue");
  // The refusal also closes the request, so no reward is left waiting for a later answer.
  EXPECT_EQ(cash->PendingReward(), 0);
  EXPECT_TRUE(log.contains("no video"));
  EXPECT_FALSE(Named("Bow").Item_Status);
  EXPECT_FALSE(engine.prefs().has_key(PrefsKeys::ItemVideo("Bow")));
}

// The unlock keys are built from the item's name, so two items called "Rifle" would share one
// purchase.
TEST_F(WalletDialog, ItemsOfOneNameAreCalledOut) {
  engine.register_scene("Twins", [](eng::Scene& s) {
    start_screen(s);
    auto& canvas = make_canvas(s, "Canvas", 0);
    auto& cash = content::build_wallet_dialog(
        canvas, content::coins_badge(canvas, "Coins", {1, 1}, {-24, -24}));
    for (int i = 0; i < 2; ++i) {
      auto& item = s.create("Rifle", &canvas).add_component<Items_>();
      item.Current_Cash_Instance = &cash;
    }
  });
  eng::LogCapture log(eng::LogLevel::Error);
  engine.load_scene_now("Twins");
  engine.run_frames(1, test::kFrame);
  // One error for the pair, not one for each twin.
  EXPECT_EQ(log.count(eng::LogLevel::Error), 1);
  EXPECT_TRUE(log.contains("\"Rifle\""));
}

TEST_F(WalletDialog, AutoUnlockBuysTheChosenItemOnceTheWalletCanPay) {
  struct Case {
    float coins;
    bool owned;
    bool bought;
    const char* left;
  } cases[] = {{500, false, true, "250"}, {100, false, false, "100"}, {500, true, false, "500"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.coins << (c.owned ? " owned" : ""));
    Open(c.coins, c.owned);
    auto& scene = engine.active_scene();
    // Added after the shop has loaded and wired before the next frame runs, so the component has
    // all its references when it first updates.
    auto& au = scene.create("AutoUnlock").add_component<Auto_Unlock>();
    au.item_ = &Named("Rifle");
    au.onlyUseSnipperText = &scene.create("OnlySniper");
    au.AllItems = &scene.create("AllItems");
    au.Auto_Unlock_dialogue = &scene.create("AutoUnlockDialogue");
    au.currency_text = &scene.create("Currency").add_component<eng::ui::Text>();
    // Both start hidden, so finding them active later can only be the component's doing.
    au.onlyUseSnipperText->set_active(false);
    au.Auto_Unlock_dialogue->set_active(false);
    engine.run_frames(6, test::kFrame);
    EXPECT_FALSE(au.onlyUseSnipperText->active_self());  // not before 0.2 s
    // At 60 frames a second the first 6 frames make 0.1 s, and these bring it to 16, about 0.27 s,
    // just past the delay.
    engine.run_frames(10, test::kFrame);
    EXPECT_TRUE(au.onlyUseSnipperText->active_self());
    EXPECT_EQ(au.Auto_Unlock_dialogue->active_self(), c.bought);
    // The full item list gives way to the dialog only when something was bought. An item already
    // owned counts as nothing to buy, and its 500 coins stay.
    EXPECT_EQ(au.AllItems->active_self(), !c.bought);
    EXPECT_EQ(wallet::Format(wallet::Balance(engine.prefs())), c.left);
    EXPECT_TRUE(Named("Rifle").Item_Status == (c.owned || c.bought));
    if (c.bought) EXPECT_EQ(au.currency_text->text(), c.left);
  }
}

class WalletDialogOnDisk : public WalletDialog {
 protected:
  // Static because it is called to make the base class's argument, before this object's own part
  // exists.
  static eng::EngineConfig OnDisk(const test::TempDir& dir) {
    eng::EngineConfig config;
    config.data_dir = dir.path();
    return config;
  }
  WalletDialogOnDisk() : WalletDialog(OnDisk(dir)) {}
  // Static for the same reason: the base constructor needs the folder before any ordinary member
  // here would be built. It also outlasts both engines that use it.
  inline static test::TempDir dir{"longshot-wallet-dialog"};
};

TEST_F(WalletDialogOnDisk, WhatWasBoughtIsStillOwnedAfterARestart) {
  Open(500);
  Press("Rifle");
  Press("UnlockButton");
  Press("Bow");
  cash->Rewarding_Player(true);
  // Another game on the same data, while this one still runs (as after a
  // crash: only what reached the disk counts), opens the same shop.
  eng::Engine again(OnDisk(dir));
  RegisterShop(again);
  again.load_scene_now("Shop");
  again.run_frames(1, test::kFrame);
  // Instance now belongs to the second game's shop, while `cash` still points into the first.
  EXPECT_EQ(CurrentCash::Instance->Cash_Text->text(), "250");  // not seeded again
  // The rifle was bought with coins and the bow earned by a video, so both kinds of stored unlock
  // are read back.
  for (const char* name : {"Rifle", "Bow"}) {
    SCOPED_TRACE(name);
    auto* item = again.find(name)->get_component<Items_>();
    EXPECT_TRUE(item->Item_Status);
    EXPECT_FALSE(item->LockingChild_Images[0]->active_self());
  }
}

}  // namespace
