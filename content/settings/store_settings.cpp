/*
 * Finds and reads the JSON file holding the build's three web addresses. Failures are logged, not
 * thrown, and leave the address concerned empty, so a caller must test each string before using
 * it. One bad entry does not cost the others.
 */
#include "content/settings/store_settings.h"

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "engine/core/data_files.h"
#include "engine/core/log.h"
#include "engine/platform/open_url.h"

namespace content::settings {

std::filesystem::path store_settings_file() {
  return eng::find_data_file("settings", "store.json",
                             std::filesystem::path(LONGSHOT_SOURCE_DIR) / "content" / "settings");
}

StoreAddresses read_store_settings(const std::filesystem::path& file) {
  StoreAddresses out;
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    eng::log::error("settings: cannot read '{}'; the store and privacy buttons have no address",
                    file.string());
    return out;
  }
  std::stringstream text;
  text << in.rdbuf();
  // The last argument turns exceptions off: malformed text comes back as a discarded value, which
  // the next test catches.
  nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    eng::log::error(
        "settings: '{}' is not a JSON object; the store and privacy buttons have no address",
        file.string());
    return out;
  }
  // The pointers lead into out, so the loop fills the result directly.
  const std::pair<const char*, std::string*> fields[] = {{"app_page", &out.appPage},
                                                         {"maker_page", &out.makerPage},
                                                         {"privacy_policy", &out.privacyPolicy}};
  for (auto [name, target] : fields) {
    auto it = doc.find(name);
    if (it == doc.end() || !it->is_string()) {
      eng::log::error("settings: '{}' has no text \"{}\"", file.string(), name);
      continue;
    }
    std::string url = it->get<std::string>();
    std::string why;
    // Checked before the assignment, so a refused address is never stored; why receives the reason
    // for the log.
    if (!eng::is_openable_url(url, &why)) {
      eng::log::error("settings: \"{}\" in '{}' is refused: {}", name, file.string(), why);
      continue;
    }
    *target = std::move(url);
  }
  return out;
}

}  // namespace content::settings
