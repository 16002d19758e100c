// A mesh the renderer can draw: MeshData plus its bounds and GPU copy.
// Shared between renderers (a herd of one kind draws one mesh).
#pragma once

#include <limits>
#include <memory>
#include <span>

#include "engine/render/gpu_handle.h"
#include "engine/render/mesh_data.h"

namespace eng {

class Mesh {
 public:
  explicit Mesh(MeshData data);
  ~Mesh();
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;
  static std::shared_ptr<Mesh> create(MeshData data) {
    return std::make_shared<Mesh>(std::move(data));
  }

  const MeshData& data() const { return data_; }
  const std::string& name() const { return data_.name; }
  // Replaces the data; uploaded again before the next draw. Indices past
  // the vertex count are dropped (with a warning) so a draw never reads
  // outside the buffer.
  void set_data(MeshData data);
  // Rewrites the vertices in place, as a posed copy of the same model does
  // every frame: their number cannot change, so the indices stay valid and
  // are not checked or copied again. The bounds follow.
  template <class Edit>
  void update_vertices(Edit&& edit) {
    edit(std::span<MeshVertex>(data_.vertices));
    refresh_bounds();
    ++version_;
  }
  // The same for an edit that sees every vertex's new position anyway: it
  // widens `lo` and `hi` (given as an empty box) to hold them all, which
  // spares a second pass over the vertices for the bounds.
  template <class Edit>
  void update_vertices_and_bounds(Edit&& edit) {
    glm::vec3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    edit(std::span<MeshVertex>(data_.vertices), lo, hi);
    if (data_.vertices.empty()) lo = hi = glm::vec3(0.0f);
    set_bounds(lo, hi);
    ++version_;
  }
  uint64_t version() const { return version_; }
  // Bumped when the triangles change (set_data, new levels of detail), not
  // when only the vertices move.
  uint64_t topology_version() const { return topology_version_; }

  // Levels of detail: level 0 is submesh(i) itself; levels 1 to 4 cluster
  // its vertices (see mesh_lod.h) in cubes of lod_cell(level) metres (the
  // bounds' diameter over 64, 32, 16 and 8), made
  // on the first ask and kept while the triangles stay. Their indices follow
  // the mesh's own in lod_indices() order, so an index buffer holding
  // data().indices then lod_indices() serves every level.
  static constexpr int kLodLevels = 5;
  // False for meshes rebuilt every frame or made of thin strips (particles,
  // lines): they always draw level 0.
  bool levels_of_detail = true;
  SubMesh lod_submesh(int level, int i) const;
  float lod_cell(int level) const;
  const std::vector<uint32_t>& lod_indices() const;

  glm::vec3 bounds_min() const { return min_; }
  glm::vec3 bounds_max() const { return max_; }
  glm::vec3 bounds_center() const { return (min_ + max_) * 0.5f; }
  float bounds_radius() const { return radius_; }
  int submesh_count() const;
  SubMesh submesh(int i) const;

  mutable GpuHandle vao, vbo, ibo;
  mutable uint64_t uploaded_version = 0;
  mutable uint64_t uploaded_topology = 0;

 private:
  void sanitize();
  void refresh_bounds();
  void set_bounds(glm::vec3 lo, glm::vec3 hi);
  void make_lods() const;
  MeshData data_;
  glm::vec3 min_{0.0f}, max_{0.0f};
  float radius_ = 0.0f;
  uint64_t version_ = 1;
  mutable uint64_t topology_version_ = 1;
  mutable bool lods_made_ = false;
  mutable std::vector<SubMesh> lod_submeshes_;  // (level - 1) * submesh_count() + i
  mutable std::vector<uint32_t> lod_indices_;
};

}  // namespace eng
