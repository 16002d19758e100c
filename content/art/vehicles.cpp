/*
 * Cuts single parts out of a whole vehicle mesh and builds small gauge and lamp pieces from boxes
 * and tubes. part_mesh() lifts one part's triangles out and shifts them to its pivot;
 * paint_faces() can then split that result into a painted mesh and a trim mesh. Both renumber
 * vertices the same way, copying a vertex at its first use and reusing it after. The make_
 * functions stand apart from these and share no state.
 */
#include "content/art/vehicles.h"

#include <cmath>
#include <unordered_map>
#include <vector>

#include "content/art/mesh_builder.h"

namespace content::art {

namespace {
int find_part(const eng::MeshData& m, std::string_view name) {
  for (size_t i = 0; i < m.parts.size(); ++i)
    if (m.parts[i].name == name) return static_cast<int>(i);
  return -1;
}
}  // namespace

eng::Vec3 part_pivot(const eng::MeshData& vehicle, std::string_view name) {
  const int i = find_part(vehicle, name);
  return i < 0 ? eng::Vec3(0.0f) : vehicle.parts[static_cast<size_t>(i)].pivot;
}

eng::MeshData part_mesh(const eng::MeshData& vehicle, std::string_view name, Faces faces) {
  eng::MeshData out;
  out.name = std::string(name);
  const int i = find_part(vehicle, name);
  if (i < 0) return out;
  const eng::MeshPart& part = vehicle.parts[static_cast<size_t>(i)];
  std::vector<char> in(vehicle.vertices.size(), 0);
  for (uint32_t v : part.vertices)
    if (v < in.size()) in[v] = 1;
  std::unordered_map<uint32_t, uint32_t> remap;
  for (size_t t = 0; t + 2 < vehicle.indices.size(); t += 3) {
    const uint32_t a = vehicle.indices[t], b = vehicle.indices[t + 1], c = vehicle.indices[t + 2];
    if (a >= in.size() || b >= in.size() || c >= in.size() || !in[a] || !in[b] || !in[c]) continue;
    // The first corner alone decides whether the whole triangle is see-through, so Solid and
    // SeeThrough divide the part with no triangle in both.
    const bool clear = vehicle.vertices[a].color.w < 1.0f;
    if ((faces == Faces::Solid && clear) || (faces == Faces::SeeThrough && !clear)) continue;
    for (uint32_t v : {a, b, c}) {
      // The size is taken before the push below, so it is the index the new vertex is about to
      // get; a vertex met again keeps its first index.
      auto [it, fresh] = remap.try_emplace(v, static_cast<uint32_t>(out.vertices.size()));
      if (fresh) {
        eng::MeshVertex mv = vehicle.vertices[v];
        mv.position -= part.pivot;
        out.vertices.push_back(mv);
      }
      out.indices.push_back(it->second);
    }
  }
  return out;
}

eng::MeshData paint_faces(const eng::MeshData& part, eng::Vec4 paint, eng::Vec4 dark,
                          bool painted) {
  // How far toward `dark` a vertex colour is mixed from `paint` (below 0: not a shade of it).
  auto shade = [&](const Vec4& c) {
    float t = -1.0f;
    for (int k = 0; k < 3; ++k) {
      const float span = paint[k] - dark[k];
      // A channel where the two colours nearly agree would mean dividing by almost nothing, so the
      // first one that differs gives t. With paint 0.8, dark 0.2 and c 0.5, t is 0.3 / 0.6 = 0.5.
      if (std::fabs(span) < 1e-3f) continue;
      t = (paint[k] - c[k]) / span;
      break;
    }
    if (t < -1e-4f || t > 0.75f || std::fabs(c.w - paint.w) > 1e-4f) return -1.0f;
    // t came from one channel; the others must land on the same mix, or the colour is not a shade
    // of the paint.
    for (int k = 0; k < 3; ++k)
      if (std::fabs(paint[k] + (dark[k] - paint[k]) * t - c[k]) > 1e-3f) return -1.0f;
    return std::max(t, 0.0f);
  };
  eng::MeshData out;
  out.name = part.name + (painted ? "_paint" : "_trim");
  std::unordered_map<uint32_t, uint32_t> remap;
  for (size_t t = 0; t + 2 < part.indices.size(); t += 3) {
    const uint32_t a = part.indices[t], b = part.indices[t + 1], c = part.indices[t + 2];
    if (a >= part.vertices.size() || b >= part.vertices.size() || c >= part.vertices.size())
      continue;
    const bool paint_face = shade(part.vertices[a].color) >= 0.0f &&
                            shade(part.vertices[b].color) >= 0.0f &&
                            shade(part.vertices[c].color) >= 0.0f;
    // A triangle is painted only when all three corners are; a mixed one goes whole to the trim,
    // so the two calls never both take it.
    if (paint_face != painted) continue;
    for (uint32_t v : {a, b, c}) {
      auto [it, fresh] = remap.try_emplace(v, static_cast<uint32_t>(out.vertices.size()));
      if (fresh) {
        eng::MeshVertex mv = part.vertices[v];
        // With paint 0.8, a shade of 0.6 is stored as 0.75, and 0.8 * 0.75 gives 0.6 back. A
        // channel with almost no paint gets 1, which avoids dividing by zero.
        if (painted) {
          // Its share of the paint, so the art's own paint gives back the
          // art's colours exactly.
          for (int k = 0; k < 3; ++k)
            mv.color[k] = paint[k] > 1e-3f ? std::min(1.0f, mv.color[k] / paint[k]) : 1.0f;
          mv.color.w = 1.0f;
        }
        out.vertices.push_back(mv);
      }
      out.indices.push_back(it->second);
    }
  }
  return out;
}

eng::MeshData make_gauge_face(float r) {
  MeshBuilder mb("GaugeFace");
  mb.set_color(rgb(0.06f, 0.06f, 0.07f));
  mb.add_tube(Vec3(0.0f, 0.0f, 0.012f), Vec3(0.0f, 0.0f, 0.0f), r * 1.12f, r * 1.12f, 16);  // bezel
  mb.set_color(rgb(0.92f, 0.9f, 0.82f));
  mb.add_tube(Vec3(0.0f, 0.0f, 0.0f), Vec3(0.0f, 0.0f, -0.004f), r, r, 16);
  // Marks round the dial, every 30 degrees of the needle's sweep.
  mb.set_color(rgb(0.1f, 0.1f, 0.1f));
  for (int k = 0; k <= 9; ++k) {
    // k = 0 gives 225 degrees and k = 9 gives -45: ten marks over 270 degrees. At 0 degrees dir is
    // +Y, the way the unturned needle points, so a needle turned by a mark's angle points at it.
    const float a = (225.0f - 30.0f * static_cast<float>(k)) * eng::kDeg2Rad;
    const Vec3 dir(-std::sin(a), std::cos(a), 0.0f);
    mb.add_box(dir * (r * 0.82f) + Vec3(0.0f, 0.0f, -0.006f), Vec3(r * 0.03f, r * 0.03f, 0.002f));
  }
  return mb.finish();
}

eng::MeshData make_gauge_needle(float length) {
  MeshBuilder mb("GaugeNeedle");
  mb.set_color(rgb(0.9f, 0.15f, 0.08f));
  mb.add_box(Vec3(0.0f, length * 0.45f, -0.008f), Vec3(length * 0.04f, length * 0.5f, 0.002f));
  mb.set_color(rgb(0.1f, 0.1f, 0.1f));
  mb.add_tube(Vec3(0.0f, 0.0f, -0.006f), Vec3(0.0f, 0.0f, -0.012f), length * 0.1f, length * 0.1f,
              8);
  return mb.finish();
}

eng::MeshData make_rear_lamp(float width, float height) {
  MeshBuilder mb("RearLamp");
  mb.set_color(rgb(0.08f, 0.08f, 0.08f));
  mb.add_box(Vec3(0.0f, 0.0f, 0.01f), Vec3(width * 0.6f, height * 0.6f, 0.015f));
  mb.set_color(rgb(0.85f, 0.06f, 0.04f));
  mb.add_box(Vec3(0.0f, 0.0f, -0.01f), Vec3(width * 0.5f, height * 0.5f, 0.012f));
  return mb.finish();
}

}  // namespace content::art
