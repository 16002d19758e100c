/*
 * Places colliders at known positions and checks that rays, lines, sphere casts and overlaps
 * report the hits geometry predicts. Expected values come from a height formula, from Bullet's own
 * ray query through raw_bullet, or from distances worked out by hand. Most tests follow one path:
 * build objects through the fixture, run a frame or two, then query the shared world. Others feed
 * in invalid arguments or unusable shapes, which must produce warnings and no hits. The last test
 * builds its own engine without a physics world, so it does not use the fixture.
 */
#include <gmock/gmock.h>

#include "engine/physics/raw_bullet.h"
#include "physics_fixture.h"

namespace {

using eng::QueryTriggers;
using eng::Vec3;

// Heights stay within 15 to 25 and the slope never exceeds 0.2. That keeps the surface normal's y
// above 0.98, well clear of the 0.9 the ray test asks for.
float hills(float x, float z) {
  return 20.0f + 5.0f * std::sin(x / 30.0f) * std::cos(z / 25.0f);
}

class Queries : public test::PhysicsTest {};

TEST_F(Queries, RaysOnTheHeightfieldMatchTheAnalyticHeight) {
  const Vec3 corner{-250, -10, -250};
  // 501 samples over 500 m give 1 m cells, fine enough that flat triangles between samples stay
  // within the 1 cm allowed against the smooth formula.
  auto& t = terrain(corner, 501, 500.0f, hills);
  eng::Random& rng = engine.random();
  for (int i = 0; i < 200; ++i) {
    // The terrain spans -250 to 250, so each target lies at least 1 m inside its edge.
    float x = rng.range(-249.0f, 249.0f), z = rng.range(-249.0f, 249.0f);
    // Straight down, and slanting in from the side.
    for (Vec3 dir : {Vec3(0, -1, 0), glm::normalize(Vec3(0.6f, -0.4f, 0.3f))}) {
      // The formula takes coordinates measured from the terrain's corner, and its result is raised
      // by the corner's y of -10.
      float expect = corner.y + hills(x - corner.x, z - corner.z);
      Vec3 target{x, expect, z};
      // Backing off 60 m from a point on the surface makes that point the expected hit. The
      // slanting ray drops about 0.6 m per horizontal metre, steeper than any hill here, so it
      // cannot meet the ground earlier.
      Vec3 origin = target - dir * 60.0f;
      auto hit = world.raycast(origin, dir);
      ASSERT_TRUE(hit) << x << "," << z;
      EXPECT_NEAR(hit->point.y, expect, 0.01f) << x << "," << z;
      // Tighter than the check against the formula, because the ray and height_at both read the
      // same sampled grid.
      EXPECT_NEAR(hit->point.y, t.height_at(hit->point.x, hit->point.z), 1e-3f);
      EXPECT_NEAR(hit->distance, glm::length(hit->point - origin), 1e-3f);
      EXPECT_GT(hit->normal.y, 0.9f);
      EXPECT_EQ(hit->collider, &t);
      EXPECT_EQ(hit->rigidbody, nullptr);
    }
  }
  // A ray that stops short, and one that passes beside the terrain.
  EXPECT_FALSE(world.raycast({0, 100, 0}, {0, -1, 0}, 50.0f));
  EXPECT_FALSE(world.raycast({400, 100, 0}, {0, -1, 0}));
}

// Long, nearly level shots (the expensive case the grid march is for) hit the
// ground where Bullet's own triangle query does, on a grid whose blocks and
// tiles do not divide it evenly; and the animals standing on it (shapes
// alone and bodies of several, some shots from inside one) are hit where
// Bullet hits them.
TEST_F(Queries, LongShotsHitWhereBulletsOwnQueryDoes) {
  const Vec3 corner{-100, 0, -100};
  auto bumps = [](float x, float z) {
    return 8.0f + 4.0f * std::sin(x / 13.0f) * std::cos(z / 17.0f) + 0.5f * std::sin(x + z);
  };
  auto& t = terrain(corner, 203, 200.0f, bumps);
  eng::Random& rng = engine.random();
  // Standing capsules, and bodies of a capsule and a head (some turned).
  std::vector<Vec3> bodies;
  std::vector<eng::GameObject*> heads;
  for (int i = 0; i < 40; ++i) {
    float x = rng.range(-90.0f, 90.0f), z = rng.range(-90.0f, 90.0f);
    auto& deer = make("Deer");
    deer.transform().set_position({x, t.height_at(x, z), z});
    deer.transform().set_rotation(glm::angleAxis(rng.range(0.0f, 0.5f), Vec3(1, 0, 0)));
    deer.add_component<eng::CapsuleCollider>().set_center({0, 1, 0});
    if (i % 2) {
      auto& head = make("Head");
      head.set_parent(&deer, false);
      // Set after parenting, so the offset is relative to the deer and turns with it.
      head.transform().set_local_position({0, 1.8f, 0.9f});
      head.add_component<eng::SphereCollider>().set_radius(0.3f);
      deer.add_component<eng::Rigidbody>().set_is_kinematic(true);
    }
    bodies.push_back(deer.transform().position() + Vec3(0, 1, 0));
    // The head is the deer's only child, so front() is the head made above.
    if (i % 2) heads.push_back(deer.children().front());
  }
  frames(1);
  int hits = 0;
  for (int i = 0; i < 300; ++i) {
    float x = rng.range(-95.0f, 95.0f), z = rng.range(-95.0f, 95.0f);
    Vec3 from{x, t.height_at(x, z) + 1.7f, z};
    // Every tenth shot starts at a stored animal centre: i = 0, 10, ... 290 picks bodies 0 to 29
    // of the 40.
    if (i % 10 == 0) from = bodies[i / 10];  // from inside an animal
    float yaw = rng.range(0.0f, 2.0f * eng::kPi), pitch = rng.range(-0.12f, 0.03f);
    // This is a unit vector, so distances along it are in metres and can be compared with a
    // fraction of reach: 0.1 means 30 m.
    Vec3 dir{std::cos(pitch) * std::sin(yaw), std::sin(pitch), std::cos(pitch) * std::cos(yaw)};
    const float reach = 300.0f;
    float fraction = eng::raw_bullet::ray_fraction(world, from, from + dir * reach);
    auto hit = world.raycast(from, dir, reach);
    // Bullet's fraction stays at 1 or above when nothing is hit, so both queries must agree on
    // misses as well as hits.
    ASSERT_EQ(hit.has_value(), fraction < 1.0f) << i;
    if (!hit) continue;
    ++hits;
    EXPECT_NEAR(hit->distance, fraction * reach, 0.01f) << i;
  }
  EXPECT_GT(hits, 150);  // most of them reach the ground or an animal
  // Shots at the heads, from the side and from above.
  for (eng::GameObject* head : heads) {
    Vec3 at = head->transform().position();
    for (Vec3 from : {at + Vec3(12, 0.1f, 5), at + Vec3(-3, 8, 2)}) {
      Vec3 dir = glm::normalize(at - from);
      float fraction = eng::raw_bullet::ray_fraction(world, from, from + dir * 50.0f);
      auto hit = world.raycast(from, dir, 50.0f);
      ASSERT_TRUE(hit && fraction < 1.0f);
      EXPECT_NEAR(hit->distance, fraction * 50.0f, 0.01f);
      // Unless a hill or another animal is in the way, the head's own
      // collider (not the first of its body).
      if (hit->distance > glm::length(at - from) - 0.31f) EXPECT_EQ(hit->game_object, head);
    }
  }
}

TEST_F(Queries, MultiHitsAreSortedAndTriggersAreAChoice) {
  // Created out of distance order, so the sorted result cannot come from creation order.
  auto& far_wall = box("Far", {0, 0, 30}, {4, 4, 1});
  box("Zone", {0, 0, 10}, {4, 4, 4}, false, true);
  auto& near_wall = box("Near", {0, 0, 20}, {4, 4, 1});
  auto& animal = make("Deer");
  auto& part = engine.create("Leg", &animal);
  part.transform().set_position({0, 0, 5});
  part.add_component<eng::SphereCollider>();
  animal.add_component<eng::Rigidbody>().set_is_kinematic(true);
  frames(1);

  auto all = world.raycast_all({0, 0, 0}, {0, 0, 1});
  std::vector<std::string> names;
  for (auto& h : all) names.push_back(h.game_object->name());
  EXPECT_THAT(names, ::testing::ElementsAre("Leg", "Zone", "Near", "Far"));
  // The leg's centre is at z = 5 and the hit is at 4.5, half a metre nearer. The collider is on
  // the child, while root and rigidbody name the parent.
  EXPECT_NEAR(all[0].distance, 4.5f, 1e-3f);
  EXPECT_EQ(all[0].root, &animal);
  EXPECT_EQ(all[0].rigidbody, animal.get_component<eng::Rigidbody>());
  EXPECT_NEAR(all[1].distance, 8.0f, 1e-3f);

  // Starting at z = 6 puts the leg behind the ray. With the trigger ignored, the first surface is
  // the near wall's face at 19.5, which is 13.5 m away.
  auto solid =
      world.raycast({0, 0, 6}, {0, 0, 1}, eng::kInfinity, eng::kAllLayers, QueryTriggers::Ignore);
  ASSERT_TRUE(solid);
  EXPECT_EQ(solid->game_object, &near_wall.transform().game_object());
  EXPECT_NEAR(solid->distance, 13.5f, 1e-3f);
  EXPECT_NEAR(solid->normal.z, -1.0f, 1e-3f);
  // The same ray with default arguments stops at the trigger.
  EXPECT_EQ(world.raycast({0, 0, 6}, {0, 0, 1})->game_object->name(), "Zone");

  // Layer masks leave out whole layers.
  near_wall.set_layer(9);
  frames(1);
  auto masked =
      world.raycast({0, 0, 6}, {0, 0, 1}, eng::kInfinity, ~(1u << 9), QueryTriggers::Ignore);
  ASSERT_TRUE(masked);
  EXPECT_EQ(masked->game_object, &far_wall);

  // The leg begins at z = 4.5, so a line ending at 4 falls short and one ending at 6 reaches it.
  auto line = world.linecast({0, 0, 0}, {0, 0, 4});
  EXPECT_FALSE(line);
  EXPECT_EQ(world.linecast({0, 0, 0}, {0, 0, 6})->game_object->name(), "Leg");
}

TEST_F(Queries, SphereCastAndOverlap) {
  box("Wall", {0, 0, 10}, {10, 10, 1});
  box("Post", {3, 0, 5}, {0.5f, 4, 0.5f});
  frames(1);
  // The ray slips past the post; a 1 m sphere grazes it.
  EXPECT_EQ(world.raycast({2, 0, 0}, {0, 0, 1})->game_object->name(), "Wall");
  // The post's near side is at x = 2.75, which is 0.75 m from the ray but inside the sphere's 1 m
  // radius.
  auto sphere = world.sphere_cast({2, 0, 0}, 1.0f, {0, 0, 1});
  ASSERT_TRUE(sphere);
  EXPECT_EQ(sphere->game_object->name(), "Post");
  EXPECT_NEAR(sphere->point.x, 2.75f, 0.05f);

  auto wall_hit = world.sphere_cast({0, 0, 0}, 0.5f, {0, 0, 1});
  ASSERT_TRUE(wall_hit);
  // Distance is how far the sphere's centre travels: the wall's face at 9.5 less the 0.5 radius.
  EXPECT_NEAR(wall_hit->distance, 9.0f, 0.05f);

  // A mesh (a sloping roof, scaled and turned with its object) is hit where it is.
  eng::MeshData roof;
  roof.vertices.resize(4);
  roof.vertices[0].position = {-1, 0, -1};
  roof.vertices[1].position = {-1, 1, 1};
  roof.vertices[2].position = {1, 1, 1};
  roof.vertices[3].position = {1, 0, -1};
  roof.indices = {0, 1, 2, 0, 2, 3};
  auto& house = make("House");
  house.transform().set_position({0, 0, -20});
  house.transform().set_local_scale({2, 2, 2});
  house.transform().set_euler_angles({0, 180, 0});
  house.add_component<eng::MeshCollider>().set_mesh(roof);
  frames(1);
  auto on_roof = world.raycast({0, 10, -20.5f}, {0, -1, 0});
  ASSERT_TRUE(on_roof);
  EXPECT_EQ(on_roof->game_object, &house);
  // The roof's local height is (z + 1) / 2. World z = -20.5 is 0.5 m from the house; the half turn
  // and the scale of 2 make that local z = 0.25, so the height is 0.625, doubled to 1.25.
  EXPECT_NEAR(on_roof->point.y, 1.25f, 1e-3f);  // 0.75 unturned
  EXPECT_GT(on_roof->normal.y, 0.5f);

  auto near = world.overlap_sphere({3, 0, 6}, 3.5f);
  // The sphere reaches z = 9.5, exactly the wall's face, so touching counts as overlap. The post
  // comes first although the wall was made first.
  ASSERT_EQ(near.size(), 2u);
  EXPECT_EQ(near[0]->game_object().name(), "Post");
  EXPECT_TRUE(world.overlap_sphere({-20, 0, 0}, 1.0f).empty());
}

TEST_F(Queries, BadInputLogsAndFindsNothing) {
  // The wall stands in the path of a ray along +Z, so there is something to find if a bad argument
  // is let through.
  box("Wall", {0, 0, 10}, {10, 10, 1});
  frames(1);
  const float nan = std::nanf(""), inf = eng::kInfinity;
  struct Case {
    const char* what;
    std::function<bool()> hits;
  };
  std::vector<Case> cases = {
      {"NaN origin",
       [&] {
         return bool(world.raycast({nan, 0, 0}, {0, 0, 1}));
       }},
      {"infinite origin",
       [&] {
         return bool(world.raycast({0, inf, 0}, {0, 0, 1}));
       }},
      {"NaN direction",
       [&] {
         return bool(world.raycast({0, 0, 0}, {0, nan, 1}));
       }},
      {"zero direction",
       [&] {
         return bool(world.raycast({0, 0, 0}, {0, 0, 0}));
       }},
      {"NaN length",
       [&] {
         return bool(world.raycast({0, 0, 0}, {0, 0, 1}, nan));
       }},
      {"negative length",
       [&] {
         return bool(world.raycast({0, 0, 0}, {0, 0, 1}, -1.0f));
       }},
      {"all: zero direction",
       [&] {
         return !world.raycast_all({0, 0, 0}, {}).empty();
       }},
      {"sphere: NaN radius",
       [&] {
         return bool(world.sphere_cast({0, 0, 0}, nan, {0, 0, 1}));
       }},
      {"sphere: negative radius",
       [&] {
         return bool(world.sphere_cast({0, 0, 0}, -1.0f, {0, 0, 1}));
       }},
      {"line: infinite end",
       [&] {
         return bool(world.linecast({0, 0, 0}, {0, 0, inf}));
       }},
      {"overlap: NaN centre",
       [&] {
         return !world.overlap_sphere({nan, 0, 10}, 1.0f).empty();
       }},
  };
  for (auto& c : cases) {
    // A new capture for each case keeps the count of one warning per call separate.
    eng::LogCapture log;
    EXPECT_FALSE(c.hits()) << c.what;
    EXPECT_EQ(log.count(eng::LogLevel::Warning), 1) << c.what;
  }
  // A valid ray after all that still works.
  EXPECT_TRUE(world.raycast({0, 0, 0}, {0, 0, 1}));
}

TEST_F(Queries, DegenerateShapesAreLeftOut) {
  eng::LogCapture log;
  auto& flat = box("Flat", {0, 0, 5}, {0, 0, 0});
  auto& empty = make("Empty").add_component<eng::MeshCollider>();
  eng::MeshData broken;
  broken.vertices.resize(3);
  broken.vertices[1].position = {1, 0, 0};
  broken.vertices[2].position = {std::nanf(""), 1, 0};
  // Neither triangle is usable: the first has the NaN vertex, and the second names index 7 of only
  // three vertices.
  broken.indices = {0, 1, 2, 0, 1, 7};
  empty.set_mesh(broken);
  auto& t = make("BadTerrain").add_component<eng::TerrainCollider>();
  // Refused in turn: a single sample along one side, 8 heights where 3 x 3 needs 9, and a negative
  // size.
  EXPECT_FALSE(t.set_heights(1, 5, std::vector<float>(5), 10, 10));
  EXPECT_FALSE(t.set_heights(3, 3, std::vector<float>(8), 10, 10));
  EXPECT_FALSE(t.set_heights(3, 3, std::vector<float>(9), -1, 10));
  auto& zero_sphere = make("Dot").add_component<eng::SphereCollider>();
  zero_sphere.set_radius(0.0f);
  frames(2);
  EXPECT_FALSE(flat.get_component<eng::BoxCollider>()->in_world());
  EXPECT_FALSE(empty.in_world());
  EXPECT_FALSE(t.in_world());
  EXPECT_FALSE(zero_sphere.in_world());
  // At least one for each bad input: the box, the mesh, three set_heights calls and the sphere.
  EXPECT_GE(log.count(eng::LogLevel::Warning), 6);
  EXPECT_FALSE(world.raycast({0, 0, 0}, {0, 0, 1}));

  // Fixed shapes join the world; NaN heights read as 0.
  flat.get_component<eng::BoxCollider>()->set_size({1, 1, 1});
  // No frame runs after set_size, so the query itself must already see the new box.
  EXPECT_TRUE(world.raycast({0, 0, 0}, {0, 0, 1}));
  std::vector<float> h(9, 2.0f);
  // Index 4 is row 1, column 1 of the 3 x 3 grid. Samples are 10 / 2 = 5 m apart, so it lies at
  // local (5, 5), where the checks below look.
  h[4] = std::nanf("");
  EXPECT_TRUE(t.set_heights(3, 3, h, 10, 10));
  EXPECT_TRUE(t.in_world());
  EXPECT_NEAR(t.height_at_local(5, 5), 0.0f, 1e-4f);
  EXPECT_NEAR(world.raycast({5, 10, 5}, {0, -1, 0})->point.y, 0.0f, 1e-3f);
}

TEST(PhysicsWithoutWorld, CollidersWarnOnceAndDoNothing) {
  // Declared before the engine, so it is already capturing when the engine is built.
  eng::LogCapture log;
  eng::Engine engine;
  engine.register_scene("S", [](eng::Scene& s) {
    auto& o = s.create("Crate");
    o.add_component<eng::BoxCollider>();
    o.add_component<eng::Rigidbody>();
  });
  engine.load_scene_now("S");
  engine.run_frames(3, 0.02);
  EXPECT_TRUE(log.contains("no physics world", eng::LogLevel::Warning));
  // Three frames still give two warnings, one from the collider and one from the rigidbody, so
  // neither repeats per frame.
  EXPECT_EQ(log.count(eng::LogLevel::Warning), 2);  // one each
}

}  // namespace
