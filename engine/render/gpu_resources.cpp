/*
 * Keeps the GL objects used for drawing in step with the engine's own data. Textures and meshes
 * are uploaded on demand by comparing version numbers, and a surface program is built the first
 * time its key is asked for. Handles made in another context read as 0, so the same paths recreate
 * textures and meshes after a context change. current_program and state mirror what GL has set, to
 * skip repeated calls; code that goes round them has to reset them, as upload_frame does.
 */
#include <epoxy/gl.h>
#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/gpu_garbage.h"
#include "engine/render/instances.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer_impl.h"
#include "engine/render/shaders.h"
#include "engine/render/texture.h"

namespace eng {

using namespace render;

namespace {

// GLSL wants #version ahead of everything else, so the defines go in after the first line instead
// of at the very start. A source without a line break comes back unchanged.
std::string with_defines(const char* source, const std::string& defines) {
  std::string s(source);
  size_t line = s.find('\n');
  return line == std::string::npos ? s : s.insert(line + 1, defines);
}

}  // namespace

void Renderer::Impl::gather(Engine& engine) {
  renderers = engine.find_objects_of_type<MeshRenderer>();
  instance_sets = engine.find_objects_of_type<MeshInstances>();
  terrains = engine.find_objects_of_type<Terrain>();
  lights = engine.find_objects_of_type<Light>();
  // Caches are matched to terrains by address, so one whose terrain has left the list must go
  // before another terrain can turn up at the same address.
  std::erase_if(terrain_caches, [&](const TerrainCache& c) {
    return std::find(terrains.begin(), terrains.end(), c.terrain) == terrains.end();
  });
}

// The brightest directional light.
Light* Renderer::Impl::sun() const {
  // Stays null when no directional light is active. On equal intensity the earlier light in the
  // list wins, because the comparison is strict.
  Light* best = nullptr;
  for (Light* l : lights)
    if (l->is_active_and_enabled() && l->type == LightType::Directional &&
        (!best || l->intensity > best->intensity))
      best = l;
  return best;
}

// Each distinct set of key bits gets its own program, built once and then returned from the map.
// The bits become defines, so a feature that is off costs nothing in the shader.
SurfaceProgram& Renderer::Impl::surface(uint32_t key) {
  auto [it, fresh] = surfaces.try_emplace(key);
  SurfaceProgram& s = it->second;
  if (!fresh) return s;
  std::string defines;
  // Three bits hold the terrain's layer count, clamped to what the shader can take: 0 becomes 1
  // and 6 becomes 4.
  if (key & kTerrainSurface)
    defines += fmt::format("#define TERRAIN 1\n#define LAYERS {}\n",
                           std::clamp((key >> kLayerShift) & 7u, 1u, 4u));
  if (key & kUnlit) defines += "#define UNLIT 1\n";
  if (key & kMainTexture) defines += "#define MAIN_TEX 1\n";
  if (key & kEmission) defines += "#define EMISSION 1\n";
  if (key & kAlphaTest) defines += "#define ALPHA_TEST 1\n";
  if (key & kGloss) defines += "#define GLOSS 1\n";
  if (key & kPointLights) defines += "#define LIGHTS 1\n";
  if (key & kWind) defines += "#define WIND 1\n";
  if (key & kVertexShaded) defines += "#define VERTEX_SHADED 1\n";
  if (key & kShadows) defines += "#define SHADOWS 1\n";
  if (key & kAdditive) defines += "#define ADDITIVE 1\n";
  if (key & kSoftShadows) defines += "#define SOFT_SHADOWS 1\n";
  s.id = link(with_defines(shaders::kSurfaceVertex, defines).c_str(),
              with_defines(shaders::kSurfaceFragment, defines).c_str());
  GLuint p = s.id;
  // A uniform the variant doesn't use has location -1, and GL silently ignores writes to it, so no
  // later call needs to check which features are on.
  auto u = [&](const char* n) { return glGetUniformLocation(p, n); };
  s.view_proj = u("u_view_proj"), s.time = u("u_time"), s.wind = u("u_wind");
  s.color = u("u_color"), s.tint = u("u_tint"), s.main_tex = u("u_main_tex"),
  s.main_st = u("u_main_st");
  s.emission_tex = u("u_emission_tex"), s.emission_st = u("u_emission_st"),
  s.emission = u("u_emission");
  s.cutoff = u("u_cutoff"), s.gloss = u("u_gloss"), s.camera_pos = u("u_camera_pos");
  s.sun_dir = u("u_sun_dir"), s.sun_color = u("u_sun_color"), s.ambient_sky = u("u_ambient_sky");
  s.ambient_ground = u("u_ambient_ground"), s.light_count = u("u_light_count"),
  s.light_pos = u("u_light_pos");
  s.light_color = u("u_light_color"), s.light_dir = u("u_light_dir"), s.fog = u("u_fog"),
  s.fog_color = u("u_fog_color");
  s.layer_st = u("u_layer_st"), s.terrain_origin = u("u_terrain_origin");
  s.shadow_vp = u("u_shadow_vp"), s.shadow = u("u_shadow"), s.shadow_map = u("u_shadow_map");
  s.shadow_texel = u("u_shadow_texel");
  for (int i = 0; i < 4; ++i)
    s.layers[i] = glGetUniformLocation(p, fmt::format("u_layer{}", i).c_str());
  // glUniform calls act on the program in use, so it is bound first, and current_program is
  // updated to match.
  glUseProgram(p);
  current_program = p;
  // Texture units are stored in the program and need setting only once: 0 main, 1 emission, 2 to 5
  // the terrain layers, then the shadow map's own unit.
  glUniform1i(s.main_tex, 0);
  glUniform1i(s.emission_tex, 1);
  for (int i = 0; i < 4; ++i) glUniform1i(s.layers[i], 2 + i);
  glUniform1i(s.shadow_map, static_cast<GLint>(kShadowUnit));
  return s;
}

// Binds the program, bringing its frame-wide uniforms up to date.
SurfaceProgram& Renderer::Impl::use_surface(uint32_t key) {
  SurfaceProgram& s = surface(key);
  if (current_program != s.id) {
    glUseProgram(s.id);
    current_program = s.id;
  }
  // The uniforms stay in the program between draws, so they are sent only when the serial has
  // moved on since this program last took them, not on every draw.
  if (s.frame != frame.serial) {
    const FrameUniforms& f = frame;
    glUniformMatrix4fv(s.view_proj, 1, GL_FALSE, glm::value_ptr(f.view_proj));
    glUniform1f(s.time, f.time);
    glUniform3fv(s.camera_pos, 1, glm::value_ptr(f.eye));
    glUniform3fv(s.sun_dir, 1, glm::value_ptr(f.sun_dir));
    glUniform3fv(s.sun_color, 1, glm::value_ptr(f.sun_color));
    glUniform3fv(s.ambient_sky, 1, glm::value_ptr(f.ambient_sky));
    glUniform3fv(s.ambient_ground, 1, glm::value_ptr(f.ambient_ground));
    glUniform4fv(s.fog, 1, glm::value_ptr(f.fog));
    glUniform3fv(s.fog_color, 1, glm::value_ptr(f.fog_color));
    glUniform1i(s.light_count, f.light_count);
    // Sends all eight slots in one call; the shader is told through light_count how many of them
    // to use.
    glUniform4fv(s.light_pos, 8, glm::value_ptr(f.light_pos[0]));
    glUniform4fv(s.light_color, 8, glm::value_ptr(f.light_color[0]));
    glUniform4fv(s.light_dir, 8, glm::value_ptr(f.light_dir[0]));
    if (key & kShadows) {
      glUniformMatrix4fv(s.shadow_vp, 1, GL_FALSE, glm::value_ptr(f.shadow_vp));
      glUniform4fv(s.shadow, 1, glm::value_ptr(f.shadow));
      glUniform1f(s.shadow_texel, f.shadow_texel);
    }
    s.frame = f.serial;
  }
  return s;
}

// Changes only what differs from the cached state. The cache is right only as long as draws go
// through here; upload_frame clears it for each camera.
void Renderer::Impl::set_state(int blend, bool depth_write, bool cull, GLenum src, GLenum dst) {
  if (state.blend != blend) {
    if (blend)
      glEnable(GL_BLEND);
    else
      glDisable(GL_BLEND);
    state.blend = blend;
  }
  // The factors have no effect while blending is off, so they are left alone then and compared
  // again once it is on.
  if (blend && (state.src != src || state.dst != dst)) {
    glBlendFunc(src, dst);
    state.src = src, state.dst = dst;
  }
  if (state.depth_write != static_cast<int>(depth_write)) {
    glDepthMask(depth_write ? GL_TRUE : GL_FALSE);
    state.depth_write = depth_write;
  }
  if (state.cull != static_cast<int>(cull)) {
    if (cull)
      glEnable(GL_CULL_FACE);
    else
      glDisable(GL_CULL_FACE);
    state.cull = cull;
  }
}

// Returns early when this context already holds the current version. The handle and version can be
// updated on a const texture, since they only record what the GPU has.
void Renderer::Impl::upload(const Texture& t) {
  GLuint id = t.gpu.get();
  if (id && t.uploaded_version == t.version()) return;
  if (!id) {
    glGenTextures(1, &id);
    t.gpu.set(id);
    // A new name has no storage, so the version from an earlier context must not count as
    // uploaded.
    t.uploaded_version = 0;
  }
  // A unit of its own, so an upload never unbinds what a draw has bound.
  glActiveTexture(GL_TEXTURE0 + kUploadUnit);
  glBindTexture(GL_TEXTURE_2D, id);
  if (t.is_render_texture()) {
    // Storage is made only for a new name. A later version change just updates the sampling
    // settings below and keeps the picture already drawn into the texture.
    if (t.uploaded_version == 0)
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width(), t.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  } else {
    // Our pixels run top row first; GL's first row is v = 0 (the bottom).
    std::vector<uint8_t> flipped(t.pixels().size());
    // Four bytes per pixel. In an image four rows high, row 0 is copied to row 3 and row 3 to row
    // 0.
    size_t row = static_cast<size_t>(t.width()) * 4;
    for (int y = 0; y < t.height(); ++y)
      std::memcpy(&flipped[static_cast<size_t>(t.height() - 1 - y) * row],
                  &t.pixels()[static_cast<size_t>(y) * row], row);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width(), t.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 flipped.data());
    if (t.smooth) glGenerateMipmap(GL_TEXTURE_2D);
    // Nearest sampling reads the base level only, so a texture that isn't smooth needs no mipmaps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    t.smooth ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST);
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, t.smooth ? GL_LINEAR : GL_NEAREST);
  GLint wrap = t.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  t.uploaded_version = t.version();
}

// A null texture is replaced by the fallback, so the unit never keeps what an earlier draw left
// there.
void Renderer::Impl::bind_texture(int unit, const Texture* t, const Texture& fallback) {
  const Texture& use = t ? *t : fallback;
  // Has to come before the unit is chosen: an upload switches to its own unit, and the bind below
  // would land there instead.
  upload(use);
  glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
  glBindTexture(GL_TEXTURE_2D, use.gpu.get());
}

void Renderer::Impl::upload(const Mesh& m) {
  // An up-to-date mesh returns without binding anything, so the caller can't count on its vertex
  // array being bound afterwards.
  if (m.vao.get() && m.uploaded_version == m.version() &&
      m.uploaded_topology == m.topology_version())
    return;
  GLuint vao = m.vao.get(), vbo = m.vbo.get(), ibo = m.ibo.get();
  if (!vao) {
    // The new index buffer is empty, so the triangles have to be sent again whatever an earlier
    // context had received.
    m.uploaded_topology = 0;
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glGenBuffers(1, &ibo);
    m.vao.set(vao), m.vbo.set(vbo), m.ibo.set(ibo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    const GLsizei stride = sizeof(MeshVertex);
    // The vertex array remembers these pointers and the buffer bound while they are set, so this
    // is done once per mesh.
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(MeshVertex, color)));
    // Attributes 4 to 8 advance once per instance instead of once per vertex. Their pointers are
    // set by point_instances.
    for (GLuint i = 4; i <= 8; ++i) {
      glEnableVertexAttribArray(i);
      glVertexAttribDivisor(i, 1);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
  } else {
    // The vertex array goes first because the index buffer binding belongs to it; the other way
    // round would change the array bound before.
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
  }
  const MeshData& d = m.data();
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.vertices.size() * sizeof(MeshVertex)),
               d.vertices.data(), GL_STATIC_DRAW);
  // A posed mesh moves its vertices only: its triangles stay uploaded.
  if (m.uploaded_topology != m.topology_version()) {
    const auto& lods = m.lod_indices();
    size_t bytes = (d.indices.size() + lods.size()) * sizeof(uint32_t);
    // One buffer holds the full-detail indices followed by those of the coarser levels. With 300
    // and 120 indices of four bytes, the coarse ones begin at byte 1200.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, GL_STATIC_DRAW);
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0,
                    static_cast<GLsizeiptr>(d.indices.size() * sizeof(uint32_t)), d.indices.data());
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER,
                    static_cast<GLintptr>(d.indices.size() * sizeof(uint32_t)),
                    static_cast<GLsizeiptr>(lods.size() * sizeof(uint32_t)), lods.data());
    m.uploaded_topology = m.topology_version();
  }
  m.uploaded_version = m.version();
}

// Makes instance 0 of the next draw read entry first of the instance buffer. The pointers go into
// the vertex array bound at the time, so the mesh's own has to be bound before this call.
void Renderer::Impl::point_instances(size_t first) {
  glBindBuffer(GL_ARRAY_BUFFER, instance_vbo);
  const GLsizei stride = sizeof(InstanceData);
  size_t base = first * sizeof(InstanceData);
  // A matrix attribute takes four slots, one for each column of the model matrix; the tint follows
  // in slot 8.
  for (GLuint i = 0; i < 4; ++i)
    glVertexAttribPointer(4 + i, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(base + i * sizeof(glm::vec4)));
  glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(base + offsetof(InstanceData, tint)));
}

// Deletes names handed back through GpuHandle::release, which needs no GL context of its own; this
// does, and it must be the current one.
void Renderer::Impl::free_garbage() {
  auto& g = detail::gpu_garbage();
  for (const auto& item : g) {
    // The same number can name a different, living object in this context, so names made elsewhere
    // are not deleted here.
    if (item.context != detail::g_gpu_context) continue;
    GLuint n = item.name;
    switch (item.kind) {
      case GpuKind::Buffer:
        glDeleteBuffers(1, &n);
        break;
      case GpuKind::Texture:
        glDeleteTextures(1, &n);
        break;
      case GpuKind::Framebuffer:
        glDeleteFramebuffers(1, &n);
        break;
      case GpuKind::Renderbuffer:
        glDeleteRenderbuffers(1, &n);
        break;
      case GpuKind::VertexArray:
        glDeleteVertexArrays(1, &n);
        break;
    }
  }
  g.clear();
}

// Replaces the offscreen frame with one of the given size. Any cached copy of the old frame_fbo
// name is out of date afterwards, and the new framebuffer is left bound.
void Renderer::Impl::make_frame(glm::ivec2 size) {
  if (frame_fbo) {
    glDeleteFramebuffers(1, &frame_fbo);
    glDeleteRenderbuffers(1, &frame_color);
    glDeleteRenderbuffers(1, &frame_depth);
  }
  glGenFramebuffers(1, &frame_fbo);
  glGenRenderbuffers(1, &frame_color);
  glGenRenderbuffers(1, &frame_depth);
  glBindRenderbuffer(GL_RENDERBUFFER, frame_color);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.x, size.y);
  glBindRenderbuffer(GL_RENDERBUFFER, frame_depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
  glBindFramebuffer(GL_FRAMEBUFFER, frame_fbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, frame_color);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, frame_depth);
  // An incomplete frame is only logged; the game goes on, though GL refuses draws into it.
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    log::error("Renderer: the {}x{} frame is incomplete", size.x, size.y);
}

// The render texture's framebuffer, made on first use.
GLuint Renderer::Impl::target_fbo(const RenderTexture& rt) {
  // Both names must belong to this context, since a framebuffer is of no use without the texture
  // it draws into.
  if (GLuint f = rt.framebuffer.get(); f && rt.gpu.get()) return f;
  // The colour texture needs its storage before it can be attached, and upload also creates its
  // name.
  upload(rt);
  GLuint fbo = 0, depth = 0;
  glGenFramebuffers(1, &fbo);
  glGenRenderbuffers(1, &depth);
  glBindRenderbuffer(GL_RENDERBUFFER, depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, rt.width(), rt.height());
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, rt.gpu.get(), 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
  // From here the render texture owns both names, so the next camera with this target takes the
  // early return.
  rt.framebuffer.set(fbo);
  rt.depth.set(depth);
  return fbo;
}

}  // namespace eng
