// The proof that the shipped levels are fair on the savanna: every start and
// spawn point stands on the navigation mesh (not in water, not on a cliff),
// every target can be walked to from the player's start, and the time given
// is at least twice the walk past every target spawn at 5 m/s.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "content/levels/level_table.h"
#include "content/maps/savanna_world.h"  // tests/content/maps
#include "engine/core/log.h"

namespace {

namespace lv = content::levels;

constexpr float kWalkSpeed = 5.0f;  // m/s, on foot; the jeep is faster

std::filesystem::path shipped_file() {
  return std::filesystem::path(__FILE__).parent_path() / "../../../content/levels/levels.json";
}

class LevelFairness : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { levels_ = new lv::LoadResult(lv::load(shipped_file())); }
  static void TearDownTestSuite() { delete levels_; }

  test::SavannaWorld& world = test::SavannaWorld::get();

  // Length of the walk from a to b, or -1 when no path reaches b.
  float walk(glm::vec3 a, glm::vec3 b) const {
    auto path = world.nav.find_path(a, b);
    if (path.empty() || glm::distance(glm::vec2(path.back().x, path.back().z), glm::vec2(b.x, b.z)) > 1.0f)
      return -1.0f;
    float length = 0.0f;
    for (size_t i = 1; i < path.size(); ++i) length += glm::distance(path[i - 1], path[i]);
    return length;
  }

  // The point on the mesh under a placement; fails the test when there is none close by.
  std::optional<glm::vec3> on_mesh(const lv::Placement& p, const std::string& what) const {
    const auto& map = world.map;
    EXPECT_FALSE(map.in_water(p.x, p.z)) << what;
    EXPECT_LT(map.slope_at(p.x, p.z), 30.0f) << what;
    glm::vec3 ground = map.ground(p.x, p.z);
    auto hit = world.nav.sample_position(ground, 1.0f);
    if (!hit) {
      ADD_FAILURE() << what << " at (" << p.x << ", " << p.z << ") is not on the navigation mesh";
      return std::nullopt;
    }
    EXPECT_LT(glm::distance(glm::vec2(hit->position.x, hit->position.z), glm::vec2(p.x, p.z)), 1.0f) << what;
    return hit->position;
  }

  static lv::LoadResult* levels_;
};

lv::LoadResult* LevelFairness::levels_ = nullptr;

TEST_F(LevelFairness, EveryLevelIsPlayableInItsTime) {
  ASSERT_TRUE(world.baked);
  ASSERT_TRUE(levels_->ok());
  for (const auto& slot : levels_->levels) {
    ASSERT_TRUE(slot);
    const lv::LevelRecord& l = *slot;
    const std::string level = "level " + std::to_string(l.level);
    SCOPED_TRACE(level);
    auto start = on_mesh(l.player_start, "player start");
    on_mesh(l.vehicle_start, "vehicle start");
    EXPECT_LT(world.map.slope_at(l.vehicle_start.x, l.vehicle_start.z), 15.0f) << "the vehicle stands level";
    if (!start) continue;
    for (size_t i = 0; i < l.traffic_spawns.size(); ++i)
      if (auto p = on_mesh(l.traffic_spawns[i], "traffic_spawns[" + std::to_string(i) + "]")) {
        EXPECT_GE(walk(*start, *p), 0.0f) << "traffic_spawns[" << i << "] cannot be reached";
      }

    std::vector<glm::vec3> targets;
    for (size_t i = 0; i < l.target_spawns.size(); ++i) {
      std::string what = "target_spawns[" + std::to_string(i) + "]";
      auto p = on_mesh(l.target_spawns[i].at, what);
      if (!p) continue;
      EXPECT_GE(walk(*start, *p), 0.0f) << what << " cannot be reached from the start";
      targets.push_back(*p);
    }
    // Walk from the start to the nearest target spawn not yet visited, until all are.
    float tour = 0.0f;
    glm::vec3 at = *start;
    while (!targets.empty()) {
      auto nearest = targets.begin();
      float best = -1.0f;
      for (auto it = targets.begin(); it != targets.end(); ++it) {
        float d = walk(at, *it);
        if (d >= 0.0f && (best < 0.0f || d < best)) best = d, nearest = it;
      }
      if (best < 0.0f) break;  // unreachable ones were reported above
      tour += best;
      at = *nearest;
      targets.erase(nearest);
    }
    // The countdown runs out 60 m - 1 s after the start.
    const float seconds = 60.0f * static_cast<float>(l.time_minutes) - 1.0f;
    EXPECT_GE(seconds, 2.0f * tour / kWalkSpeed) << "a walk of " << tour << " m in " << l.time_minutes << " min";
  }
}

// The campaign grows: later levels ask for more kills of more kinds, with
// more animals roaming and more time, and starts move about the map.
TEST_F(LevelFairness, CampaignGrowsAndMovesAboutTheMap) {
  ASSERT_TRUE(levels_->ok());
  auto kills = [](const lv::LevelRecord& l) {
    int n = 0;
    for (const auto& k : l.animals_to_kill) n += k.count;
    return n;
  };
  const auto& first = *levels_->levels.front();
  const auto& last = *levels_->levels.back();
  EXPECT_GT(kills(last), kills(first));
  EXPECT_GT(last.time_minutes, first.time_minutes);
  std::set<AnimalName> kinds;
  int near_road = 0;
  float min_x = 1e9f, max_x = -1e9f, min_z = 1e9f, max_z = -1e9f;
  for (const auto& slot : levels_->levels) {
    for (const auto& k : slot->animals_to_kill) kinds.insert(k.animal);
    near_road += world.map.distance_to_road(slot->player_start.x, slot->player_start.z) < 30.0f;
    min_x = std::min(min_x, slot->player_start.x), max_x = std::max(max_x, slot->player_start.x);
    min_z = std::min(min_z, slot->player_start.z), max_z = std::max(max_z, slot->player_start.z);
  }
  EXPECT_GE(kinds.size(), 10u);
  EXPECT_GE(near_road, 3);
  EXPECT_GT(max_x - min_x, 200.0f);
  EXPECT_GT(max_z - min_z, 200.0f);
}

}  // namespace
