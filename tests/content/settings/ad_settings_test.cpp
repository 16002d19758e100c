// The build's ad settings: the shipped file (public test ids, fallbacks
// reachable, a player never blocked) and what a damaged one gives.
#include "content/settings/ad_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"

namespace {

using content::settings::AdSettings;
using content::settings::parse_ad_settings;

// Loads the settings file through the same read_ad_settings call that takes a path, then checks
// its values. A parse complaint is caught twice over: as an entry in problems and as an Error in
// the captured log.
TEST(AdSettings, TheShippedFileIsCleanAndEachKindHasAFirstNetworkWithAFallback) {
  eng::LogCapture log(eng::LogLevel::Warning);
  std::vector<std::string> problems;
  AdSettings s =
      content::settings::read_ad_settings(content::settings::ad_settings_file(), &problems);
  // The streamed message is evaluated only when the check fails, so front() is not called on an
  // empty vector.
  EXPECT_TRUE(problems.empty()) << problems.front();
  EXPECT_EQ(log.count(eng::LogLevel::Error), 0);
  // Only Google's public test units ship.
  for (const std::string& id : s.admobBannerIds)
    EXPECT_EQ(id.rfind("ca-app-pub-3940256099942544/", 0), 0u) << id;
  EXPECT_EQ(s.admobInterstitialId, "ca-app-pub-3940256099942544/1033173712");
  EXPECT_EQ(s.admobRewardedId, "ca-app-pub-3940256099942544/5224354917");
  // One priority flag per ad kind is enough, and both networks flagged also passes. With neither
  // flag set, no network would be marked to go first.
  EXPECT_TRUE(s.admobPriorityInterstitial || s.norvaPriorityInterstitial);
  EXPECT_TRUE(s.admobPriorityRewarded || s.norvaPriorityRewarded);
  EXPECT_FALSE(s.norvaGameId.empty());
  // The two Norva placements must differ: the parser refuses a rewarded id equal to the
  // interstitial one, as the "Same" case in the next test shows.
  EXPECT_NE(s.norvaAndroidInterstitialId, s.norvaAndroidRewardedId);
  // Ads sometimes, never a wall: some loads miss, answers come in seconds.
  EXPECT_GT(s.fillRate, 0.0);
  // Both bounds are strict: 0.0 would mean no load ever fills, and 1.0 would leave the misses, and
  // so the fallback, unexercised.
  EXPECT_LT(s.fillRate, 1.0);
  EXPECT_LE(s.latencySeconds, 10.0);
  EXPECT_FALSE(s.offline);
}

// Each case holds one fault: out of range, wrong type, malformed id, two equal ids or a misspelt
// key. The parser must report it once and still return usable settings.
TEST(AdSettings, ABadValueIsRefusedByNameAndItsDefaultKept) {
  const AdSettings defaults;
  struct Case {
    const char* json;
    const char* key;  // named in the one problem
  } cases[] = {
      {R"({"fill_rate": 1.5})", "fill_rate"},
      {R"({"fill_rate": "half"})", "fill_rate"},
      {R"({"latency_seconds": -1})", "latency_seconds"},
      {R"({"admob_priority_rewarded": 1})", "admob_priority_rewarded"},
      {R"({"admob_interstitial_id": "ca-app-pub-123/456"})", "admob_interstitial_id"},
      {R"({"admob_banner_ids": ["ca-app-pub-3940256099942544/6300978111"]})", "admob_banner_ids"},
      {R"({"norva_game_id": "abc"})", "norva_game_id"},
      {R"({"norva_android_rewarded_id": "../x"})", "norva_android_rewarded_id"},
      {R"({"norva_android_interstitial_id": "Same", "norva_android_rewarded_id": "Same"})",
       "norva_android_rewarded_id"},
      {R"({"fil_rate": 0.5})", "fil_rate"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    std::vector<std::string> problems;
    AdSettings s = parse_ad_settings(c.json, "ads.json", &problems);
    // Stops the test here on a wrong count, because problems[0] is read next.
    ASSERT_EQ(problems.size(), 1u);
    // The key is searched with its quotes, so a message naming a longer key that merely contains
    // it does not pass.
    EXPECT_NE(problems[0].find(std::string("\"") + c.key + "\""), std::string::npos) << problems[0];
    // These checks run for every case, not just the one whose key was bad, so a refused value may
    // not disturb its neighbours either.
    EXPECT_EQ(s.fillRate, defaults.fillRate);
    EXPECT_EQ(s.latencySeconds, defaults.latencySeconds);
    EXPECT_EQ(s.admobInterstitialId, defaults.admobInterstitialId);
    EXPECT_EQ(s.admobBannerIds, defaults.admobBannerIds);
    EXPECT_EQ(s.admobPriorityRewarded, defaults.admobPriorityRewarded);
    EXPECT_EQ(s.norvaGameId, defaults.norvaGameId);
    // Covers both the malformed "../x" and the duplicate: when the ids are equal it is the
    // rewarded one that is dropped.
    EXPECT_TRUE(s.norvaAndroidRewardedId.empty());
  }
}

TEST(AdSettings, AFileThatIsNotAnObjectOrIsMissingLeavesEveryDefault) {
  // The last text breaks off after a well-formed fill_rate of 0.2. That value must not leak into
  // the result, so the fill rate is compared with a default-built AdSettings.
  for (const char* text : {"", "[1, 2]", "{\"fill_rate\": 0.2"}) {
    SCOPED_TRACE(text);
    std::vector<std::string> problems;
    AdSettings s = parse_ad_settings(text, "ads.json", &problems);
    EXPECT_EQ(problems.size(), 1u);
    EXPECT_EQ(s.fillRate, AdSettings{}.fillRate);
  }
  std::vector<std::string> problems;
  AdSettings s = content::settings::read_ad_settings("/nonexistent/ads.json", &problems);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_TRUE(s.norvaGameId.empty());  // nothing secret compiled in: Norva stays off
  EXPECT_FALSE(s.admobPriorityInterstitial || s.norvaPriorityInterstitial);
}

}  // namespace
