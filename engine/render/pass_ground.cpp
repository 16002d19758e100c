#include <epoxy/gl.h>

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/render/renderer_impl.h"
#include "engine/render/terrain_lod.h"
#include "engine/render/texture.h"

namespace eng {

using namespace render;

// The ground, drawn before the opaque objects standing on it: its pixels
// are the frame's dearest but its triangles few, so a software rasterizer
// shades it on its workers while the objects' many triangles are binned
// (which costs the ground the few pixels the objects then cover).
void Renderer::Impl::draw_grounds(const CameraView& v, FrameStats& stats) {
  // Where the ground and something laid on it meet at the same depth (a
  // road), the thing drawn after it at GL_LEQUAL shows.
  glDepthFunc(GL_LESS);
  for (const Terrain* t : v.grounds) {
    const Mesh& mesh = *t->mesh();
    upload(mesh);
    set_state(0, true, true);
    uint32_t layers = static_cast<uint32_t>(std::clamp<size_t>(t->layers().size(), 1, 4));
    const uint32_t key = kTerrainSurface | (layers << kLayerShift);
    std::array<glm::vec4, 4> st{};
    for (uint32_t i = 0; i < layers; ++i) {
      const TerrainLayer* layer = i < t->layers().size() ? &t->layers()[i] : nullptr;
      const Texture* tex = layer && layer->texture ? layer->texture.get() : nullptr;
      bind_texture(2 + static_cast<int>(i), tex, *white);
      // A layer asking for crisp or unrepeated texels keeps its own filtering.
      glBindSampler(2 + i, !tex || (tex->smooth && tex->repeat && !tex->is_render_texture())
                               ? ground_sampler
                               : 0);
      glm::vec2 tile = layer ? layer->tile_size : Terrain::kDefaultTileSize;
      glm::vec2 off = layer ? layer->tile_offset : glm::vec2(0.0f);
      st[i] = {1.0f / tile.x, 1.0f / tile.y, off.x / tile.x, off.y / tile.y};
    }
    glm::mat4 origin = glm::translate(glm::mat4(1.0f), t->transform().position());
    InstanceData at{origin, glm::vec4(1.0f)};
    glBindBuffer(GL_ARRAY_BUFFER, instance_vbo);
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(stream.size() * sizeof(InstanceData)),
                    sizeof at, &at);
    glBindVertexArray(mesh.vao.get());
    point_instances(stream.size());
    // The patches in view, nearest first, in one call, each at the level
    // its distance allows.
    const auto& patches = t->patches();
    glm::vec3 o = t->transform().position();
    choose_patch_levels(*t, v.eye - o, v.metres_per_pixel, v.perspective, patch_levels);
    auto& order = patch_order;
    order.clear();
    for (size_t p = 0; p < patches.size(); ++p) {
      const Terrain::Patch& patch = patches[p];
      if (!v.frustum.sees(o + patch.center, patch.radius)) continue;
      order.emplace_back(glm::length(o + patch.center - v.eye) - patch.radius, static_cast<int>(p));
    }
    if (order.empty()) continue;
    std::sort(order.begin(), order.end());
    // The patches within the shadows' reach in one call that looks them
    // up, the rest in one that does not.
    size_t near = 0;
    if (v.shadowing)
      while (near < order.size() && order[near].first < v.shadow_far) ++near;
    // And those a point or spot light may reach in calls of their own.
    auto draw_patches = [&](size_t from, size_t to, uint32_t variant, bool lit) {
      patch_counts.clear();
      patch_offsets.clear();
      for (size_t k = from; k < to; ++k) {
        const Terrain::Patch& patch = patches[static_cast<size_t>(order[k].second)];
        if (v.lights_key && reached_by_lights(o + patch.center, patch.radius) != lit) continue;
        patch_ranges.clear();
        eng::patch_ranges(*t, order[k].second, patch_levels, patch_ranges);
        for (SubMesh sub : patch_ranges) {
          patch_counts.push_back(static_cast<GLsizei>(sub.index_count));
          patch_offsets.push_back(reinterpret_cast<const void*>(
              static_cast<uintptr_t>(sub.first_index) * sizeof(uint32_t)));
          stats.triangles += static_cast<long long>(sub.index_count / 3);
        }
      }
      if (patch_counts.empty()) return;
      const SurfaceProgram& sp = use_surface(variant | (lit ? v.lights_key : 0u));
      glUniform4f(sp.color, 1, 1, 1, 1);
      glUniform1f(sp.gloss, 0.0f);
      glUniform3fv(sp.terrain_origin, 1, glm::value_ptr(t->transform().position()));
      glUniform4fv(sp.layer_st, 4, glm::value_ptr(st[0]));
      glMultiDrawElements(GL_TRIANGLES, patch_counts.data(), GL_UNSIGNED_INT, patch_offsets.data(),
                          static_cast<GLsizei>(patch_counts.size()));
      ++stats.draw_calls;
    };
    for (bool lit : {false, true}) {
      if (lit && !v.lights_key) break;
      draw_patches(0, near, key | v.shadows_key, lit);
      draw_patches(near, order.size(), key, lit);
    }
  }
  glDepthFunc(GL_LEQUAL);
}

}  // namespace eng
