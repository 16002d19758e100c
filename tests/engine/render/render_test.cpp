// The renderer, headless: small scenes drawn off-screen and read back.
//
// Golden pictures live in tests/data/render/. After a deliberate change to
// the look, regenerate them with
//   LONGSHOT_UPDATE_RENDER_GOLDENS=1 ctest --test-dir build/<dir> -R engine_render
// and look at the new PNGs before committing them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/platform/window.h"
#include "engine/render/camera.h"
#include "engine/render/environment.h"
#include "engine/render/instances.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"
#include "engine/render/shapes.h"
#include "engine/render/terrain.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "support/golden_picture.h"
#include "support/offscreen_window.h"

namespace {

using eng::Color;

constexpr int kW = 64, kH = 48;

class RenderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // No X server needed: Mesa through EGL.
    std::string why;
    window_ = test::offscreen_window(&why);
    if (!window_) FAIL() << "no offscreen OpenGL: " << why;
  }
  // The window stays open until the process ends: closing it unloads the
  // GL driver, whose few remaining allocations then cannot be told apart
  // from ours by the leak checker.

  void SetUp() override {
    ASSERT_NE(window_, nullptr);
    fresh();
  }
  // A new engine with an empty scene and a renderer.
  void fresh() {
    engine_.reset();
    engine_ = std::make_unique<eng::Engine>();
    engine_->register_scene("Test", [](eng::Scene&) {});
    engine_->load_scene_now("Test");
    renderer_ = &engine_->add_service<eng::Renderer>(*engine_, nullptr, glm::ivec2(kW, kH));
  }
  void TearDown() override { engine_.reset(); }

  eng::Engine& engine() { return *engine_; }
  eng::Renderer& renderer() { return *renderer_; }

  eng::Camera& camera(glm::vec3 pos = {0, 0, 0}, glm::vec3 euler = {0, 0, 0}) {
    auto& o = engine().create("Camera");
    o.transform().set_position(pos);
    o.transform().set_euler_angles(euler);
    auto& c = o.add_component<eng::Camera>();
    c.clear = eng::ClearMode::Color;
    c.background = Color{0, 0, 0, 1};
    return c;
  }
  eng::MeshRenderer& box(glm::vec3 pos, Color color, eng::Shading s = eng::Shading::Unlit,
                         float size = 1.0f) {
    auto& o = engine().create("Box");
    o.transform().set_position(pos);
    return o.add_component<eng::MeshRenderer>(eng::Mesh::create(eng::shapes::box(glm::vec3(size))),
                                              eng::Material::create("m", color, s));
  }
  eng::Image frame() {
    engine().step(1.0 / 60.0);
    return renderer().read_frame();
  }

  static inline eng::Window* window_ = nullptr;
  std::unique_ptr<eng::Engine> engine_;
  eng::Renderer* renderer_ = nullptr;
};

glm::ivec3 rgb_at(const eng::Image& img, int x, int y) {
  return glm::ivec3(glm::ivec4(img.at(x, y)));
}
const glm::ivec3 kBlack{0, 0, 0}, kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255};

// --- Where things land on screen --------------------------------------------

TEST_F(RenderTest, CameraLooksDownItsForwardAxisWithRightAndUpOnScreen) {
  struct Case {
    const char* name;
    glm::vec3 box;
    glm::vec3 camera_euler;
    glm::ivec2 pixel;  // where the box should show (x from the left, y from the top)
  };
  const Case cases[] = {
      {"ahead", {0, 0, 5}, {0, 0, 0}, {kW / 2, kH / 2}},
      {"right", {2, 0, 5}, {0, 0, 0}, {kW * 3 / 4 + 4, kH / 2}},
      {"above", {0, 1.5f, 5}, {0, 0, 0}, {kW / 2, kH / 4 - 2}},
      {"turned right, box on +X", {5, 0, 0}, {0, 90, 0}, {kW / 2, kH / 2}},
      {"looking down, box below", {0, -5, 0}, {90, 0, 0}, {kW / 2, kH / 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    camera({0, 0, 0}, c.camera_euler);
    box(c.box, Color{1, 0, 0, 1});
    eng::Image img = frame();
    EXPECT_EQ(rgb_at(img, c.pixel.x, c.pixel.y), kRed);
    // And nowhere near the opposite side.
    EXPECT_EQ(rgb_at(img, kW - 1 - c.pixel.x + (c.pixel.x == kW / 2 ? 30 : 0),
                     kH - 1 - c.pixel.y + (c.pixel.y == kH / 2 ? 20 : 0)),
              kBlack);
  }
}

TEST_F(RenderTest, BehindTheCameraNothingShowsAndIsCulled) {
  camera();
  box({0, 0, -5}, Color{1, 0, 0, 1});
  eng::Image img = frame();
  EXPECT_EQ(rgb_at(img, kW / 2, kH / 2), kBlack);
  EXPECT_EQ(renderer().stats().culled, 1);
  EXPECT_EQ(renderer().stats().instances, 0);
}

// --- What is drawn -------------------------------------------------------------

TEST_F(RenderTest, FarClipOfTwoCentimetresHidesTheWorld) {
  auto& cam = camera();
  box({0, 0, 5}, Color{1, 0, 0, 1});
  EXPECT_EQ(rgb_at(frame(), kW / 2, kH / 2), kRed);
  float saved = cam.far_clip;
  cam.far_clip = 0.02f;
  EXPECT_EQ(rgb_at(frame(), kW / 2, kH / 2), kBlack);
  cam.far_clip = saved;
  EXPECT_EQ(rgb_at(frame(), kW / 2, kH / 2), kRed);
}

TEST_F(RenderTest, EnabledFlagsActivityAndCullingMaskHide) {
  auto& cam = camera();
  auto& r = box({0, 0, 5}, Color{1, 0, 0, 1});
  struct Case {
    const char* name;
    std::function<void()> hide, show;
  };
  const Case cases[] = {
      {"renderer disabled", [&] { r.set_enabled(false); }, [&] { r.set_enabled(true); }},
      {"object inactive", [&] { r.game_object().set_active(false); },
       [&] { r.game_object().set_active(true); }},
      {"layer not in the mask",
       [&] {
         r.game_object().set_layer(8);
         cam.culling_mask = ~(1u << 8);
       },
       [&] { cam.culling_mask = ~0u; }},
      {"no mesh", [&] { r.mesh.reset(); },
       [&] { r.mesh = eng::Mesh::create(eng::shapes::box(glm::vec3(1))); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.hide();
    EXPECT_EQ(rgb_at(frame(), kW / 2, kH / 2), kBlack);
    c.show();
    EXPECT_EQ(rgb_at(frame(), kW / 2, kH / 2), kRed);
  }
  // A disabled camera draws nothing at all: no camera leaves the frame black.
  cam.set_enabled(false);
  EXPECT_EQ(rgb_at(frame(), kW / 2, kH / 2), kBlack);
  EXPECT_EQ(renderer().stats().cameras, 0);
}

TEST_F(RenderTest, WeaponCameraDrawsItsLayerOverTheWorldInDepthOrder) {
  // The world camera sees everything but the weapon layer; the weapon
  // camera (created first, but higher depth) sees only that layer and
  // clears depth only, so the world shows around the gun.
  const int kWeapon = 9;
  auto& gun_cam = camera();
  gun_cam.depth = 1;
  gun_cam.clear = eng::ClearMode::DepthOnly;
  gun_cam.culling_mask = 1u << kWeapon;
  gun_cam.near_clip = 0.01f;
  auto& world_cam = camera();
  world_cam.culling_mask = ~(1u << kWeapon);
  world_cam.background = Color{0, 0, 1, 1};

  box({0, 0, 20}, Color{1, 0, 0, 1}, eng::Shading::Unlit, 30.0f).game_object().set_name("wall");
  // The gun sits far beyond the wall, yet its camera draws it over.
  auto& gun = box({0, 0, 40}, Color{0, 1, 0, 1}, eng::Shading::Unlit, 10.0f);
  gun.game_object().set_layer(kWeapon);

  eng::Image img = frame();
  EXPECT_EQ(rgb_at(img, kW / 2, kH / 2), kGreen);
  EXPECT_EQ(rgb_at(img, 2, 2), kRed);
  EXPECT_EQ(renderer().stats().cameras, 2);

  // Swap the depth order: the world camera clears over the gun.
  world_cam.depth = 2;
  EXPECT_EQ(rgb_at(frame(), kW / 2, kH / 2), kRed);
}

TEST_F(RenderTest, ViewportAndRenderTexture) {
  // A camera drawing into a texture that a plane in front of the main
  // camera shows; the main camera fills only the left half.
  auto target = std::make_shared<eng::RenderTexture>(16, 16, "mirror");
  auto& rt_cam = camera({100, 0, 0});
  rt_cam.target = target;
  rt_cam.background = Color{0, 1, 0, 1};
  auto& main_cam = camera();
  main_cam.viewport = {0, 0, 0.5f, 1};
  main_cam.background = Color{0, 0, 1, 1};
  auto& screen = box({0, 0, 2}, Color{1, 1, 1, 1}, eng::Shading::Unlit, 3.0f);
  screen.material().set_main_texture(target);

  // The right half is never drawn into.
  eng::Image img = frame();
  EXPECT_EQ(rgb_at(img, kW / 4, kH / 2), kGreen);
  EXPECT_EQ(rgb_at(img, kW * 3 / 4, kH / 2), kBlack);
}

// --- Materials -----------------------------------------------------------------

TEST_F(RenderTest, SharedMaterialsChangeEveryoneOwnCopiesOnlyOne) {
  camera({0, 0, -4});
  auto shared = eng::Material::create("tree_mat", Color{1, 0, 0, 1}, eng::Shading::Unlit);
  auto mesh = eng::Mesh::create(eng::shapes::box(glm::vec3(1.5f)));
  auto& left = engine().create("left").add_component<eng::MeshRenderer>(mesh, shared);
  left.transform().set_position({-1, 0, 0});
  auto& right = engine().create("right").add_component<eng::MeshRenderer>(mesh, shared);
  right.transform().set_position({1, 0, 0});
  const int lx = kW / 2 - 13, rx = kW / 2 + 13;

  right.material().set_color(Color{0, 0, 1, 1});  // its own copy now
  EXPECT_EQ(right.shared_material(), right.materials().front());
  EXPECT_NE(right.shared_material(), shared);
  eng::Image img = frame();
  EXPECT_EQ(rgb_at(img, lx, kH / 2), kRed);
  EXPECT_EQ(rgb_at(img, rx, kH / 2), kBlue);

  shared->set_color(Color{0, 1, 0, 1});  // only the one still sharing it
  img = frame();
  EXPECT_EQ(rgb_at(img, lx, kH / 2), kGreen);
  EXPECT_EQ(rgb_at(img, rx, kH / 2), kBlue);
  EXPECT_EQ(renderer().stats().draw_calls, 2);  // one per material
}

TEST_F(RenderTest, MainTextureOffsetTintAndEmission) {
  camera({0, 0, -2.5f});
  // Left half red, right half green; nearest filtering.
  auto tex = eng::Texture::generate(2, 1, [](int x, int) {
    return x == 0 ? Color{1, 0, 0, 1} : Color{0, 1, 0, 1};
  });
  tex->smooth = false;
  auto& r = box({0, 0, 0}, Color{1, 1, 1, 1}, eng::Shading::Unlit, 2.0f);
  eng::Material& m = r.material();
  m.set_main_texture(tex);
  const int lx = kW / 2 - 8, rx = kW / 2 + 8;
  eng::Image img = frame();
  EXPECT_EQ(rgb_at(img, lx, kH / 2), kRed);
  EXPECT_EQ(rgb_at(img, rx, kH / 2), kGreen);

  m.set_texture_offset("_MainTex", {0.5f, 0});
  img = frame();
  EXPECT_EQ(rgb_at(img, lx, kH / 2), kGreen);
  EXPECT_EQ(rgb_at(img, rx, kH / 2), kRed);

  m.set_color("_TintColor", Color{0, 0, 0, 1});
  EXPECT_EQ(rgb_at(frame(), lx, kH / 2), kBlack);
  m.set_texture("_EmissionMap", eng::Texture::solid(Color{0, 0, 1, 1}));
  EXPECT_EQ(rgb_at(frame(), lx, kH / 2), kBlue);
  EXPECT_TRUE(m.has_property("_EmissionMap"));
  EXPECT_FALSE(m.has_property("_ReflectionTex"));
}

// --- Light and fog ---------------------------------------------------------------

TEST_F(RenderTest, SunPointLightAndFogBrightenAndHaze) {
  auto& env = engine().create("env").add_component<eng::Environment>();
  env.ambient_sky = env.ambient_ground = Color{0, 0, 0, 1};
  camera({0, 0, 0});
  box({0, 0, 4}, Color{1, 1, 1, 1}, eng::Shading::Lit, 2.0f);
  auto grey = [&] { return rgb_at(frame(), kW / 2, kH / 2).x; };
  EXPECT_EQ(grey(), 0);  // no light at all

  auto& lamp = engine().create("lamp");
  lamp.transform().set_position({0, 0, 1.5f});
  auto& point = lamp.add_component<eng::Light>(eng::LightType::Point);
  point.range = 5;
  int lit = grey();
  EXPECT_GT(lit, 60);
  point.range = 1;  // out of reach
  EXPECT_EQ(grey(), 0);
  point.set_enabled(false);

  auto& sun = engine().create("sun");
  sun.transform().set_euler_angles({0, 0, 0});  // shining along +Z, over the camera's shoulder
  sun.add_component<eng::Light>(eng::LightType::Directional);
  EXPECT_GT(grey(), 240);

  env.fog.enabled = true;
  env.fog.color = Color{1, 0, 0, 1};
  env.fog.mode = eng::FogMode::Linear;
  env.fog.start = 0, env.fog.end = 2.5f;
  EXPECT_EQ(rgb_at(frame(), kW / 2, kH / 2), kRed);  // past the end: all fog
}

TEST_F(RenderTest, FogFadesAdditiveMaterialsOutInsteadOfTintingThem) {
  // A red glow added over a blue background, through green fog: what fog
  // hides of a glow is simply not added, so no green may show.
  auto& env = engine().create("env").add_component<eng::Environment>();
  env.fog.color = Color{0, 1, 0, 1};
  env.fog.mode = eng::FogMode::Linear;
  auto& cam = camera();
  cam.background = Color{0, 0, 1, 1};
  auto& glow = box({0, 0, 4}, Color{1, 0, 0, 1}, eng::Shading::Additive, 2.0f);
  struct Case {
    const char* name;
    bool fog;
    float end;
    int red_min, red_max;
  };
  const Case cases[] = {
      {"no fog: all of it", false, 8, 255, 255},
      {"past the fog's end: none of it", true, 2.5f, 0, 0},
      {"3.3 m (the near corners) into 8 m of fog: 0.59 of it", true, 8, 140, 160},
  };
  // A plain glow is shaded per vertex, a textured one per pixel: both fade.
  for (bool textured : {false, true}) {
    SCOPED_TRACE(textured ? "textured" : "plain");
    if (textured) glow.material_for(0)->set_main_texture(eng::Texture::solid({1, 1, 1, 1}));
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      env.fog.enabled = c.fog;
      env.fog.start = 0, env.fog.end = c.end;
      glm::ivec3 got = rgb_at(frame(), kW / 2, kH / 2);
      EXPECT_GE(got.x, c.red_min);
      EXPECT_LE(got.x, c.red_max);
      EXPECT_EQ(got.y, 0);
      EXPECT_EQ(got.z, 255);
    }
  }
}

TEST_F(RenderTest, SkyShowsItsGradientAboveTheHazeAndItsGroundColourBelowAtAnyTilt) {
  // Only the part of the screen that can show more than the plain ground
  // colour is shaded: what lies outside must be exactly that colour, what
  // lies inside must not be cut off.
  const eng::SkyLook look;
  const glm::ivec3 ground =
      glm::ivec3(glm::round(glm::vec3(look.ground.r, look.ground.g, look.ground.b) * 255.0f));
  for (glm::vec3 euler :
       {glm::vec3(30, 0, 0), glm::vec3(20, 40, 25), glm::vec3(-10, 0, -35), glm::vec3(85, 0, 0)}) {
    auto& cam = camera({0, 1, 0}, euler);
    cam.clear = eng::ClearMode::Sky;
    eng::Image img = frame();
    glm::mat4 inverse =
        glm::inverse(cam.projection_matrix(static_cast<float>(kW) / kH) * cam.view_matrix());
    int checked = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        glm::vec2 ndc{(x + 0.5f) / kW * 2 - 1, 1 - (y + 0.5f) / kH * 2};
        glm::vec4 a = inverse * glm::vec4(ndc, -1, 1), b = inverse * glm::vec4(ndc, 1, 1);
        float up = glm::normalize(glm::vec3(b) / b.w - glm::vec3(a) / a.w).y;
        glm::ivec3 c = rgb_at(img, x, y);
        if (up < -0.3f) {
          ASSERT_LE(glm::length(glm::vec3(c - ground)), 2.0f)
              << "below the haze at " << x << ", " << y;
          ++checked;
        } else if (up > -0.15f) {
          ASSERT_GT(glm::length(glm::vec3(c - ground)), 10.0f)
              << "the haze cut off at " << x << ", " << y;
          ++checked;
        }
      }
    EXPECT_GT(checked, kW * kH / 2);
    cam.game_object().set_active(false);
  }
}

// --- Golden pictures -----------------------------------------------------------

TEST_F(RenderTest, LitShapesMatchTheirPicture) {
  auto& cam = camera({0, 1.5f, -5}, {12, 0, 0});
  cam.clear = eng::ClearMode::Sky;
  auto& sun = engine().create("sun");
  sun.transform().set_euler_angles({45, -30, 0});
  sun.add_component<eng::Light>(eng::LightType::Directional);
  auto shape = [&](eng::MeshData d, glm::vec3 p, Color c) {
    auto& o = engine().create(d.name);
    o.transform().set_position(p);
    o.add_component<eng::MeshRenderer>(eng::Mesh::create(std::move(d)),
                                       eng::Material::create("m", c));
  };
  shape(eng::shapes::box({1.2f, 1.2f, 1.2f}), {-1.8f, 0.6f, 0}, Color{0.9f, 0.3f, 0.2f, 1});
  shape(eng::shapes::sphere(0.7f, 16), {0, 0.7f, 0.5f}, Color{0.3f, 0.6f, 0.9f, 1});
  shape(eng::shapes::cone(0.6f, 1.6f, 12), {1.8f, 0, 0}, Color{0.9f, 0.8f, 0.3f, 1});
  shape(eng::shapes::plane({12, 12}), {0, 0, 0}, Color{0.5f, 0.6f, 0.4f, 1});
  test::compare_with_golden(frame(), "lit_shapes");
}

TEST_F(RenderTest, TerrainWithLayersTreesAndFogMatchesItsPicture) {
  auto& env = engine().create("env").add_component<eng::Environment>();
  env.fog.enabled = true;
  env.fog.density = 0.02f;
  auto& cam = camera({20, 12, -4}, {20, 0, 0});
  cam.clear = eng::ClearMode::Sky;
  engine().create("sun").add_component<eng::Light>().transform().set_euler_angles({50, 30, 0});
  auto& t = engine().create("terrain").add_component<eng::Terrain>();
  const int n = 17;
  std::vector<float> h(n * n);
  std::vector<glm::vec4> w(n * n);
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) {
      h[z * n + x] = 0.5f + 0.5f * std::sin(x * 0.6f) * std::cos(z * 0.4f);
      w[z * n + x] = x < 6    ? glm::vec4(1, 0, 0, 0)
                     : x < 11 ? glm::vec4(0, 1, 0, 0)
                              : glm::vec4(0, 0, 1, 0);
    }
  t.set_heights(n, {40, 6, 40}, h);
  t.set_layer_weights(w);
  auto checker = [](Color a, Color b) {
    return eng::Texture::generate(8, 8,
                                  [a, b](int x, int y) { return (x / 4 + y / 4) % 2 ? a : b; });
  };
  t.set_layers({{checker(Color{0.3f, 0.6f, 0.2f, 1}, Color{0.2f, 0.5f, 0.1f, 1}), {4, 4}},
                {checker(Color{0.7f, 0.6f, 0.3f, 1}, Color{0.6f, 0.5f, 0.2f, 1}), {15, 15}},
                {checker(Color{0.5f, 0.5f, 0.5f, 1}, Color{0.4f, 0.4f, 0.4f, 1}), {5, 5}}});
  // Far ones (beyond 25 m) are drawn as a box: they must not show as cones.
  t.set_tree_prototypes(
      {{eng::Mesh::create(eng::shapes::cone(0.8f, 3, 8, Color{0.1f, 0.4f, 0.15f, 1})),
        {eng::Material::create("tree", Color{1, 1, 1, 1})},
        eng::Mesh::create(eng::shapes::box({1.2f, 2.5f, 1.2f}, Color{0.3f, 0.3f, 0.6f, 1})),
        25.0f}});
  std::vector<eng::TreeInstance> trees;
  for (int i = 0; i < 40; ++i)
    trees.push_back({{2.0f + (i % 8) * 5.0f, 10.0f + (i / 8) * 6.0f}, 0, 1, 0});
  t.set_trees(trees);
  eng::Image img = frame();
  EXPECT_EQ(renderer().stats().instances + renderer().stats().culled, 40);
  test::compare_with_golden(img, "terrain_layers_fog");
  // Trees follow the ground.
  EXPECT_NEAR(t.height_at(20, 20), (0.5f + 0.5f * std::sin(8 * 0.6f) * std::cos(8 * 0.4f)) * 6,
              1e-4);
}

TEST_F(RenderTest, InstancedCopiesAreCulledOneByOne) {
  camera();
  auto& set = engine().create("herd").add_component<eng::MeshInstances>();
  set.mesh = eng::Mesh::create(eng::shapes::box(glm::vec3(1)));
  set.materials = {eng::Material::create("m", Color{1, 0, 0, 1}, eng::Shading::Unlit)};
  for (int i = 0; i < 10; ++i) set.add({0, 0, 5.0f + i * 3}, 0, 1);   // ahead
  for (int i = 0; i < 10; ++i) set.add({0, 0, -5.0f - i * 3}, 0, 1);  // behind
  set.cull_distance = 20;  // only the nearer ahead: z = 5..20 -> 6 copies
  eng::Image img = frame();
  EXPECT_EQ(rgb_at(img, kW / 2, kH / 2), kRed);
  EXPECT_EQ(renderer().stats().instances, 6);
  EXPECT_EQ(renderer().stats().culled, 14);
  EXPECT_EQ(renderer().stats().draw_calls, 1);
}

// --- Shadows ---------------------------------------------------------------------

// A 2 m box standing on a plane, the sun 45 degrees up in the west (-x):
// the box's shadow covers the plane from x = 1 to x = 3 beside it.
class ShadowTest : public RenderTest {
 protected:
  static constexpr glm::ivec2 kSize{128, 96};
  void SetUp() override {
    RenderTest::SetUp();
    renderer().set_frame_size(kSize);
    cam = &camera({0, 5, -8}, {30, 0, 0});
    cam->clear = eng::ClearMode::Sky;
    auto& o = engine().create("sun");
    o.transform().set_euler_angles({45, 90, 0});
    sun = &o.add_component<eng::Light>(eng::LightType::Directional);
    sun->shadows = true;
    auto& g = engine().create("ground");
    ground = &g.add_component<eng::MeshRenderer>(
        eng::Mesh::create(eng::shapes::plane({20, 20})),
        eng::Material::create("ground", Color{0.6f, 0.6f, 0.6f, 1}));
    caster = &box({0, 1, 0}, Color{0.9f, 0.45f, 0.2f, 1}, eng::Shading::Lit, 2.0f);
  }
  // The pixel (x from the left, y from the top) where a world point shows.
  glm::ivec2 pixel(glm::vec3 world) const {
    glm::vec4 c = cam->projection_matrix(float(kSize.x) / kSize.y) * cam->view_matrix() *
                  glm::vec4(world, 1.0f);
    glm::vec2 ndc = glm::vec2(c) / c.w;
    return {int((ndc.x * 0.5f + 0.5f) * kSize.x), int((0.5f - ndc.y * 0.5f) * kSize.y)};
  }
  int brightness(const eng::Image& img, glm::vec3 world) const {
    glm::ivec2 p = pixel(world);
    glm::ivec3 c = rgb_at(img, p.x, p.y);
    return c.x + c.y + c.z;
  }
  eng::Camera* cam = nullptr;
  eng::Light* sun = nullptr;
  eng::MeshRenderer* ground = nullptr;
  eng::MeshRenderer* caster = nullptr;
};

TEST_F(ShadowTest, TheSunCastsABoxsShadowOntoTheGroundWhenEveryoneAgrees) {
  const glm::vec3 in_shadow{2, 0, 0}, at_the_foot{1.15f, 0, 0}, in_the_open{-3.5f, 0, 0};
  const auto white = eng::Texture::solid({1, 1, 1, 1});
  struct Case {
    const char* name;
    std::function<void()> change;
    bool shadow;
  };
  const Case cases[] = {
      {"all on", [] {}, true},
      {"the light casts none", [&] { sun->shadows = false; }, false},
      {"the light at no strength", [&] { sun->shadow_strength = 0; }, false},
      {"shadows off in the renderer", [&] { renderer().shadows.enabled = false; }, false},
      {"the box casts none", [&] { caster->shadows = eng::ShadowMode::Off; }, false},
      {"the ground takes none", [&] { ground->receive_shadows = false; }, false},
      // A textured ground is shaded per pixel, a plain one per vertex.
      {"a textured ground", [&] { ground->material_for(0)->set_main_texture(white); }, true},
      {"the ground past the shadows' distance", [&] { renderer().shadows.distance = 3; }, false},
      // Last: what follows the loop looks where the box stood.
      {"the box casts only", [&] { caster->shadows = eng::ShadowMode::ShadowsOnly; }, true},
  };
  const float distance = renderer().shadows.distance;
  // The ground lit by the sun, before any shadow exists.
  renderer().shadows.enabled = false;
  const eng::Image plain = frame();
  const int open = brightness(plain, in_the_open);
  ASSERT_GT(open, 300);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sun->shadows = true, sun->shadow_strength = 1;
    renderer().shadows.enabled = true;
    caster->shadows = eng::ShadowMode::On;
    ground->receive_shadows = true;
    ground->material_for(0)->set_main_texture(nullptr);
    renderer().shadows.distance = distance;
    c.change();
    eng::Image img = frame();
    // No acne: the open ground looks as it did without shadows.
    EXPECT_NEAR(brightness(img, in_the_open), open, 6);
    if (c.shadow) {
      EXPECT_LT(brightness(img, in_shadow), open * 3 / 4);
      // No gap between the box and its shadow.
      EXPECT_LT(brightness(img, at_the_foot), open * 3 / 4);
      EXPECT_GT(renderer().stats().shadow_casters, 0);
    } else {
      EXPECT_NEAR(brightness(img, in_shadow), brightness(plain, in_shadow), 6);
    }
  }
  // Casting only, the box itself is not drawn: the ground shows where it stood.
  glm::ivec2 p = pixel({0, 1, -1});
  glm::ivec3 where_it_stood = rgb_at(frame(), p.x, p.y);
  EXPECT_LE(where_it_stood.x,
            where_it_stood.z);  // the grey ground under a blue sky, not the orange box
}

TEST_F(ShadowTest, ABoxsShadowOnAPlaneMatchesItsPicture) {
  test::compare_with_golden(frame(), "box_shadow");
  EXPECT_EQ(renderer().stats().shadow_casters, 2);  // the box and the plane
  EXPECT_EQ(renderer().stats().shadow_draw_calls, 2);
}

// --- Bad input ------------------------------------------------------------------

TEST(RenderData, BadMeshesTexturesAndHeightsAreMendedNotTrusted) {
  eng::LogCapture quiet;
  eng::MeshData d = eng::shapes::box(glm::vec3(1));
  d.indices.push_back(9999);  // past the vertices and a partial triangle
  d.indices.push_back(0);
  eng::Mesh mesh(d);
  EXPECT_EQ(mesh.data().indices.size(), 36u);

  eng::Texture tex(4, 4, std::vector<uint8_t>(10, 7));
  EXPECT_EQ(tex.pixels().size(), 64u);
  EXPECT_EQ(eng::Texture::load("/nonexistent/file.png"), nullptr);

  eng::Scene scene("s");
  auto& t = scene.create("t").add_component<eng::Terrain>();
  t.set_heights(3, {10, 5, 10}, {0, 1, NAN});
  EXPECT_EQ(t.height_at(10, 10), 0.0f);  // padded with 0
  EXPECT_EQ(t.height_at(5, 0), 5.0f);
  EXPECT_EQ(t.height_at(-100, 0), 0.0f);  // clamped to the edge
  EXPECT_EQ(t.height_at(NAN, 0), 0.0f);
  t.set_layers({{nullptr, {0, -1}}});
  EXPECT_EQ(t.layers()[0].tile_size, eng::Terrain::kDefaultTileSize);
}

// --- The interface -------------------------------------------------------------

// Boxes by their bottom-left corner in a canvas over a cleared camera.
TEST_F(RenderTest, CanvasImagesAndTextDrawOverTheCameraWhereLaidOut) {
  camera();
  auto& canvas = engine().create("Canvas");
  canvas.add_component<eng::ui::Canvas>();
  auto& events = engine().create("EventSystem").add_component<eng::ui::EventSystem>();
  struct Box {
    glm::ivec2 pos, size;
  };
  auto place = [&](const char* name, Box b) -> eng::GameObject& {
    auto& o = engine().create(name, &canvas);
    auto& rt = o.add_component<eng::ui::RectTransform>();
    rt.anchor_min = rt.anchor_max = rt.pivot = {0, 0};
    rt.anchored_position = glm::vec2(b.pos);
    rt.size_delta = glm::vec2(b.size);
    return o;
  };
  // A plain red image and a sprite nobody made a texture for (white, so its
  // own colour shows).
  struct Case {
    const char* sprite;
    Color color;
    Box box;
    glm::ivec3 want;
  };
  const Case cases[] = {
      {nullptr, Color{1, 0, 0, 1}, {{4, 4}, {12, 10}}, kRed},
      {"missing", Color{0, 0, 1, 1}, {{36, 4}, {12, 10}}, kBlue},
  };
  for (const Case& c : cases) {
    auto& img = place("Image", c.box).add_component<eng::ui::Image>();
    img.color = c.color;
    if (c.sprite) img.sprite = std::make_shared<eng::ui::Sprite>(eng::ui::Sprite{c.sprite, 4, 4});
  }
  const Box label_box{{4, 24}, {56, 20}};
  auto& label = place("Label", label_box).add_component<eng::ui::Text>();
  label.set_text("HUNT");
  label.font_size = 16;
  label.color = Color{1, 1, 1, 1};

  eng::Image img = frame();
  EXPECT_EQ(events.screen_size, glm::vec2(kW, kH));
  auto inside = [](Box b, int x, int y) {  // y up, as laid out
    return x >= b.pos.x && y >= b.pos.y && x < b.pos.x + b.size.x && y < b.pos.y + b.size.y;
  };
  int text_pixels = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      glm::ivec3 got = rgb_at(img, x, kH - 1 - y);
      const Case* in = nullptr;
      for (const Case& c : cases)
        if (inside(c.box, x, y)) in = &c;
      if (in) {
        EXPECT_EQ(got, in->want) << "at " << x << "," << y;
      } else if (inside(label_box, x, y)) {
        if (got.x > 128) ++text_pixels;
        EXPECT_EQ(got.x, got.z) << "text is white at " << x << "," << y;
      } else {
        EXPECT_EQ(got, kBlack) << "at " << x << "," << y;
      }
    }
  EXPECT_GT(text_pixels, 20);
  EXPECT_GT(renderer().stats().ui_draw_calls, 0);
  test::compare_with_golden(img, "ui_canvas");
}

// A camera canvas is drawn through its camera on the plane plane_distance
// ahead, so the world in front of that plane hides it and touches hit
// exactly what shows.
TEST_F(RenderTest, ACameraCanvasLiesOnItsPlaneAndShowsWhereTouchesHit) {
  auto& backdrop = camera();  // clears the whole frame first
  backdrop.depth = -1;
  backdrop.culling_mask = 0;
  auto& cam = camera();
  box({0, 0, 5}, Color{1, 0, 0, 1}, eng::Shading::Unlit, 2.0f);  // from 4 m to 6 m ahead
  auto& events = engine().create("EventSystem").add_component<eng::ui::EventSystem>();
  auto& root = engine().create("Canvas");
  auto& canvas = root.add_component<eng::ui::Canvas>();
  canvas.render_mode = eng::ui::RenderMode::Camera;
  canvas.camera = &cam.game_object();
  auto& panel = engine().create("Panel", &root);
  auto& rt = panel.add_component<eng::ui::RectTransform>();
  rt.anchor_min = rt.anchor_max = rt.pivot = {0, 0};
  rt.anchored_position = {12, 9};
  rt.size_delta = {40, 30};  // wider than the box looks
  panel.add_component<eng::ui::Image>().color = Color{0, 1, 0, 1};
  const glm::ivec2 centre{kW / 2, kH / 2}, rim{14, kH / 2},
      outside{4, 4};  // x from the left, y from the top

  struct Case {
    const char* name;
    float plane_distance;
    glm::vec4 viewport;
    glm::ivec3 centre, rim;
  };
  const Case cases[] = {
      {"before the box", 3, {0, 0, 1, 1}, kGreen, kGreen},
      {"behind the box", 8, {0, 0, 1, 1}, kRed, kGreen},
      {"past the far clip: kept just inside it", 5000, {0, 0, 1, 1}, kRed, kGreen},
      // The camera draws the left half only (the box is off to its right).
      {"in a half viewport", 3, {0, 0, 0.5f, 1}, kBlack, kGreen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    canvas.plane_distance = c.plane_distance;
    cam.viewport = c.viewport;
    eng::Image img = frame();
    EXPECT_EQ(rgb_at(img, centre.x, centre.y), c.centre);
    EXPECT_EQ(rgb_at(img, rim.x, rim.y), c.rim);
    EXPECT_EQ(rgb_at(img, outside.x, outside.y), kBlack);
    // What shows green is what a touch there hits (touches do not look at
    // the world's objects: leave out where the box hides the panel).
    for (int y = 0; y < kH; y += 3)
      for (int x = 0; x < kW; x += 3) {
        if (rgb_at(img, x, y) == kRed) continue;
        bool shows = rgb_at(img, x, y) == kGreen;
        eng::GameObject* hit = events.raycast({x + 0.5f, kH - 1 - y + 0.5f});
        EXPECT_EQ(shows, hit == &panel) << "at " << x << "," << y;
      }
  }
  // Without a camera that draws, it is an overlay over everything.
  cam.viewport = {0, 0, 1, 1};
  canvas.plane_distance = 8;
  cam.set_enabled(false);
  EXPECT_EQ(rgb_at(frame(), centre.x, centre.y), kGreen);
}

// A world canvas (a health bar over an animal) shows through every camera
// that sees its layer, hidden by what stands before it.
TEST_F(RenderTest, AWorldCanvasShowsInEveryCameraThatSeesItsLayer) {
  const int kBars = 6;
  auto& left = camera();
  left.viewport = {0, 0, 0.5f, 1};
  auto& right = camera();
  right.viewport = {0.5f, 0, 0.5f, 1};
  auto& sign = engine().create("Bar");
  sign.set_layer(kBars);
  auto& canvas = sign.add_component<eng::ui::Canvas>();
  canvas.render_mode = eng::ui::RenderMode::World;
  sign.add_component<eng::ui::RectTransform>().size_delta = {200, 200};
  sign.transform().set_position({0, 0, 5});
  sign.transform().set_local_scale(glm::vec3(0.01f));  // 2 m across
  auto& face = engine().create("Face", &sign);
  auto& frt = face.add_component<eng::ui::RectTransform>();
  frt.anchor_min = {0, 0};
  frt.anchor_max = {1, 1};
  frt.size_delta = {0, 0};
  face.add_component<eng::ui::Image>().color = Color{0, 1, 0, 1};
  const int ly = kH / 2, lx = kW / 4, rx = kW * 3 / 4;

  eng::Image img = frame();
  EXPECT_EQ(rgb_at(img, lx, ly), kGreen);
  EXPECT_EQ(rgb_at(img, rx, ly), kGreen);
  right.culling_mask = ~(1u << kBars);
  img = frame();
  EXPECT_EQ(rgb_at(img, lx, ly), kGreen);
  EXPECT_EQ(rgb_at(img, rx, ly), kBlack);
  // A box before it hides it; one behind does not.
  auto& before = box({0, 0, 3}, Color{1, 0, 0, 1}, eng::Shading::Unlit, 0.5f);
  EXPECT_EQ(rgb_at(frame(), lx, ly), kRed);
  before.transform().set_position({0, 0, 7});
  EXPECT_EQ(rgb_at(frame(), lx, ly), kGreen);
}

// A sprite drawn from a texture registered under its name: replaced under
// the same name, forgotten (white again), and given back with the renderer.
TEST_F(RenderTest, ANamedSpriteTextureDrawsUntilReplacedOrForgotten) {
  camera();
  auto& canvas = engine().create("Canvas");
  canvas.add_component<eng::ui::Canvas>();
  auto& o = engine().create("Image", &canvas);
  auto& rt = o.add_component<eng::ui::RectTransform>();
  rt.anchor_min = rt.anchor_max = rt.pivot = {0, 0};
  rt.size_delta = {20, 20};
  auto& img = o.add_component<eng::ui::Image>();
  img.sprite = std::make_shared<eng::ui::Sprite>(eng::ui::Sprite{"dot", 4, 4});
  auto solid = [](Color c) {
    return eng::Texture::generate(
        4, 4, [c](int, int) { return c; }, "dot");
  };
  renderer().set_sprite_texture("dot", solid(Color{0, 1, 0, 1}));
  EXPECT_EQ(rgb_at(frame(), 5, kH - 5), kGreen);
  renderer().set_sprite_texture("dot", solid(Color{0, 0, 1, 1}));
  EXPECT_EQ(rgb_at(frame(), 5, kH - 5), kBlue);
  renderer().set_sprite_texture("dot", nullptr);
  EXPECT_EQ(rgb_at(frame(), 5, kH - 5), glm::ivec3(255));
  renderer().set_sprite_texture("dot", solid(Color{1, 0, 0, 1}));
  EXPECT_EQ(rgb_at(frame(), 5, kH - 5), kRed);
}

}  // namespace
