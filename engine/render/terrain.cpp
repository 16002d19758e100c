/*
 * Holds a square grid of heights with layer weights, answers height and normal queries from it and
 * turns it into a mesh of patches. The setters clean their input and raise ground_version_; mesh()
 * compares that number with the one it last built for and rebuilds only when they differ. A build
 * lays down the shared vertices and the full-detail patches, then the coarser levels with their
 * errors, and last the skirts, whose depth depends on the worst of those errors. Cells are split
 * along the same diagonal in queries, mesh and error measure, and a change to one must be made in
 * all.
 */
#include "engine/render/terrain.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace eng {

// Heights are fractions of size.y, row by row along x. A list of the wrong length is padded with 0
// or cut, and values that are not finite become 0. A width or depth that is not positive and
// finite becomes 1, which keeps later divisions by it valid; a negative size.y gives flat ground.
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
  // Weights survive a new set of heights on an equal grid. On another grid size they no longer
  // line up, so the ground goes back to the first layer alone.
  if (weights_.size() != want) weights_.assign(want, glm::vec4(1, 0, 0, 0));
  ++ground_version_;
}

// Clamps to the grid, so a neighbour asked for beyond the border is the border sample itself. The
// normals in mesh() count on this.
float Terrain::sample(int x, int z) const {
  x = std::clamp(x, 0, resolution_ - 1);
  z = std::clamp(z, 0, resolution_ - 1);
  return heights_[static_cast<size_t>(z) * static_cast<size_t>(resolution_) +
                  static_cast<size_t>(x)];
}

// Takes metres from the terrain's own corner and returns metres. Points outside get the height of
// the nearest border point, and coordinates that are not finite give 0.
float Terrain::height_at(float x, float z) const {
  if (!std::isfinite(x) || !std::isfinite(z)) return 0.0f;
  float gx = std::clamp(x / size_.x, 0.0f, 1.0f) * static_cast<float>(resolution_ - 1);
  float gz = std::clamp(z / size_.z, 0.0f, 1.0f) * static_cast<float>(resolution_ - 1);
  // Stops one short of the last sample so that x0 + 1 exists. On 11 samples over 100 m, x = 37
  // gives gx = 3.7, cell 3 and fx = 0.7; x = 100 gives cell 9 with fx = 1, not a cell 10.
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

// Slopes come from the heights one grid cell to either side. On a grid sample this is the same sum
// as the vertex normal in mesh(), up to rounding.
glm::vec3 Terrain::normal_at(float x, float z) const {
  float dx = size_.x / static_cast<float>(resolution_ - 1);
  float dz = size_.z / static_cast<float>(resolution_ - 1);
  float hl = height_at(x - dx, z), hr = height_at(x + dx, z);
  float hd = height_at(x, z - dz), hu = height_at(x, z + dz);
  return glm::normalize(glm::vec3((hl - hr) / (2 * dx), 1.0f, (hd - hu) / (2 * dz)));
}

// Takes only the terrain's position into account, not a rotation or scale. Beyond the borders it
// goes on with the border height.
float Terrain::world_height(glm::vec3 world) const {
  glm::vec3 origin = transform().position();
  return origin.y + height_at(world.x - origin.x, world.z - origin.z);
}

void Terrain::set_layers(std::vector<TerrainLayer> layers) {
  for (size_t i = 0; i < layers.size(); ++i) {
    glm::vec2& t = layers[i].tile_size;
    // Written as "not greater" so that NaN is caught too, along with zero and negative sizes.
    if (!(t.x > 0.0f) || !(t.y > 0.0f) || !std::isfinite(t.x) || !std::isfinite(t.y))
      t = kDefaultTileSize;
  }
  layers_ = std::move(layers);
  ++ground_version_;
}

// Checked against the present grid, so heights of a new resolution must be set first; setting them
// later would reset these weights. The values are stored as given, and mesh() brings them to a sum
// of 1.
void Terrain::set_layer_weights(std::vector<glm::vec4> weights) {
  size_t want = static_cast<size_t>(resolution_) * static_cast<size_t>(resolution_);
  if (weights.size() != want) {
    log::warn("Terrain: {} layer weights for {} samples; padded or cut", weights.size(), want);
    weights.resize(want, glm::vec4(1, 0, 0, 0));
  }
  weights_ = std::move(weights);
  ++ground_version_;
}

// Also rebuilds patches_, whose index ranges refer to the mesh made in the same run. The result is
// a reference to the member, so a caller that wants to keep the mesh should copy the pointer.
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
      // The vertex colour carries the layer weights: negatives are cut to 0 and the rest divided
      // by their sum, so (2, 1, 1, 0) becomes (0.5, 0.25, 0.25, 0). Where nothing is left the
      // first layer takes all.
      glm::vec4 w =
          glm::max(i < weights_.size() ? weights_[i] : glm::vec4(1, 0, 0, 0), glm::vec4(0.0f));
      float sum = w.x + w.y + w.z + w.w;
      v.color = sum > 0.0f ? w / sum : glm::vec4(1, 0, 0, 0);
    }
  d.indices.reserve(static_cast<size_t>(n - 1) * static_cast<size_t>(n - 1) * 6);
  patches_.clear();
  // The n - 1 cells divided by the patch size, rounded up. If a patch were 32 cells wide, 129
  // samples would make 4 columns and 130 would make 5, the last one cell wide.
  const int columns = (n - 2) / kPatchCells + 1;
  // A cell from grid corner (x0, z0) to (x1, z1), split like the physics'.
  auto cell = [&](std::vector<uint32_t>& out, int x0, int z0, int x1, int z1) {
    uint32_t a = static_cast<uint32_t>(z0 * n + x0), b = static_cast<uint32_t>(z0 * n + x1);
    uint32_t c = static_cast<uint32_t>(z1 * n + x0), e = static_cast<uint32_t>(z1 * n + x1);
    // Counter-clockwise seen from above (x right, z up the page), split
    // along b-c like the physics heightfield and height_at().
    out.insert(out.end(), {a, b, c, b, e, c});
  };
  for (int pz = 0; pz < n - 1; pz += kPatchCells)
    for (int px = 0; px < n - 1; px += kPatchCells) {
      SubMesh sub{static_cast<uint32_t>(d.indices.size()), 0};
      glm::vec3 lo(INFINITY), hi(-INFINITY);
      int ex = std::min(px + kPatchCells, n - 1), ez = std::min(pz + kPatchCells, n - 1);
      for (int z = pz; z < ez; ++z)
        for (int x = px; x < ex; ++x) cell(d.indices, x, z, x + 1, z + 1);
      // Runs to the far edge inclusive, since the patch's last triangles reach those vertices
      // although the next patch uses them too.
      for (int z = pz; z <= ez; ++z)
        for (int x = px; x <= ex; ++x) {
          lo = glm::min(lo, d.vertices[static_cast<size_t>(z * n + x)].position);
          hi = glm::max(hi, d.vertices[static_cast<size_t>(z * n + x)].position);
        }
      sub.index_count = static_cast<uint32_t>(d.indices.size()) - sub.first_index;
      // Just the full-detail ranges become submeshes. Coarser surfaces and skirts sit later in the
      // same index buffer and are reached through patches_.
      d.submeshes.push_back(sub);
      Patch patch{(lo + hi) * 0.5f, glm::length(hi - lo) * 0.5f, {}, {}};
      int col = px / kPatchCells, row = pz / kPatchCells, rows = columns;
      int here = row * columns + col;
      // In the order -x, +x, -z, +z, which the skirt loop's edge number follows; -1 marks the
      // terrain's border.
      patch.neighbours = {col > 0 ? here - 1 : -1, col + 1 < columns ? here + 1 : -1,
                          row > 0 ? here - columns : -1, row + 1 < rows ? here + columns : -1};
      patch.levels[0].surface = sub;
      patches_.push_back(patch);
    }

  // Coarser levels: every step-th sample of the patch and its far edges.
  auto samples = [](int from, int to, int step) {
    std::vector<int> v;
    for (int i = from; i < to; i += step) v.push_back(i);
    v.push_back(to);
    return v;
  };
  // One list per patch and level. The slot for level 0 stays empty, as that surface is already in
  // the index buffer.
  std::vector<std::vector<uint32_t>> surfaces(patches_.size() * kPatchLevels);
  float worst = 0.0f;
  for (size_t p = 0; p < patches_.size(); ++p) {
    int px = static_cast<int>(p % static_cast<size_t>(columns)) * kPatchCells;
    int pz = static_cast<int>(p / static_cast<size_t>(columns)) * kPatchCells;
    int ex = std::min(px + kPatchCells, n - 1), ez = std::min(pz + kPatchCells, n - 1);
    for (int level = 1; level < kPatchLevels; ++level) {
      std::vector<int> xs = samples(px, ex, 1 << level), zs = samples(pz, ez, 1 << level);
      auto& out = surfaces[p * kPatchLevels + static_cast<size_t>(level)];
      // The largest height difference in metres between the real samples and the coarse triangles
      // over them. Four corners at 0 with a sample of 3 m between them make an error of 3.
      float error = 0.0f;
      for (size_t j = 0; j + 1 < zs.size(); ++j)
        for (size_t i = 0; i + 1 < xs.size(); ++i) {
          int x0 = xs[i], x1 = xs[i + 1], z0 = zs[j], z1 = zs[j + 1];
          cell(out, x0, z0, x1, z1);
          float h00 = d.vertices[static_cast<size_t>(z0 * n + x0)].position.y;
          float h10 = d.vertices[static_cast<size_t>(z0 * n + x1)].position.y;
          float h01 = d.vertices[static_cast<size_t>(z1 * n + x0)].position.y;
          float h11 = d.vertices[static_cast<size_t>(z1 * n + x1)].position.y;
          for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) {
              float fx = static_cast<float>(x - x0) / static_cast<float>(x1 - x0);
              float fz = static_cast<float>(z - z0) / static_cast<float>(z1 - z0);
              // The same two planes as in height_at(), stretched over the larger cell.
              float coarse = fx + fz <= 1.0f
                                 ? h00 + (h10 - h00) * fx + (h01 - h00) * fz
                                 : h11 + (h01 - h11) * (1.0f - fx) + (h10 - h11) * (1.0f - fz);
              error = std::max(
                  error, std::abs(d.vertices[static_cast<size_t>(z * n + x)].position.y - coarse));
            }
        }
      patches_[p].levels[static_cast<size_t>(level)].error = error;
      worst = std::max(worst, error);
    }
  }
  for (size_t p = 0; p < patches_.size(); ++p)
    for (int level = 1; level < kPatchLevels; ++level) {
      auto& src = surfaces[p * kPatchLevels + static_cast<size_t>(level)];
      patches_[p].levels[static_cast<size_t>(level)].surface = {
          static_cast<uint32_t>(d.indices.size()), static_cast<uint32_t>(src.size())};
      d.indices.insert(d.indices.end(), src.begin(), src.end());
    }
  // Skirts: deep enough to cover the gap between two levels, each off the
  // true surface by its error.
  const float depth = 2.0f * worst + 0.05f * std::max(sx, sz);
  // Maps a surface vertex to its lowered copy, so that levels and adjoining patches share one
  // copy. It covers the grid vertices alone, which are the ones the skirts hang from.
  std::vector<uint32_t> lowered(count, UINT32_MAX);
  auto below = [&](uint32_t top) {
    if (lowered[top] == UINT32_MAX) {
      // A copy, not a reference, because the push_back below may move the vertices. The normal, uv
      // and colour stay as above, so the skirt is shaded like the edge it hangs from.
      MeshVertex v = d.vertices[top];
      v.position.y -= depth;
      lowered[top] = static_cast<uint32_t>(d.vertices.size());
      d.vertices.push_back(v);
    }
    return lowered[top];
  };
  for (size_t p = 0; p < patches_.size(); ++p) {
    int px = static_cast<int>(p % static_cast<size_t>(columns)) * kPatchCells;
    int pz = static_cast<int>(p / static_cast<size_t>(columns)) * kPatchCells;
    int ex = std::min(px + kPatchCells, n - 1), ez = std::min(pz + kPatchCells, n - 1);
    glm::vec3 middle = patches_[p].center;
    for (int level = 0; level < kPatchLevels; ++level) {
      std::vector<int> xs = samples(px, ex, 1 << level), zs = samples(pz, ez, 1 << level);
      for (int edge = 0; edge < 4; ++edge) {
        SubMesh& skirt =
            patches_[p].levels[static_cast<size_t>(level)].skirts[static_cast<size_t>(edge)];
        // Set before the border test, so that an edge without a neighbour ends up with an empty
        // range.
        skirt = {static_cast<uint32_t>(d.indices.size()), 0};
        if (patches_[p].neighbours[static_cast<size_t>(edge)] < 0) continue;
        std::vector<uint32_t> tops;
        if (edge < 2)
          for (int z : zs) tops.push_back(static_cast<uint32_t>(z * n + (edge == kWest ? px : ex)));
        else
          for (int x : xs)
            tops.push_back(static_cast<uint32_t>((edge == kSouth ? pz : ez) * n + x));
        for (size_t i = 0; i + 1 < tops.size(); ++i) {
          // below() may add vertices and move the array, so the positions are read after it and by
          // value.
          uint32_t a = tops[i], b = tops[i + 1], c = below(a), e = below(b);
          // Facing out of the patch: counter-clockwise seen from outside,
          // where cross(c - a, b - a) points in our left-handed frame.
          glm::vec3 pa = d.vertices[a].position, pb = d.vertices[b].position,
                    pc = d.vertices[c].position;
          glm::vec3 out = glm::cross(pc - pa, pb - pa);
          glm::vec3 away = (pa + pb) * 0.5f - middle;
          // Compares horizontal directions only. On a -x edge with b further along +z than a, the
          // cross product points to -x, as does away, so the first order is kept; on the +x edge
          // the same order would face inward and is turned round.
          if (glm::dot(glm::vec2(out.x, out.z), glm::vec2(away.x, away.z)) >= 0.0f)
            d.indices.insert(d.indices.end(), {a, b, c, b, e, c});
          else
            d.indices.insert(d.indices.end(), {a, c, b, b, c, e});
        }
        skirt.index_count = static_cast<uint32_t>(d.indices.size()) - skirt.first_index;
      }
    }
  }
  // Refills the existing mesh where there is one, so whoever already holds the pointer gets the
  // new ground as well.
  if (mesh_)
    mesh_->set_data(std::move(d));
  else
    mesh_ = Mesh::create(std::move(d));
  // Recorded once the mesh and patches_ are both complete; until the next change of the ground,
  // calls return at the top.
  mesh_version_ = ground_version_;
  return mesh_;
}

}  // namespace eng
