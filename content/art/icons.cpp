/*
 * Rasterises a mesh in software into a small RGBA picture seen from one side. render_side_view
 * fits the mesh's z/y bounds into a square, draws the triangles into depth and colour grids twice
 * as fine as the image, then averages each two by two block into one pixel. The grids live for one
 * call, so calls share no state here. make_animal_icon merely feeds it the mesh of an animal.
 */
#include "content/art/icons.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace content::art {

ImageData render_side_view(const eng::MeshData& mesh, int size) {
  size = std::clamp(size, 8, kMaxIconSize);
  ImageData img;
  img.width = img.height = size;
  img.rgba.assign(static_cast<size_t>(size) * size * 4, 0);
  // The image is already sized and zeroed here, so a mesh without a full triangle yields a valid
  // transparent picture, not an empty one.
  if (mesh.vertices.empty() || mesh.indices.size() < 3) return img;

  // Fit the z/y extent into the square, keeping the aspect, with a margin.
  const eng::Vec3 lo = mesh.bounds_min(), hi = mesh.bounds_max();
  // The tiny floor keeps the division below finite when the mesh is a single point or a line along
  // x. At size 64 the margin is 3.84, so an extent of 2 units gives (64 - 7.68) / 2 = 28.16 pixels
  // a unit.
  const float extent = std::max({hi.z - lo.z, hi.y - lo.y, 1e-6f});
  const float margin = 0.06f * static_cast<float>(size);
  const float scale = (static_cast<float>(size) - 2.0f * margin) / extent;
  const float cx = 0.5f * (lo.z + hi.z), cy = 0.5f * (lo.y + hi.y);
  auto to_px = [&](eng::Vec3 p) {
    return eng::Vec2(0.5f * size + (p.z - cx) * scale, 0.5f * size - (p.y - cy) * scale);
  };

  // Two by two samples a pixel; the nearest face (smallest x: the viewer
  // stands at -X) wins each sample.
  constexpr int kSub = 2;
  const int n = size * kSub;
  std::vector<float> depth(static_cast<size_t>(n) * n, std::numeric_limits<float>::max());
  std::vector<eng::Vec3> colour(static_cast<size_t>(n) * n, eng::Vec3(0.0f));
  const eng::Vec3 light = glm::normalize(eng::Vec3(-0.5f, 1.0f, 0.3f));

  for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    const uint32_t ia = mesh.indices[t], ib = mesh.indices[t + 1], ic = mesh.indices[t + 2];
    if (ia >= mesh.vertices.size() || ib >= mesh.vertices.size() || ic >= mesh.vertices.size())
      continue;
    const auto& va = mesh.vertices[ia];
    const auto& vb = mesh.vertices[ib];
    const auto& vc = mesh.vertices[ic];
    const eng::Vec2 a = to_px(va.position) * float(kSub), b = to_px(vb.position) * float(kSub),
                    c = to_px(vc.position) * float(kSub);
    // Twice the signed area. Its sign is kept and divided out below, so both windings are filled
    // and depth alone settles which face shows.
    const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (std::abs(area) < 1e-12f) continue;
    const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
    const int x1 = std::min(n - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
    const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
    const int y1 = std::min(n - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
    const float shade = 0.65f + 0.35f * std::max(0.0f, glm::dot(va.normal, light));
    const eng::Vec3 col = eng::Vec3(va.color) * shade;
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) {
        const eng::Vec2 p(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
        const float w0 = ((b.x - p.x) * (c.y - p.y) - (b.y - p.y) * (c.x - p.x)) / area;
        const float w1 = ((c.x - p.x) * (a.y - p.y) - (c.y - p.y) * (a.x - p.x)) / area;
        const float w2 = 1.0f - w0 - w1;
        if (w0 < 0.0f || w1 < 0.0f || w2 < 0.0f) continue;
        const float z = w0 * va.position.x + w1 * vb.position.x + w2 * vc.position.x;
        const size_t k = static_cast<size_t>(y) * n + x;
        // Strict comparison: at equal depth, as on a shared edge, the triangle drawn first keeps
        // the sample.
        if (z < depth[k]) {
          depth[k] = z;
          colour[k] = col;
        }
      }
    }
  }

  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      eng::Vec3 sum(0.0f);
      int hits = 0;
      for (int sy = 0; sy < kSub; ++sy)
        for (int sx = 0; sx < kSub; ++sx) {
          const size_t k = static_cast<size_t>(y * kSub + sy) * n + (x * kSub + sx);
          if (depth[k] == std::numeric_limits<float>::max()) continue;
          sum += colour[k];
          ++hits;
        }
      if (hits == 0) continue;
      // Dividing by the hits, not by four, keeps edge colours from darkening; coverage goes to
      // alpha instead, so three hits give 3 * 255 / 4 = 191.
      const eng::Vec3 c = sum / static_cast<float>(hits);
      uint8_t* px = &img.rgba[(static_cast<size_t>(y) * size + x) * 4];
      px[0] = static_cast<uint8_t>(std::lround(eng::clamp01(c.x) * 255.0f));
      px[1] = static_cast<uint8_t>(std::lround(eng::clamp01(c.y) * 255.0f));
      px[2] = static_cast<uint8_t>(std::lround(eng::clamp01(c.z) * 255.0f));
      px[3] = static_cast<uint8_t>(hits * 255 / (kSub * kSub));
    }
  }
  return img;
}

ImageData make_animal_icon(AnimalKind kind, int size) {
  return render_side_view(make_animal(kind, 0), size);
}

}  // namespace content::art
