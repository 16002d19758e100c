// The wallet: what a hand-edited "TotalCoins" reads as, spending that never
// goes below zero, the cap, the number form players read, and the seed of a
// fresh install reaching the disk at once.
#include "game/economy/Wallet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "engine/core/log.h"
#include "engine/prefs/prefs_store.h"
#include "game/flow/PrefsKeys.h"
#include "support/temp_dir.h"

namespace {

using PrefsKeys::TotalCoins;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(Wallet, AStoredBalanceReadsSafelyWhateverWasWritten) {
  struct Case {
    const char* what;
    std::function<void(eng::PrefsStore&)> write;
    float reads;
    bool logged;
  } cases[] = {
      {"absent", [](auto&) {}, 0.0f, false},
      {"half a coin", [](auto& p) { p.set_float(TotalCoins, 0.5f); }, 0.5f, false},
      {"the cap", [](auto& p) { p.set_float(TotalCoins, wallet::kCap); }, wallet::kCap, false},
      {"an older build's integer", [](auto& p) { p.set_int(TotalCoins, 42); }, 42.0f, false},
      {"negative", [](auto& p) { p.set_float(TotalCoins, -3.0f); }, 0.0f, true},
      {"negative integer", [](auto& p) { p.set_int(TotalCoins, -7); }, 0.0f, true},
      {"NaN", [](auto& p) { p.set_float(TotalCoins, kNaN); }, 0.0f, true},
      {"minus infinity", [](auto& p) { p.set_float(TotalCoins, -kInf); }, 0.0f, true},
      {"infinity", [](auto& p) { p.set_float(TotalCoins, kInf); }, wallet::kCap, true},
      {"huge", [](auto& p) { p.set_float(TotalCoins, 1e30f); }, wallet::kCap, true},
      {"huge integer", [](auto& p) { p.set_int(TotalCoins, 2'000'000'000); }, wallet::kCap, true},
      {"a string", [](auto& p) { p.set_string(TotalCoins, "lots"); }, 0.0f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto prefs = eng::PrefsStore::open_in_memory();
    c.write(*prefs);
    eng::LogCapture log(eng::LogLevel::Warning);
    EXPECT_EQ(wallet::Balance(*prefs), c.reads);
    EXPECT_EQ(log.count(eng::LogLevel::Warning) > 0, c.logged);
  }
}

TEST(Wallet, SpendingTakesOnlyWhatTheBalanceCovers) {
  struct Case {
    float balance, price;
    bool spent;
    float left;
  } cases[] = {
      {250.0f, 250.0f, true, 0.0f},     // equal to the balance: nothing left
      {100.0f, 250.0f, false, 100.0f},  // above: nothing taken
      {0.5f, 1.0f, false, 0.5f},        // half a coin does not buy a whole one
      {0.5f, 0.5f, true, 0.0f},
      {100.0f, 0.0f, true, 100.0f},              // a free item
      {wallet::kCap, 1.0f, true, 9'999'999.0f},  // exact at the top of the range
      {100.0f, -5.0f, false, 100.0f},            // a negative price would pay the player
      {100.0f, kNaN, false, 100.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.price << " of " << c.balance);
    auto prefs = eng::PrefsStore::open_in_memory();
    wallet::SetBalance(*prefs, c.balance);
    eng::LogCapture quiet;
    EXPECT_EQ(wallet::Spend(*prefs, c.price), c.spent);
    EXPECT_EQ(wallet::Balance(*prefs), c.left);
    EXPECT_EQ(prefs->get_float(TotalCoins, -1.0f), c.left);  // still one float key
  }
}

TEST(Wallet, GainsAddUpToTheCapAndRefuseNegatives) {
  struct Case {
    float balance, gain, after;
  } cases[] = {
      {0.5f, 1.0f, 1.5f},  // no half coin lost to whole-coin screens
      {9'999'999.0f, 1.0f, wallet::kCap},
      {wallet::kCap - 1.0f, 500.0f, wallet::kCap},
      {100.0f, -5.0f, 100.0f},
      {100.0f, kNaN, 100.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.balance << " + " << c.gain);
    auto prefs = eng::PrefsStore::open_in_memory();
    wallet::SetBalance(*prefs, c.balance);
    eng::LogCapture quiet;
    EXPECT_EQ(wallet::Add(*prefs, c.gain), c.after);
    EXPECT_EQ(wallet::Balance(*prefs), c.after);
  }
}

TEST(Wallet, BalancesReadInTheirShortestForm) {
  const std::pair<float, const char*> cases[] = {
      {12.0f, "12"},
      {0.5f, "0.5"},
      {0.0f, "0"},
      {-0.0f, "0"},
      {0.1f, "0.1"},
      {1234.25f, "1234.25"},
      {wallet::kCap, "10000000"},
      {9'999'999.0f, "9999999"},
  };
  for (auto [coins, shown] : cases) EXPECT_EQ(wallet::Format(coins), shown) << coins;
}

TEST(Wallet, AFreshInstallIsSeededOnceAndAtOnceOnDisk) {
  test::TempDir dir("longshot-wallet");
  auto prefs = eng::PrefsStore::open(dir.path());
  EXPECT_TRUE(wallet::SeedOnce(*prefs, 500.0f));
  EXPECT_FALSE(wallet::SeedOnce(*prefs, 900.0f));
  EXPECT_TRUE(wallet::Spend(*prefs, 120.0f));
  // Another reader of the file sees it all before this store is closed.
  auto disk = eng::PrefsStore::open(dir.path());
  EXPECT_EQ(wallet::Balance(*disk), 380.0f);
  EXPECT_EQ(disk->get_int(PrefsKeys::First_Time_Cash), 1);

  prefs->delete_all();  // the player erased everything: a fresh install again
  EXPECT_TRUE(wallet::SeedOnce(*prefs, 500.0f));
  EXPECT_EQ(wallet::Balance(*prefs), 500.0f);
}

}  // namespace
