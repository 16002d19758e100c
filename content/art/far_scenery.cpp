#include "content/art/far_scenery.h"

#include <cmath>
#include <utility>

#include "engine/math/math.h"
#include "engine/render/texture.h"

namespace content::art {

using eng::Color;

eng::MeshData make_far_tree(bool acacia) {
  eng::MeshData d;
  d.name = acacia ? "FarAcacia" : "FarTree";
  // Winds each triangle to face away from `inside` (counter-clockwise seen
  // from outside in our left-handed frame: cross(c - a, b - a) points out).
  auto face = [&d](uint32_t a, uint32_t b, uint32_t c, glm::vec3 inside) {
    glm::vec3 pa = d.vertices[a].position, pb = d.vertices[b].position, pc = d.vertices[c].position;
    if (glm::dot(glm::cross(pc - pa, pb - pa), (pa + pb + pc) / 3.0f - inside) < 0.0f)
      std::swap(b, c);
    d.indices.insert(d.indices.end(), {a, b, c});
  };
  const glm::vec4 bark = Color::from_rgba8(92, 66, 44).to_vec4();
  const float trunk = acacia ? 3.2f : 2.6f;
  for (int i = 0; i < 3; ++i) {
    float a = static_cast<float>(i) * 2.0943951f;
    glm::vec3 n{std::sin(a), 0.0f, std::cos(a)};
    d.vertices.push_back({n * 0.2f, n, {0, 0}, bark});
    d.vertices.push_back({n * 0.2f + glm::vec3(0, trunk, 0), n, {0, 1}, bark});
  }
  for (uint32_t i = 0; i < 3; ++i) {
    uint32_t j = (i + 1) % 3;
    face(2 * i, 2 * j, 2 * i + 1, {0, trunk * 0.5f, 0});
    face(2 * j, 2 * j + 1, 2 * i + 1, {0, trunk * 0.5f, 0});
  }
  const glm::vec4 leaves =
      (acacia ? Color::from_rgba8(98, 122, 52) : Color::from_rgba8(46, 104, 54)).to_vec4();
  const glm::vec3 squash = acacia ? glm::vec3(3.0f, 0.6f, 3.0f) : glm::vec3(1.9f, 2.0f, 1.9f);
  const glm::vec3 centre{0.0f, 3.6f, 0.0f};
  // Smooth normals (the sphere's, squashed) so that it reads round.
  auto crown_vertex = [&](glm::vec3 unit) {
    d.vertices.push_back({centre + unit * squash, glm::normalize(unit / squash), {0, 0}, leaves});
    return static_cast<uint32_t>(d.vertices.size() - 1);
  };
  // A dome over a shallower bowl: the acacia's flat crown meets in one ring
  // a little above the middle, a round crown has a band of two between.
  const uint32_t top = crown_vertex({0, 0.95f, 0}), bottom = crown_vertex({0, -0.85f, 0});
  const uint32_t rings = acacia ? 1 : 2, first = static_cast<uint32_t>(d.vertices.size());
  for (uint32_t ring = 0; ring < rings; ++ring)
    for (int i = 0; i < 6; ++i) {
      float a = static_cast<float>(i) * 1.0471976f + (ring ? 0.5235988f : 0.0f);
      float y = acacia ? 0.15f : (ring ? -0.3f : 0.5f), r = std::sqrt(1.0f - y * y);
      crown_vertex({std::sin(a) * r, y, std::cos(a) * r});
    }
  const uint32_t last = first + (rings - 1) * 6;
  for (uint32_t i = 0; i < 6; ++i) {
    uint32_t j = (i + 1) % 6;
    face(first + i, first + j, top, centre);
    face(last + i, last + j, bottom, centre);
    if (rings == 2) {
      face(first + i, first + j, last + i, centre);
      face(first + j, last + j, last + i, centre);
    }
  }
  return d;
}

std::shared_ptr<eng::Texture> make_ground_texture(const char* name, Color a, Color b, float grain,
                                                  float offset) {
  const int n = 64;
  return eng::Texture::generate(
      n, n,
      [&](int x, int y) {
        float fx = static_cast<float>(x) / n * 4.0f, fy = static_cast<float>(y) / n * 4.0f;
        // Tileable: the noise of the four wraps of the tile, blended across it.
        auto tile = [&](float u, float v, float f) {
          float s = eng::perlin_noise(u * f + offset, v * f);
          float s2 = eng::perlin_noise((u - 4.0f) * f + offset, v * f);
          float s3 = eng::perlin_noise(u * f + offset, (v - 4.0f) * f);
          float s4 = eng::perlin_noise((u - 4.0f) * f + offset, (v - 4.0f) * f);
          float wu = u / 4.0f, wv = v / 4.0f;
          return (s * (1 - wu) + s2 * wu) * (1 - wv) + (s3 * (1 - wu) + s4 * wu) * wv;
        };
        float t = tile(fx, fy, 1.0f) * 0.6f + tile(fx, fy, 4.0f) * 0.4f;
        return Color::lerp(a, b, eng::clamp01((t - 0.5f) * grain + 0.5f));
      },
      name);
}

}  // namespace content::art
