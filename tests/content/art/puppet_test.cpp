/*
 * Runs animal and human puppets through real engine frames and checks the state they pick, the
 * time they count and the mesh they pose. A test sets Animator parameters or the puppet's own
 * fields, advances some frames, and only then reads the result, because inputs take effect when a
 * frame runs. Falling, walking and jumping are judged from vertex positions and bounds rather than
 * from internal flags alone. The hunter's body and first-person arms are also checked as plain
 * mesh data, without an engine.
 */
#include "content/art/puppet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>

#include "content/art/hunter.h"
#include "content/art/props.h"
#include "engine/anim/animator.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "support/engine_fixture.h"

namespace {

using namespace content::art;

// The highest point of the posed mesh. Tests compare it with the standing height to tell a fallen
// figure from an upright one.
float top_of(const eng::Mesh& mesh) {
  return mesh.bounds_max().y;
}

// Compares positions exactly and ignores normals and colours, so it answers whether the pose is
// the same. Meshes with different vertex counts count as different.
bool same_vertices(const eng::MeshData& a, const eng::MeshData& b) {
  if (a.vertices.size() != b.vertices.size()) return false;
  for (size_t i = 0; i < a.vertices.size(); ++i)
    if (a.vertices[i].position != b.vertices[i].position) return false;
  return true;
}

class PuppetTest : public test::EngineTest {
 protected:
  // A camera at the origin looking down +Z, as in a scene.
  eng::Camera& camera() {
    eng::GameObject& o = make("Camera");
    o.set_tag("MainCamera");
    return o.add_component<eng::Camera>();
  }
  // The defaults place the animal 10 units in front of the camera with seed 3. Tests about shared
  // models rely on two default calls giving the same kind and seed.
  AnimalPuppet& animal(AnimalKind kind, glm::vec3 pos = {0, 0, 10}, uint32_t seed = 3) {
    eng::GameObject& o = make("Animal");
    o.transform().set_position(pos);
    return o.add_component<AnimalPuppet>(kind, seed);
  }
};

// The rows spell out the priority: death beats hit, hit beats attack, attack beats movement, and
// idle is what remains. Each row builds its own hierarchy, so a death in one cannot carry over to
// the next.
TEST_F(PuppetTest, AnimatorParametersPickWhatTheAnimalDoes) {
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas in the table may not capture anything.
    void (*set)(eng::Animator&);
    AnimState want;
  };
  const Case cases[] = {
      {"nothing set", [](eng::Animator&) {}, AnimState::Idle},
      {"idle", [](eng::Animator& a) { a.set_bool("idle", true); }, AnimState::Idle},
      {"walk, no speed", [](eng::Animator& a) { a.set_bool("walk", true); }, AnimState::Walk},
      {"walk slowly",
       [](eng::Animator& a) {
         a.set_bool("walk", true);
         a.set_float("speed", 1.0f);
       },
       AnimState::Walk},
      {"walk fast is a run",
       [](eng::Animator& a) {
         a.set_bool("walk", true);
         a.set_float("speed", 9.0f);
       },
       AnimState::Run},
      {"attack over walk",
       [](eng::Animator& a) {
         a.set_bool("walk", true);
         a.set_bool("attack", true);
       },
       AnimState::Attack},
      {"hit over attack",
       [](eng::Animator& a) {
         a.set_bool("attack", true);
         a.set_bool("getHit", true);
       },
       AnimState::Hit},
      {"death trigger over everything",
       [](eng::Animator& a) {
         a.set_bool("getHit", true);
         a.set_trigger("death");
       },
       AnimState::Death},
      {"a dead bool", [](eng::Animator& a) { a.set_bool("dead", true); }, AnimState::Death},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    eng::GameObject& root = make("Herd");
    auto& anim = root.add_component<eng::Animator>();
    // Every parameter is declared for every row, and a row then sets just the ones it is about.
    // The others keep their defaults, which is what the "nothing set" row relies on.
    for (const char* b : {"walk", "idle", "attack", "getHit", "dead"})
      anim.add_parameter(b, eng::ParamType::Bool);
    anim.add_parameter("death", eng::ParamType::Trigger);
    anim.add_parameter("speed", eng::ParamType::Float);
    // The Animator sits on a parent, as on a rigged model.
    eng::GameObject& model = engine.create("Model", &root);
    auto& puppet = model.add_component<AnimalPuppet>(AnimalKind::Zebra, 1);
    // If this field leaked through, the "nothing set" and "idle" rows would read Walk instead of
    // Idle.
    puppet.walk = true;  // fields do not count while there is an Animator
    c.set(anim);
    // Several frames are run so that the expected state has to hold and not merely appear once;
    // the death trigger row must still read Death at the end.
    frames(3);
    EXPECT_EQ(puppet.state(), c.want);
    engine.destroy(root);
    frames();
  }
}

// Death is latched: once seen, it outlasts the field that reported it until revive is called.
TEST_F(PuppetTest, WithoutAnAnimatorTheFieldsDriveItAndDeathIsRemembered) {
  AnimalPuppet& p = animal(AnimalKind::Lion);
  frames();
  EXPECT_EQ(p.state(), AnimState::Idle);
  p.walk = true;
  // Taken as a multiple of the animal's own run speed, so it lies above that speed for whichever
  // kind is used.
  p.speed = p.run_speed() * 1.5f;
  frames();
  EXPECT_EQ(p.state(), AnimState::Run);
  p.dead = true;
  frames();
  p.dead = false;  // a one-frame signal, like a trigger consumed elsewhere
  frames(10);
  EXPECT_EQ(p.state(), AnimState::Death);
  // Eleven frames have run since dead was set, yet the time is ten: the frame that enters the
  // state starts it at 0, and the ten after it add up.
  EXPECT_NEAR(p.state_time(), 10 * test::kFrame, 1e-4);
  p.revive();
  frames();
  // The walk and speed fields were left set, so clearing the death leads straight back to Run
  // rather than to Idle.
  EXPECT_EQ(p.state(), AnimState::Run);
}

TEST_F(PuppetTest, WalkingMovesTheLegsAndTheDeadLieStillWithoutPosingAgain) {
  camera();
  AnimalPuppet& p = animal(AnimalKind::Zebra);
  frames();
  // The upright height is taken before any movement, as the yardstick for the fall below.
  const float standing = top_of(*p.mesh());
  p.walk = true;
  frames();
  // Held as a copy, because the following frames pose the same mesh again and a reference would
  // compare it with itself.
  eng::MeshData before = p.mesh()->data();
  frames(5);
  EXPECT_FALSE(same_vertices(before, p.mesh()->data()));

  p.dead = true;
  frames(120);  // two seconds: long fallen
  EXPECT_LT(top_of(*p.mesh()), standing * 0.7f);
  // Read after the fall has finished. Thirty more frames must add nothing to the count, which
  // shows that posing has stopped, and not merely that it gives the same vertices.
  const uint64_t poses = p.poses_done();
  before = p.mesh()->data();
  frames(30);
  EXPECT_EQ(p.poses_done(), poses);
  EXPECT_TRUE(same_vertices(before, p.mesh()->data()));
}

TEST_F(PuppetTest, GameTimeDrivesTheClocks) {
  AnimalPuppet& p = animal(AnimalKind::Gazelle);
  p.walk = true;
  frames(10);
  const float clock = p.clock();
  EXPECT_NEAR(clock, 10 * test::kFrame, 1e-4);
  // At scale 0 the clock must not move at all, hence the exact comparison and the unchanged
  // vertices.
  engine.time().set_time_scale(0.0f);
  const eng::MeshData before = p.mesh()->data();
  frames(10);
  EXPECT_EQ(p.clock(), clock);
  EXPECT_TRUE(same_vertices(before, p.mesh()->data()));
  // Four frames at a quarter of the speed add up to one full frame of clock time.
  engine.time().set_time_scale(0.25f);
  frames(4);
  EXPECT_NEAR(p.clock(), clock + test::kFrame, 1e-4);
}

// Counts poses over 16 frames: 16 means every frame, 8 every second and 4 every fourth. The
// maximum allows one more where the rate is reduced, since the window can start anywhere in that
// rhythm.
TEST_F(PuppetTest, OffScreenAndFarAnimalsArePosedLessOften) {
  eng::Camera& cam = camera();
  struct Case {
    const char* what;
    glm::vec3 pos;
    // A narrow view enlarges what is far away. At 8 degrees an animal 200 away looks as large as
    // one about 24 away at 60 degrees (tan 30 / tan 4 is about 8.3), so it has to be posed every
    // frame.
    float fov;
    uint64_t min_poses, max_poses;  // over 16 frames
  };
  const Case cases[] = {
      {"near, in view", {0, 0, 10}, 60.0f, 16, 16},
      {"behind the camera", {0, 0, -20}, 60.0f, 0, 1},
      {"far off to the side", {300, 0, 10}, 60.0f, 0, 1},
      {"middle distance", {0, 0, 60}, 60.0f, 8, 9},
      {"far", {0, 0, 200}, 60.0f, 4, 5},
      {"far, through a scope", {0, 0, 200}, 8.0f, 16, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cam.field_of_view = c.fov;
    AnimalPuppet& p = animal(AnimalKind::Buffalo, c.pos);
    p.walk = true;
    frames();
    // Counting starts after the first frame, which keeps the poses made on creation out of the
    // result.
    const uint64_t first = p.poses_done();
    frames(16);
    EXPECT_GE(p.poses_done() - first, c.min_poses);
    EXPECT_LE(p.poses_done() - first, c.max_poses);
    engine.destroy(p.game_object());
    frames();
  }
}

TEST_F(PuppetTest, ClonesShareTheModelButPoseTheirOwnMesh) {
  AnimalPuppet& original = animal(AnimalKind::Giraffe);
  frames();
  // The copy is made after the original has run a frame, so the original already has a mesh that
  // the clone must replace with its own.
  eng::GameObject& copy = engine.instantiate(original.game_object());
  auto* twin = copy.get_component<AnimalPuppet>();
  ASSERT_NE(twin, nullptr);
  frames();
  EXPECT_EQ(twin->model(), original.model());
  ASSERT_NE(twin->mesh(), nullptr);
  EXPECT_NE(twin->mesh(), original.mesh());
  // The clone's renderer must point to the clone's mesh. Had it kept the original's, the twin
  // would be drawn in the original's pose.
  EXPECT_EQ(copy.get_component<eng::MeshRenderer>()->mesh, twin->mesh());
  EXPECT_EQ(original.game_object().get_component<eng::MeshRenderer>()->mesh, original.mesh());
  // Only the twin dies. If they shared a posed mesh, both tops would drop together and the
  // comparison below would fail.
  twin->dead = true;
  frames(100);
  EXPECT_LT(top_of(*twin->mesh()), top_of(*original.mesh()) * 0.6f);
  // Another puppet of the same kind and seed shares it too; another seed does not.
  EXPECT_EQ(animal(AnimalKind::Giraffe).model(), original.model());
  EXPECT_NE(animal(AnimalKind::Giraffe, {0, 0, 10}, 99).model(), original.model());
}

TEST_F(PuppetTest, SameInputsGiveTheSameHerd) {
  // Each run gets its own engine, so nothing carries over from the one before. The lambda returns
  // the mesh data by value, which lets it outlive the engine destroyed on return.
  auto run = [](uint32_t seed) {
    eng::Engine e;
    e.register_scene("S", [](eng::Scene&) {});
    e.load_scene_now("S");
    auto& p = e.create("A").add_component<AnimalPuppet>(AnimalKind::Horse, seed);
    p.walk = true;
    p.speed = 4.0f;
    e.run_frames(37, test::kFrame);
    return p.mesh()->data();
  };
  EXPECT_TRUE(same_vertices(run(5), run(5)));
}

// --- The hunter ----------------------------------------------------------------

TEST(HunterArt, AFigureOfAManWithTheNamedPartsStandingOnTheGround) {
  const eng::MeshData m = make_hunter(4);
  for (const char* part : {"body", "torso", "head", "arm_l", "arm_r", "forearm_l", "forearm_r",
                           "leg_l", "leg_r", "shin_l", "shin_r"})
    EXPECT_TRUE(std::any_of(m.parts.begin(), m.parts.end(), [&](const eng::MeshPart& p) {
      return p.name == part;
    })) << part;
  EXPECT_NEAR(m.bounds_min().y, 0.0f, 1e-4f);
  EXPECT_GT(m.bounds_max().y, 1.65f);
  EXPECT_LT(m.bounds_max().y, 2.0f);
  EXPECT_NEAR(m.bounds_min().x, -m.bounds_max().x, 0.01f);  // centred
  // Every vertex is in a part, so nothing is left behind when he moves.
  size_t owned = 0;
  for (const auto& p : m.parts) owned += p.vertices.size();
  EXPECT_EQ(owned, m.vertices.size());
  EXPECT_EQ(make_hunter(4).vertices.size(), m.vertices.size());
  EXPECT_TRUE(same_vertices(make_hunter(4), m));
}

TEST(HunterArt, SeedsChangeTheSkinAndClothes) {
  // Lists the distinct vertex colours in the order they first appear, so two seeds match only with
  // the same colours in the same order.
  auto colours = [](uint32_t seed) {
    const eng::MeshData m = make_hunter(seed);
    std::vector<glm::vec4> out;
    for (const auto& v : m.vertices)
      if (std::find(out.begin(), out.end(), v.color) == out.end()) out.push_back(v.color);
    return out;
  };
  int differ = 0;
  const auto first = colours(1);
  for (uint32_t s = 2; s < 6; ++s) differ += colours(s) != first;
  // Four seeds are compared with seed 1, and one of them may happen to give the same colours.
  EXPECT_GE(differ, 3);
}

TEST(HunterArt, FirstPersonHandsHoldTheRifleAtItsGripAndForeEnd) {
  const eng::MeshData arms = make_fp_arms(2);
  ASSERT_EQ(arms.parts.size(), 2u);
  // Distance from a point to the closest vertex of the named part. Without such a part the result
  // stays at the largest float, which fails the upper limits below.
  auto nearest = [&](const char* part, glm::vec3 at) {
    float best = std::numeric_limits<float>::max();
    for (const auto& p : arms.parts)
      if (p.name == part)
        for (uint32_t v : p.vertices)
          best = std::min(best, glm::distance(arms.vertices[v].position, at));
    return best;
  };
  // The rifle's grip is at (0, -0.06, 0) and the underside of its fore-end
  // at y 0 along z 0.05..0.45: a hand's corners lie a few centimetres round each.
  EXPECT_LT(nearest("arm_r", {0.0f, -0.06f, 0.0f}), 0.07f);
  EXPECT_LT(nearest("arm_l", {0.0f, 0.0f, 0.3f}), 0.07f);
  EXPECT_GT(nearest("arm_r", {0.0f, 0.0f, 0.3f}), 0.15f);  // each hand where it belongs
  // Both reach back toward the viewer, out of the muzzle's way.
  EXPECT_LT(arms.bounds_min().z, -0.3f);
  // Measured against the rifle itself: the arms may reach forward less than half as far as its
  // front end does.
  EXPECT_LT(arms.bounds_max().z, make_weapon(WeaponModel::SniperRifle, 2).bounds_max().z * 0.5f);
}

TEST_F(PuppetTest, TheHunterWalksRunsJumpsAndFallsDeadByTheCharacterParameters) {
  eng::GameObject& o = make("Hunter");
  auto& anim = o.add_component<eng::Animator>();
  anim.add_parameter("Forward", eng::ParamType::Float);
  // Starts out true, so the hunter stands on the ground until the test clears it for the jump.
  anim.add_parameter("Grounded", eng::ParamType::Bool, 1.0f);
  anim.add_parameter("die", eng::ParamType::Trigger);
  auto& h = o.add_component<HumanPuppet>(3);
  frames(2);
  const float standing = top_of(*h.mesh());
  // Feet apart: how far the soles are from each other along z.
  auto stride_now = [&] {
    const eng::MeshData& d = h.mesh()->data();
    // Part vertex indices come from the rest model but are looked up in the posed mesh, which
    // keeps the same vertex order. Vertices above 0.15 are left out, so the shin's swing does not
    // count as stride. If none is low enough, the result is hugely negative.
    float lo = 1e9f, hi = -1e9f;
    for (const auto& p : h.model()->rest.parts)
      if (p.name == "shin_l" || p.name == "shin_r")
        for (uint32_t v : p.vertices)
          if (d.vertices[v].position.y < 0.15f)
            lo = std::min(lo, d.vertices[v].position.z),
            hi = std::max(hi, d.vertices[v].position.z);
    return hi - lo;
  };
  // Keeps the widest stride over n frames, since a single frame may catch the legs passing each
  // other. Starting from 0 also discards frames in which no sole was low enough to measure.
  auto widest = [&](int n) {
    float best = 0.0f;
    for (int i = 0; i < n; ++i) {
      frames();
      best = std::max(best, stride_now());
    }
    return best;
  };
  // Even standing still gives a stride, about the length of a foot, so walking is measured against
  // this and not against 0.
  const float still = widest(10);
  anim.set_float("Forward", 0.5f);
  const float walking = widest(60);
  anim.set_float("Forward", 1.0f);
  const float running = widest(60);
  EXPECT_GT(walking, still + 0.2f);
  EXPECT_GT(running, walking);
  EXPECT_GT(h.params().cycles, 0.0f);

  anim.set_bool("Grounded", false);
  frames(15);
  EXPECT_LT(h.mesh()->bounds_min().y, 0.6f);
  EXPECT_GT(h.mesh()->bounds_min().y, 0.05f);  // knees up: feet off the ground
  anim.set_bool("Grounded", true);

  anim.set_trigger("die");
  frames(120);
  EXPECT_TRUE(h.params().dead);
  // Lying down has to bring the highest point under 45% of the standing height, which a crouch or
  // a stumble would hardly reach.
  EXPECT_LT(top_of(*h.mesh()), standing * 0.45f);
  EXPECT_GT(h.mesh()->bounds_min().y, -0.05f);  // lies on the ground, not in it
}

}  // namespace
