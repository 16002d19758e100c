// A heightfield terrain with ground layers, trees and grass.
//
// Heights are a square grid of resolution x resolution samples, 0..1 of
// size.y, spread over size.x by size.z metres from the object's position
// (x right, z forward). Layer weights are kept per sample (up to four
// layers are blended; a fourth or later layer keeps the default tile size
// unless one is given). Trees stand on the ground at their (x, z); grass
// tufts likewise, drawn up to detail_distance from the camera.
#pragma once

#include <array>
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace eng {

struct TerrainLayer {
  std::shared_ptr<Texture> texture;
  glm::vec2 tile_size{15.0f, 15.0f};
  glm::vec2 tile_offset{0.0f};
};

struct TreePrototype {
  std::shared_ptr<Mesh> mesh;  // none: the slot draws nothing
  std::vector<std::shared_ptr<Material>> materials;
  // A plainer mesh drawn instead beyond far_distance metres (none: always mesh).
  std::shared_ptr<Mesh> far_mesh;
  float far_distance = 0.0f;
};

struct TreeInstance {
  glm::vec2 position{0.0f};  // terrain-local x, z in metres
  float yaw = 0.0f;          // degrees
  float scale = 1.0f;
  int prototype = 0;
};

struct DetailPrototype {
  std::shared_ptr<Texture> texture;  // optional, multiplies the blades
  float min_width = 1.0f, max_width = 1.0f;
  float min_height = 1.0f, max_height = 1.0f;
  Color healthy = Color::from_rgba8(67, 249, 42);
  Color dry = Color::from_rgba8(205, 188, 16);
  bool billboard = true;
};

struct DetailInstance {
  glm::vec2 position{0.0f};  // terrain-local x, z
  float size = 0.5f;         // 0..1 between min and max width/height
  float dryness = 0.0f;      // 0 healthy .. 1 dry
  int prototype = 0;
};

class Terrain : public Component {
 public:
  static constexpr glm::vec2 kDefaultTileSize{15.0f, 15.0f};

  // `heights` has resolution*resolution values (row by row along z); a
  // wrong count is padded with 0 or cut. Resolution is at least 2.
  void set_heights(int resolution, glm::vec3 size, std::vector<float> heights);
  int resolution() const { return resolution_; }
  glm::vec3 size() const { return size_; }
  // Metres above the terrain's origin at terrain-local (x, z), on the drawn
  // (and physics) triangle: cells split along their (1, 0)-(0, 1) diagonal;
  // clamped to the edge outside.
  float height_at(float x, float z) const;
  glm::vec3 normal_at(float x, float z) const;
  // World height under a world position.
  float world_height(glm::vec3 world) const;

  const std::vector<TerrainLayer>& layers() const { return layers_; }
  void set_layers(std::vector<TerrainLayer> layers);
  // Per-sample weights of layers 0..3 (normalised when drawn).
  void set_layer_weights(std::vector<glm::vec4> weights);
  const std::vector<glm::vec4>& layer_weights() const { return weights_; }

  const std::vector<TreePrototype>& tree_prototypes() const { return tree_prototypes_; }
  void set_tree_prototypes(std::vector<TreePrototype> p) {
    tree_prototypes_ = std::move(p), ++trees_version_;
  }
  const std::vector<TreeInstance>& trees() const { return trees_; }
  void set_trees(std::vector<TreeInstance> t) { trees_ = std::move(t), ++trees_version_; }

  const std::vector<DetailPrototype>& detail_prototypes() const { return detail_prototypes_; }
  void set_detail_prototypes(std::vector<DetailPrototype> p) {
    detail_prototypes_ = std::move(p), ++details_version_;
  }
  const std::vector<DetailInstance>& details() const { return details_; }
  void set_details(std::vector<DetailInstance> d) { details_ = std::move(d), ++details_version_; }

  float detail_distance = 70.0f;
  // How many pixels the drawn ground may stray from its full detail, far
  // away where patches are drawn coarser (0: full detail everywhere).
  float lod_pixels = 2.0f;
  float tree_distance = 0.0f;  // 0: as far as the camera sees

  // The ground mesh (vertex colours carry the layer weights), one submesh
  // per square patch of kPatchCells cells so the renderer can leave out
  // the patches out of view.
  static constexpr int kPatchCells = 16;
  const std::shared_ptr<Mesh>& mesh() const;
  // Each patch also comes coarser: level l draws every 2^l-th sample
  // (error: how far that strays from the full surface at most, metres),
  // with a skirt hanging down from each edge to hide the crack where it
  // meets a neighbour drawn at another level (none on the terrain's rim).
  // Their indices follow the submeshes' in mesh()'s index list.
  static constexpr int kPatchLevels = 3;
  enum Edge { kWest, kEast, kSouth, kNorth };  // -x, +x, -z, +z
  struct PatchLevel {
    SubMesh surface;
    std::array<SubMesh, 4> skirts;  // by Edge
    float error = 0.0f;
  };
  struct Patch {
    glm::vec3 center;  // terrain-local
    float radius;
    std::array<PatchLevel, kPatchLevels> levels;
    std::array<int, 4> neighbours;  // by Edge, -1 on the rim
  };
  // One per submesh of mesh().
  const std::vector<Patch>& patches() const {
    mesh();
    return patches_;
  }
  uint64_t trees_version() const { return trees_version_; }
  uint64_t details_version() const { return details_version_; }
  uint64_t ground_version() const { return ground_version_; }

 private:
  float sample(int x, int z) const;
  int resolution_ = 2;
  glm::vec3 size_{1.0f};
  std::vector<float> heights_{0.0f, 0.0f, 0.0f, 0.0f};
  std::vector<TerrainLayer> layers_;
  std::vector<glm::vec4> weights_;
  std::vector<TreePrototype> tree_prototypes_;
  std::vector<TreeInstance> trees_;
  std::vector<DetailPrototype> detail_prototypes_;
  std::vector<DetailInstance> details_;
  uint64_t trees_version_ = 1, details_version_ = 1, ground_version_ = 1;
  mutable std::shared_ptr<Mesh> mesh_;
  mutable std::vector<Patch> patches_;
  mutable uint64_t mesh_version_ = 0;
};

}  // namespace eng
