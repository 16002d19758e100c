// Particle systems: the simulation rules headless, then a few frames drawn
// off-screen. The golden picture lives in tests/data/render/; after a
// deliberate change to the look, regenerate it with
//   LONGSHOT_UPDATE_RENDER_GOLDENS=1 ctest --test-dir build/<dir> -R engine_render_particles
// and look at it before committing.
#include "engine/render/particles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/platform/window.h"
#include "engine/render/camera.h"
#include "engine/render/environment.h"
#include "engine/render/light.h"
#include "engine/render/lines.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"
#include "engine/render/shapes.h"
#include "support/engine_fixture.h"
#include "support/golden_picture.h"
#include "support/offscreen_window.h"

namespace {

using eng::Color;
using eng::ParticleSettings;
using eng::ParticleSystem;
using eng::Vec3;

// A plain system: one cycle per second, looping, long-lived particles
// flying 1 m/s along +Z from a point, nothing random.
ParticleSettings plain() {
  // Nothing is born from these settings on their own: the rate is zero and there are no bursts, so
  // each test adds a rate, bursts or emit() calls and can count exactly.
  ParticleSettings s;
  s.duration = 1.0f;
  s.rate_over_time = 0.0f;
  // A lifetime of 100 s outlasts every run that keeps it, so in those tests particle_count()
  // equals the number of births.
  s.start_lifetime = 100.0f;
  s.start_speed = 1.0f;
  s.start_size = 1.0f;
  s.shape.type = eng::EmitShape::Point;
  return s;
}

// Headless tests of the simulation. frames(n) advances the engine by n steps of 1/60 s, so 30
// frames are half a second; the expected counts below all rest on that step.
class ParticlesTest : public test::EngineTest {
 protected:
  // Takes the settings by value and moves that copy into the component, so a test can still read
  // its own settings afterwards. The object is placed before the component is added.
  ParticleSystem& system(ParticleSettings s, Vec3 at = Vec3(0.0f)) {
    auto& o = make("Particles");
    o.transform().set_position(at);
    return o.add_component<ParticleSystem>(std::move(s));
  }
  eng::Camera& camera(Vec3 at, Vec3 euler = Vec3(0.0f)) {
    auto& o = make("Camera");
    o.transform().set_position(at);
    o.transform().set_euler_angles(euler);
    return o.add_component<eng::Camera>();
  }
};

// --- Emission -------------------------------------------------------------------

TEST_F(ParticlesTest, RateOverTimeEmitsItsShareOfEachFrame) {
  // The wanted count is rate × frames / 60, rounded down: 10/s for 45 frames is 7.5, so 7; 100/s
  // for 31 frames is 51.67, so 51; 0.5/s for 150 frames is 1.25, so 1. The fraction has to carry
  // over between frames, since a single frame's share is often below one particle. Apart from the
  // zero rate, no product is a whole number, so rounding in the time sum cannot tip a result.
  struct Case {
    float rate;
    int frames;
    int want;
  };
  for (Case c : {Case{10, 45, 7}, Case{100, 31, 51}, Case{0.5f, 150, 1}, Case{0, 60, 0}}) {
    SCOPED_TRACE(testing::Message() << c.rate << "/s for " << c.frames << " frames");
    auto s = plain();
    // Longer than the longest case (2.5 s), so no cycle ends in the middle of a count.
    s.duration = 100.0f;
    s.rate_over_time = c.rate;
    auto& ps = system(s);
    frames(c.frames);
    EXPECT_EQ(ps.particle_count(), c.want);
    engine.destroy(ps.game_object());
  }
}

TEST_F(ParticlesTest, AOneShotCycleEmitsRateTimesDurationThenEndsWhenItsParticlesDie) {
  auto s = plain();
  s.looping = false;
  s.rate_over_time = 10.0f;
  s.start_lifetime = 1.5f;
  auto& ps = system(s);
  // 90 frames are 1.5 s: emission ended at 1 s, but a one-shot system still counts as playing
  // while its particles live.
  frames(90);
  EXPECT_FALSE(ps.is_emitting());
  EXPECT_TRUE(ps.is_playing());  // the last ones still fly
  frames(10);
  // Ten born in the first second; the first few already died at 1.5 s.
  EXPECT_GT(ps.particle_count(), 0);
  EXPECT_LE(ps.particle_count(), 10);
  // This brings the total to 160 frames, or 2.67 s. The last birth comes by 1 s and lives 1.5 s,
  // so everything is dead by 2.5 s and the system stops by itself.
  frames(60);
  EXPECT_EQ(ps.particle_count(), 0);
  EXPECT_FALSE(ps.is_playing());
}

TEST_F(ParticlesTest, BurstsFireOncePerCycleEvenWhenOneStepRunsManyCycles) {
  auto s = plain();
  s.bursts = {{0.0f, 5}, {0.5f, 3}};
  auto& ps = system(s);
  // Each entry is the frames to add and the total wanted. The looks fall at 0.25, 0.75, 1.25 and
  // 1.75 s, a quarter second from any burst, so time rounding cannot matter: 5, then 5 + 3 = 8,
  // then the next cycle's 8 + 5 = 13 and 13 + 3 = 16.
  const std::pair<int, int> timeline[] = {{15, 5}, {30, 8}, {30, 13}, {30, 16}};
  for (auto [more, want] : timeline) {
    frames(more);
    EXPECT_EQ(ps.particle_count(), want) << "at " << engine.time().time() << " s";
  }

  // A hitch: one long step through ten short cycles counts each of them.
  auto quick = plain();
  quick.duration = 0.1f;
  quick.bursts = {{0.0f, 2}};
  auto& q = system(quick);
  frames(1);  // starts: the first burst
  ASSERT_EQ(q.particle_count(), 2);
  // One second crosses ten starts of a 0.1 s cycle, each worth a burst of 2: 2 + 10 × 2 = 22. A
  // step that fired a burst at most once would give far fewer.
  q.simulate(1.0f);
  EXPECT_EQ(q.particle_count(), 22);
}

TEST_F(ParticlesTest, EmitWorksStoppedAndLifetimeEndsEachParticle) {
  auto s = plain();
  s.play_on_awake = false;
  s.start_lifetime = 0.5f;
  auto& ps = system(s);
  frames(2);
  // emit() adds its particles at once, without waiting for a frame, and does not set a stopped
  // system playing.
  ps.emit(7);
  EXPECT_EQ(ps.particle_count(), 7);
  EXPECT_FALSE(ps.is_playing());
  frames(27);  // 0.45 s
  EXPECT_EQ(ps.particle_count(), 7);
  EXPECT_NEAR(ps.particles()[0].age, 0.45f, 1e-4f);
  // 31 frames in all are 0.517 s, just past the 0.5 s lifetime; the 27 before were just short of
  // it.
  frames(4);
  EXPECT_EQ(ps.particle_count(), 0);
  // Zero and negative counts are accepted and add nothing.
  ps.emit(0);
  ps.emit(-3);
  EXPECT_EQ(ps.particle_count(), 0);
}

TEST_F(ParticlesTest, MaxParticlesCapsRateBurstsAndEmit) {
  auto s = plain();
  s.max_particles = 50;
  s.rate_over_time = 1000.0f;
  // The burst alone takes 40 of the 50 places and the rate would add 500 in half a second. Nothing
  // dies meanwhile, so the count must stop at the cap and a later emit() finds no room.
  s.bursts = {{0.0f, 40}};
  auto& ps = system(s);
  frames(30);
  EXPECT_EQ(ps.particle_count(), 50);
  ps.emit(100);
  EXPECT_EQ(ps.particle_count(), 50);
}

TEST_F(ParticlesTest, StopLetsParticlesLiveClearRemovesThemPlayStartsAgain) {
  auto s = plain();
  s.rate_over_time = 50.0f;
  auto& ps = system(s);
  frames(30);
  int flying = ps.particle_count();
  ASSERT_GT(flying, 20);
  // After stop() the system no longer counts as playing even though its particles fly on, unlike a
  // one-shot cycle that has run out, which plays until its last particle dies.
  ps.stop();
  EXPECT_FALSE(ps.is_playing());
  EXPECT_FALSE(ps.is_emitting());
  frames(30);
  EXPECT_EQ(ps.particle_count(), flying);

  ps.play();
  frames(30);
  EXPECT_GT(ps.particle_count(), flying);
  float cycle = ps.cycle_time();
  // Calling play() on an emitting system must not restart its cycle. No frame runs between the two
  // readings, so the times can be compared exactly.
  ps.play();  // already emitting: carries on
  EXPECT_EQ(ps.cycle_time(), cycle);

  // clear() removes the living particles but leaves emission running; stop(true) does both, so
  // nothing comes back in the frames after it.
  ps.clear();
  EXPECT_EQ(ps.particle_count(), 0);
  EXPECT_TRUE(ps.is_emitting());
  frames(3);
  ps.stop(true);
  EXPECT_EQ(ps.particle_count(), 0);
  frames(3);
  EXPECT_EQ(ps.particle_count(), 0);
}

// --- Motion -----------------------------------------------------------------------

TEST_F(ParticlesTest, GravityDragAndWindMoveParticles) {
  struct Case {
    const char* name;
    float gravity, drag, speed;
    Vec3 wind;
    Vec3 want_velocity;  // after one second
  };
  // Drag slows a particle exponentially, v = v0 · e^(-drag · t). With drag 2 for one second, 10
  // m/s falls to 10 · e^-2, about 1.35 m/s.
  const float e2 = std::exp(-2.0f);
  // One force per case, so a failure names its cause. The gravity modifier scales 9.81 m/s² and a
  // negative one lifts: -0.5 gives +4.905 m/s after a second. Without drag, a wind of 2 adds 2 m/s
  // in that second.
  const Case cases[] = {
      {"gravity", 1.0f, 0.0f, 0.0f, Vec3(0.0f), {0, -9.81f, 0}},
      {"rising", -0.5f, 0.0f, 0.0f, Vec3(0.0f), {0, 4.905f, 0}},
      {"drag", 0.0f, 2.0f, 10.0f, Vec3(0.0f), {0, 0, 10.0f * e2}},
      {"wind", 0.0f, 0.0f, 0.0f, Vec3(2, 0, 0), {2, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = plain();
    s.play_on_awake = false;
    s.gravity_modifier = c.gravity;
    s.drag = c.drag;
    s.wind = c.wind;
    s.start_speed = c.speed;
    s.simulation_space = eng::SimulationSpace::World;
    auto& ps = system(s);
    ps.emit(1);
    frames(60);
    Vec3 v = ps.particles()[0].velocity;
    // The margin leaves room for integrating in steps of 1/60 s instead of solving the motion
    // exactly.
    EXPECT_NEAR(v.x, c.want_velocity.x, 0.05f);
    EXPECT_NEAR(v.y, c.want_velocity.y, 0.05f);
    EXPECT_NEAR(v.z, c.want_velocity.z, 0.05f);
    engine.destroy(ps.game_object());
  }
}

TEST_F(ParticlesTest, GameTimeScaleSlowsParticlesAndTheirLives) {
  auto s = plain();
  s.play_on_awake = false;
  s.start_speed = 4.0f;
  s.start_lifetime = 1.0f;
  auto& ps = system(s);
  // At a quarter of the speed, 60 frames make 0.25 s of game time: the age is 0.25 and the
  // particle has gone 4 m/s × 0.25 s = 1 m.
  engine.time().set_time_scale(0.25f);
  ps.emit(1);
  frames(60);
  ASSERT_EQ(ps.particle_count(), 1);
  EXPECT_NEAR(ps.particles()[0].age, 0.25f, 1e-4f);
  EXPECT_NEAR(ps.particles()[0].position.z, 1.0f, 1e-3f);
  // 230 frames are 0.958 s of game time, just under the 1 s lifetime; the 20 that follow bring it
  // to 1.042 s.
  frames(170);  // 3.83 s of real time: still alive in slow motion
  EXPECT_EQ(ps.particle_count(), 1);
  frames(20);
  EXPECT_EQ(ps.particle_count(), 0);
}

TEST_F(ParticlesTest, LocalParticlesFollowTheirObjectWorldOnesStayBehind) {
  camera({0, 0, -10});
  for (auto space : {eng::SimulationSpace::Local, eng::SimulationSpace::World}) {
    bool local = space == eng::SimulationSpace::Local;
    SCOPED_TRACE(local ? "local" : "world");
    auto s = plain();
    s.play_on_awake = false;
    s.start_speed = 0.0f;
    s.simulation_space = space;
    auto& ps = system(s);
    ps.emit(1);
    frames(1);
    // Moved after the birth: a local particle goes along to x = 5, a world one must stay at x = 0.
    ps.transform().set_position({5, 0, 0});
    frames(1);
    // The quad's centre, where the renderer will put it.
    const auto& v = ps.mesh()->data().vertices;
    ASSERT_EQ(v.size(), 4u);
    // Corners 0 and 2 are opposite, so their midpoint is the quad's centre. The mesh is held in
    // the object's own space and has to go through its transform; for a world particle the
    // vertices must therefore undo the move, lying near x = -5 so that they land at 0.
    Vec3 centre = ps.transform().transform_point((v[0].position + v[2].position) * 0.5f);
    EXPECT_NEAR(centre.x, local ? 5.0f : 0.0f, 1e-4f);
    engine.destroy(ps.game_object());
  }
}

TEST_F(ParticlesTest, ShapesBirthParticlesInsideAndHeadThemTheirWay) {
  // The emitter stands at (10, 0, 0) turned to face +X.
  const Vec3 at{10, 0, 0}, forward{1, 0, 0};
  // The check gets a particle's birth place relative to the emitter and its unit direction, both
  // in world axes.
  struct Case {
    const char* name;
    eng::EmitterShape shape;
    std::function<void(Vec3 offset, Vec3 dir)> check;
  };
  // Each shape lists its type, angle in degrees, radius and box size. The cone's angle is measured
  // from its axis to its side, and its births lie on a flat disc across the axis. The sphere sends
  // particles outwards. The box size is the full extent, so the offsets reach half of it.
  const Case cases[] = {
      {"point",
       {eng::EmitShape::Point, 0, 0, Vec3(1)},
       [&](Vec3 o, Vec3 d) {
         EXPECT_LT(glm::length(o), 1e-4f);
         EXPECT_LT(eng::angle(d, forward), 0.1f);
       }},
      {"cone",
       {eng::EmitShape::Cone, 30.0f, 0.5f, Vec3(1)},
       [&](Vec3 o, Vec3 d) {
         EXPECT_LE(glm::length(o), 0.5f + 1e-4f);
         EXPECT_NEAR(glm::dot(o, forward), 0.0f, 1e-4f);
         EXPECT_LE(eng::angle(d, forward), 30.01f);
       }},
      {"sphere",
       {eng::EmitShape::Sphere, 0, 2.0f, Vec3(1)},
       [&](Vec3 o, Vec3 d) {
         EXPECT_LE(glm::length(o), 2.0f + 1e-4f);
         EXPECT_GE(glm::dot(o, d), -1e-5f);
       }},
      {"box",
       {eng::EmitShape::Box, 0, 0, Vec3(4, 2, 6)},
       [&](Vec3 o, Vec3 d) {
         // Turned with the emitter: its depth (6) lies along world X.
         EXPECT_LE(std::abs(o.x), 3.0f + 1e-4f);
         EXPECT_LE(std::abs(o.y), 1.0f + 1e-4f);
         EXPECT_LE(std::abs(o.z), 2.0f + 1e-4f);
         EXPECT_LT(eng::angle(d, forward), 0.1f);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = plain();
    s.play_on_awake = false;
    s.shape = c.shape;
    s.simulation_space = eng::SimulationSpace::World;
    auto& ps = system(s, at);
    // The emitter turns after it is created and no frame runs before emit(), so births must use
    // the pose of the moment.
    ps.transform().set_euler_angles({0, 90, 0});
    ps.emit(300);
    ASSERT_EQ(ps.particle_count(), 300);
    // The bounds start inside out, so the first particle sets both of them.
    Vec3 spread_min(1e9f), spread_max(-1e9f);
    for (const eng::Particle& p : ps.particles()) {
      // The start speed of 1 m/s from plain() keeps the velocity away from zero, which normalize()
      // could not handle.
      c.check(p.position - at, glm::normalize(p.velocity));
      spread_min = glm::min(spread_min, p.position - at);
      spread_max = glm::max(spread_max, p.position - at);
    }
    // Staying inside the box would also hold if every particle were born at its centre. 300 draws
    // must spread over more than 5 of the 6 m along x and 3 of the 4 m along z.
    if (c.shape.type == eng::EmitShape::Box) {
      EXPECT_GT(spread_max.x - spread_min.x, 5.0f);  // they fill it
      EXPECT_GT(spread_max.z - spread_min.z, 3.0f);
    }
    engine.destroy(ps.game_object());
  }
}

// --- Determinism ----------------------------------------------------------------------

std::vector<Vec3> run(uint64_t engine_seed, int count) {
  eng::EngineConfig config;
  config.seed = engine_seed;
  eng::Engine e(config);
  e.register_scene("S", [](eng::Scene&) {});
  e.load_scene_now("S");
  ParticleSettings s;
  s.rate_over_time = static_cast<float>(count);
  s.start_speed = {1.0f, 3.0f};
  s.start_lifetime = {2.0f, 4.0f};
  s.shape = {eng::EmitShape::Cone, 40.0f, 0.3f, Vec3(1)};
  e.create("P").add_component<ParticleSystem>(s);
  e.run_frames(30, 1.0 / 60.0);
  std::vector<Vec3> out;
  for (auto* ps : e.find_objects_of_type<ParticleSystem>())
    for (const auto& p : ps->particles()) out.push_back(p.position);
  // What the game draws next does not depend on how many particles flew.
  out.push_back(Vec3(e.random().value(), 0, 0));
  return out;
}

TEST(ParticleDeterminism, TheSameSeedReplaysAndParticlesLeaveTheGamesDrawsAlone) {
  // The same seed must give identical positions, bit for bit, and another seed different ones.
  auto a = run(7, 40), b = run(7, 40), c = run(8, 40);
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  // Ten times the rate takes far more particle randomness, yet the last element, the game's own
  // next draw, has to stay the same. Particles therefore must not draw from the engine's shared
  // sequence.
  auto many = run(7, 400);
  EXPECT_EQ(many.back(), a.back());
}

// --- Drawing data ------------------------------------------------------------------------

TEST_F(ParticlesTest, QuadsFaceTheCameraWithSizeAndColourOverLifetime) {
  auto& cam = camera({0, 0, -10});
  auto s = plain();
  s.play_on_awake = false;
  s.start_speed = 0.0f;
  s.start_size = 2.0f;
  s.start_lifetime = 2.0f;
  s.start_color = Color{1.0f, 0.5f, 0.25f, 1.0f};
  // The curve runs from 1 at birth to 3 at death and multiplies the start size of 2 m.
  s.size_over_lifetime = eng::AnimationCurve::linear(0, 1, 1, 3);
  s.color_over_lifetime = {{0.0f, Color::white}, {1.0f, Color::white.with_alpha(0.0f)}};
  s.simulation_space = eng::SimulationSpace::World;
  auto& ps = system(s);
  // A turned, scaled emitter must not bend or stretch its quads.
  ps.transform().set_euler_angles({0, 45, 20});
  ps.transform().set_local_scale({2, 3, 0.5f});
  ps.emit(1);
  frames(60);  // half its life: twice the size, half the alpha

  struct View {
    Vec3 at, euler;
  };
  // The first view looks along +Z, the second along +X and tilted down, so a quad that ignored the
  // camera's turn would fail one of them.
  for (View view : {View{{0, 0, -10}, {0, 0, 0}}, View{{-10, 3, 0}, {15, 90, 0}}}) {
    cam.transform().set_position(view.at);
    cam.transform().set_euler_angles(view.euler);
    frames(1);
    const auto& d = ps.mesh()->data();
    ASSERT_EQ(d.vertices.size(), 4u);
    ASSERT_EQ(d.indices.size(), 6u);
    // Brings a corner back to world space. The vertices are stored in the emitter's space, so they
    // must already cancel its turn and uneven scale for the quad to come out square.
    auto world = [&](int i) { return ps.transform().transform_point(d.vertices[i].position); };
    // Corner 0 is the bottom left as the camera sees it, 1 the bottom right, 2 the top right and 3
    // the top left.
    Vec3 across = world(1) - world(0), upward = world(3) - world(0);
    const auto& ct = cam.transform();
    // Taken from the particle's real age, because each view runs one more frame. In the first, 61
    // frames of a 2 s life give t = 0.508, a size of 2 × (1 + 2 × 0.508) = 4.03 m and an alpha of
    // 0.492.
    float t = ps.particles()[0].age / 2.0f;
    float want = 2.0f * (1.0f + 2.0f * t);
    EXPECT_NEAR(glm::length(across), want, 1e-3f);
    EXPECT_NEAR(glm::length(upward), want, 1e-3f);
    EXPECT_GT(glm::dot(glm::normalize(across), ct.right()), 0.9999f);
    EXPECT_GT(glm::dot(glm::normalize(upward), ct.up()), 0.9999f);
    EXPECT_NEAR(d.vertices[0].color.w, 1.0f - t, 1e-3f);
    // The start colour is multiplied by the white of the gradient, so green stays 0.5 while the
    // alpha fades.
    EXPECT_NEAR(d.vertices[0].color.y, 0.5f, 1e-4f);
    EXPECT_EQ(d.vertices[2].uv, glm::vec2(1, 1));
  }
}

TEST_F(ParticlesTest, SortedSystemsWriteTheFarthestQuadFirst) {
  camera({0, 0, -10});
  auto s = plain();
  s.play_on_awake = false;
  s.start_speed = 0.0f;
  s.shape = {eng::EmitShape::Box, 0, 0, Vec3(2, 2, 20)};
  s.sort_by_distance = true;
  auto& ps = system(s);
  ps.emit(50);
  frames(1);
  const auto& v = ps.mesh()->data().vertices;
  ASSERT_EQ(v.size(), 200u);
  // The camera looks along +Z, so farther means a larger z. Its quads lie flat across that axis,
  // which makes one corner of each enough to compare; q steps by the four vertices of a quad.
  // Blended quads need this order so that near ones cover far ones.
  for (size_t q = 4; q < v.size(); q += 4) EXPECT_GE(v[q - 4].position.z, v[q].position.z - 1e-4f);
}

TEST_F(ParticlesTest, EachSystemDrawsItsOwnMeshAndTintsItsOwnMaterial) {
  auto& ps = system(plain());
  auto* r = ps.renderer();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->mesh, ps.mesh());
  ASSERT_NE(r->shared_material(), nullptr);
  EXPECT_EQ(r->shared_material()->shading, eng::Shading::Transparent);
  EXPECT_NE(r->shared_material()->main_texture(), nullptr);

  // Two smokes sharing one material: fading one leaves the other.
  auto shared = eng::preset_material(eng::ParticlePreset::Smoke);
  auto& a = make("A").add_component<eng::MeshRenderer>(nullptr, shared);
  // The object already has a renderer, and the system uses it: the tint set below must reach that
  // renderer's material as a copy of its own.
  auto& pa = a.game_object().add_component<ParticleSystem>(plain());
  make("B").add_component<eng::MeshRenderer>(nullptr, shared);
  pa.set_tint(Color::white.with_alpha(0.3f));
  EXPECT_NEAR(pa.tint().a, 0.3f, 1e-6f);
  EXPECT_NEAR(a.material_for(0)->get_color("_TintColor").a, 0.3f, 1e-6f);
  EXPECT_NEAR(shared->get_color("_TintColor").a, 1.0f, 1e-6f);

  // A copy of a template draws a mesh of its own.
  auto& flash = eng::add_particles(make("Flash"), eng::ParticlePreset::MuzzleFlash);
  auto& copy = engine.instantiate(flash.game_object());
  auto* copied = copy.get_component<ParticleSystem>();
  ASSERT_NE(copied, nullptr);
  // The copied renderer has to point at the copied system's mesh. If it kept the template's, the
  // copy would show the template's particles instead of its own.
  EXPECT_NE(copied->mesh(), flash.mesh());
  EXPECT_EQ(copied->renderer()->mesh, copied->mesh());
  EXPECT_EQ(flash.renderer()->mesh, flash.mesh());
  EXPECT_EQ(copied->renderer()->shared_material()->shading, eng::Shading::Additive);
}

// --- Presets -------------------------------------------------------------------------------

TEST_F(ParticlesTest, SmokeIsPlacedThenEmittedAndDriftsAwayWithinSeconds) {
  auto& smoke = eng::add_particles(make("Smoke"), eng::ParticlePreset::Smoke);
  // The smoke preset emits nothing by itself; it waits to be placed and told to emit.
  frames(2);
  EXPECT_EQ(smoke.particle_count(), 0);
  smoke.transform().set_pose({3, 1.5f, 2}, eng::quat_from_euler({0, 90, 0}));
  smoke.emit(100);
  EXPECT_EQ(smoke.particle_count(), 100);
  frames(30);
  for (const auto& p : smoke.particles()) {
    Vec3 d = p.position - Vec3(3, 1.5f, 2);
    EXPECT_GT(d.x, 0.0f);  // out of the muzzle, along +X
    EXPECT_LT(glm::length(d), 2.0f);
  }
  // 210 frames after the emission, 3.5 s, the last particle has died and the system has stopped.
  frames(180);
  EXPECT_EQ(smoke.particle_count(), 0);
  EXPECT_FALSE(smoke.is_playing());
}

// A rifle's smoke seen from behind the gun: the muzzle puff and the hot
// barrel's wisp stay small (a few centimetres at arm's length), stay near
// the muzzle, are faint where they are many, and are gone soon.
TEST_F(ParticlesTest, WeaponSmokeStaysSmallNearTheMuzzleAndSoonGone) {
  // The limits a preset must keep for its whole life, measured on every frame and not only at the
  // end.
  struct Case {
    const char* name;
    eng::ParticlePreset preset;
    float widest;      // metres across, at any age
    float reach;       // metres from the muzzle
    float most_alpha;  // of a particle, before the weapon's tint
    int gone_after;    // frames
    Vec3 drift;        // the way the smoke has gone a third of a second on
  };
  const Case cases[] = {
      {"muzzle puff", eng::ParticlePreset::MuzzleSmoke, 0.15f, 0.5f, 0.7f, 62, {1, 0, 0}},
      {"barrel wisp", eng::ParticlePreset::BarrelSmoke, 0.1f, 0.6f, 0.15f, 80, {0, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto& smoke = eng::add_particles(make(c.name), c.preset);
    frames(1);
    const Vec3 muzzle{3, 1.5f, 2};
    smoke.transform().set_pose(muzzle, eng::quat_from_euler({0, 90, 0}));  // the barrel along +X
    smoke.emit(100);
    EXPECT_EQ(smoke.particle_count(), 100);
    float widest = 0.0f, reach = 0.0f, alpha = 0.0f;
    // Stops early once all the smoke is gone. If some outlives gone_after, the loop still ends and
    // the count check below fails.
    for (int f = 1; f <= c.gone_after && smoke.particle_count() > 0; ++f) {
      frames(1);
      Vec3 mean{0.0f};
      for (const auto& p : smoke.particles()) {
        const float t = p.age / p.lifetime;
        // The drawn width is the particle's size at birth times the curve at its present share of
        // life; the alpha on the next line is worked out the same way.
        widest = std::max(widest, p.size * smoke.size_over_lifetime.evaluate(t));
        alpha = std::max(alpha, p.color.a * smoke.color_over_lifetime.evaluate(t).a);
        reach = std::max(reach, glm::distance(p.position, muzzle));
        mean += p.position - muzzle;
      }
      // Single particles may stray, so the mean is tested: after 20 frames it must have moved more
      // than 2 cm the expected way.
      if (f == 20) EXPECT_GT(glm::dot(mean / float(smoke.particle_count()), c.drift), 0.02f);
    }
    EXPECT_LE(widest, c.widest);
    EXPECT_LE(reach, c.reach);
    EXPECT_LE(alpha, c.most_alpha);
    EXPECT_EQ(smoke.particle_count(), 0);
    EXPECT_FALSE(smoke.is_playing());
  }
}

TEST_F(ParticlesTest, MuzzleFlashShowsOneStarPerShot) {
  auto& flash = eng::add_particles(make("Flash"), eng::ParticlePreset::MuzzleFlash);
  frames(3);
  EXPECT_EQ(flash.particle_count(), 0);
  // Seven frames per shot are enough for the star to die and the cycle to end. That matters
  // because play() on a system that is still emitting would carry on without a new flash.
  for (int shot = 0; shot < 3; ++shot) {
    flash.play();
    frames(1);
    EXPECT_EQ(flash.particle_count(), 1) << "shot " << shot;
    frames(6);
    EXPECT_EQ(flash.particle_count(), 0);
    EXPECT_FALSE(flash.is_playing());
  }
}

TEST_F(ParticlesTest, SnowfallIsAlreadyFallingAndKeepsAroundAMovingPlayer) {
  auto& player = make("Player");
  auto& snow = eng::add_particles(make("Snow"), eng::ParticlePreset::Snowfall);
  snow.follow = &player;
  snow.follow_offset = {0, 12, 0};
  frames(1);
  // A single frame has run, so this many flakes means that the system starts with its earlier
  // emission already simulated.
  EXPECT_GT(snow.particle_count(), 3000);
  EXPECT_LE(snow.particle_count(), snow.max_particles);
  float low = 1e9f;
  for (const auto& p : snow.particles()) low = std::min(low, p.position.y);
  EXPECT_LT(low, 3.0f);  // the oldest flakes are near the ground

  // Drive off fast: the flakes keep surrounding the player.
  for (int i = 0; i < 60; ++i) {
    // 2 m per frame is 120 m/s. Over 60 frames the player covers 120 m, far too fast for newly
    // born flakes alone to fill the space around them.
    player.transform().translate({2.0f, 0, 0});
    frames(1);
  }
  Vec3 at = player.transform().position();
  // Half the box's width serves for both x and z, so the check counts on the preset's box being no
  // deeper than it is wide.
  float half = snow.shape.box.x * 0.5f;
  float fall = 0.0f;
  for (const auto& p : snow.particles()) {
    ASSERT_LE(std::abs(p.position.x - at.x), half + 1e-3f);
    ASSERT_LE(std::abs(p.position.z - at.z), half + 1e-3f);
    fall += p.velocity.y;
  }
  // Keeping the flakes around the player must leave their fall alone: on average they still sink
  // faster than 0.7 m/s.
  EXPECT_LT(fall / static_cast<float>(snow.particle_count()), -0.7f);
}

TEST_F(ParticlesTest, NonsenseSettingsNeitherHangNorPoisonTheParticles) {
  const float nan = std::nanf(""), inf = INFINITY;
  // Each entry spoils one setting, or one group of them, in an otherwise working system, so
  // whatever breaks can be traced to it.
  const std::pair<const char*, std::function<void(ParticleSettings&)>> cases[] = {
      {"nan rate", [&](ParticleSettings& s) { s.rate_over_time = nan; }},
      {"huge rate", [&](ParticleSettings& s) { s.rate_over_time = 1e12f; }},
      {"negative max", [&](ParticleSettings& s) { s.max_particles = -5; }},
      {"zero duration",
       [&](ParticleSettings& s) {
         s.duration = 0, s.bursts = {{0, 1}};
       }},
      {"nan duration", [&](ParticleSettings& s) { s.duration = nan; }},
      {"nan lifetime", [&](ParticleSettings& s) { s.start_lifetime = nan; }},
      {"infinite speed", [&](ParticleSettings& s) { s.start_speed = inf; }},
      {"nan forces",
       [&](ParticleSettings& s) { s.gravity_modifier = nan, s.drag = nan, s.wind = Vec3(nan); }},
      {"nan shape",
       [&](ParticleSettings& s) {
         s.shape = {eng::EmitShape::Box, nan, nan, Vec3(nan)};
       }},
      {"nan speed-up", [&](ParticleSettings& s) { s.simulation_speed = nan; }},
  };
  camera({0, 0, -10});
  for (const auto& [name, spoil] : cases) {
    SCOPED_TRACE(name);
    auto s = plain();
    s.rate_over_time = 100.0f;
    s.max_particles = 100;
    spoil(s);
    auto& ps = system(s);
    frames(10);
    ps.emit(5);
    frames(2);
    // A negative maximum counts as zero, so with -5 not even emit() may add a particle.
    EXPECT_LE(ps.particle_count(), std::max(s.max_particles, 0));
    // A NaN or an infinity in any coordinate carries through the sum, so one test covers all
    // three.
    for (const auto& v : ps.mesh()->data().vertices)
      ASSERT_TRUE(std::isfinite(v.position.x + v.position.y + v.position.z));
    engine.destroy(ps.game_object());
  }
  // Squashed flat: nothing to draw, nothing broken.
  auto& flat = system(plain());
  // A scale of zero cannot be undone, so no quad can be expressed in the emitter's space; the mesh
  // must come out empty instead of full of infinities.
  flat.transform().set_local_scale(Vec3(0.0f));
  flat.emit(3);
  frames(1);
  EXPECT_TRUE(flat.mesh()->data().vertices.empty());
}

// --- Drawn off-screen ------------------------------------------------------------------------

class ParticlesRenderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string why;
    window_ = test::offscreen_window(&why);
    if (!window_) FAIL() << "no offscreen OpenGL: " << why;
  }
  // The window stays open until the process ends (see render_test.cpp).

  void start(glm::ivec2 size) {
    ASSERT_NE(window_, nullptr);
    engine_ = std::make_unique<eng::Engine>();
    engine_->register_scene("Test", [](eng::Scene&) {});
    engine_->load_scene_now("Test");
    renderer_ = &engine_->add_service<eng::Renderer>(*engine_, nullptr, size);
  }
  // The engine goes after each test while the window, and with it the OpenGL context, is still
  // open. renderer_ must not be used after this.
  void TearDown() override { engine_.reset(); }

  eng::Engine& engine() { return *engine_; }
  eng::Camera& camera(Vec3 at, Vec3 euler, eng::ClearMode clear) {
    auto& o = engine().create("Camera");
    o.transform().set_position(at);
    o.transform().set_euler_angles(euler);
    auto& c = o.add_component<eng::Camera>();
    c.clear = clear;
    c.background = Color{0, 0, 0, 1};
    return c;
  }
  // Steps n frames but reads back only the last one.
  eng::Image frame(int n = 1) {
    for (int i = 0; i < n; ++i) engine().step(1.0 / 60.0);
    return renderer_->read_frame();
  }

  static inline eng::Window* window_ = nullptr;
  std::unique_ptr<eng::Engine> engine_;
  eng::Renderer* renderer_ = nullptr;
};

// The strongest of the three colour channels, 0 to 255, so that a coloured glow counts as much as
// a white one.
int brightness(const eng::Image& img, int x, int y) {
  auto p = img.at(x, y);
  return std::max({int(p.x), int(p.y), int(p.z)});
}

TEST_F(ParticlesRenderTest, FlashGlowsThenGoesAndTheTintFadesSmokeAway) {
  start({64, 48});
  camera({0, 0, 0}, {0, 0, 0}, eng::ClearMode::Color);
  auto& flash = eng::add_particles(engine().create("Flash"), eng::ParticlePreset::MuzzleFlash);
  flash.transform().set_position({0, 0, 1.5f});
  frame();
  flash.play();
  EXPECT_GT(brightness(frame(), 32, 24), 120);
  // Nine frames after play() the flash is over and the centre is back to the black background.
  EXPECT_LT(brightness(frame(8), 32, 24), 8);

  // A still, white smoke of constant size and colour, so that between the two looks at it only the
  // tint can change the brightness.
  auto s = eng::preset_settings(eng::ParticlePreset::Smoke);
  s.start_color = Color::white;
  s.start_speed = 0.0f;
  s.start_size = 1.5f;
  s.size_over_lifetime = {};
  s.color_over_lifetime = {};
  auto& smoke = eng::add_particles(engine().create("Smoke"), eng::ParticlePreset::Smoke);
  smoke.apply(s);
  smoke.transform().set_position({0, 0, 3});
  smoke.emit(10);
  EXPECT_GT(brightness(frame(), 32, 24), 60);
  smoke.set_tint(Color::white.with_alpha(0.0f));
  EXPECT_LT(brightness(frame(), 32, 24), 8);
}

// The first-person view of a shot: the eye at the origin looking down +Z
// (60 degrees, as in the hunt), the muzzle at arm's length low on the right,
// its puff at the weapon's tint. It shows, it never reaches the crosshair,
// it covers little of the view, and it is gone within about a second.
TEST_F(ParticlesRenderTest, ARiflesPuffShowsBesideTheCrosshairAndCoversLittle) {
  start({320, 180});
  camera({0, 0, 0}, {0, 0, 0}, eng::ClearMode::Color).field_of_view = 60.0f;
  auto& smoke = eng::add_particles(engine().create("Smoke"), eng::ParticlePreset::MuzzleSmoke);
  frame();
  smoke.set_tint(Color::white.with_alpha(0.25f));  // the weapon's muzzleSmokeAlpha
  smoke.transform().set_pose({0.16f, -0.2f, 0.9f}, eng::look_rotation({0, 0, 1}));
  smoke.emit(100);
  // The frame counts add up to looks at 6, 18, 36 and 66 frames, about 0.1, 0.3, 0.6 and 1.1 s
  // after the shot. When shows is false the smoke may still be visible; it is just not required.
  struct Look {
    int frames;  // since the last look
    double most_covered;
    bool shows;
  };
  int since = 0;
  for (const Look& at :
       {Look{6, 0.06, true}, Look{12, 0.06, true}, Look{18, 0.06, false}, Look{30, 0.0, false}}) {
    eng::Image img = frame(at.frames);
    since += at.frames;
    int covered = 0, brightest = 0;
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x) {
        const int b = brightness(img, x, y);
        // A pixel counts as covered above 8 of 255. The limit of 0.06 allows 3456 of the 57600
        // pixels, and the last look allows none.
        covered += b > 8;
        brightest = std::max(brightest, b);
      }
    SCOPED_TRACE(testing::Message() << since << " frames after the shot");
    EXPECT_LE(brightness(img, 160, 90), 2);  // the crosshair sees through
    EXPECT_LE(covered, static_cast<int>(at.most_covered * img.width * img.height));
    if (at.shows) EXPECT_GT(brightest, 40);
  }
  EXPECT_EQ(smoke.particle_count(), 0);
}

// A snowy clearing at dusk: snow around the camera, a rifle's smoke and
// flash at a muzzle on the left, a tracer flying off to the right.
TEST_F(ParticlesRenderTest, SnowSmokeFlashAndTracerMatchTheirPicture) {
  start({320, 180});
  auto& cam = camera({0, 1.6f, 0}, {4, 0, 0}, eng::ClearMode::Sky);
  auto& env = engine().create("Look").add_component<eng::Environment>();
  env.sky.top = Color::from_rgba8(70, 88, 120);
  env.sky.horizon = Color::from_rgba8(170, 178, 192);
  env.fog.enabled = true;
  env.fog.color = Color::from_rgba8(170, 178, 192);
  env.fog.density = 0.03f;
  auto& sun = engine().create("Sun");
  sun.transform().set_euler_angles({35, -40, 0});
  sun.add_component<eng::Light>().intensity = 0.8f;
  auto& ground = engine().create("Ground");
  ground.add_component<eng::MeshRenderer>(
      eng::Mesh::create(eng::shapes::plane({200, 200})),
      eng::Material::create("snow", Color::from_rgba8(222, 228, 238)));
  for (int i = 0; i < 7; ++i) {
    auto& tree = engine().create("Tree");
    tree.transform().set_position(
        {-14.0f + 5.0f * static_cast<float>(i), 0, 22.0f + 3.0f * static_cast<float>(i % 3)});
    tree.add_component<eng::MeshRenderer>(
        eng::Mesh::create(eng::shapes::cone(1.4f, 5.0f, 10)),
        eng::Material::create("pine", Color::from_rgba8(38, 70, 52)));
  }

  auto& snow = eng::add_particles(engine().create("Snow"), eng::ParticlePreset::Snowfall);
  snow.follow = &cam.game_object();
  snow.follow_offset = {0, 10, 0};
  auto& smoke = eng::add_particles(engine().create("Smoke"), eng::ParticlePreset::Smoke);
  auto& flash = eng::add_particles(engine().create("Flash"), eng::ParticlePreset::MuzzleFlash);
  const Vec3 muzzle{-0.9f, 1.25f, 3.0f};
  const glm::quat aim = eng::quat_from_euler({-2, 25, 0});
  // The order of steps and the frame counts from here on are part of the picture: they fix the age
  // of every particle, so changing any of them calls for a new golden.
  frame(2);
  smoke.transform().set_pose(muzzle, aim);
  smoke.emit(100);
  frame(20);
  // The second puff joins one that is 20 frames old, so the picture holds both fresh and
  // spread-out smoke.
  smoke.emit(100);
  flash.transform().set_pose(muzzle, aim);
  flash.play();
  auto& tracer = eng::Tracer::spawn(engine(), muzzle, aim * eng::kVecForward, 200.0f, 5.0f, 120.0f);
  tracer.width = 0.06f;
  test::compare_with_golden(frame(2), "particles_scene");
}

}  // namespace
