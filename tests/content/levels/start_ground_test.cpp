// Where the hunter is put down: a start inside a trunk, a boulder or a water
// hole moves to the nearest free ground the navigation mesh walks, a free
// start stays where the level put it, and in the "GamePlay" scene no level's
// hunter starts inside a tree or rock.
#include "content/levels/start_ground.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "content/levels/level_table.h"
#include "content/maps/savanna_world.h"  // tests/content/maps
#include "content/scenes/gameplay.h"
#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/prefs/prefs_store.h"
#include "game/flow/GameController.h"
#include "game/flow/PrefsKeys.h"
#include "game/flow/SafariController.h"

namespace {

namespace lv = content::levels;

const float kVoxel = content::SavannaMap::nav_settings().cell_size + 0.1f;

float flat(glm::vec3 a, glm::vec2 b) {
  return glm::distance(glm::vec2(a.x, a.z), b);
}

// A point inside each kind of obstacle the map has, and how far from it the
// obstacle's edge can be.
struct Blocked {
  const char* what;
  glm::vec2 at;
  float edge;
};

std::vector<Blocked> blocked_points(const content::SavannaMap& map) {
  std::vector<Blocked> out;
  for (const auto& t : map.trees())
    if (t.blocks() && map.slope_at(t.position.x, t.position.y) < 10.0f) {
      out.push_back({"tree", t.position, t.trunk_radius() + 0.3f});
      break;
    }
  for (const auto& r : map.rocks())
    if (r.blocks() && map.slope_at(r.position.x, r.position.z) < 10.0f) {
      out.push_back(
          {"rock", {r.position.x, r.position.z}, glm::length(glm::vec2(r.size.x, r.size.z))});
      break;
    }
  const auto& w = map.water_holes().front();
  out.push_back({"water", w.center, w.radius + 0.75f});
  return out;
}

TEST(StartGround, ABlockedStartMovesToTheNearestWalkableGround) {
  test::SavannaWorld& world = test::SavannaWorld::get();
  ASSERT_TRUE(world.baked);
  const auto cases = blocked_points(world.map);
  ASSERT_EQ(cases.size(), 3u);
  for (const Blocked& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(lv::clear_ground(world.map, c.at));
    const glm::vec2 moved = lv::nearest_clear_ground(world.map, c.at);
    EXPECT_TRUE(lv::clear_ground(world.map, moved));
    // Just past the edge, not anywhere clear.
    EXPECT_GT(glm::distance(moved, c.at), 0.2f);
    EXPECT_LT(glm::distance(moved, c.at), c.edge + lv::kStartClearance + 0.2f);
    // Where the hunter lands the navigation mesh walks (its edges are good
    // to about a voxel).
    auto on_mesh = world.nav.sample_position(world.map.ground(moved.x, moved.y), 2.0f);
    ASSERT_TRUE(on_mesh.has_value());
    EXPECT_LT(flat(on_mesh->position, moved), kVoxel);
  }
  // Open ground keeps its start to the centimetre.
  const glm::vec2 open{60.0f, -175.0f};  // level 1's start on the plain
  ASSERT_TRUE(lv::clear_ground(world.map, open));
  EXPECT_EQ(lv::nearest_clear_ground(world.map, open), open);
}

// Every level of the real scene, judged by what the hunter would touch: the
// ground straight under the start is not the top of a trunk or a rock, no
// trunk or rock is within a body's width, and the mesh walks there. Played
// with the shipped levels and with a file whose last two levels start
// inside a trunk and a boulder; the hunter of a level really stands on its
// start once its objective is accepted.
class LevelStarts : public ::testing::Test {
 protected:
  // The shipped levels with level 20 started on a trunk and level 19 on a rock.
  static std::filesystem::path misplaced_file() {
    const auto& map = test::SavannaWorld::get().map;
    const auto cases = blocked_points(map);
    std::ifstream in(lv::default_levels_file());
    nlohmann::json levels = nlohmann::json::parse(in);
    levels["levels"][19]["player_start"]["x"] = cases[0].at.x;
    levels["levels"][19]["player_start"]["z"] = cases[0].at.y;
    levels["levels"][18]["player_start"]["x"] = cases[1].at.x;
    levels["levels"][18]["player_start"]["z"] = cases[1].at.y;
    const auto file = std::filesystem::temp_directory_path() /
                      ("longshot-misplaced-starts-" + std::to_string(getpid()) + ".json");
    std::ofstream(file) << levels.dump(2);
    return file;
  }

  void CheckEveryStart(const std::filesystem::path& levels_file) {
    eng::Engine engine;
    content::GameplayOptions options;
    options.grass = 0;
    options.levels_file = levels_file;
    engine.register_scene("GamePlay",
                          [options](eng::Scene& s) { content::build_gameplay(s, options); });
    engine.prefs().set_int(PrefsKeys::Level, 20);
    engine.prefs().set_int(PrefsKeys::tutorial1, 1);
    engine.load_scene_now("GamePlay");
    engine.run_frames(3, 1.0 / 60.0);
    auto* physics = engine.find_service<eng::PhysicsWorld>();
    auto* nav = engine.find_service<eng::Navigation>();
    ASSERT_TRUE(physics && nav && nav->has_mesh());
    auto obstacle = [](const eng::GameObject* o) {
      return o && (o->name() == "TreeTrunks" || o->name() == "Rocks");
    };
    SafariController* safari = SafariController::Instance;
    ASSERT_NE(safari, nullptr);
    ASSERT_EQ(safari->levelInfo.size(), 20u);
    for (int level = 1; level <= 20; ++level) {
      SCOPED_TRACE("level " + std::to_string(level));
      const eng::GameObject* start = safari->levelInfo[level - 1].playerTransform.get();
      ASSERT_NE(start, nullptr);
      const glm::vec3 at = start->transform().position();
      auto down = physics->raycast(at + glm::vec3(0.0f, 30.0f, 0.0f), {0.0f, -1.0f, 0.0f}, 40.0f);
      ASSERT_TRUE(down.has_value());
      EXPECT_FALSE(obstacle(down->game_object)) << "starts inside " << down->game_object->name();
      for (float h : {0.5f, 1.0f, 1.5f})
        for (eng::Collider* c : physics->overlap_sphere(at + glm::vec3(0.0f, h, 0.0f), 0.4f))
          EXPECT_FALSE(obstacle(&c->game_object()))
              << "pressed against " << c->game_object().name();
      auto on_mesh = nav->sample_position(at, 2.0f);
      ASSERT_TRUE(on_mesh.has_value()) << "no walkable ground near";
      EXPECT_LT(flat(on_mesh->position, {at.x, at.z}), kVoxel) << "off the walkable ground";
    }
    GameController::Instance->ObjectiveDialogueOk_Button_Click();
    engine.run_frames(2, 1.0 / 60.0);
    const glm::vec3 start = safari->levelInfo[19].playerTransform->transform().position();
    EXPECT_LT(
        flat(GameController::Instance->Fps_Player->transform().position(), {start.x, start.z}),
        0.5f);
  }
};

TEST_F(LevelStarts, NoLevelStartsTheHunterInsideATreeOrRock) {
  {
    SCOPED_TRACE("the shipped levels");
    CheckEveryStart(lv::default_levels_file());
  }
  const auto misplaced = misplaced_file();
  {
    SCOPED_TRACE("starts inside a trunk and a rock");
    CheckEveryStart(misplaced);
  }
  std::filesystem::remove(misplaced);
}

}  // namespace
