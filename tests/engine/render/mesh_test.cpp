// Meshes rewritten every frame keep their indices and follow with bounds.
#include <gtest/gtest.h>

#include "engine/render/mesh.h"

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
