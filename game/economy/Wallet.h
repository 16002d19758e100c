// The coins wallet: one float balance under "TotalCoins", and the only code
// that reads or writes that key. Every screen goes through here, the float
// screens (CurrentCash, Auto_Unlock, storeCash, freevideocoins,
// updatecoinstext) and the whole-coin ones (StoreClickHandler,
// StoreHandler) alike, so no coin is lost to a second key or to rounding.
//
// The balance always lies in [0, kCap]. The store can be edited by hand (or
// carried over from an older build that wrote the key as an integer), so a
// read never trusts it: an integer is taken as that many coins, a negative
// or NaN value reads as 0 and an infinite or huge one as the cap, each with
// a log line. kCap is below 2^24, so every whole coin up to it is exact in
// a float.
//
// Every change is flushed at once: coins earned by watching a video must
// not vanish with a crash.
#pragma once

#include <string>

namespace eng {
class PrefsStore;
}

namespace wallet {

inline constexpr float kCap = 10'000'000.0f;

// The balance, sanitised as above (nothing is written back).
float Balance(const eng::PrefsStore& prefs);

// Writes `coins`, brought into [0, kCap] (NaN as 0), and flushes.
void SetBalance(eng::PrefsStore& prefs, float coins);

// Adds `coins` (up to the cap) and returns the new balance. A negative or
// NaN amount is refused with an error line: spending goes through Spend.
float Add(eng::PrefsStore& prefs, float coins);

// Takes `price` when the balance covers it; false (nothing taken) when it
// does not, or when the price is negative or NaN.
bool Spend(eng::PrefsStore& prefs, float price);

// A balance or price as players read it: the shortest decimal form, whole
// values without a point ("12", "0.5", "10000000").
std::string Format(float coins);

// Gives a fresh install its starting coins, once: when "First__Time_Cash"
// is not 1, writes `startingCoins` and sets it. True when it seeded.
bool SeedOnce(eng::PrefsStore& prefs, float startingCoins);

// The starting coins of a fresh install in the shipped screens: enough for
// one weapon of the selection.
inline constexpr float kStartingCoins = 500.0f;

}  // namespace wallet
