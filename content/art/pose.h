// Poses for meshes with parts: each part's local turn and shift, applied
// down the part tree.
#pragma once

#include <vector>

#include "engine/math/math.h"
#include "engine/render/mesh_data.h"

namespace content::art {

// A part's motion relative to its parent: turn about the part's pivot,
// then shift. The identity leaves it where the mesh put it.
struct PartPose {
  eng::Quat rotation = eng::kQuatIdentity;
  eng::Vec3 offset{0.0f};
};

// One pose per part of `mesh` (index for index).
using Pose = std::vector<PartPose>;

// Mesh-space matrix of every part: parent's matrix, then
// translate(pivot + offset) * rotate * translate(-pivot). Missing poses
// count as identity; a part whose parent is not earlier in the list is
// treated as a root.
std::vector<eng::Mat4> part_matrices(const eng::MeshData& mesh, const Pose& pose);

// A copy of the mesh with the pose applied to positions and normals.
// Vertices outside every part stay put; out-of-range vertex indices in a
// part are ignored.
eng::MeshData apply_pose(const eng::MeshData& mesh, const Pose& pose);

}  // namespace content::art
