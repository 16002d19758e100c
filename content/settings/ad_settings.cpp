/*
 * Turns a JSON text into an AdSettings whose fields start at their defaults, so a key that is
 * absent or refused changes nothing. read_ad_settings loads the file and passes its text to
 * parse_ad_settings, which sends each key through a Reader. The Reader remembers the key, checks
 * the value, and either writes it or reports a refusal to the log and the optional problem list.
 * The search for unknown keys has to come last, because it reports what nobody has asked for by
 * then. apply_ad_settings copies the finished settings into the ad manager.
 */
#include "content/settings/ad_settings.h"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "engine/core/data_files.h"
#include "engine/core/log.h"
#include "game/ads/AdManager.h"

namespace content::settings {

namespace {

using Json = nlohmann::json;

// An AdMob unit or app id: "ca-app-pub-" and the publisher's 16 digits,
// then "/" or "~" and the unit's 10.
bool IsAdmobId(const std::string& id) {
  // Static, so the pattern is compiled once, on the first call. regex_match wants the whole text
  // to fit, so an id with a space at its end is refused.
  static const std::regex shape(R"(ca-app-pub-\d{16}[/~]\d{10})");
  return std::regex_match(id, shape);
}

// A Norva game id is a number; placements are short names of letters,
// digits, "_" and "-".
bool IsNorvaGameId(const std::string& id) {
  // One to twelve digits and nothing else: a sign, a point or an empty text is refused.
  static const std::regex shape(R"(\d{1,12})");
  return std::regex_match(id, shape);
}
bool IsPlacement(const std::string& id) {
  static const std::regex shape(R"([A-Za-z0-9_\-]{1,64})");
  return std::regex_match(id, shape);
}

// Reads one key at a time from a parsed object. An output is written only after its value has
// passed the checks, which is how a refusal leaves the default standing.
class Reader {
 public:
  Reader(const Json& doc, std::string source, std::vector<std::string>* problems)
      : doc_(doc), source_(std::move(source)), problems_(problems) {}

  // Only reports; the caller must leave the setting at its default, as the message says. The line
  // is logged before it is moved into the list, since it is empty or unspecified afterwards.
  void Refuse(const std::string& key, const std::string& why) {
    std::string line =
        fmt::format("settings: \"{}\" in '{}' {}; the default is kept", key, source_, why);
    eng::log::error("{}", line);
    if (problems_) problems_->push_back(std::move(line));
  }

  // Notes the key even when it is absent, for UnknownKeys(). The pointer returned leads into the
  // document. A JSON null counts as found, and then fails the caller's type check.
  const Json* Find(const char* key) {
    seen_.push_back(key);
    auto it = doc_.find(key);
    return it == doc_.end() ? nullptr : &*it;
  }

  void Flag(const char* key, bool& out) {
    if (const Json* v = Find(key)) {
      if (v->is_boolean())
        out = v->get<bool>();
      else
        Refuse(key, "is not true or false");
    }
  }

  // Both bounds are allowed values, and a whole number such as 3 is taken as 3.0.
  void Number(const char* key, double& out, double min, double max) {
    const Json* v = Find(key);
    if (!v) return;
    if (!v->is_number()) return Refuse(key, "is not a number");
    double x = v->get<double>();
    // NaN compares false with both bounds, so only the finite test would stop it.
    if (!std::isfinite(x) || x < min || x > max)
      return Refuse(key, fmt::format("is {}, outside {} to {}", x, min, max));
    out = x;
  }

  // `valid` decides whether the text is accepted; `shape` is only the wording for the refusal, as
  // in "is not a number".
  template <class Check>
  void Id(const char* key, std::string& out, Check valid, const char* shape) {
    const Json* v = Find(key);
    if (!v) return;
    if (!v->is_string()) return Refuse(key, "is not a text");
    std::string id = v->get<std::string>();
    if (!valid(id)) return Refuse(key, fmt::format("\"{}\" is not {}", id, shape));
    out = std::move(id);
  }

  // Reports each key that Find() was never asked for, so every setting must be read before this.
  // With "fil_rate" in the file, fill_rate keeps 0.5 and the misspelt key is named in the log.
  void UnknownKeys() {
    for (auto it = doc_.begin(); it != doc_.end(); ++it)
      if (std::find(seen_.begin(), seen_.end(), it.key()) == seen_.end())
        Refuse(it.key(), "is not an ad setting");
  }

  std::vector<std::string> seen_;

 private:
  // A reference, not a copy: the document must outlive the reader.
  const Json& doc_;
  std::string source_;
  std::vector<std::string>* problems_;
};

}  // namespace

std::filesystem::path ad_settings_file() {
  return eng::find_data_file("settings", "ads.json",
                             std::filesystem::path(LONGSHOT_SOURCE_DIR) / "content" / "settings");
}

AdSettings parse_ad_settings(const std::string& text, const std::string& source,
                             std::vector<std::string>* problems) {
  AdSettings out;
  // The last argument turns exceptions off: broken or empty text gives a discarded value instead.
  // A list such as [] parses, but is turned away by the object test below.
  Json doc = Json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    std::string line =
        fmt::format("settings: '{}' is not a JSON object; every ad setting is its default", source);
    eng::log::error("{}", line);
    if (problems) problems->push_back(std::move(line));
    return out;
  }
  Reader r(doc, source, problems);
  r.Flag("admob_priority_interstitial", out.admobPriorityInterstitial);
  r.Flag("norva_priority_interstitial", out.norvaPriorityInterstitial);
  r.Flag("admob_priority_rewarded", out.admobPriorityRewarded);
  r.Flag("norva_priority_rewarded", out.norvaPriorityRewarded);

  const char* admob = "an AdMob id (ca-app-pub-<16 digits>/<10 digits>)";
  r.Id("admob_app_id", out.admobAppId, IsAdmobId, admob);
  r.Id("admob_interstitial_id", out.admobInterstitialId, IsAdmobId, admob);
  r.Id("admob_rewarded_id", out.admobRewardedId, IsAdmobId, admob);
  // The list is taken whole or not at all: four ids, or five with one malformed, leave all five
  // defaults. The array test comes first, so the entries are looked at only in a list of the right
  // length.
  if (const Json* v = r.Find("admob_banner_ids")) {
    const bool fits = v->is_array() && v->size() == out.admobBannerIds.size() &&
                      std::all_of(v->begin(), v->end(), [](const Json& id) {
                        return id.is_string() && IsAdmobId(id.get<std::string>());
                      });
    if (fits)
      for (size_t i = 0; i < out.admobBannerIds.size(); ++i)
        out.admobBannerIds[i] = (*v)[i].get<std::string>();
    else
      r.Refuse("admob_banner_ids",
               fmt::format("is not a list of {} AdMob ids", out.admobBannerIds.size()));
  }

  r.Id("norva_game_id", out.norvaGameId, IsNorvaGameId, "a number");
  r.Flag("norva_test_mode", out.norvaTestMode);
  const char* placement = "a placement id (letters, digits, _ and -)";
  r.Id("norva_android_interstitial_id", out.norvaAndroidInterstitialId, IsPlacement, placement);
  r.Id("norva_android_rewarded_id", out.norvaAndroidRewardedId, IsPlacement, placement);
  r.Id("norva_ios_interstitial_id", out.norvaIosInterstitialId, IsPlacement, placement);
  r.Id("norva_ios_rewarded_id", out.norvaIosRewardedId, IsPlacement, placement);
  // The manager tells its two placements apart by id.
  if (!out.norvaAndroidRewardedId.empty() &&
      out.norvaAndroidRewardedId == out.norvaAndroidInterstitialId) {
    // Needs both ids read already. If both are "video", the interstitial keeps it and the rewarded
    // one goes back to empty, its default. Two empty ids are not a clash.
    r.Refuse("norva_android_rewarded_id", "is the interstitial's placement too");
    out.norvaAndroidRewardedId.clear();
  }

  // A value outside its range is refused, not clamped: a fill_rate of 1.2 leaves 0.5, not 1.
  r.Number("latency_seconds", out.latencySeconds, 0.0, 60.0);
  r.Number("fill_rate", out.fillRate, 0.0, 1.0);
  r.Flag("offline", out.offline);
  r.Number("interstitial_seconds", out.interstitialSeconds, 1.0, 60.0);
  r.Number("rewarded_seconds", out.rewardedSeconds, 1.0, 60.0);
  // After the last read, or keys read later would be reported as unknown.
  r.UnknownKeys();
  return out;
}

AdSettings read_ad_settings(const std::filesystem::path& file, std::vector<std::string>* problems) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::string line =
        fmt::format("settings: cannot read '{}'; ads use Google's test units and Norva stays off",
                    file.string());
    eng::log::error("{}", line);
    if (problems) problems->push_back(std::move(line));
    return {};
  }
  std::stringstream text;
  text << in.rdbuf();
  return parse_ad_settings(text.str(), file.string(), problems);
}

void apply_ad_settings(const AdSettings& s, admanager& m) {
  m.AdmobPriorityInter = s.admobPriorityInterstitial;
  m.NorvaPriorityInter = s.norvaPriorityInterstitial;
  m.AdmobPriorityRewarded = s.admobPriorityRewarded;
  m.NorvaPriorityRewarded = s.norvaPriorityRewarded;
  m.AppID = s.admobAppId;
  // Pointers to the five separate fields, so that a loop can fill them. It stops at the shorter of
  // the two lists; with three ids, the last two fields keep what they had.
  std::string* banners[] = {&m.bannerAdId1, &m.bannerAdId2, &m.bannerAdId3, &m.bannerAdId4,
                            &m.bannerAdId5};
  for (size_t i = 0; i < 5 && i < s.admobBannerIds.size(); ++i) *banners[i] = s.admobBannerIds[i];
  m.InterstitialAdID = s.admobInterstitialId;
  m.rewarded_Ad_ID = s.admobRewardedId;
  m.NorvaAdId = s.norvaGameId;
  m.norvaTestMode = s.norvaTestMode;
  m.androidInterstialAdID = s.norvaAndroidInterstitialId;
  m.androidRewardedAdID = s.norvaAndroidRewardedId;
  m.iOSInterstialAdID = s.norvaIosInterstitialId;
  m.iOSRewardedAdID = s.norvaIosRewardedId;
  m.network.latency = s.latencySeconds;
  m.network.fill_rate = s.fillRate;
  // The setting says offline and the manager's network says online, hence the negation.
  m.network.online = !s.offline;
  m.interstitialSeconds = s.interstitialSeconds;
  m.rewardedSeconds = s.rewardedSeconds;
}

}  // namespace content::settings
