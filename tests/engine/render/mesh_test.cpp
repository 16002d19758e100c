// Meshes rewritten every frame keep their indices and follow with bounds;
// the built-in shapes are whole and face out.
#include "engine/render/mesh.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/render/shapes.h"

namespace {

eng::MeshData Triangle() {
  eng::MeshData d;
  d.name = "tri";
  d.vertices.resize(3);
  d.vertices[0].position = {0, 0, 0};
  d.vertices[1].position = {1, 0, 0};
  d.vertices[2].position = {0, 1, 0};
  d.indices = {0, 1, 2};
  return d;
}

TEST(MeshVertices, UpdatingInPlaceKeepsTheIndicesAndMovesTheBounds) {
  eng::Mesh mesh(Triangle());
  uint64_t before = mesh.version();
  mesh.update_vertices([](std::span<eng::MeshVertex> v) {
    for (auto& x : v) x.position += glm::vec3(0, 0, 5);
  });
  EXPECT_GT(mesh.version(), before);  // uploaded again
  EXPECT_EQ(mesh.data().indices, (std::vector<uint32_t>{0, 1, 2}));
  EXPECT_FLOAT_EQ(mesh.bounds_min().z, 5.0f);
  EXPECT_FLOAT_EQ(mesh.bounds_max().y, 1.0f);
}

}  // namespace

// Every triangle of a sphere has area (none wasted at the poles) and faces
// out: counter-clockwise from outside, which in our left-handed frame means
// cross(c - a, b - a) points away from the centre.
TEST(MeshShapes, SphereTrianglesAllHaveAreaAndFaceOut) {
  for (int segments : {3, 5, 6, 16}) {
    SCOPED_TRACE(segments);
    const eng::MeshData d = eng::shapes::sphere(1.0f, segments);
    const size_t rings = static_cast<size_t>(std::max(segments / 2, 2));
    ASSERT_EQ(d.indices.size(), static_cast<size_t>(segments) * (rings - 1) * 2 * 3);
    for (size_t t = 0; t < d.indices.size(); t += 3) {
      const glm::vec3 a = d.vertices[d.indices[t]].position,
                      b = d.vertices[d.indices[t + 1]].position,
                      c = d.vertices[d.indices[t + 2]].position;
      const glm::vec3 out = glm::cross(c - a, b - a);
      EXPECT_GT(glm::length(out), 1e-6f) << "triangle " << t / 3;
      EXPECT_GT(glm::dot(out, a + b + c), 0.0f) << "triangle " << t / 3;
    }
  }
}
