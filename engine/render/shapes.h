// Simple meshes made in code: placeholders, markers, test scenes. Each is
// centred on the origin (the cone and cylinder stand on it), one colour.
#pragma once

#include "engine/render/mesh_data.h"
#include "engine/ui/color.h"

namespace eng::shapes {

MeshData box(glm::vec3 size, Color color = {});
MeshData sphere(float radius, int segments = 16, Color color = {});
// Standing on y = 0, `height` tall.
MeshData cylinder(float radius, float height, int segments = 16, Color color = {});
MeshData cone(float radius, float height, int segments = 16, Color color = {});
// In the xz plane, facing up.
MeshData plane(glm::vec2 size, Color color = {});
// Appends `b` to `a` (as one submesh), moved by `offset`.
void append(MeshData& a, const MeshData& b, glm::vec3 offset = glm::vec3(0.0f));

}  // namespace eng::shapes
