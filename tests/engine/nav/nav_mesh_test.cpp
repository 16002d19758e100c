// Baking, sampling and the on-disk cache of the navigation mesh.
#include <fstream>

#include "engine/nav/nav_static_geometry.h"
#include "engine/render/mesh_data.h"
#include "nav_fixture.h"

namespace {

using eng::kNavAreaDefault;
using eng::kNavAreaNotWalkable;

// The flat field with a 4 m x 4 m pillar in its middle and a 6 m x 6 m patch
// of area 3 ("mud") in one corner.
eng::NavGeometry field() {
  // The pillar takes up x and z from -2 to 2 and the mud x and z from 10 to 16. The two are far
  // enough apart for a test to use one without meeting the other.
  eng::NavGeometry g = test::flat_ground();
  g.add_box({0, 1, 0}, {2, 1, 2});
  g.add_volume({{{10, 10}, {16, 10}, {16, 16}, {10, 16}}, -1.0f, 1.0f, 3});
  return g;
}

class NavMeshTest : public test::NavTest {
 protected:
  // A failed assertion here keeps the test body from running, so the tests can count on the mesh
  // of field() being in place.
  void SetUp() override { ASSERT_TRUE(nav.bake(field())); }
};

TEST_F(NavMeshTest, SamplesTheNearestMeshPointOrNothing) {
  // A mask selects the areas a query may return, so the same point can be a hit with one mask and
  // a miss with another.
  const uint32_t kDefault = eng::nav_area_mask("Default");
  const uint32_t kMud = eng::nav_area_mask("Area3");
  struct Case {
    const char* what;
    glm::vec3 point;
    float max_distance;
    uint32_t mask;
    bool found;
    glm::vec3 expect;   // when found (y within a cell height)
    float tolerance;
  };
  // In the pillar row the nearest way out is towards +z: the face at 2 plus the 0.5 m agent radius
  // gives z = 2.5. The mud has no such margin at its border, so from x = 8 its nearest point is
  // the edge at x = 10.
  const Case cases[] = {
      {"above open ground", {-8, 1.5f, -8}, 5, kDefault, true, {-8, 0, -8}, 0.05f},
      // The mesh ends an agent radius inside the field's edge.
      {"beside the field, in reach", {22, 0, 0}, 5, kDefault, true, {19.5f, 0, 0}, 0.3f},
      {"beside the field, out of reach", {30, 0, 0}, 5, kDefault, false, {}, 0},
      // The pillar and an agent radius round it are not walkable.
      {"inside the pillar", {0.2f, 0, 1.0f}, 5, kDefault, true, {0.2f, 0, 2.5f}, 0.3f},
      {"mud with the Default mask", {13, 0, 13}, 1, kDefault, false, {}, 0},
      {"mud with its own mask", {13, 0, 13}, 1, kMud, true, {13, 0, 13}, 0.05f},
      {"mud reached from Default ground", {8, 0, 13}, 3, kMud, true, {10, 0, 13}, 0.3f},
      {"Not Walkable mask finds nothing", {-8, 0, -8}, 5, eng::nav_area_mask("Not Walkable"), false, {}, 0},
      {"zero distance off the surface", {-8, 1, -8}, 0, kDefault, false, {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto hit = nav.sample_position(c.point, c.max_distance, c.mask);
    ASSERT_EQ(hit.has_value(), c.found);
    // Rows that expect nothing end here, so their position and tolerance are never read.
    if (!hit) continue;
    EXPECT_NEAR(hit->position.x, c.expect.x, c.tolerance);
    EXPECT_NEAR(hit->position.z, c.expect.z, c.tolerance);
    EXPECT_NEAR(hit->position.y, c.expect.y, 0.25f);
    // The distance is the full 3D one, height included. For the point 1.5 m above open ground it
    // is therefore about 1.5, not 0.
    EXPECT_NEAR(hit->distance, glm::distance(hit->position, c.point), 1e-4f);
    EXPECT_LE(hit->distance, c.max_distance);
    EXPECT_EQ(hit->area, c.mask == kMud ? 3 : kNavAreaDefault);
  }
}

TEST_F(NavMeshTest, PathsGoAroundThePillarAndAvoidCostlyAreas) {
  auto path = nav.find_path({0, 0, -8}, {0, 0, 8});
  // The straight line runs through the pillar, so the path needs at least one corner between its
  // two ends.
  ASSERT_GE(path.size(), 3u);
  float len = 0;
  for (size_t i = 1; i < path.size(); ++i) {
    len += glm::distance(path[i - 1], path[i]);
    // No leg of the path passes through the pillar.
    glm::vec3 mid = (path[i - 1] + path[i]) * 0.5f;
    // A point is outside the 4 m square as soon as either |x| or |z| is more than 2, hence the
    // larger of the two.
    EXPECT_GT(std::max(std::abs(mid.x), std::abs(mid.z)), 2.0f);
  }
  // The straight line is 16 m. Round one side, with corners near (2.5, -2.5) and (2.5, 2.5), it is
  // about 6.04 + 5 + 6.04 = 17.1 m.
  EXPECT_GT(len, 16.0f);
  EXPECT_LT(len, 20.0f);

  // Through the mud patch is the straight way; make mud dear and the path bends round it.
  auto through = nav.find_path({13, 0, 8}, {13, 0, 18});
  // Two points are just the start and the end, a straight leg that crosses the mud from z = 10 to
  // 16.
  ASSERT_EQ(through.size(), 2u);
  // The mesh is not baked again, so a new cost must count from the next search on.
  nav.set_area_cost(3, 50.0f);
  auto around = nav.find_path({13, 0, 8}, {13, 0, 18});
  EXPECT_GT(around.size(), 2u);
}

TEST_F(NavMeshTest, StaticSourcesOfTheSceneAreCollected) {
  std::vector<float> heights(21 * 21, 0.0f);
  auto& ground = make("ground");
  // A heightfield source starts at its object's position and grows towards +x and +z. Twenty cells
  // of 2 m from -20 end at 20, which centres the ground on the origin.
  ground.transform().set_position({-20, 0, -20});
  ground.add_component<eng::NavHeightfieldSource>(heights, 21, 21, 2.0f);
  auto& rock = make("rock");
  rock.transform().set_position({5, 1, 5});
  rock.add_component<eng::NavBoxSource>(glm::vec3(4, 2, 4));
  auto& hidden = make("hidden rock");
  hidden.transform().set_position({-5, 1, -5});
  hidden.add_component<eng::NavBoxSource>(glm::vec3(4, 2, 4));
  // Objects that are not active must be left out of the bake, so the ground under this rock stays
  // walkable.
  hidden.set_active(false);

  // A 10 m square deck mesh, raised 3 m and turned 45 degrees, off the field's edge.
  auto deck_mesh = std::make_shared<eng::MeshData>();
  for (glm::vec3 p : {glm::vec3(-5, 0, -5), glm::vec3(5, 0, -5), glm::vec3(5, 0, 5), glm::vec3(-5, 0, 5)})
    deck_mesh->vertices.push_back({p});
  // The order of the corners makes both triangles face up. For the first, the edges (10, 0, 10)
  // and (10, 0, 0) have the cross product (0, 100, 0).
  deck_mesh->indices = {0, 2, 1, 0, 3, 2};
  auto& deck = make("deck");
  deck.transform().set_position({40, 3, 0});
  deck.transform().set_euler_angles({0, 45, 0});
  deck.add_component<eng::NavMeshSource>(deck_mesh);

  ASSERT_TRUE(nav.bake_scene());
  EXPECT_FALSE(nav.sample_position({5, 0, 5}, 0.5f).has_value());
  EXPECT_TRUE(nav.sample_position({-5, 0, -5}, 0.5f).has_value());
  // Turned by 45 degrees, the deck has its corners 5 * sqrt(2) = 7.07 m from its centre along the
  // axes. This point, 6 m out, is on the turned deck but would be off an unturned one, whose edge
  // is at 5.
  auto on_deck = nav.sample_position({40, 3.5f, 6}, 1.0f);  // a corner of the turned deck
  ASSERT_TRUE(on_deck.has_value());
  EXPECT_NEAR(on_deck->position.y, 3.0f, 0.25f);
  EXPECT_FALSE(nav.sample_position({45, 3, 5}, 0.5f).has_value());  // where an unturned corner would be
}

TEST(NavSceneLoad, BakesWhenASceneLoadsAndPutsItsAgentsOnTheMesh) {
  // The test builds its own engine because the shared options turn baking on scene load off.
  eng::Engine engine;
  auto options = test::test_options();
  options.bake_on_scene_load = true;
  auto& nav = engine.add_service<eng::Navigation>(engine, options);
  auto field_at = [&](float x) {
    // The builder runs later, when its scene is loaded, so x is captured by value: the parameter
    // of field_at is gone by then. The engine outlives the builders and is captured by reference.
    return [&engine, x](eng::Scene&) {
      auto& ground = engine.create("ground");
      ground.transform().set_position({x - 20, 0, -20});
      ground.add_component<eng::NavHeightfieldSource>(std::vector<float>(21 * 21, 0.0f), 21, 21, 2.0f);
      auto& deer = engine.create("deer");
      deer.transform().set_position({x, 0.5f, 0});
      deer.add_component<eng::NavMeshAgent>();
    };
  };
  engine.register_scene("Menu", [](eng::Scene&) {});
  engine.register_scene("Field", field_at(0));
  // The far field covers x from 80 to 120 and shares no ground with the first one. A deer left on
  // the old mesh would be found out.
  engine.register_scene("Far Field", field_at(100));
  eng::LogCapture log;
  for (const char* scene : {"Field", "Far Field"}) {
    SCOPED_TRACE(scene);
    // The deer wakes while the last scene's mesh is still in place, off it.
    engine.load_scene_now(scene);
    ASSERT_TRUE(nav.has_mesh());
    // The deer is looked up after every load, since each scene creates its own.
    auto* deer = engine.find("deer")->get_component<eng::NavMeshAgent>();
    EXPECT_TRUE(deer->is_on_nav_mesh());
    EXPECT_TRUE(deer->set_destination(deer->transform().position() + glm::vec3(5, 0, 5)));
    engine.run_frames(3, test::kFrame);
    EXPECT_GT(glm::length(deer->velocity()), 0.0f);
  }
  // The capture spans both loads, so an agent that warns of being off the mesh before the new one
  // is baked fails the test.
  EXPECT_EQ(log.count(eng::LogLevel::Warning), 0);

  engine.load_scene_now("Menu");  // no static geometry: no mesh, no agents
  EXPECT_FALSE(nav.has_mesh());
  EXPECT_EQ(nav.crowd_size(), 0);
}

TEST(NavCacheDir, DefaultsToTheUsersCacheDirectory) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* expect;
  };
  // An empty XDG_CACHE_HOME counts as not set, so the second and third rows give the same
  // directory under HOME.
  const Case cases[] = {
      {"/tmp/xdg", "/tmp/home", "/tmp/xdg/longshot/navmesh"},
      {"", "/tmp/home", "/tmp/home/.cache/longshot/navmesh"},
      {nullptr, "/tmp/home", "/tmp/home/.cache/longshot/navmesh"},
      {nullptr, nullptr, ""},  // nowhere to keep it: baked every time
  };
  // The values are copied into strings because a pointer from getenv may not survive the setenv
  // calls below. An empty string stands for a variable that was not set, and such a variable is
  // unset again at the end.
  const std::string saved_xdg = std::getenv("XDG_CACHE_HOME") ? std::getenv("XDG_CACHE_HOME") : "";
  const std::string saved_home = std::getenv("HOME") ? std::getenv("HOME") : "";
  auto set = [](const char* name, const char* value) {
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expect);
    set("XDG_CACHE_HOME", c.xdg);
    set("HOME", c.home);
    // The engine and its service are made afresh for each row, after the variables are set. The
    // options name no directory, so the service has to work out its own.
    eng::Engine engine;
    auto o = test::test_options();
    o.use_cache = true;
    eng::LogCapture log;
    auto& nav = engine.add_service<eng::Navigation>(engine, o);
    EXPECT_EQ(nav.cache_dir(), std::filesystem::path(c.expect));
  }
  set("XDG_CACHE_HOME", saved_xdg.empty() ? nullptr : saved_xdg.c_str());
  set("HOME", saved_home.empty() ? nullptr : saved_home.c_str());
}

// --- Cache ------------------------------------------------------------------

class NavCacheTest : public ::testing::Test {
 protected:
  // The cache is on and points to a subdirectory that does not exist yet, so the service has to
  // create it. Each test has its own temporary directory and starts with an empty cache.
  eng::NavigationOptions options() {
    auto o = test::test_options();
    o.use_cache = true;
    o.cache_dir = dir.path / "navmesh";
    return o;
  }
  test::TempDir dir;
};

TEST_F(NavCacheTest, SecondBakeOfTheSameMapLoadsTheCachedMesh) {
  eng::Engine engine;
  auto& nav = engine.add_service<eng::Navigation>(engine, options());
  ASSERT_TRUE(nav.bake(field()));
  // Kept as a copy, because the record is compared after later bakes have replaced it.
  const auto first = nav.last_bake();
  EXPECT_FALSE(first.from_cache);
  ASSERT_TRUE(std::filesystem::exists(first.cache_file));
  EXPECT_EQ(first.cache_file.parent_path(), dir.path / "navmesh");
  auto probe = nav.sample_position({0.2f, 0, 1.0f}, 5);

  ASSERT_TRUE(nav.bake(field()));
  EXPECT_TRUE(nav.last_bake().from_cache);
  EXPECT_EQ(nav.last_bake().polygons, first.polygons);
  EXPECT_EQ(nav.last_bake().tiles, first.tiles);
  auto again = nav.sample_position({0.2f, 0, 1.0f}, 5);
  ASSERT_TRUE(probe && again);
  // The positions must be exactly equal: a mesh read from the cache has to answer like the one
  // that was built.
  EXPECT_EQ(probe->position, again->position);

  // Other geometry or other agent settings are another map.
  eng::NavGeometry moved = field();
  // One vertex moved by 1 cm is enough to need a new bake and another file name, so the name
  // depends on the geometry itself.
  moved.vertices[0].y += 0.01f;
  ASSERT_TRUE(nav.bake(moved));
  EXPECT_FALSE(nav.last_bake().from_cache);
  EXPECT_NE(nav.last_bake().cache_file, first.cache_file);

  eng::Engine other;
  auto o = options();
  // The geometry is the same as in the first bake, so only the agent radius can be the reason for
  // missing the cache.
  o.bake.agent_radius = 0.8f;
  auto& wide = other.add_service<eng::Navigation>(other, o);
  ASSERT_TRUE(wide.bake(field()));
  EXPECT_FALSE(wide.last_bake().from_cache);
}

TEST_F(NavCacheTest, DamagedCacheFilesAreIgnoredAndReplaced) {
  struct Damage {
    const char* what;
    void (*apply)(const std::filesystem::path&);
  };
  const Damage damages[] = {
      {"a flipped byte",
       [](const std::filesystem::path& f) {
         std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
         // The byte in the middle is changed and the length stays the same, so a check of the
         // file's size alone would not notice.
         io.seekg(std::streamoff(std::filesystem::file_size(f) / 2));
         char c;
         io.read(&c, 1);
         // Reading moved the position on by one, so it is set back to overwrite the same byte. A
         // file stream also needs a seek between a read and a write.
         io.seekp(std::streamoff(std::filesystem::file_size(f) / 2));
         // XOR with a value other than zero changes every possible byte, so the damage never
         // depends on what was there.
         c = char(c ^ 0x5a);
         io.write(&c, 1);
       }},
      {"cut in half", [](const std::filesystem::path& f) {
         std::filesystem::resize_file(f, std::filesystem::file_size(f) / 2);
       }},
      {"empty", [](const std::filesystem::path& f) { std::ofstream(f, std::ios::trunc); }},
      {"another program's file", [](const std::filesystem::path& f) {
         std::ofstream(f, std::ios::trunc) << "PK\x03\x04 not a mesh at all, but long enough to read";
       }},
  };
  eng::Engine engine;
  auto& nav = engine.add_service<eng::Navigation>(engine, options());
  ASSERT_TRUE(nav.bake(field()));
  const auto file = nav.last_bake().cache_file;
  const int polygons = nav.last_bake().polygons;
  // Each round starts from a good file, because the round before ended with the cache written and
  // read again.
  for (const auto& d : damages) {
    SCOPED_TRACE(d.what);
    d.apply(file);
    eng::LogCapture log;
    ASSERT_TRUE(nav.bake(field()));
    EXPECT_FALSE(nav.last_bake().from_cache);
    EXPECT_TRUE(log.contains("ignored", eng::LogLevel::Warning));
    // The rebuilt mesh must have as many polygons as the first, so nothing of the damaged file has
    // found its way in.
    EXPECT_EQ(nav.last_bake().polygons, polygons);
    ASSERT_TRUE(nav.bake(field()));  // the file was written again
    EXPECT_TRUE(nav.last_bake().from_cache);
  }
}

TEST_F(NavCacheTest, AnUnwritableCacheDirectoryStillBakes) {
  auto o = options();
  { std::ofstream(dir.path / "file") << "x"; }
  // A regular file stands where a directory is needed, so creating the path fails whatever the
  // user's rights are.
  o.cache_dir = dir.path / "file" / "navmesh";  // under a file: cannot be made
  eng::Engine engine;
  auto& nav = engine.add_service<eng::Navigation>(engine, o);
  eng::LogCapture log;
  // Failing to store the mesh costs only the cache: the bake itself still succeeds and the problem
  // is logged as a warning.
  ASSERT_TRUE(nav.bake(field()));
  EXPECT_TRUE(log.contains("not cached", eng::LogLevel::Warning));
}

}  // namespace
