/*
 * Finds a language file by name, reads it whole and parses it into key and value pairs.
 * ReadLanguageFile locates the file through FindLanguageFile, which walks the folders in order,
 * and the text it returns is what FromJson takes. Bad names, missing files and malformed text come
 * back as an empty optional.
 */
#include "game/presentation/LocalizationData.h"

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/data_files.h"

namespace fs = std::filesystem;

std::optional<LocalizationData> LocalizationData::FromJson(std::string_view text,
                                                           std::string* why) {
  auto fail = [why](std::string reason) -> std::optional<LocalizationData> {
    if (why) *why = std::move(reason);
    return std::nullopt;
  };
  // The last argument turns exceptions off; a syntax error then gives a discarded value, tested
  // next.
  nlohmann::json doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (doc.is_discarded()) return fail("not valid JSON");
  if (!doc.is_object() || !doc.contains("items") || !doc["items"].is_array())
    return fail("not an object with an \"items\" array");
  LocalizationData data;
  data.items.reserve(doc["items"].size());
  for (size_t i = 0; i < doc["items"].size(); ++i) {
    const auto& item = doc["items"][i];
    // One bad item rejects the whole file. Items are counted from 0, so the second is reported as
    // "item 1".
    if (!item.is_object() || !item.contains("key") || !item["key"].is_string() ||
        !item.contains("value") || !item["value"].is_string())
      return fail("item " + std::to_string(i) + " has no text \"key\" and \"value\"");
    data.items.push_back({item["key"].get<std::string>(), item["value"].get<std::string>()});
  }
  return data;
}

namespace {

// Letters, digits, '_' and '-' only: nothing that could leave the folder.
bool IsPlainName(std::string_view name) {
  // Since a dot is refused too, the name must come without its extension: "localizedText_en"
  // passes, "localizedText_en.json" does not.
  if (name.empty() || name.size() > 64) return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

}  // namespace

// Created on first use, so it is ready even when called during static initialization. An empty
// list means no override.
static std::vector<fs::path>& FolderOverride() {
  static std::vector<fs::path> folders;
  return folders;
}

std::vector<fs::path> LanguageFileFolders() {
  if (!FolderOverride().empty()) return FolderOverride();
  return eng::data_folders("lang", fs::path(LONGSHOT_SOURCE_DIR) / "content" / "lang");
}

void SetLanguageFileFolders(std::vector<fs::path> folders) {
  FolderOverride() = std::move(folders);
}

std::optional<fs::path> FindLanguageFile(std::string_view name) {
  if (!IsPlainName(name)) return std::nullopt;
  const std::string file = std::string(name) + ".json";
  std::error_code ec;
  // The first folder holding the file wins. Passing ec keeps a folder that cannot be examined from
  // throwing; the search moves on to the next.
  for (const auto& folder : LanguageFileFolders())
    if (fs::is_regular_file(folder / file, ec)) return (folder / file).lexically_normal();
  return std::nullopt;
}

std::optional<std::string> ReadLanguageFile(std::string_view name, std::string* why) {
  const auto file = FindLanguageFile(name);
  if (!file) {
    if (why) *why = "no language file named '" + std::string(name) + "'";
    return std::nullopt;
  }
  // Binary mode keeps the bytes as they are. Opening can still fail for a file that was found,
  // hence the second check.
  std::ifstream in(*file, std::ios::binary);
  if (!in) {
    if (why) *why = "cannot read '" + file->string() + "'";
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}
