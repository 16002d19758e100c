// The vehicles' moving parts as meshes of their own, for vehicles built from
// separate objects (a door that swings on its hinge, wheels that spin, a
// steering wheel), and the small pieces the cab shows up close.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/math/math.h"
#include "engine/render/mesh_data.h"

namespace content::art {

// The triangles of part `name` of a mesh from make_jeep or make_quad_bike,
// moved so that the part's pivot is the origin (empty for an unknown part).
// Parts below it (the body's wheels) are not included.
// `faces` picks the see-through faces (vertex alpha below 1: the glass) or
// the solid ones, so the glass can go on a material of its own.
enum class Faces { All, Solid, SeeThrough };
eng::MeshData part_mesh(const eng::MeshData& vehicle, std::string_view name,
                        Faces faces = Faces::All);
// The faces of `part` (from part_mesh) painted in the vertex colour
// `paint`, or in a shade of it mixed toward `dark` (wings, a dash), so
// that their material gives them their colour (a paint job, a skin): the
// paint itself turns white, a shade its share of the paint. With
// `painted` false: every other face, as it was.
eng::MeshData paint_faces(const eng::MeshData& part, eng::Vec4 paint, eng::Vec4 dark,
                          bool painted);
// The pivot of part `name` in mesh space (zero for an unknown part).
eng::Vec3 part_pivot(const eng::MeshData& vehicle, std::string_view name);

// A round gauge face (facing -Z, toward the driver), radius `r`, and its
// needle, pointing up (+Y) from the origin, turning about Z.
eng::MeshData make_gauge_face(float r);
eng::MeshData make_gauge_needle(float length);
// A rear lamp: a red lens box with a dark rim, facing -Z.
eng::MeshData make_rear_lamp(float width, float height);

}  // namespace content::art
