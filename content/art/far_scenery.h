// Plain stand-ins for scenery far away, where the haze hides the detail, the
// tileable ground textures the outdoor maps paint their terrain with, and
// the sky, haze and sun they are seen under.
#pragma once

#include <glm/glm.hpp>
#include <memory>

#include "engine/render/mesh_data.h"
#include "engine/ui/color.h"

namespace eng {
class Environment;
class Light;
class Scene;
class Texture;
}  // namespace eng

namespace content::art {

// A three-sided trunk under a smooth crown: the acacia's wide and flat one
// of 12 faces, a round one of 24 (18 or 30 triangles against the near
// tree's few hundred).
eng::MeshData make_far_tree(bool acacia);

// A base colour broken up by two scales of noise, tileable, 64 x 64 texels;
// `grain` sharpens the contrast, `offset` moves the noise (another pattern).
std::shared_ptr<eng::Texture> make_ground_texture(const char* name, eng::Color a, eng::Color b,
                                                  float grain, float offset);

// An outdoor map's sky, haze and sun, colours as 8-bit red, green, blue.
struct OutdoorLook {
  using Rgb = glm::ivec3;
  struct Sky {
    Rgb top, horizon, ground;  // overhead, at the horizon, below it
  } sky;
  struct Haze {
    float density;  // of squared-exponential fog
    Rgb color;
  } haze;
  struct Ambient {
    Rgb from_sky, from_ground;
  } ambient;
  struct Sun {
    glm::vec3 angles;  // Euler angles, degrees
    Rgb color;
    float intensity;
  } sun;
};

// The look on an object "World" and the sun, casting shadows, on "Sun".
struct OutdoorLight {
  eng::Environment* environment = nullptr;
  eng::Light* sun = nullptr;
};
OutdoorLight add_outdoor_look(eng::Scene& scene, const OutdoorLook& look);

}  // namespace content::art
