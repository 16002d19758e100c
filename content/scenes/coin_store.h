// The coin store ("Store", from the main menu's coins button): the balance
// and three packs of free coins, each given for a rewarded video watched to
// the end (nothing is sold for money), and back "Home".
#pragma once

#include <string_view>

namespace eng {
class Scene;
}

namespace content {

struct CoinPack {
  std::string_view item;  // the pack's object name: its Items_ key, never renamed
  float coins;
};

inline constexpr CoinPack kCoinPacks[] = {
    {"CoinPack100", 100.0f},
    {"CoinPack250", 250.0f},
    {"CoinPack500", 500.0f},
};

void build_coin_store(eng::Scene& scene);

}  // namespace content
