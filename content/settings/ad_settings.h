// The build's ad settings, read from settings/ads.json: which network goes
// first for each kind of ad, the AdMob unit ids (Google's public test units
// unless a build sets its own), the Norva game and placement ids, and how
// our stand-in networks answer (latency, fill rate, offline) and how long
// their videos play. Nothing secret is compiled in: without the file every
// AdMob id is a public test unit and Norva has no game id (it then fails to
// start, softly, and AdMob carries every ad).
//
//   {"admob_priority_interstitial": true, "norva_priority_rewarded": true,
//    "admob_banner_ids": ["ca-app-pub-.../...", ... five],
//    "admob_interstitial_id": "...", "admob_rewarded_id": "...",
//    "norva_game_id": "5000000", "norva_android_interstitial_id": "...",
//    "latency_seconds": 3, "fill_rate": 0.5, "offline": false, ...}
//
// Every key is optional. A value of the wrong kind, out of range or not
// shaped like its id is refused with a log line naming the file and the
// key, and its default kept; so is a key the game does not know (a typo).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

class admanager;

namespace content::settings {

struct AdSettings {
  bool admobPriorityInterstitial = false;
  bool norvaPriorityInterstitial = false;
  bool admobPriorityRewarded = false;
  bool norvaPriorityRewarded = false;

  std::string admobAppId = "ca-app-pub-3940256099942544/3419835294";
  std::vector<std::string> admobBannerIds =
      std::vector<std::string>(5, "ca-app-pub-3940256099942544/6300978111");
  std::string admobInterstitialId = "ca-app-pub-3940256099942544/1033173712";
  std::string admobRewardedId = "ca-app-pub-3940256099942544/5224354917";

  std::string norvaGameId;
  bool norvaTestMode = false;
  std::string norvaAndroidInterstitialId, norvaAndroidRewardedId;
  std::string norvaIosInterstitialId, norvaIosRewardedId;

  double latencySeconds = 3.0;
  double fillRate = 0.5;
  bool offline = false;
  double interstitialSeconds = 5.0;
  double rewardedSeconds = 15.0;
};

// $LONGSHOT_DATA_DIR/settings/ads.json, then the installed copy, then the
// source tree's.
std::filesystem::path ad_settings_file();

// The settings in `file`; what cannot be read is logged and left at its
// default (all of it for a missing or broken file). `problems`, when
// given, gets one line per refusal.
AdSettings read_ad_settings(const std::filesystem::path& file,
                            std::vector<std::string>* problems = nullptr);
AdSettings parse_ad_settings(const std::string& text, const std::string& source,
                             std::vector<std::string>* problems = nullptr);

// Sets the manager's fields from the settings (before it wakes).
void apply_ad_settings(const AdSettings& settings, admanager& manager);

}  // namespace content::settings
