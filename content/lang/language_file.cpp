#include "content/lang/language_file.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"

namespace content::lang {

std::filesystem::path language_file(const std::string& name) {
  namespace fs = std::filesystem;
  const std::string file = name + ".json";
  std::vector<fs::path> candidates;
  if (const char* dir = std::getenv("LONGSHOT_DATA_DIR"); dir && *dir) candidates.push_back(fs::path(dir) / "lang" / file);
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec && !exe.empty()) candidates.push_back(exe.parent_path() / ".." / "share" / "longshot" / "lang" / file);
#ifdef LONGSHOT_SOURCE_DIR
  const fs::path source = fs::path(LONGSHOT_SOURCE_DIR) / "content" / "lang" / file;
#else
  const fs::path source = fs::path(__FILE__).parent_path() / file;
#endif
  candidates.push_back(source);
  for (const auto& c : candidates)
    if (fs::is_regular_file(c, ec)) return c.lexically_normal();
  return source.lexically_normal();
}

std::optional<std::unordered_map<std::string, std::string>> read_language_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    eng::log::error("language: cannot read '{}'", file.string());
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("items") || !doc["items"].is_array()) {
    eng::log::error("language: '{}' is not a language file (an object with an \"items\" array)", file.string());
    return std::nullopt;
  }
  std::unordered_map<std::string, std::string> table;
  for (const auto& item : doc["items"]) {
    if (!item.is_object() || !item.contains("key") || !item.contains("value") || !item["key"].is_string() ||
        !item["value"].is_string()) {
      eng::log::warn("language: '{}' has an item without a text key and value; skipped", file.string());
      continue;
    }
    if (!table.emplace(item["key"].get<std::string>(), item["value"].get<std::string>()).second)
      eng::log::warn("language: '{}' has the key '{}' twice; the first is kept", file.string(),
                     item["key"].get<std::string>());
  }
  return table;
}

}  // namespace content::lang
