// settings/store.json as any bytes, read from a file as the game reads it:
// whatever it holds, only openable addresses come out.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "content/settings/store_settings.h"
#include "engine/platform/open_url.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/json_mutator.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::quiet_log();
  static const std::filesystem::path file = fuzz::scratch_dir("store") / "store.json";
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  StoreAddresses got = content::settings::read_store_settings(file);
  for (StoreLink link : {StoreLink::AppPage, StoreLink::MakerPage, StoreLink::PrivacyPolicy}) {
    const std::string& url = got.of(link);
    if (!url.empty() && !eng::is_openable_url(url)) fuzz::fail("a refused address came through");
  }
  return 0;
}
