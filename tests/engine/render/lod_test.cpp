// Levels of detail: far meshes, far ground and far grass drawn cheaper
// without the picture showing it (no holes, no cracks, the same outline),
// and a zoomed view keeping full detail.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <utility>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/platform/window.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_lod.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"
#include "engine/render/shapes.h"
#include "engine/render/terrain.h"
#include "engine/render/terrain_lod.h"
#include "support/offscreen_window.h"

namespace {

using eng::Color;

// --- Clustering ------------------------------------------------------------

TEST(MeshLod, ClusteringKeepsAClosedShapeClosedOnItsOwnVertices) {
  eng::MeshData sphere = eng::shapes::sphere(1.0f, 48);
  const size_t full = sphere.indices.size() / 3;
  for (float cell : {0.2f, 0.3f, 0.5f}) {
    std::vector<uint32_t> tris = eng::cluster_triangles(sphere.vertices, sphere.indices, cell);
    ASSERT_EQ(tris.size() % 3, 0u);
    EXPECT_LT(tris.size() / 3, full / 2) << "cell " << cell;
    EXPECT_GT(tris.size() / 3, 8u) << "cell " << cell;
    // Closed: each edge is crossed once each way (what one triangle runs
    // along, a neighbour runs back along), so no holes open.
    std::map<std::pair<uint32_t, uint32_t>, int> edges;
    for (size_t t = 0; t < tris.size(); t += 3)
      for (size_t k = 0; k < 3; ++k) {
        uint32_t a = tris[t + k], b = tris[t + (k + 1) % 3];
        ASSERT_LT(a, sphere.vertices.size());
        ++edges[{a, b}];
        --edges[{b, a}];
      }
    for (const auto& [edge, balance] : edges)
      ASSERT_EQ(balance, 0) << "an open edge at cell " << cell;
  }
  // Cells far finer than the triangles keep every one with an area (the
  // sphere's poles have some without).
  std::vector<uint32_t> same = eng::cluster_triangles(sphere.vertices, sphere.indices, 1e-4f);
  EXPECT_LE(same.size() / 3, full);
  EXPECT_GE(same.size() / 3, full - 2 * 48);
  // A triangle naming a vertex that is not there is left out, not read.
  std::vector<uint32_t> bad = sphere.indices;
  bad.insert(bad.end(), {0, 1, 99999});
  EXPECT_EQ(eng::cluster_triangles(sphere.vertices, bad, 0.3f),
            eng::cluster_triangles(sphere.vertices, sphere.indices, 0.3f));
  // No size, no clustering.
  EXPECT_EQ(eng::cluster_triangles(sphere.vertices, sphere.indices, 0.0f).size(),
            sphere.indices.size());
  EXPECT_EQ(eng::cluster_triangles(sphere.vertices, sphere.indices, NAN).size(),
            sphere.indices.size());
}

TEST(MeshLod, NewDataDropsTheOldLevels) {
  eng::Mesh mesh(eng::shapes::sphere(1.0f, 48));
  eng::SubMesh coarse = mesh.lod_submesh(2, 0);
  EXPECT_LT(coarse.index_count, mesh.submesh(0).index_count);
  uint64_t topology = mesh.topology_version();
  mesh.update_vertices([](std::span<eng::MeshVertex> v) {
    for (auto& x : v) x.position *= 2.0f;
  });
  EXPECT_EQ(mesh.topology_version(), topology);  // posing keeps the triangles
  EXPECT_EQ(mesh.lod_submesh(2, 0).index_count, coarse.index_count);
  mesh.set_data(eng::shapes::sphere(1.0f, 12));
  // Every level's range lies in the index buffer as uploaded (the mesh's
  // indices, then the levels') and names only the new vertices.
  std::vector<uint32_t> buffer = mesh.data().indices;
  buffer.insert(buffer.end(), mesh.lod_indices().begin(), mesh.lod_indices().end());
  for (int level = 0; level < eng::Mesh::kLodLevels; ++level) {
    eng::SubMesh s = mesh.lod_submesh(level, 0);
    ASSERT_LE(s.first_index + s.index_count, buffer.size()) << "level " << level;
    for (uint32_t i = 0; i < s.index_count; ++i)
      ASSERT_LT(buffer[s.first_index + i], mesh.data().vertices.size()) << "level " << level;
  }
}

// --- Grass ------------------------------------------------------------------

TEST(DetailFade, AllNearAThinningShareFurtherNoneBeyond) {
  const float range = 60.0f;
  int kept_near = 0, kept_mid = 0, kept_edge = 0;
  const int n = 4000;
  for (uint32_t i = 0; i < n; ++i) {
    float r = eng::DetailFade::rank(i);
    ASSERT_GE(r, 0.0f);
    ASSERT_LT(r, 1.0f);
    kept_near += eng::DetailFade::keep(r, 10.0f, range);
    kept_mid += eng::DetailFade::keep(r, 0.675f * range, range);
    kept_edge += eng::DetailFade::keep(r, range, range);
  }
  EXPECT_EQ(kept_near, n);
  EXPECT_NEAR(kept_mid / double(n), 0.6, 0.05);
  EXPECT_NEAR(kept_edge / double(n), eng::DetailFade::kKeepAtEdge, 0.05);
  // What is kept further out is kept nearer too: tufts only ever drop out.
  for (uint32_t i = 0; i < 200; ++i) {
    float r = eng::DetailFade::rank(i);
    if (eng::DetailFade::keep(r, 55.0f, range)) EXPECT_TRUE(eng::DetailFade::keep(r, 40.0f, range));
  }
  struct Case {
    float distance, height;
  } cases[] = {{0, 1}, {0.8f * range, 1}, {0.9f * range, 0.5f}, {range, 0}, {2 * range, 0}};
  for (const Case& c : cases)
    EXPECT_NEAR(eng::DetailFade::height(c.distance, range), c.height, 1e-5f) << c.distance;
  EXPECT_TRUE(eng::DetailFade::keep(0.99f, 1000.0f, 0.0f));  // no range: no thinning
}

// --- Drawn ------------------------------------------------------------------

class LodRender : public ::testing::Test {
 protected:
  static constexpr int kW = 320, kH = 240;
  static void SetUpTestSuite() {
    std::string why;
    window_ = test::offscreen_window(&why);
    if (!window_) FAIL() << "no offscreen OpenGL: " << why;
  }
  void SetUp() override {
    ASSERT_NE(window_, nullptr);
    engine_ = std::make_unique<eng::Engine>();
    engine_->register_scene("Test", [](eng::Scene&) {});
    engine_->load_scene_now("Test");
    renderer_ = &engine_->add_service<eng::Renderer>(*engine_, nullptr, glm::ivec2(kW, kH));
  }
  void TearDown() override { engine_.reset(); }

  eng::Camera& camera(glm::vec3 pos, glm::vec3 euler, float fov = 60.0f) {
    auto& o = engine_->create("Camera");
    o.transform().set_position(pos);
    o.transform().set_euler_angles(euler);
    auto& c = o.add_component<eng::Camera>();
    c.clear = eng::ClearMode::Color;
    c.background = Color{1, 0, 0, 1};
    c.field_of_view = fov;
    return c;
  }
  eng::Image frame() {
    engine_->step(1.0 / 60.0);
    return renderer_->read_frame();
  }
  static int background(const eng::Image& img) {
    int n = 0;
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x) n += img.at(x, y) == glm::u8vec4(255, 0, 0, 255);
    return n;
  }

  static inline eng::Window* window_ = nullptr;
  std::unique_ptr<eng::Engine> engine_;
  eng::Renderer* renderer_ = nullptr;
};

TEST_F(LodRender, AFarMeshDrawsCoarserWithTheSameOutlineAndAScopeSeesItWhole) {
  auto& ball = engine_->create("Ball");
  ball.transform().set_position({0, 0, 60});
  auto mesh = eng::Mesh::create(eng::shapes::sphere(1.0f, 48, Color{0.2f, 0.3f, 0.9f, 1}));
  ball.add_component<eng::MeshRenderer>(
      mesh, eng::Material::create("m", Color{1, 1, 1, 1}, eng::Shading::Unlit));
  const long long full = mesh->submesh(0).index_count / 3;

  auto& wide = camera({0, 0, 0}, {0, 0, 0});
  eng::Image img = frame();
  EXPECT_LT(renderer_->stats().triangles, full / 2);
  // A disc of radius 1 m at 60 m in a 60-degree view, 240 pixels high.
  double radius_px = 1.0 / (60.0 * std::tan(glm::radians(30.0))) * kH / 2;
  double disc = 3.14159265 * radius_px * radius_px;
  EXPECT_NEAR(kW * kH - background(img), disc, disc * 0.25);

  // A mesh that opts out (rebuilt every frame, thin strips) stays whole.
  mesh->levels_of_detail = false;
  frame();
  EXPECT_EQ(renderer_->stats().triangles, full);
  mesh->levels_of_detail = true;

  // Through a two-degree scope the ball fills the view: all of it drawn.
  wide.set_enabled(false);
  camera({0, 0, 0}, {0, 0, 0}, 2.0f);
  frame();
  EXPECT_EQ(renderer_->stats().triangles, full);
}

TEST_F(LodRender, FarGroundDrawsCoarserWithoutCracksBetweenLevels) {
  // Rolling ground with sharp small bumps: coarse levels stray from it by
  // metres, and where two levels meet their edges part.
  auto& o = engine_->create("Ground");
  o.transform().set_position({-200, 0, -40});
  auto& ground = o.add_component<eng::Terrain>();
  const int n = 129;
  std::vector<float> h(n * n);
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x)
      h[z * n + x] = 0.5f + 0.3f * std::sin(x * 0.15f) * std::cos(z * 0.11f) +
                     0.2f * ((x * 7 + z * 13) % 5) / 4.0f;
  ground.set_heights(n, {400, 16, 400}, h);
  // Looking down at 45 degrees: ground all over the view.
  camera({0, 40, 0}, {45, 0, 0});

  ground.lod_pixels = 0.0f;
  eng::Image fine = frame();
  long long all_fine = renderer_->stats().triangles;
  EXPECT_EQ(background(fine), 0);

  ground.lod_pixels = 6.0f;
  eng::Image coarse = frame();
  long long mixed = renderer_->stats().triangles;
  EXPECT_LT(mixed, all_fine * 3 / 4);
  // The levels do meet in view.
  std::vector<int> levels;
  glm::vec3 eye = glm::vec3(0, 40, 0) - o.transform().position();
  eng::choose_patch_levels(ground, eye, 2.0f / (1.0f / std::tan(glm::radians(30.0f)) * kH), true,
                           levels);
  std::map<int, int> by_level;
  for (int l : levels) ++by_level[l];
  EXPECT_GE(by_level.size(), 2u);
  // No red background through a crack.
  EXPECT_EQ(background(coarse), 0);
}

}  // namespace
