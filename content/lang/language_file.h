// The game's language files, read whole: for tools and the checks on the
// shipped translations. The game itself reads them through
// LocalizationManager (game/presentation), which also guards which names
// may be opened.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>

namespace content::lang {

// Where the language file `name` is (see game/presentation/LocalizationData.h
// for the folders searched); the source tree's path when none exists.
std::filesystem::path language_file(const std::string& name = "localizedText_en");

// The key/value table of a file; none (with a log line) when it cannot be
// read, is not a language file, or repeats a key.
std::optional<std::unordered_map<std::string, std::string>> read_language_file(
    const std::filesystem::path& file);

}  // namespace content::lang
