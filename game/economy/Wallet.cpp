#include "game/economy/Wallet.h"

#include <charconv>
#include <cmath>

#include "engine/core/log.h"
#include "engine/prefs/prefs_store.h"
#include "game/flow/PrefsKeys.h"

namespace wallet {

namespace {

// A read with two different defaults tells "holds this type" from "absent
// or of another type" without a sentinel a stored value could equal.
bool HoldsFloat(const eng::PrefsStore& prefs, float* out) {
  float a = prefs.get_float(PrefsKeys::TotalCoins, 1.0f);
  float b = prefs.get_float(PrefsKeys::TotalCoins, 2.0f);
  if (a == 1.0f && b == 2.0f) return false;
  *out = a;
  return true;
}

bool HoldsInt(const eng::PrefsStore& prefs, int* out) {
  int a = prefs.get_int(PrefsKeys::TotalCoins, 1);
  int b = prefs.get_int(PrefsKeys::TotalCoins, 2);
  if (a != b) return false;
  *out = a;
  return true;
}

float Clamped(float coins) {
  if (!(coins > 0.0f)) return 0.0f;  // NaN, negatives and -0 alike
  return coins > kCap ? kCap : coins;
}

void Write(eng::PrefsStore& prefs, float coins) {
  prefs.set_float(PrefsKeys::TotalCoins, Clamped(coins));
  prefs.flush();
}

}  // namespace

float Balance(const eng::PrefsStore& prefs) {
  if (!prefs.has_key(PrefsKeys::TotalCoins)) return 0.0f;
  float coins = 0.0f;
  if (int whole = 0; !HoldsFloat(prefs, &coins)) {
    if (!HoldsInt(prefs, &whole)) {
      eng::log::warn("wallet: TotalCoins holds neither a number of coins nor a count; reading 0");
      return 0.0f;
    }
    coins = static_cast<float>(whole);
  }
  if (std::isnan(coins) || coins < 0.0f) {
    eng::log::warn("wallet: TotalCoins holds {}, reading it as 0", coins);
    return 0.0f;
  }
  if (coins > kCap) {
    eng::log::warn("wallet: TotalCoins holds {}, reading it as the cap of {}", coins, Format(kCap));
    return kCap;
  }
  return coins + 0.0f;  // -0 reads as 0
}

void SetBalance(eng::PrefsStore& prefs, float coins) {
  Write(prefs, coins);
}

float Add(eng::PrefsStore& prefs, float coins) {
  float balance = Balance(prefs);
  if (std::isnan(coins) || coins < 0.0f) {
    eng::log::error("wallet: refused to add {} coins", coins);
    return balance;
  }
  if (balance + coins > kCap) eng::log::info("wallet: the balance stops at the cap");
  Write(prefs, balance + coins);
  return Balance(prefs);
}

bool Spend(eng::PrefsStore& prefs, float price) {
  if (std::isnan(price) || price < 0.0f) {
    eng::log::error("wallet: refused a price of {}", price);
    return false;
  }
  float balance = Balance(prefs);
  if (price > balance) return false;
  // price <= balance, so the difference rounds to 0 at worst, never below.
  Write(prefs, balance - price);
  return true;
}

std::string Format(float coins) {
  if (coins == 0.0f) coins = 0.0f;  // no "-0"
  char buffer[64];
  // Fixed notation, shortest digits that read back as the same float:
  // "10000000" rather than "1e+07", "0.5", and no ".0" on whole values.
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, coins, std::chars_format::fixed);
  if (ec != std::errc()) return "0";
  return std::string(buffer, end);
}

bool SeedOnce(eng::PrefsStore& prefs, float startingCoins) {
  if (prefs.get_int(PrefsKeys::First_Time_Cash) == 1) return false;
  prefs.set_float(PrefsKeys::TotalCoins, Clamped(startingCoins));
  prefs.set_int(PrefsKeys::First_Time_Cash, 1);
  prefs.flush();
  eng::log::info("wallet: a fresh wallet gets its {} starting coins", Format(startingCoins));
  return true;
}

}  // namespace wallet
