// Scene objects that the navigation mesh is baked from. A component derived
// from NavStaticGeometry adds its shape to the bake in world space; the
// ready-made sources cover boxes, terrains and meshes. Only active and
// enabled sources are collected.
#pragma once

#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/nav/nav_geometry.h"

namespace eng {

struct MeshData;

class NavStaticGeometry : public Component {
 public:
  virtual void collect(NavGeometry& out) const = 0;
};

// A box of `size` (full size) around `center` in the object's frame; by
// default an obstacle nothing walks on.
class NavBoxSource : public NavStaticGeometry {
 public:
  NavBoxSource() = default;
  explicit NavBoxSource(glm::vec3 size_, int area_ = kNavAreaNotWalkable)
      : size(size_), area(area_) {}
  glm::vec3 size{1.0f};
  glm::vec3 center{0.0f};
  int area = kNavAreaNotWalkable;
  void collect(NavGeometry& out) const override;
};

// A terrain grid in the object's frame (see NavGeometry::add_heightfield);
// the object's position is the grid's first corner.
class NavHeightfieldSource : public NavStaticGeometry {
 public:
  NavHeightfieldSource() = default;
  NavHeightfieldSource(std::vector<float> heights_, int columns_, int rows_, float cell_size_)
      : heights(std::move(heights_)), columns(columns_), rows(rows_), cell_size(cell_size_) {}
  std::vector<float> heights;
  int columns = 0, rows = 0;
  float cell_size = 1.0f;
  int area = kNavAreaDefault;
  void collect(NavGeometry& out) const override;
};

// A mesh placed by the object's transform. The mesh is shared, not copied.
class NavMeshSource : public NavStaticGeometry {
 public:
  NavMeshSource() = default;
  explicit NavMeshSource(std::shared_ptr<const MeshData> mesh_, int area_ = kNavAreaDefault)
      : mesh(std::move(mesh_)), area(area_) {}
  std::shared_ptr<const MeshData> mesh;
  int area = kNavAreaDefault;
  void collect(NavGeometry& out) const override;
};

}  // namespace eng
