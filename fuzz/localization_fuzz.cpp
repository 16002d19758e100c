// A language file as any bytes, loaded the way a scene's LocalizationManager
// loads it (found by name in the language folders, read, parsed, put into
// the table): it loads or it is refused, never a crash, and the manager and
// the parser agree on which.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unordered_set>

#include "fuzz/fuzz_support.h"
#include "fuzz/json_mutator.h"
#include "game/presentation/LocalizationData.h"
#include "game/presentation/LocalizationManager.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::quiet_log();
  static const fs::path folder = [] {
    fs::path dir = fuzz::scratch_dir("lang");
    SetLanguageFileFolders({dir});
    return dir;
  }();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  {
    std::ofstream out(folder / "localizedText_de.json", std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
  }

  std::string why;
  auto parsed = LocalizationData::FromJson(text, &why);
  if (!parsed && why.empty()) fuzz::fail("a refused file without a reason");
  bool unique = parsed.has_value();
  if (parsed) {
    std::unordered_set<std::string_view> keys;
    for (const auto& item : parsed->items) unique = unique && keys.insert(item.key).second;
  }

  LocalizationManager manager;
  const bool loaded = manager.LoadLocalizedText("localizedText_de");
  if (loaded != unique) fuzz::fail("the manager and the parser disagree about the file");
  if (loaded != manager.GetIsReady()) fuzz::fail("ready does not follow the load");
  if (loaded) {
    for (const auto& item : parsed->items)
      if (manager.GetLocalizedValue(item.key).find('~') != std::string::npos)
        fuzz::fail("a '~' left in a text");
  }
  return 0;
}
