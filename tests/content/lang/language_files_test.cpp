// The shipped language files: each one complete, in step with English, and
// every key the game asks for present.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "content/lang/language_file.h"
#include "content/levels/level_table.h"
#include "game/presentation/LocalizationData.h"
#include "game/presentation/LocalizationManager.h"

namespace fs = std::filesystem;

namespace {

using Table = std::unordered_map<std::string, std::string>;

Table Load(std::string_view name) {
  auto table = content::lang::read_language_file(content::lang::language_file(std::string(name)));
  return table ? *table : Table{};
}

std::string Join(const std::vector<std::string>& keys) {
  std::string out;
  for (auto& k : keys) out += (out.empty() ? "" : ", ") + k;
  return out;
}

// What a translation must carry over unchanged: line breaks, rich-text tags
// and placeholders, in order.
std::vector<std::string> Markup(const std::string& value) {
  static const std::regex marks(R"(~|<[^<>]+>|\{[^{}]*\}|%[0-9]*[dsf])");
  std::vector<std::string> out;
  for (auto it = std::sregex_iterator(value.begin(), value.end(), marks);
       it != std::sregex_iterator(); ++it)
    out.push_back(it->str());
  return out;
}

TEST(LanguageFiles, EveryLanguageHasExactlyTheKeysOfEnglishWithTheSameMarkup) {
  const Table english = Load(LocalizationManager::kDefaultFile);
  ASSERT_FALSE(english.empty()) << "the English file does not load (a repeated key or broken JSON)";
  for (std::string_view name : LocalizationManager::kLanguageFiles) {
    SCOPED_TRACE(std::string(name));
    const Table table = Load(name);
    ASSERT_FALSE(table.empty()) << "does not load (a repeated key or broken JSON)";
    std::vector<std::string> missing, extra;
    for (auto& [key, value] : english)
      if (!table.count(key)) missing.push_back(key);
    for (auto& [key, value] : table)
      if (!english.count(key)) extra.push_back(key);
    std::sort(missing.begin(), missing.end());
    std::sort(extra.begin(), extra.end());
    EXPECT_TRUE(missing.empty()) << "keys of English it lacks: " << Join(missing);
    EXPECT_TRUE(extra.empty()) << "keys English lacks: " << Join(extra);
    for (auto& [key, value] : table) {
      EXPECT_FALSE(value.empty()) << key << " is empty";
      if (auto en = english.find(key); en != english.end())
        EXPECT_EQ(Markup(value), Markup(en->second)) << key << ": '" << value << "'";
    }
  }
}

// A file in the folder that is not on the list of shipped names would never
// be loaded; a name on the list without a file would show no texts.
TEST(LanguageFiles, TheFolderHoldsExactlyTheShippedLanguages) {
  const fs::path folder = content::lang::language_file().parent_path();
  std::set<std::string> found, shipped;
  for (auto& entry : fs::directory_iterator(folder))
    if (entry.path().extension() == ".json") found.insert(entry.path().stem().string());
  for (auto name : LocalizationManager::kLanguageFiles) shipped.insert(std::string(name));
  EXPECT_EQ(found, shipped);
}

TEST(LanguageFiles, EnglishHasEveryKeyTheGameLooksUp) {
  const Table english = Load(LocalizationManager::kDefaultFile);
  std::vector<std::string> keys = {
      "mission_completed", "mission_failed", "target_missed", "times_up", "this_is_your_target",
      "deer_hunting_in_jungle", "level_unavailable",
      // the language screen
      "language_title", "language_choose", "language_back", "sound_on", "sound_off"};
  auto levels = content::levels::load(content::levels::default_levels_file());
  ASSERT_TRUE(levels.ok());
  for (auto& level : levels.levels)
    if (level) keys.push_back(level->objective_key);
  for (auto& key : keys) EXPECT_TRUE(english.count(key)) << key;
}

}  // namespace
