// settings/ads.json as any bytes, read from a file as the game reads it:
// whatever it holds, what comes out is in range and shaped like its id.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "content/settings/ad_settings.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/json_mutator.h"

// Each input goes to one scratch file, comes back through read_ad_settings and is checked field by
// field. The first broken rule aborts in fuzz::fail, so a normal return means that every check
// held. The path is static: the directory is made once per process and later inputs overwrite the
// same file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::quiet_log();
  static const std::filesystem::path file = fuzz::scratch_dir("ads") / "ads.json";
  {
    // The inner scope closes the stream, so the bytes are flushed before the loader opens the
    // file; trunc drops the tail of a longer earlier input.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const content::settings::AdSettings s = content::settings::read_ad_settings(file);
  auto in = [](double x, double lo, double hi) { return std::isfinite(x) && x >= lo && x <= hi; };
  if (!in(s.fillRate, 0.0, 1.0)) fuzz::fail("a fill rate outside 0 to 1 came through");
  if (!in(s.latencySeconds, 0.0, 60.0)) fuzz::fail("a latency outside 0 to 60 s came through");
  if (!in(s.interstitialSeconds, 1.0, 60.0) || !in(s.rewardedSeconds, 1.0, 60.0))
    fuzz::fail("a video length outside 1 to 60 s came through");
  static const std::regex admob(R"(ca-app-pub-\d{16}[/~]\d{10})");
  // regex_match must fit the whole string, so an empty id fails too.
  for (const std::string* id : {&s.admobAppId, &s.admobInterstitialId, &s.admobRewardedId})
    if (!std::regex_match(*id, admob)) fuzz::fail("a refused AdMob id came through");
  if (s.admobBannerIds.size() != 5) fuzz::fail("the banner ids are not five");
  for (const std::string& id : s.admobBannerIds)
    if (!std::regex_match(id, admob)) fuzz::fail("a refused banner id came through");
  if (!s.norvaAndroidRewardedId.empty() && s.norvaAndroidRewardedId == s.norvaAndroidInterstitialId)
    fuzz::fail("one Norva placement for both kinds came through");
  return 0;
}
