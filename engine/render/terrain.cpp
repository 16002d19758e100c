#include "engine/render/terrain.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace eng {

void Terrain::set_heights(int resolution, glm::vec3 size, std::vector<float> heights) {
  resolution = std::clamp(resolution, 2, 4097);
  size_t want = static_cast<size_t>(resolution) * static_cast<size_t>(resolution);
  if (heights.size() != want) {
    log::warn("Terrain: {} heights for a {}x{} grid; padded or cut", heights.size(), resolution,
              resolution);
    heights.resize(want, 0.0f);
  }
  for (float& h : heights) h = std::isfinite(h) ? std::clamp(h, 0.0f, 1.0f) : 0.0f;
  auto pos = [](float v) { return std::isfinite(v) && v > 0.0f ? v : 1.0f; };
  size_ = {pos(size.x), std::isfinite(size.y) ? std::max(size.y, 0.0f) : 0.0f, pos(size.z)};
  resolution_ = resolution;
  heights_ = std::move(heights);
  if (weights_.size() != want) weights_.assign(want, glm::vec4(1, 0, 0, 0));
  ++ground_version_;
}

float Terrain::sample(int x, int z) const {
  x = std::clamp(x, 0, resolution_ - 1);
  z = std::clamp(z, 0, resolution_ - 1);
  return heights_[static_cast<size_t>(z) * static_cast<size_t>(resolution_) +
                  static_cast<size_t>(x)];
}

float Terrain::height_at(float x, float z) const {
  if (!std::isfinite(x) || !std::isfinite(z)) return 0.0f;
  float gx = std::clamp(x / size_.x, 0.0f, 1.0f) * static_cast<float>(resolution_ - 1);
  float gz = std::clamp(z / size_.z, 0.0f, 1.0f) * static_cast<float>(resolution_ - 1);
  int x0 = std::min(static_cast<int>(gx), resolution_ - 2),
      z0 = std::min(static_cast<int>(gz), resolution_ - 2);
  float fx = gx - static_cast<float>(x0), fz = gz - static_cast<float>(z0);
  float h00 = sample(x0, z0), h10 = sample(x0 + 1, z0), h01 = sample(x0, z0 + 1),
        h11 = sample(x0 + 1, z0 + 1);
  // On the triangle drawn there: cells split along the diagonal from (1, 0)
  // to (0, 1), as the physics heightfield splits them, so feet, wheels and
  // bullets meet the ground where it shows.
  float h = fx + fz <= 1.0f ? h00 + (h10 - h00) * fx + (h01 - h00) * fz
                            : h11 + (h01 - h11) * (1.0f - fx) + (h10 - h11) * (1.0f - fz);
  return h * size_.y;
}

glm::vec3 Terrain::normal_at(float x, float z) const {
  float dx = size_.x / static_cast<float>(resolution_ - 1);
  float dz = size_.z / static_cast<float>(resolution_ - 1);
  float hl = height_at(x - dx, z), hr = height_at(x + dx, z);
  float hd = height_at(x, z - dz), hu = height_at(x, z + dz);
  return glm::normalize(glm::vec3((hl - hr) / (2 * dx), 1.0f, (hd - hu) / (2 * dz)));
}

float Terrain::world_height(glm::vec3 world) const {
  glm::vec3 origin = transform().position();
  return origin.y + height_at(world.x - origin.x, world.z - origin.z);
}

void Terrain::set_layers(std::vector<TerrainLayer> layers) {
  for (size_t i = 0; i < layers.size(); ++i) {
    glm::vec2& t = layers[i].tile_size;
    if (!(t.x > 0.0f) || !(t.y > 0.0f) || !std::isfinite(t.x) || !std::isfinite(t.y))
      t = kDefaultTileSize;
  }
  layers_ = std::move(layers);
  ++ground_version_;
}

void Terrain::set_layer_weights(std::vector<glm::vec4> weights) {
  size_t want = static_cast<size_t>(resolution_) * static_cast<size_t>(resolution_);
  if (weights.size() != want) {
    log::warn("Terrain: {} layer weights for {} samples; padded or cut", weights.size(), want);
    weights.resize(want, glm::vec4(1, 0, 0, 0));
  }
  weights_ = std::move(weights);
  ++ground_version_;
}

const std::shared_ptr<Mesh>& Terrain::mesh() const {
  if (mesh_ && mesh_version_ == ground_version_) return mesh_;
  MeshData d;
  d.name = "Terrain";
  int n = resolution_;
  size_t count = static_cast<size_t>(n) * static_cast<size_t>(n);
  d.vertices.resize(count);
  float sx = size_.x / static_cast<float>(n - 1), sz = size_.z / static_cast<float>(n - 1);
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) {
      size_t i = static_cast<size_t>(z) * static_cast<size_t>(n) + static_cast<size_t>(x);
      MeshVertex& v = d.vertices[i];
      float px = static_cast<float>(x) * sx, pz = static_cast<float>(z) * sz;
      v.position = {px, sample(x, z) * size_.y, pz};
      float hl = sample(x - 1, z), hr = sample(x + 1, z), hd = sample(x, z - 1),
            hu = sample(x, z + 1);
      v.normal = glm::normalize(
          glm::vec3((hl - hr) * size_.y / (2 * sx), 1.0f, (hd - hu) * size_.y / (2 * sz)));
      v.uv = {static_cast<float>(x) / static_cast<float>(n - 1),
              static_cast<float>(z) / static_cast<float>(n - 1)};
      glm::vec4 w =
          glm::max(i < weights_.size() ? weights_[i] : glm::vec4(1, 0, 0, 0), glm::vec4(0.0f));
      float sum = w.x + w.y + w.z + w.w;
      v.color = sum > 0.0f ? w / sum : glm::vec4(1, 0, 0, 0);
    }
  d.indices.reserve(static_cast<size_t>(n - 1) * static_cast<size_t>(n - 1) * 6);
  patches_.clear();
  for (int pz = 0; pz < n - 1; pz += kPatchCells)
    for (int px = 0; px < n - 1; px += kPatchCells) {
      SubMesh sub{static_cast<uint32_t>(d.indices.size()), 0};
      glm::vec3 lo(INFINITY), hi(-INFINITY);
      for (int z = pz; z < std::min(pz + kPatchCells, n - 1); ++z)
        for (int x = px; x < std::min(px + kPatchCells, n - 1); ++x) {
          uint32_t a = static_cast<uint32_t>(z * n + x), b = a + 1;
          uint32_t c = a + static_cast<uint32_t>(n), e = c + 1;
          // Counter-clockwise seen from above (x right, z up the page), split
          // along b-c like the physics heightfield and height_at().
          d.indices.insert(d.indices.end(), {a, b, c, b, e, c});
          for (uint32_t i : {a, b, c, e}) {
            lo = glm::min(lo, d.vertices[i].position);
            hi = glm::max(hi, d.vertices[i].position);
          }
        }
      sub.index_count = static_cast<uint32_t>(d.indices.size()) - sub.first_index;
      d.submeshes.push_back(sub);
      patches_.push_back({(lo + hi) * 0.5f, glm::length(hi - lo) * 0.5f});
    }
  if (mesh_)
    mesh_->set_data(std::move(d));
  else
    mesh_ = Mesh::create(std::move(d));
  mesh_version_ = ground_version_;
  return mesh_;
}

}  // namespace eng
