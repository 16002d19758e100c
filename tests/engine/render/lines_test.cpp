// Lines: ribbons turned toward the camera, bullet tracers and debug lines;
// geometry headless, then a debug line drawn off-screen.
#include "engine/render/lines.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/platform/window.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"
#include "support/engine_fixture.h"
#include "support/offscreen_window.h"

namespace {

using eng::Color;
using eng::LineRenderer;
using eng::Vec3;

// Each test here sets up a camera and a line, runs frames so the renderer rebuilds the mesh, then
// reads the vertices back. Nothing is drawn, so the geometry is checked as numbers.
class LinesTest : public test::EngineTest {
 protected:
  eng::Camera& camera(Vec3 at, Vec3 euler = Vec3(0.0f)) {
    auto& o = make("Camera");
    o.transform().set_position(at);
    o.transform().set_euler_angles(euler);
    return o.add_component<eng::Camera>();
  }
  // Every call makes a new object, so a test that calls this in a loop has to destroy the last one
  // itself.
  LineRenderer& line(std::vector<Vec3> points) {
    auto& l = make("Line").add_component<LineRenderer>();
    l.set_positions(std::move(points));
    return l;
  }
  // Vertex i of a line's mesh, where the renderer puts it.
  static Vec3 world(const LineRenderer& l, size_t i) {
    // The mesh is stored in the line object's own space, even for world-space points, so its
    // transform must be applied before comparing. Point i of the line owns vertices 2i and 2i+1,
    // one on each edge of the ribbon.
    return l.transform().transform_point(l.mesh()->data().vertices.at(i).position);
  }
};

TEST_F(LinesTest, RibbonFacesTheEyeWithWidthAndColourAlongItsLength) {
  auto& cam = camera({5, 2, 1});
  // Bends at (0,0,1): a quarter of the way along its length of 4.
  auto& l = line({{0, 0, 0}, {0, 0, 1}, {3, 0, 1}});
  l.start_width = 0.2f, l.end_width = 1.0f;
  l.start_color = Color{1, 0, 0, 1}, l.end_color = Color{0, 0, 1, 0};
  frames(1);
  const auto& d = l.mesh()->data();
  ASSERT_EQ(d.vertices.size(), 6u);
  // Two segments, each a quad of two triangles: 2 * 2 * 3 indices.
  ASSERT_EQ(d.indices.size(), 12u);
  // Width runs by distance, not by point number: the bend is 1 m along 4 m, so 0.2 + 0.25 * (1.0 -
  // 0.2) = 0.4. By point number it would be 0.6.
  const float want_width[] = {0.2f, 0.4f, 1.0f};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    Vec3 a = world(l, 2 * i), b = world(l, 2 * i + 1);
    Vec3 mid = (a + b) * 0.5f;
    EXPECT_NEAR(glm::length(mid - l.position(static_cast<int>(i))), 0.0f, 1e-4f);
    // Flat toward the eye: the width runs square to the line of sight.
    EXPECT_NEAR(glm::dot(glm::normalize(b - a), glm::normalize(cam.transform().position() - mid)),
                0.0f, 1e-4f);
    if (i != 1) {
      EXPECT_NEAR(glm::length(b - a), want_width[i], 1e-4f);
    }
  }
  // At the corner the mitre widens it a little, never narrows it.
  EXPECT_GE(glm::length(world(l, 3) - world(l, 2)), want_width[1] - 1e-4f);
  // Colour follows the same quarter: red has dropped from 1 to 0.75 and blue has risen from 0 to
  // 0.25.
  EXPECT_NEAR(d.vertices[2].color.x, 0.75f, 1e-4f);
  EXPECT_NEAR(d.vertices[2].color.z, 0.25f, 1e-4f);
  EXPECT_NEAR(d.vertices[5].color.w, 0.0f, 1e-4f);
}

TEST_F(LinesTest, WorldPointsStayPutLocalPointsMoveWithTheObject) {
  camera({0, 5, -5}, {45, 0, 0});
  for (bool world_space : {true, false}) {
    SCOPED_TRACE(world_space ? "world" : "local");
    auto& l = line({{0, 0, 0}, {0, 0, 4}});
    l.use_world_space = world_space;
    // A 90-degree yaw turns +z into +x, so the local end (0,0,4) becomes (4,0,0), and the offset
    // of 10 puts it at (14,0,0). A world-space line ignores both.
    l.transform().set_pose({10, 0, 0}, eng::quat_from_euler({0, 90, 0}));
    frames(1);
    Vec3 end = (world(l, 2) + world(l, 3)) * 0.5f;
    Vec3 want = world_space ? Vec3(0, 0, 4) : Vec3(14, 0, 0);
    EXPECT_NEAR(glm::length(end - want), 0.0f, 1e-4f);
    engine.destroy(l.game_object());
  }
}

TEST_F(LinesTest, UnchangedLinesAreNotWrittenAgainAndBadOnesDrawNothing) {
  auto& cam = camera({0, 0, -5});
  auto& l = line({{-1, 0, 0}, {1, 0, 0}});
  frames(1);
  uint64_t v = l.mesh()->version();
  frames(3);
  EXPECT_EQ(l.mesh()->version(), v);
  // The ribbon is turned toward the eye, so a moved camera alone makes the old vertices stale
  // although no point changed.
  cam.transform().translate({0, 1, 0});
  frames(1);
  EXPECT_NE(l.mesh()->version(), v);

  eng::LogCapture log;
  const std::pair<const char*, std::vector<Vec3>> bad[] = {
      {"one point", {{0, 0, 0}}},
      {"no points", {}},
      {"nan point", {{0, 0, 0}, {NAN, 0, 0}}},
  };
  // The line had a good ribbon before the first of these, so an empty mesh shows that the old one
  // is cleared and not left on screen. One NaN point empties the whole line.
  for (const auto& [name, pts] : bad) {
    SCOPED_TRACE(name);
    l.set_positions(pts);
    frames(1);
    EXPECT_TRUE(l.mesh()->data().vertices.empty());
  }
  // Seen straight down its length: still a finite ribbon.
  l.set_positions({{0, 0, 0}, {0, 0, 5}});
  // Eye and line now share the z axis, so the cross product of line direction and sight is zero,
  // and normalizing it would give NaN.
  cam.transform().set_position({0, 0, -5});
  frames(1);
  ASSERT_EQ(l.mesh()->data().vertices.size(), 4u);
  for (const auto& vtx : l.mesh()->data().vertices)
    EXPECT_TRUE(std::isfinite(vtx.position.x + vtx.position.y + vtx.position.z));

  // Writing past the end warns and changes nothing; it does not grow the line.
  l.set_position(7, {1, 1, 1});
  EXPECT_TRUE(log.contains("outside", eng::LogLevel::Warning));
  EXPECT_EQ(l.position_count(), 2);
  // Growing repeats the last point into the new slots, reading out of range gives zero, and a
  // negative count becomes none.
  l.set_position_count(4);
  EXPECT_EQ(l.position(3), Vec3(0, 0, 5));
  EXPECT_EQ(l.position(9), Vec3(0.0f));
  l.set_position_count(-1);
  EXPECT_EQ(l.position_count(), 0);
}

TEST_F(LinesTest, TracerFliesItsLengthSlowsInSlowMotionFadesAndIsGone) {
  camera({0, 2, -5});
  // The direction has length 2 but the tracer still flies at 120 m/s, so only its heading counts.
  // The range is 60 m and the streak 4 m long.
  auto& t = eng::Tracer::spawn(engine, {0, 1, 0}, {0, 0, 2}, 60.0f, 4.0f, 120.0f);
  // The Ref turns false once the object is destroyed, so it can be tested at the end, when the
  // plain pointer l may no longer be used.
  eng::Ref<eng::GameObject> object = &t.game_object();
  auto* l = t.game_object().get_component<LineRenderer>();
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->renderer()->shared_material()->shading, eng::Shading::Additive);
  frames(6);  // 0.1 s: the head 12 m out, the tail 4 m behind it
  ASSERT_EQ(l->position_count(), 2);
  EXPECT_NEAR(l->position(1).z, 12.0f, 1e-3f);
  EXPECT_NEAR(l->position(0).z, 8.0f, 1e-3f);
  EXPECT_NEAR(l->position(1).y, 1.0f, 1e-5f);
  EXPECT_NEAR(l->end_color.a, 1.0f, 1e-5f);
  EXPECT_NEAR(l->start_color.a, 0.0f, 1e-5f);

  engine.time().set_time_scale(0.1f);
  // Six frames at a tenth of the speed add 0.01 s of game time: 1.2 m, not 12.
  frames(6);
  EXPECT_NEAR(l->position(1).z, 13.2f, 1e-3f);
  engine.time().set_time_scale(1.0f);
  frames(15);  // head at 43.2 m, tail at 39.2 of 60: still bright
  EXPECT_NEAR(l->end_color.a, 1.0f, 1e-5f);
  frames(6);  // tail at 51.2: fading
  EXPECT_LT(l->end_color.a, 0.8f);
  EXPECT_NEAR(l->position(1).z, 55.2f, 1e-3f);
  // Unclamped, the head would be at 61.2 m. The tail is measured from that, giving 57.2 and not
  // 56, so it keeps closing in after the head stops.
  frames(3);  // the head stops at the end of its range, the tail catches up
  EXPECT_NEAR(l->position(1).z, 60.0f, 1e-3f);
  EXPECT_NEAR(l->position(0).z, 57.2f, 1e-3f);
  // Another 4 m takes the tail to 61.2, past the range, and the tracer's object goes with it.
  frames(2);
  EXPECT_FALSE(object);
}

// --- Debug lines -------------------------------------------------------------------------

eng::EngineConfig build(bool debug) {
  eng::EngineConfig c;
  c.app.debug_build = debug;
  return c;
}

TEST(DebugLines, ShownForTheirDurationInDevelopmentBuildsOnly) {
  eng::Engine e(build(true));
  e.register_scene("A", [](eng::Scene&) {});
  e.register_scene("B", [](eng::Scene&) {});
  e.load_scene_now("A");
  e.create("Camera").add_component<eng::Camera>();
  eng::debug::draw_line(e, {0, 0, 0}, {1, 0, 0}, Color::red, 0.5f);
  eng::debug::draw_ray(e, {0, 1, 0}, {0, 0, 3}, Color::green);  // this frame only
  EXPECT_EQ(eng::debug::line_count(e), 2);
  e.step(1.0 / 60.0);
  auto* drawer = e.find("DebugLines");
  ASSERT_NE(drawer, nullptr);
  auto* r = drawer->get_component<eng::MeshRenderer>();
  ASSERT_NE(r, nullptr);
  const auto& v = r->mesh->data().vertices;
  // Four vertices per line, in the order drawn, so the ray owns 4 to 7 and its far end is the pair
  // 6 and 7.
  ASSERT_EQ(v.size(), 8u);
  // The ray ends at origin + direction.
  EXPECT_NEAR(glm::length((v[6].position + v[7].position) * 0.5f - Vec3(0, 1, 3)), 0.0f, 1e-4f);
  EXPECT_EQ(Color(v[0].color.x, v[0].color.y, v[0].color.z, v[0].color.w), Color::red);
  e.step(1.0 / 60.0);
  EXPECT_EQ(eng::debug::line_count(e), 1);
  // The drawer outlives scene loads, and lines still show after one.
  e.load_scene_now("B");
  e.create("Camera").add_component<eng::Camera>();
  // The red line lasts 0.5 s, or 30 frames. Two have run already, so this makes 22 and it still
  // shows; the 12 after that make 34 and it is gone.
  e.run_frames(20, 1.0 / 60.0);
  EXPECT_EQ(eng::debug::line_count(e), 1);
  EXPECT_EQ(e.find("DebugLines"), drawer);
  e.run_frames(12, 1.0 / 60.0);
  EXPECT_EQ(eng::debug::line_count(e), 0);
  EXPECT_TRUE(r->mesh->data().vertices.empty());

  // Nonsense is left out.
  eng::debug::draw_line(e, {NAN, 0, 0}, {1, 0, 0});
  EXPECT_EQ(eng::debug::line_count(e), 0);

  eng::Engine release(build(false));
  release.register_scene("A", [](eng::Scene&) {});
  release.load_scene_now("A");
  eng::debug::draw_line(release, {0, 0, 0}, {1, 0, 0}, Color::red, 5.0f);
  release.step(1.0 / 60.0);
  EXPECT_EQ(eng::debug::line_count(release), 0);
  // A release build doesn't even create the drawer object.
  EXPECT_EQ(release.find("DebugLines"), nullptr);
}

TEST(DebugLines, ALineDrawnOffScreenShowsInItsColour) {
  std::string why;
  // Static, so the window is opened once and outlives both engines made in the loop.
  static eng::Window* window = test::offscreen_window(&why);
  ASSERT_NE(window, nullptr) << "no offscreen OpenGL: " << why;
  for (bool debug : {true, false}) {
    SCOPED_TRACE(debug ? "development" : "release");
    eng::Engine e(build(debug));
    e.register_scene("A", [](eng::Scene&) {});
    e.load_scene_now("A");
    auto& renderer = e.add_service<eng::Renderer>(e, nullptr, glm::ivec2(64, 48));
    auto& cam = e.create("Camera").add_component<eng::Camera>();
    cam.clear = eng::ClearMode::Color;
    cam.background = Color::black;
    // The line crosses straight ahead of a camera left at its default pose, so it covers the
    // centre pixel (32, 24) of the 64 by 48 picture. In release that pixel keeps the black
    // background.
    eng::debug::draw_line(e, {-3, 0, 5}, {3, 0, 5}, Color::red, 1.0f);
    e.step(1.0 / 60.0);
    eng::Image img = renderer.read_frame();
    auto at = img.at(32, 24);
    EXPECT_EQ(int(at.x), debug ? 255 : 0);
    EXPECT_EQ(int(at.y), 0);
    EXPECT_EQ(int(img.at(32, 10).x), 0);  // thin: nothing well above it
  }
}

}  // namespace
