// Reading survival.json: the shipped levels load whole, at least ten of
// them and some chained; a broken or unwinnable level is refused with a
// message naming its level and field while the others load; a file that
// cannot be read or parsed gives one error and no levels.
#include "content/levels/survival_table.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

namespace {

namespace sv = content::survival;
using nlohmann::json;
using K = SurvivalKind;

std::filesystem::path shipped_file() {
  return std::filesystem::path(__FILE__).parent_path() / "../../../content/levels/survival.json";
}

json shipped_json() {
  std::ifstream in(shipped_file());
  return json::parse(in);
}

TEST(SurvivalTable, TheShippedLevelsLoadWholeAndSomeChainTheirObjectives) {
  sv::LoadResult r = sv::load(shipped_file());
  for (const auto& e : r.errors) ADD_FAILURE() << e;
  ASSERT_GE(r.levels.size(), 10u);
  int chained = 0;
  for (const auto& l : r.levels) {
    ASSERT_TRUE(l.has_value());
    chained += l->objectives.size() > 1;
  }
  EXPECT_GE(chained, 3);
  // Level 3: two gazelles, then a lion (the scene test hunts it).
  const sv::SurvivalLevel& third = *r.levels[2];
  ASSERT_EQ(third.objectives.size(), 2u);
  EXPECT_EQ(third.objectives[0].targets[0].kind, K::Deer);
  EXPECT_EQ(third.objectives[1].targets[0].kind, K::Lion);
  EXPECT_EQ(sv::kind_word(K::Lion), "LionSV");  // the name the counters match
}

TEST(SurvivalTable, ABrokenLevelIsRefusedByNameAndTheOthersLoad) {
  struct Case {
    const char* name;
    std::function<void(json&)> edit;
    const char* error;  // what the message must hold
  };
  const Case cases[] = {
      {"an unknown kind word", [](json& l) { l["objectives"][0]["targets"][0]["kind"] = "Lion"; },
       "objectives[0].targets[0].kind: 'Lion' is no kind word"},
      {"a walker of no kind", [](json& l) { l["objectives"][0]["animals"][0]["walker"] = "fly"; },
       "objectives[0].animals[0].walker"},
      {"an animal off the map", [](json& l) { l["objectives"][0]["animals"][0]["x"] = 900; },
       "objectives[0].animals[0].x: outside"},
      {"more wanted than the level holds",
       [](json& l) { l["objectives"][0]["targets"][0]["count"] = 5; },
       "objectives[0].targets: 5 Gazelle wanted, 3 to be had"},
      {"one kind twice",
       [](json& l) {
         l["objectives"][0]["targets"].push_back({{"kind", "Gazelle"}, {"count", 1}});
       },
       "'Gazelle' twice"},
      {"six kinds for five slots",
       [](json& l) {
         auto& t = l["objectives"][0]["targets"];
         for (const char* k : {"Zebra", "Giraffe", "Hyena", "Tiger", "Hippo"})
           t.push_back({{"kind", k}, {"count", 1}});
       },
       "objectives[0].targets: needs 1 to 5 entries"},
      {"no objective", [](json& l) { l["objectives"] = json::array(); }, "objectives: needs 1"},
      {"an empty text", [](json& l) { l["objectives"][0]["msg"] = ""; },
       "objectives[0].msg: empty"},
      {"a fractional time", [](json& l) { l["minutes"] = 2.5; }, "minutes: not a whole number"},
      {"a shared animal the hunt lacks",
       [](json& l) {
         l["shared"] = {{{"kind", "Spider"}, {"x", 0}, {"z", 0}}};
       },
       "shared[0].kind"},
      {"a level out of place", [](json& l) { l["level"] = 7; }, "level: outside 1..1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    json file = shipped_json();
    c.edit(file["levels"][0]);
    sv::LoadResult r = sv::parse(file.dump(), "survival.json");
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_NE(r.errors[0].find("survival.json: level 1: "), std::string::npos) << r.errors[0];
    EXPECT_NE(r.errors[0].find(c.error), std::string::npos) << r.errors[0];
    EXPECT_FALSE(r.levels[0].has_value());
    EXPECT_TRUE(r.levels[1].has_value());
  }
}

TEST(SurvivalTable, ALaterObjectiveCountsTheKillsTheEarlierOnesAskedFor) {
  // Level 9 asks for a gazelle, then two gazelles and a zebra with one more
  // gazelle about: the first one's kill makes the second's two.
  json file = shipped_json();
  EXPECT_TRUE(sv::parse(file.dump()).ok());
  // Without the first objective's ask, one gazelle cannot make two.
  file["levels"][8]["objectives"][0]["targets"][0] = {{"kind", "Zebra"}, {"count", 1}};
  file["levels"][8]["objectives"][0]["animals"][0]["kind"] = "Zebra";
  sv::LoadResult r = sv::parse(file.dump());
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_NE(r.errors[0].find("level 9: objectives[1].targets: 2 Gazelle wanted, 1 to be had"),
            std::string::npos)
      << r.errors[0];
}

TEST(SurvivalTable, AFileThatCannotBeReadOrParsedGivesOneErrorAndNoLevels) {
  for (const char* text : {"", "{", "[]", "{\"levels\": 3}"}) {
    sv::LoadResult r = sv::parse(text, "survival.json");
    EXPECT_TRUE(r.levels.empty()) << text;
    EXPECT_EQ(r.errors.size(), 1u) << text;
  }
  sv::LoadResult missing = sv::load("/nonexistent/survival.json");
  EXPECT_TRUE(missing.levels.empty());
  ASSERT_EQ(missing.errors.size(), 1u);
  EXPECT_NE(missing.errors[0].find("cannot be read"), std::string::npos);
}

}  // namespace
