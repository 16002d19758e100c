// Plain stand-ins for scenery far away, where the haze hides the detail, and
// the tileable ground textures the outdoor maps paint their terrain with.
#pragma once

#include <memory>

#include "engine/render/mesh_data.h"
#include "engine/ui/color.h"

namespace eng {
class Texture;
}

namespace content::art {

// A three-sided trunk under a smooth crown: the acacia's wide and flat one
// of 12 faces, a round one of 24 (18 or 30 triangles against the near
// tree's few hundred).
eng::MeshData make_far_tree(bool acacia);

// A base colour broken up by two scales of noise, tileable, 64 x 64 texels;
// `grain` sharpens the contrast, `offset` moves the noise (another pattern).
std::shared_ptr<eng::Texture> make_ground_texture(const char* name, eng::Color a, eng::Color b,
                                                  float grain, float offset);

}  // namespace content::art
