// Coarser triangles for meshes seen from afar.
//
// Vertex clustering: the vertices are sorted into cubes of `cell` metres;
// each cube's vertices all move onto one of them (the one nearest the cube's
// mean position, preferring a normal that faces like the cube's surface),
// and triangles left without area, or repeated, are dropped. The result
// indexes the mesh's own vertices, so a mesh posed by moving its vertices
// (update_vertices) stays right at every level. Shapes stay closed where
// they were; parts thinner than a cell fold away, so a level is for a
// distance where a cell is under a pixel or two.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/render/mesh_data.h"

namespace eng {

std::vector<uint32_t> cluster_triangles(std::span<const MeshVertex> vertices,
                                        std::span<const uint32_t> triangles, float cell);

}  // namespace eng
