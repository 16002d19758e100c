// The game's language files: JSON texts with an array "items" of
// {"key", "value"} pairs, one file per language.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>

namespace content::lang {

// $LONGSHOT_DATA_DIR/lang/<name>.json, then <exe>/../share/longshot/lang,
// then the source tree; the source tree's path when none exists.
std::filesystem::path language_file(const std::string& name = "localizedText_en");

// The key/value table of a file; none (with a log line) when it cannot be
// read or is not such a file. A duplicate key keeps its first value.
std::optional<std::unordered_map<std::string, std::string>> read_language_file(const std::filesystem::path& file);

}  // namespace content::lang
