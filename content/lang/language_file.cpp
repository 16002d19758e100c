/*
 * Finds a language file by name and turns its JSON into one key-to-text table. The reader gives
 * back a whole table or nothing: a failed open, a failed parse or a repeated key is logged and
 * ends the read.
 */
#include "content/lang/language_file.h"

#include <fstream>
#include <sstream>

#include "engine/core/log.h"
#include "game/presentation/LocalizationData.h"

namespace content::lang {

std::filesystem::path language_file(const std::string& name) {
  if (auto found = FindLanguageFile(name)) return *found;
#ifdef LONGSHOT_SOURCE_DIR
  const std::filesystem::path source =
      std::filesystem::path(LONGSHOT_SOURCE_DIR) / "content" / "lang";
#else
  const std::filesystem::path source = std::filesystem::path(__FILE__).parent_path();
#endif
  return (source / (name + ".json")).lexically_normal();
}

std::optional<std::unordered_map<std::string, std::string>> read_language_file(
    const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    eng::log::error("language: cannot read '{}'", file.string());
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::string why;
  auto data = LocalizationData::FromJson(text.str(), &why);
  if (!data) {
    eng::log::error("language: '{}' is not a language file ({})", file.string(), why);
    return std::nullopt;
  }
  std::unordered_map<std::string, std::string> table;
  // The value is moved out but the key is copied, because the message about a repeated key still
  // has to print it. Keeping either of two entries would hide a translator's mistake, so the whole
  // table is dropped.
  for (auto& item : data->items) {
    if (!table.emplace(item.key, std::move(item.value)).second) {
      eng::log::error("language: '{}' has the key '{}' twice", file.string(), item.key);
      return std::nullopt;
    }
  }
  return table;
}

}  // namespace content::lang
