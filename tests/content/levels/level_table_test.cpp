// Reading levels.json: the shipped campaign loads whole; a broken record is
// refused with a message naming its level and field while the rest load; a
// file that cannot be read or parsed gives one error and no levels.
#include "content/levels/level_table.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

namespace {

namespace lv = content::levels;
using nlohmann::json;

// Built from the path of this source file, so the working directory of the test does not choose
// which file is read: three steps up from tests/content/levels is the root that holds
// content/levels.
std::filesystem::path shipped_file() {
  return std::filesystem::path(__FILE__).parent_path() / "../../../content/levels/levels.json";
}

// The raw document without the loader's checks, for tests to break or stretch before handing it
// back to lv::parse as text. Parsing throws when the file cannot be opened, since an empty stream
// is not valid JSON.
json shipped_json() {
  std::ifstream in(shipped_file());
  return json::parse(in);
}

// Counts the slots that hold a record. A refused level leaves its slot empty instead of closing
// the gap, so levels.size() alone does not tell how many loaded.
size_t loaded(const lv::LoadResult& r) {
  size_t n = 0;
  for (const auto& l : r.levels) n += l.has_value();
  return n;
}

TEST(LevelTable, ShippedCampaignLoadsWhole) {
  lv::LoadResult r = lv::load(shipped_file());
  // Printed before the assertions below, which end the test at once and would otherwise hide the
  // reasons for a short count.
  for (const auto& e : r.errors) ADD_FAILURE() << e;
  ASSERT_EQ(r.levels.size(), 20u);
  // Must stop the test on failure: the loop dereferences each slot, and an empty optional has no
  // record to look at.
  ASSERT_EQ(loaded(r), 20u);
  for (int n = 1; n <= 20; ++n) {
    const lv::LevelRecord& l = *r.levels[n - 1];
    EXPECT_EQ(l.level, n);
    EXPECT_EQ(l.objective_key, "objective_level_" + std::to_string(n));
    EXPECT_FALSE(l.detail.empty());
  }
  // One gazelle in three minutes to begin with; mixed hunts of several kinds later.
  const lv::LevelRecord& first = *r.levels[0];
  ASSERT_EQ(first.animals_to_kill.size(), 1u);
  EXPECT_EQ(first.animals_to_kill[0].animal, AnimalName::Gazelle);
  EXPECT_EQ(first.animals_to_kill[0].count, 1);
  EXPECT_EQ(first.time_minutes, 3);
  EXPECT_GE(r.levels[19]->animals_to_kill.size(), 4u);
  EXPECT_GT(r.levels[19]->traffic_spawns.size(), first.traffic_spawns.size());
}

// Level 7 of the shipped file, broken one way at a time.
TEST(LevelTable, BrokenRecordIsRefusedAndTheOthersLoad) {
  // One way to break the record: edit gets the level's own JSON object by reference, and message
  // is the start of the error expected for it.
  struct Case {
    const char* what;
    std::function<void(json&)> edit;
    const char* message;
  };
  // The indices and counts lean on what the shipped level 7 holds: Hyena as its first kind to kill
  // with two Hyena among its target spawns, a second kind after it, at least three target spawns
  // and one traffic spawn. Changing that level in levels.json can mean changing these cases too.
  const Case cases[] = {
      {"zero kills", [](json& l) { l["animals_to_kill"][0]["count"] = 0; },
       "level 7: animals_to_kill[0].count must be a positive whole number"},
      {"half a kill", [](json& l) { l["animals_to_kill"][1]["count"] = 1.5; },
       "level 7: animals_to_kill[1].count must be a positive whole number"},
      {"unknown animal", [](json& l) { l["animals_to_kill"][0]["animal"] = "Unicorn"; },
       "level 7: animals_to_kill[0].animal must name an animal the game can show (found "
       "\"Unicorn\")"},
      {"an animal with no art", [](json& l) { l["target_spawns"][0]["animal"] = "Spider"; },
       "level 7: target_spawns[0].animal must name an animal"},
      {"an animal as a number", [](json& l) { l["animals_to_kill"][0]["animal"] = 1; },
       "level 7: animals_to_kill[0].animal must name an animal"},
      {"fractional minutes", [](json& l) { l["time_minutes"] = 2.5; },
       "level 7: time_minutes must be a positive whole number"},
      {"no minutes", [](json& l) { l["time_minutes"] = 0; },
       "level 7: time_minutes must be a whole number of minutes from 1 to 60"},
      {"minutes as text", [](json& l) { l["time_minutes"] = "7"; },
       "level 7: time_minutes must be a positive whole number"},
      {"wrong level number", [](json& l) { l["level"] = 8; }, "level 7: level must be 7 (found 8)"},
      {"no player start", [](json& l) { l.erase("player_start"); },
       "level 7: player_start is missing"},
      {"start off the map", [](json& l) { l["player_start"]["x"] = 400; },
       "level 7: player_start.x must be a number within the map (-250 to 250)"},
      {"a coordinate that is not finite (written as null)",
       [](json& l) { l["vehicle_start"]["z"] = 1e300 * 1e300; },
       "level 7: vehicle_start.z must be a number within the map"},
      {"a coordinate as text", [](json& l) { l["target_spawns"][2]["z"] = "north"; },
       "level 7: target_spawns[2].z must be a number within the map"},
      {"no yaw", [](json& l) { l["traffic_spawns"][0].erase("yaw"); },
       "level 7: traffic_spawns[0].yaw is missing"},
      {"more kills than spawns", [](json& l) { l["animals_to_kill"][0]["count"] = 5; },
       "level 7: animals_to_kill[0].count needs 5 Hyena but target_spawns places 2"},
      {"a kind listed twice", [](json& l) { l["animals_to_kill"][1]["animal"] = "Hyena"; },
       "level 7: animals_to_kill[1].animal repeats Hyena"},
      {"nothing to kill", [](json& l) { l["animals_to_kill"] = json::array(); },
       "level 7: animals_to_kill must list at least one animal"},
      {"a misspelt field", [](json& l) { l["trafic_spawns"] = json::array(); },
       "level 7: trafic_spawns is not a level field"},
      {"spawns not a list", [](json& l) { l["traffic_spawns"] = json::object(); },
       "level 7: traffic_spawns must be a list"},
      {"an empty objective key", [](json& l) { l["objective_key"] = ""; },
       "level 7: objective_key must be a non-empty string"},
      {"an object to enable without a name",
       [](json& l) {
         // A mixed list: entry 0 is a proper name and entry 1 a number, so the error has to point
         // at index 1 and not at the list as a whole.
         l["objects_to_enable"] = {"Gate", 3};
       },
       "level 7: objects_to_enable[1] must be an object's name"},
      {"not an object",
       [](json& l) {
         // Replaces the whole entry, level number included, so the 7 in the message can only come
         // from its place in the list.
         l = json::array({1, 2});
       },
       "level 7: the entry must be an object"},
      // Finite as a double, infinite as the float the scene turns it into.
      {"a yaw beyond any float", [](json& l) { l["player_start"]["yaw"] = 1e300; },
       "level 7: player_start.yaw must be a number from -360 to 360"},
      {"a yaw of many turns", [](json& l) { l["target_spawns"][1]["yaw"] = 361; },
       "level 7: target_spawns[1].yaw must be a number from -360 to 360"},
      {"a position beyond any float", [](json& l) { l["vehicle_start"]["x"] = -1e300; },
       "level 7: vehicle_start.x must be a number within the map"},
      // A herd the crowd cannot hold (20,000 took 1.9 GB): refused before it is read.
      {"too many target spawns",
       [](json& l) {
         // Filled with one entry more than the limit, 129 against 128, each well formed by itself,
         // so the length is what gets refused.
         l["target_spawns"] = json::array();
         for (int i = 0; i < lv::kMaxSpawns + 1; ++i)
           l["target_spawns"].push_back({{"animal", "Hyena"}, {"x", 0}, {"z", 0}, {"yaw", 0}});
       },
       "level 7: target_spawns must list at most 128 entries"},
      {"too many roaming animals",
       [](json& l) {
         l["traffic_spawns"] = json::array();
         for (int i = 0; i < lv::kMaxSpawns + 1; ++i)
           l["traffic_spawns"].push_back({{"x", 0}, {"z", 0}, {"yaw", 0}});
       },
       "level 7: traffic_spawns must list at most 128 entries"},
      {"more kills than any level holds", [](json& l) { l["animals_to_kill"][0]["count"] = 1000; },
       "level 7: animals_to_kill[0].count must be from 1 to 128"},
  };
  const json base = shipped_json();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh copy for each case, or the faults of earlier cases would pile up in the same record.
    json doc = base;
    // Index 6 is level 7, as the list counts from 0.
    c.edit(doc["levels"][6]);
    lv::LoadResult r = lv::parse(doc.dump());
    // Exactly one error: a bad field must not set off further complaints about the same record.
    // The conditional keeps the failure message from indexing an empty list.
    ASSERT_EQ(r.errors.size(), 1u) << (r.errors.empty() ? "" : r.errors[0]);
    // rfind with position 0 can match only at the very start, so this is a prefix test; a case may
    // leave off the end of a long message.
    EXPECT_EQ(r.errors[0].rfind(std::string("levels.json: ") + c.message, 0), 0u) << r.errors[0];
    EXPECT_FALSE(r.levels[6].has_value());
    EXPECT_EQ(loaded(r), 19u);
  }
}

// The bounds themselves load: a full herd, a yaw of a whole turn either way.
TEST(LevelTable, ValuesAtTheirBoundsLoad) {
  json doc = shipped_json();
  json& l = doc["levels"][6];
  l["traffic_spawns"] = json::array();
  // Puts x, z and yaw on their limits in all 128 entries, so each bound is shown to be inclusive.
  for (int i = 0; i < lv::kMaxSpawns; ++i)
    l["traffic_spawns"].push_back({{"x", 250}, {"z", -250}, {"yaw", -360}});
  l["player_start"]["yaw"] = 360;
  lv::LoadResult r = lv::parse(doc.dump());
  for (const auto& e : r.errors) ADD_FAILURE() << e;
  ASSERT_TRUE(r.levels[6].has_value());
  EXPECT_EQ(r.levels[6]->traffic_spawns.size(), static_cast<size_t>(lv::kMaxSpawns));
}

TEST(LevelTable, OptionalObjectsToEnableAndYawAreKept) {
  json doc = shipped_json();
  // The braces make a list of one name, not a bare string.
  doc["levels"][2]["objects_to_enable"] = {"RiverGate"};
  doc["levels"][2]["player_start"]["yaw"] = -90;
  lv::LoadResult r = lv::parse(doc.dump());
  ASSERT_TRUE(r.ok());
  ASSERT_EQ(r.levels[2]->objects_to_enable, std::vector<std::string>{"RiverGate"});
  // The same heading written as a positive angle: -90 + 360 = 270.
  EXPECT_FLOAT_EQ(r.levels[2]->player_start.yaw, 270.0f);
  EXPECT_TRUE(r.levels[3]->objects_to_enable.empty());
}

TEST(LevelTable, ShortOrLongListsKeepWhatFits) {
  json doc = shipped_json();
  // Takes the last entry because a level is known by its place: removing an earlier one would
  // shift those after it onto the wrong numbers.
  doc["levels"].erase(19);
  lv::LoadResult shorter = lv::parse(doc.dump());
  ASSERT_EQ(shorter.errors.size(), 1u);
  EXPECT_EQ(shorter.errors[0], "level 20: missing from levels.json");
  EXPECT_EQ(loaded(shorter), 19u);

  doc = shipped_json();
  // A copy of level 1 in place 21. The extra entry costs one error, with no second one for its
  // level number, and the first twenty still load.
  doc["levels"].push_back(doc["levels"][0]);
  lv::LoadResult longer = lv::parse(doc.dump());
  ASSERT_EQ(longer.errors.size(), 1u);
  EXPECT_NE(longer.errors[0].find("21 levels listed"), std::string::npos) << longer.errors[0];
  EXPECT_EQ(loaded(longer), 20u);
}

TEST(LevelTable, UnusableFileGivesOneErrorAndNoLevels) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("longshot-levels-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // The temporary stream closes at the end of its statement, so the text is on disk before the
  // path is returned. The directory must exist by then, as the case table calls this while it is
  // being built.
  auto write = [&](const char* name, const std::string& text) {
    std::ofstream(dir / name) << text;
    return dir / name;
  };
  struct Case {
    const char* what;
    std::filesystem::path file;
    const char* message;
  };
  const Case cases[] = {
      {"missing", dir / "none.json", "cannot read the level file"},
      {"a directory", dir, "cannot read the level file"},
      {"not JSON", write("bad.json", "{\"levels\": [ {\"level\": 1,"), "not valid JSON"},
      {"empty", write("empty.json", ""), "not valid JSON"},
      {"a bare list", write("list.json", "[1, 2]"), "expected an object with a \"levels\" list"},
      {"levels not a list", write("obj.json", "{\"levels\": {}}"),
       "expected an object with a \"levels\" list"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    lv::LoadResult r = lv::load(c.file);
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_NE(r.errors[0].find(c.message), std::string::npos) << r.errors[0];
    // Even with nothing read there is a slot for each of the twenty levels, so callers can index
    // by level and find it empty.
    EXPECT_EQ(r.levels.size(), 20u);
    EXPECT_EQ(loaded(r), 0u);
  }
  std::filesystem::remove_all(dir);
}

TEST(LevelTable, DataDirectoryComesFirstThenTheShippedFile) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("longshot-data-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "levels");
  // The content does not matter to the search, which goes by the file being there.
  std::ofstream(dir / "levels" / "levels.json") << "{}";
  ::setenv("LONGSHOT_DATA_DIR", dir.c_str(), 1);
  EXPECT_EQ(lv::default_levels_file(), (dir / "levels" / "levels.json").lexically_normal());
  // Without the file there, the search goes on to one that exists.
  std::filesystem::remove(dir / "levels" / "levels.json");
  auto fallback = lv::default_levels_file();
  EXPECT_TRUE(std::filesystem::is_regular_file(fallback)) << fallback;
  // Loading without errors also shows that the fallback is a real campaign, which the bare {}
  // written above would not be.
  EXPECT_TRUE(lv::load(fallback).ok());
  ::unsetenv("LONGSHOT_DATA_DIR");
  std::filesystem::remove_all(dir);
}

}  // namespace
