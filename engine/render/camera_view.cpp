/*
 * Prepares one camera's view of the scene for drawing. The steps share a CameraView and the
 * renderer's own members: begin_camera binds and clears the target and works out matrices, sun and
 * fog, choose_lights puts the nearest lamps into frame, and gather_items culls and sorts what the
 * camera sees into items. upload_frame then sends items and frame to the GPU, and end_camera puts
 * the GL state back. choose_lights has to run before gather_items, which tests objects against the
 * chosen lamps, and upload_frame after both. The object lists must already be filled by gather.
 */
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/render/instances.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer_impl.h"
#include "engine/render/terrain_lod.h"
#include "engine/render/texture.h"

namespace eng {

using namespace render;

namespace {

// Passes draw in rising order: 0 opaque, 1 transparent, 2 additive. A missing material counts as
// opaque, and so does every shading mode not named here.
int pass_of(const Material* m) {
  if (!m) return 0;
  switch (m->shading) {
    case Shading::Transparent:
      return 1;
    case Shading::Additive:
      return 2;
    default:
      return 0;
  }
}

}  // namespace

// Returns false when the viewport leaves no pixel to draw; v is then only partly filled and the
// camera has to be skipped.
bool Renderer::Impl::begin_camera(Engine& engine, Camera& camera, glm::ivec2 frame_size,
                                  const ShadowSettings& shadows, CameraView& v) {
  v.camera = &camera;
  // Target and viewport.
  glm::ivec2 target_size = frame_size;
  if (camera.target) {
    glBindFramebuffer(GL_FRAMEBUFFER, target_fbo(*camera.target));
    target_size = {camera.target->width(), camera.target->height()};
  } else {
    glBindFramebuffer(GL_FRAMEBUFFER, frame_fbo);
  }
  glm::vec4 vp = glm::clamp(camera.viewport, glm::vec4(0.0f), glm::vec4(1.0f));
  v.vx = static_cast<int>(std::lround(vp.x * static_cast<float>(target_size.x)));
  v.vy = static_cast<int>(std::lround(vp.y * static_cast<float>(target_size.y)));
  v.vw = std::max(1, static_cast<int>(std::lround(vp.z * static_cast<float>(target_size.x))));
  v.vh = std::max(1, static_cast<int>(std::lround(vp.w * static_cast<float>(target_size.y))));
  // A viewport reaching past the target is cut at its edge: x 0.75 and width 0.5 on 800 pixels
  // give 600 and 400, and the width drops to 200. With x at 1 nothing is left and the camera is
  // refused.
  v.vw = std::min(v.vw, target_size.x - v.vx), v.vh = std::min(v.vh, target_size.y - v.vy);
  if (v.vw <= 0 || v.vh <= 0) return false;
  glViewport(v.vx, v.vy, v.vw, v.vh);
  // glClear ignores the viewport but obeys the scissor, so without this a camera with a small
  // viewport would wipe the whole target.
  glEnable(GL_SCISSOR_TEST);
  glScissor(v.vx, v.vy, v.vw, v.vh);

  float aspect = static_cast<float>(v.vw) / static_cast<float>(v.vh);
  v.view = camera.view_matrix();
  v.proj = camera.projection_matrix(aspect);
  v.view_proj = v.proj * v.view;
  v.eye = camera.transform().position();
  // With an overridden view the transform no longer says where the picture is seen from; the last
  // column of the inverse view matrix does.
  if (camera.view_override) v.eye = glm::vec3(glm::inverse(v.view)[3]);
  v.frustum = Frustum(v.view_proj);
  // The bottom-right entry is 0 in a perspective projection and 1 in an orthographic one.
  v.perspective = v.proj[3][3] == 0.0f;
  // World height of one pixel, at distance 1 for a perspective view and at any distance for an
  // orthographic one. A matrix entry of 0.2 on 500 pixels gives 2 / (0.2 * 500) = 0.02.
  v.metres_per_pixel = 2.0f / (std::abs(v.proj[1][1]) * static_cast<float>(v.vh));

  // The scene's look.
  const Environment* env = nullptr;
  for (Environment* e : engine.find_objects_of_type<Environment>())
    if (e->is_active_and_enabled()) {
      env = e;
      break;
    }
  v.look = env ? env : &default_env_values;
  const Environment& look = *v.look;
  v.sun = sun();
  // Points towards the sun, hence the minus. Without a sun the fixed direction is still a valid
  // unit vector, while the colour below turns black.
  v.sun_dir = v.sun ? -v.sun->transform().forward() : glm::normalize(glm::vec3(0.3f, 0.8f, -0.4f));
  v.sun_color = v.sun ? rgb(v.sun->color) * v.sun->intensity : glm::vec3(0.0f);
  // x carries the fog mode, so all zeros means no fog; 1 is linear, 2 exponential and 3
  // exponential squared.
  v.fog = glm::vec4(0.0f);
  if (look.fog.enabled)
    v.fog = {look.fog.mode == FogMode::Linear        ? 1.0f
             : look.fog.mode == FogMode::Exponential ? 2.0f
                                                     : 3.0f,
             look.fog.density, look.fog.start, look.fog.end};
  // Only what the shadows may reach pays for looking them up.
  v.shadowing = v.sun && shadow_strength > 0.0f;
  // The floor keeps the distance above zero, so the fade range made from it in upload_frame never
  // shrinks to nothing.
  v.shadow_far = std::max(shadows.distance, 0.1f);
  v.shadows_key = shadows.soft ? kShadows | kSoftShadows : kShadows;

  // Clear.
  GLbitfield clear_bits = 0;
  // ClearMode::Nothing matches no branch and leaves clear_bits at 0, so that camera draws over the
  // colour and depth already there.
  if (camera.clear == ClearMode::Color) {
    glClearColor(camera.background.r, camera.background.g, camera.background.b,
                 camera.background.a);
    clear_bits = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT;
  } else if (camera.clear == ClearMode::Sky) {
    // The sky's ground colour, which it keeps below the haze (see the sky pass).
    glClearColor(look.sky.ground.r, look.sky.ground.g, look.sky.ground.b, 1.0f);
    clear_bits = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT;
  } else if (camera.clear == ClearMode::DepthOnly) {
    clear_bits = GL_DEPTH_BUFFER_BIT;
  }
  // glClear leaves the depth buffer alone while depth writes are masked, and an earlier draw may
  // have masked them.
  glDepthMask(GL_TRUE);
  if (clear_bits) glClear(clear_bits);
  return true;
}

// Only what the lamps may reach pays for the per-pixel light loop.
void Renderer::Impl::choose_lights(CameraView& v) {
  FrameUniforms& fu = frame;
  // Sorted by distance to the edge of the lamp's reach, not to the lamp: one 12 m away with range
  // 10 scores 2 and beats one 5 m away with range 1, which scores 4. A negative score means the
  // eye is inside the range.
  std::vector<std::pair<float, Light*>> near;
  for (Light* l : lights)
    if (l->is_active_and_enabled() && l->type != LightType::Directional && l->intensity > 0.0f)
      near.emplace_back(glm::length(l->transform().position() - v.eye) - l->range, l);
  std::sort(near.begin(), near.end(), [](auto& a, auto& b) { return a.first < b.first; });
  int n = static_cast<int>(std::min<size_t>(near.size(), 8));
  // use_surface uploads all eight slots whatever the count, so slots this camera leaves unused are
  // zeroed rather than kept from the last one.
  fu.light_pos = {}, fu.light_color = {}, fu.light_dir = {};
  for (int i = 0; i < n; ++i) {
    Light* l = near[static_cast<size_t>(i)].second;
    // w holds the range, which reached_by_lights reads back as the lamp's radius.
    fu.light_pos[static_cast<size_t>(i)] =
        glm::vec4(l->transform().position(), std::max(l->range, 0.001f));
    fu.light_color[static_cast<size_t>(i)] = glm::vec4(rgb(l->color) * l->intensity, 1.0f);
    // w holds the cosine of half the cone angle: a 60 degree spot gives cos 30, about 0.866. No
    // cosine goes below -1, so -2 marks a lamp without a cone.
    fu.light_dir[static_cast<size_t>(i)] =
        glm::vec4(l->transform().forward(),
                  l->type == LightType::Spot
                      ? std::cos(glm::radians(std::clamp(l->spot_angle, 1.0f, 179.0f) * 0.5f))
                      : -2.0f);
  }
  fu.light_count = n;
  v.lights_key = fu.light_count > 0 ? kPointLights : 0u;
}

// Tests an object's bounding sphere against the lamps picked by choose_lights, not against all
// lamps in the scene. With no lamp chosen the answer is false.
bool Renderer::Impl::reached_by_lights(glm::vec3 centre, float radius) const {
  for (int i = 0; i < frame.light_count; ++i) {
    const glm::vec4& l = frame.light_pos[static_cast<size_t>(i)];
    if (glm::length(centre - glm::vec3(l)) < radius + l.w) return true;
  }
  return false;
}

// Fills items with one entry per visible submesh and v.grounds with the visible layers' terrains,
// then orders items for drawing.
void Renderer::Impl::gather_items(CameraView& v, FrameStats& stats) {
  const Camera& camera = *v.camera;
  const glm::vec3 eye = v.eye;
  items.clear();
  v.grounds.clear();
  // Opaque meshes far enough that a coarser level's cells span under
  // kLodPixels pixels draw that level; a zoomed view (a scope) sees far
  // things big and keeps their detail.
  auto lod_for = [&](const Mesh& mesh, int submesh, float scale, float dist) {
    if (!mesh.levels_of_detail || mesh.submesh(submesh).index_count < kLodMinIndices) return 0;
    // In perspective a pixel covers more the farther away it is: 0.002 m at distance 1 becomes 0.1
    // m at 50 m. The loop tries the coarsest level first, so the first match is the cheapest one
    // allowed.
    float pixel = v.metres_per_pixel * (v.perspective ? dist : 1.0f);
    for (int level = Mesh::kLodLevels - 1; level > 0; --level)
      if (mesh.lod_cell(level) * scale < kLodPixels * pixel) return level;
    return 0;
  };
  auto add = [&](const Mesh& mesh, const std::vector<std::shared_ptr<Material>>& mats,
                 const glm::mat4& m, glm::vec4 tint, glm::vec3 center, float scale, bool receive) {
    float dist = glm::length(center - eye);
    // The nearest point of the bounding sphere decides: a centre 105 m away with radius 10 still
    // receives shadows that end at 100 m, since 95 is less.
    receive = receive && v.shadowing && dist - mesh.bounds_radius() * scale < v.shadow_far;
    const bool lit = reached_by_lights(center, mesh.bounds_radius() * scale);
    for (int s = 0; s < mesh.submesh_count(); ++s) {
      // Submeshes beyond the material list reuse its last entry: three submeshes with two
      // materials take 0, 1 and 1.
      Material* mat =
          mats.empty() ? nullptr : mats[std::min(static_cast<size_t>(s), mats.size() - 1)].get();
      int pass = pass_of(mat);
      items.push_back({&mesh,
                       mat,
                       s,
                       pass == 0 ? lod_for(mesh, s, scale, dist) : 0,
                       pass,
                       receive,
                       lit,
                       dist,
                       {m, tint}});
    }
  };
  for (MeshRenderer* r : renderers) {
    if (!r->is_active_and_enabled() || !r->mesh || r->shadows == ShadowMode::ShadowsOnly) continue;
    if (!camera.sees_layer(r->game_object().layer())) continue;
    const glm::mat4& m = r->transform().local_to_world();
    glm::vec3 c = glm::vec3(m * glm::vec4(r->mesh->bounds_center(), 1.0f));
    if (!v.frustum.sees(c, r->mesh->bounds_radius() * max_scale(m))) {
      ++stats.culled;
      continue;
    }
    // Called only for renderers that passed the frustum test, so a culled one never triggers the
    // hook.
    if (camera.before_draw) camera.before_draw(*v.camera, *r);
    // The hook may have disabled the renderer or taken its mesh away, so both are checked again.
    if (!r->is_active_and_enabled() || !r->mesh) continue;
    add(*r->mesh, r->shared_materials(), m, glm::vec4(1.0f), c, max_scale(m), r->receive_shadows);
    ++stats.instances;
  }
  for (MeshInstances* set : instance_sets) {
    if (!set->is_active_and_enabled() || !set->mesh ||
        !camera.sees_layer(set->game_object().layer()))
      continue;
    const glm::mat4& base = set->transform().local_to_world();
    float r0 = set->mesh->bounds_radius();
    glm::vec4 c0(set->mesh->bounds_center(), 1.0f);
    for (const glm::mat4& pose : set->poses()) {
      glm::mat4 m = base * pose;
      glm::vec3 c(m * c0);
      // A cull_distance of zero or less means no limit.
      if ((set->cull_distance > 0.0f && glm::length(c - eye) > set->cull_distance) ||
          !v.frustum.sees(c, r0 * max_scale(m))) {
        ++stats.culled;
        continue;
      }
      add(*set->mesh, set->materials, m, glm::vec4(1.0f), c, max_scale(m), set->receive_shadows);
      ++stats.instances;
    }
  }
  for (Terrain* t : terrains) {
    if (!t->is_active_and_enabled() || !camera.sees_layer(t->game_object().layer())) continue;
    // The ground itself is listed without a frustum test; only the things placed on it are culled
    // below.
    v.grounds.push_back(t);
    TerrainCache& tc = cache_for(*t);
    for (auto& s : tc.sets) {
      const float reach = s.distance > 0.0f ? s.distance : INFINITY, d2 = reach * reach;
      for (const auto& cell : s.cells) {
        glm::vec3 cc(cell.sphere);
        // Rejects a whole cell by its bounding sphere, so its instances are counted as culled
        // without being visited.
        if (glm::length(cc - eye) - cell.sphere.w > reach || !v.frustum.sees(cc, cell.sphere.w)) {
          stats.culled += static_cast<int>(cell.end - cell.begin);
          continue;
        }
        for (size_t i = cell.begin; i < cell.end; ++i) {
          glm::vec3 c(s.spheres[i]);
          glm::vec3 dv = c - eye;
          if (glm::dot(dv, dv) > d2 || !v.frustum.sees(c, s.spheres[i].w)) {
            ++stats.culled;
            continue;
          }
          // The scale is recovered from the stored sphere: radius 3 around a mesh of radius 1.5
          // gives 2. The floor avoids dividing by zero for a mesh with no extent.
          float scale = s.spheres[i].w / std::max(s.mesh->bounds_radius(), 1e-6f);
          if (s.grass) {
            // Distant grass fades in two ways: the height factor shrinks each blade, and the rank
            // decides which blades are dropped altogether.
            float d = std::sqrt(glm::dot(dv, dv)), h = DetailFade::height(d, s.distance);
            if (h <= 0.0f || !DetailFade::keep(s.ranks[i], d, s.distance)) {
              ++stats.culled;
              continue;
            }
            glm::mat4 m = s.instances[i].model;
            // Scales the model matrix's Y column only, so the blade gets shorter without getting
            // thinner or moving its origin.
            m[1] *= h;
            add(*s.mesh, s.materials, m, s.instances[i].tint, c, scale, true);
            ++stats.instances;
            continue;
          }
          bool far = s.far_mesh && glm::dot(dv, dv) > s.far_distance * s.far_distance;
          add(far ? *s.far_mesh : *s.mesh, s.materials, s.instances[i].model, s.instances[i].tint,
              c, scale, true);
          ++stats.instances;
        }
      }
    }
  }

  // Opaque front to back by batch, then blended back to front.
  std::sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
    if (a.pass != b.pass) return a.pass < b.pass;
    // The comparisons up to lit bring items that can share a draw call next to each other.
    // Distance comes last, so within such a run the nearest item is first, which the batch sort
    // below relies on.
    if (a.pass == 0) {
      if (a.queue() != b.queue()) return a.queue() < b.queue();
      if (a.mesh != b.mesh) return a.mesh < b.mesh;
      if (a.material != b.material) return a.material < b.material;
      if (a.submesh != b.submesh) return a.submesh < b.submesh;
      if (a.lod != b.lod) return a.lod < b.lod;
      if (a.receive != b.receive) return a.receive;
      if (a.lit != b.lit) return a.lit;
      return a.distance < b.distance;
    }
    return a.distance > b.distance;
  });
  // Then the opaque batches nearest first, by their nearest member: the
  // near ones cover the most pixels, so the depth test spares more behind
  // them, and a software rasterizer shades them while the far ones are
  // still being binned.
  batches.clear();
  // Declared outside the loop because it ends up at the first blended item, where the tail copied
  // below begins.
  size_t i = 0;
  for (; i < items.size() && items[i].pass == 0;) {
    size_t j = i + 1;
    while (j < items.size() && items[j].batches_with(items[i])) ++j;
    batches.push_back({i, j});
    i = j;
  }
  std::stable_sort(batches.begin(), batches.end(), [&](const auto& a, const auto& b) {
    const DrawItem &x = items[a.begin], &y = items[b.begin];
    if (x.queue() != y.queue()) return x.queue() < y.queue();
    return x.distance < y.distance;
  });
  batched.clear();
  for (const auto& b : batches)
    batched.insert(batched.end(), items.begin() + b.begin, items.begin() + b.end);
  // Blended items keep their far-to-near order; regrouping them would blend them wrongly.
  batched.insert(batched.end(), items.begin() + i, items.end());
  items.swap(batched);
}

void Renderer::Impl::upload_frame(const CameraView& v) {
  // The stream follows the order of items, so an item's index is also its instance index in the
  // buffer.
  stream.resize(items.size());
  for (size_t i = 0; i < items.size(); ++i) stream[i] = items[i].data;
  glBindBuffer(GL_ARRAY_BUFFER, instance_vbo);
  size_t bytes = std::max<size_t>(stream.size() + 1, 1) * sizeof(InstanceData);
  // Grows at least twofold to avoid resizing often: from 1000 bytes, a need of 1100 gives 2000 and
  // a need of 2500 gives 2500.
  if (bytes > instance_capacity) instance_capacity = std::max(bytes, instance_capacity * 2);
  // Passing null asks for fresh storage, so the driver need not wait for earlier draws that still
  // read the old contents.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instance_capacity), nullptr,
               GL_STREAM_DRAW);
  // The last slot is an identity pose for the terrain.
  InstanceData identity{glm::mat4(1.0f), glm::vec4(1.0f)};
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(stream.size() * sizeof(InstanceData)),
                  stream.data());
  glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(stream.size() * sizeof(InstanceData)),
                  sizeof identity, &identity);

  // Frame-wide uniforms, taken by each surface program on its first draw.
  FrameUniforms& fu = frame;
  const Environment& look = *v.look;
  // A new serial makes each program reload its frame uniforms in use_surface the next time it is
  // used.
  ++fu.serial;
  fu.view_proj = v.view_proj;
  fu.time = static_cast<float>(time);
  fu.eye = v.eye;
  fu.sun_dir = v.sun_dir;
  fu.sun_color = v.sun_color;
  fu.ambient_sky = rgb(look.ambient_sky);
  fu.ambient_ground = rgb(look.ambient_ground);
  fu.fog = v.fog;
  fu.fog_color = rgb(look.fog.color);
  // The sun's shadows, for the variants that receive them; they fade out
  // over the last fifth of their distance.
  fu.shadow_vp = shadow_view.view_proj;
  // z and w are where the fade starts and ends: with a distance of 50 the shadows weaken from 40
  // and are gone at 50.
  fu.shadow = {shadow_strength, shadow_view.texel * 1.5f, v.shadow_far * 0.8f, v.shadow_far};
  fu.shadow_texel = 1.0f / static_cast<float>(std::max(shadow_pass->resolution(), 1));
  // Bound whatever the programs cached: the map's unit is nobody else's, but
  // the shadow pass leaves it empty while it draws.
  glActiveTexture(GL_TEXTURE0 + kShadowUnit);
  glBindTexture(GL_TEXTURE_2D, v.shadowing ? shadow_pass->texture() : 0);
  // Other passes may have bound programs or changed state directly, so the cached values are
  // forgotten and set again on the next draw.
  current_program = 0;
  state = {};

  glEnable(GL_DEPTH_TEST);
  // Less-or-equal lets a surface drawn at exactly the stored depth still pass.
  glDepthFunc(GL_LEQUAL);
  glFrontFace(v.camera->invert_culling ? GL_CW : GL_CCW);
  glCullFace(GL_BACK);
}

// Undoes what would leak into later work: a scissor left on would also clip later clears and
// framebuffer blits.
void Renderer::Impl::end_camera(const CameraView& v) {
  current_program = 0;
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glDisable(GL_SCISSOR_TEST);
  glBindVertexArray(0);
  if (const auto& target = v.camera->target) {
    // Mipmaps for the texture just drawn.
    glActiveTexture(GL_TEXTURE0 + kUploadUnit);
    glBindTexture(GL_TEXTURE_2D, target->gpu.get());
    glGenerateMipmap(GL_TEXTURE_2D);
    // Only now do the smaller levels exist; upload sets a plain linear filter, since sampling
    // missing mipmaps would make the texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  }
}

}  // namespace eng
