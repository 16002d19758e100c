// A language file as read: one JSON object with an array "items" of
// {"key": ..., "value": ...} pairs, in file order, duplicates and all (the
// manager decides what a repeated key means).
//
// Language files are the game's own text resources, found by name without
// extension ("localizedText_en"): $LONGSHOT_DATA_DIR/lang/<name>.json, then
// <executable dir>/../share/longshot/lang/<name>.json, then the source tree's
// content/lang. Callers pass only names the game ships (see
// LocalizationManager::IsShippedLanguageFile); the lookup itself also turns
// down any name that is not a plain file name.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct LocalizationItem {
  std::string key;
  std::string value;
};

struct LocalizationData {
  std::vector<LocalizationItem> items;

  // The file's items; none when the text is not JSON, is not an object with
  // an "items" array, or holds an item without a string key and value
  // (`why` then says what is wrong).
  static std::optional<LocalizationData> FromJson(std::string_view text,
                                                  std::string* why = nullptr);
};

// The folders searched for language files, in order. Tools and tests may
// put their own in place; an empty list goes back to the game's.
std::vector<std::filesystem::path> LanguageFileFolders();
void SetLanguageFileFolders(std::vector<std::filesystem::path> folders);

// Where the language file `name` is; none when no such file exists or the
// name is not a plain file name (empty, a path, "." or "..").
std::optional<std::filesystem::path> FindLanguageFile(std::string_view name);

// The whole text of the language file `name`; none (with `why`) when it is
// missing or unreadable.
std::optional<std::string> ReadLanguageFile(std::string_view name, std::string* why = nullptr);
