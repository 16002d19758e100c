#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/render/instances.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer_impl.h"
#include "engine/render/shadows.h"

namespace eng {

using namespace render;

// The sun's shadow map for this frame, fitted to the main camera's view;
// shadow_strength stays 0 when there is none.
void Renderer::Impl::draw_shadows(const Engine& engine, const ShadowSettings& settings,
                                  glm::ivec2 frame, FrameStats& stats) {
  shadow_strength = 0.0f;
  Light* light = sun();
  if (!settings.enabled || !light || !light->shadows || !(light->shadow_strength > 0.0f)) return;
  Camera* cam = Camera::main(engine);
  if (!cam) return;
  glm::vec2 target =
      cam->target ? glm::vec2(cam->target->width(), cam->target->height()) : glm::vec2(frame);
  glm::vec4 vp = glm::clamp(cam->viewport, glm::vec4(0.0f), glm::vec4(1.0f));
  float aspect = vp.w > 0.0f && vp.z > 0.0f ? (vp.z * target.x) / (vp.w * target.y) : 1.0f;
  const glm::mat4 view = cam->view_matrix();
  const glm::vec3 eye(glm::inverse(view)[3]);
  ShadowView fit = fit_shadow_view(view, cam->projection_matrix(aspect),
                                   -light->transform().forward(), settings);
  if (!(fit.radius > 0.0f)) return;
  const Frustum box(fit.view_proj);
  // A caster draws the coarsest level whose cells stay within two texels
  // of the map: its outline is all the map keeps, and the receivers' normal
  // offset (1.5 texels) covers how far the coarser surface may stand out.
  auto lod_for = [&](const Mesh& mesh, const glm::mat4& m) {
    if (!mesh.levels_of_detail) return 0;
    const float scale = max_scale(m);
    for (int level = Mesh::kLodLevels - 1; level > 0; --level)
      if (mesh.lod_cell(level) * scale <= 2.0f * fit.texel) return level;
    return 0;
  };

  // Everything that may throw a shadow into the map, whatever layer it is
  // on; things too far to be drawn cast nothing either.
  auto& casters = shadow_casters;
  casters.clear();
  for (MeshRenderer* r : renderers) {
    if (!r->is_active_and_enabled() || !r->mesh || r->shadows == ShadowMode::Off) continue;
    const glm::mat4& m = r->transform().local_to_world();
    if (!box.sees(glm::vec3(m * glm::vec4(r->mesh->bounds_center(), 1.0f)),
                  r->mesh->bounds_radius() * max_scale(m)))
      continue;
    casters.push_back({r->mesh.get(), &r->shared_materials(), m, lod_for(*r->mesh, m)});
  }
  for (MeshInstances* set : instance_sets) {
    if (!set->is_active_and_enabled() || !set->mesh || !set->cast_shadows) continue;
    const glm::mat4& base = set->transform().local_to_world();
    const glm::vec4 c0(set->mesh->bounds_center(), 1.0f);
    for (const glm::mat4& pose : set->poses()) {
      glm::mat4 m = base * pose;
      glm::vec3 c(m * c0);
      if ((set->cull_distance > 0.0f && glm::length(c - eye) > set->cull_distance) ||
          !box.sees(c, set->mesh->bounds_radius() * max_scale(m)))
        continue;
      casters.push_back({set->mesh.get(), &set->materials, m, lod_for(*set->mesh, m)});
    }
  }
  for (Terrain* t : terrains) {
    if (!t->is_active_and_enabled()) continue;
    for (const auto& s : cache_for(*t).sets) {
      if (s.grass) continue;
      const float reach = s.distance > 0.0f ? s.distance : INFINITY, d2 = reach * reach;
      for (const auto& cell : s.cells) {
        glm::vec3 cc(cell.sphere);
        if (glm::length(cc - eye) - cell.sphere.w > reach || !box.sees(cc, cell.sphere.w)) continue;
        for (size_t i = cell.begin; i < cell.end; ++i) {
          glm::vec3 c(s.spheres[i]);
          glm::vec3 dv = c - eye;
          if (glm::dot(dv, dv) > d2 || !box.sees(c, s.spheres[i].w)) continue;
          bool far = s.far_mesh && glm::dot(dv, dv) > s.far_distance * s.far_distance;
          const Mesh* mesh = far ? s.far_mesh.get() : s.mesh.get();
          casters.push_back(
              {mesh, &s.materials, s.instances[i].model, lod_for(*mesh, s.instances[i].model)});
        }
      }
    }
  }
  // Not bound for sampling while it is drawn into: the software
  // rasterizer would then flush after every draw of the pass.
  glActiveTexture(GL_TEXTURE0 + kShadowUnit);
  glBindTexture(GL_TEXTURE_2D, 0);
  detail::ShadowPassStats drawn =
      shadow_pass->draw(fit, settings.resolution, casters, static_cast<float>(time),
                        [this](const Mesh& m) { upload(m); });
  stats.shadow_casters = drawn.casters;
  stats.shadow_draw_calls = drawn.draw_calls;
  stats.draw_calls += drawn.draw_calls;
  stats.triangles += drawn.triangles;
  shadow_view = fit;
  shadow_strength = std::min(light->shadow_strength, 1.0f);
}

}  // namespace eng
