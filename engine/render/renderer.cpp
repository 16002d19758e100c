#include "engine/render/renderer.h"

#include <epoxy/gl.h>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <unordered_map>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/platform/window.h"
#include "engine/render/camera.h"
#include "engine/render/environment.h"
#include "engine/render/gl_program.h"
#include "engine/render/gpu_garbage.h"
#include "engine/render/instances.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/shaders.h"
#include "engine/render/shadow_pass.h"
#include "engine/render/terrain.h"
#include "engine/render/terrain_lod.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/event_system.h"

namespace eng {

glm::u8vec4 Image::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return glm::u8vec4(0);
  const uint8_t* p =
      &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
  return {p[0], p[1], p[2], p[3]};
}

bool write_png(const std::filesystem::path& file, const Image& image) {
  if (image.width <= 0 || image.height <= 0) return false;
  return stbi_write_png(file.string().c_str(), image.width, image.height, 4, image.rgba.data(),
                        image.width * 4) != 0;
}

Image read_png(const std::filesystem::path& file) {
  Image img;
  int n = 0;
  stbi_uc* data = stbi_load(file.string().c_str(), &img.width, &img.height, &n, 4);
  if (!data) return Image{};
  img.rgba.assign(data,
                  data + static_cast<size_t>(img.width) * static_cast<size_t>(img.height) * 4);
  stbi_image_free(data);
  return img;
}

namespace {

uint32_t g_context_counter = 0;
constexpr GLenum kUploadUnit = 7;
constexpr GLenum kShadowUnit = 6;
// Levels of detail: how many pixels a coarser level's cell may span, and
// the fewest triangles (as indices) worth a coarser copy.
constexpr float kLodPixels = 2.0f;
// The squares terrain grass and trees are sorted into, in metres.
constexpr float kGrassCell = 16.0f;
constexpr float kTreeCell = 48.0f;
// How many triangles a software rasterizer is given between flushes.
constexpr long long kFlushTriangles = 20000;
constexpr uint32_t kLodMinIndices = 3 * 32;

// One instance in the stream: model matrix and tint.
struct InstanceData {
  glm::mat4 model;
  glm::vec4 tint;
};

struct DrawItem {
  const Mesh* mesh;
  Material* material;
  int submesh;
  int lod;       // level of detail (see Mesh::lod_submesh)
  int pass;      // 0 opaque, 1 transparent, 2 additive
  bool receive;  // the sun's shadows darken it
  bool lit;      // a point or spot light may reach it
  float distance;
  InstanceData data;

  // Drawn in one instanced call with `o`.
  bool batches_with(const DrawItem& o) const {
    return mesh == o.mesh && material == o.material && submesh == o.submesh && lod == o.lod &&
           pass == o.pass && receive == o.receive && lit == o.lit;
  }
  int queue() const { return material ? material->render_queue : 0; }
};

// What a surface draw needs of its shader (see kSurfaceFragment); each
// combination in use is a program of its own, built on first use.
enum SurfaceFeature : uint32_t {
  kTerrainSurface = 1u << 0,
  kUnlit = 1u << 1,
  kMainTexture = 1u << 2,
  kEmission = 1u << 3,
  kAlphaTest = 1u << 4,
  kGloss = 1u << 5,
  kPointLights = 1u << 6,
  kWind = 1u << 7,
  kLayerShift = 8,  // terrain layer count (1..4) in bits 8..10
  kVertexShaded =
      1u << 11,          // none of texture, glow, alpha test, highlight, lamps: shaded per vertex
  kShadows = 1u << 12,   // in the sun's shadow map's reach: looked up per pixel
  kAdditive = 1u << 13,  // fog takes it away instead of tinting it
  kSoftShadows = 1u << 14,  // with kShadows: four lookups instead of one
};

struct SurfaceProgram {
  GLuint id = 0;
  uint64_t frame = 0;  // the frame-wide uniforms it holds (see FrameUniforms)
  GLint view_proj, time, wind, color, tint, main_tex, main_st, emission_tex, emission_st, emission,
      cutoff, gloss, camera_pos, sun_dir, sun_color, ambient_sky, ambient_ground, light_count,
      light_pos, light_color, light_dir, fog, fog_color, layer_st, terrain_origin, shadow_vp,
      shadow, shadow_map, shadow_texel;
  GLint layers[4];
};

struct SkyProgram {
  GLuint id = 0;
  GLint inverse_view_proj, top, horizon, ground, exponent, sun_dir, sun_color, sun_size, sun_glow,
      fog, fog_color, corners;
};

// The part of the screen (in NDC, as a convex polygon, none when empty)
// where the sky may differ from its plain ground colour: it shows that
// colour wherever the view ray points more than a quarter down (sin < -0.25,
// past the horizon haze). The ray is linear across the screen, so each
// corner's tells where the bound crosses the edges; the bound uses the
// longest corner ray, so it holds everywhere.
int sky_polygon(const glm::mat4& inverse_view_proj, std::array<glm::vec2, 8>& out) {
  auto ray = [&](glm::vec2 p) {
    glm::vec4 a = inverse_view_proj * glm::vec4(p, -1.0f, 1.0f);
    glm::vec4 b = inverse_view_proj * glm::vec4(p, 1.0f, 1.0f);
    return glm::vec3(b) / b.w - glm::vec3(a) / a.w;
  };
  const std::array<glm::vec2, 4> square{{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}};
  std::array<float, 4> side{};
  float longest = 0.0f;
  for (size_t i = 0; i < 4; ++i) longest = std::max(longest, glm::length(ray(square[i])));
  for (size_t i = 0; i < 4; ++i) side[i] = ray(square[i]).y + 0.25f * longest;
  int n = 0;
  for (size_t i = 0; i < 4; ++i) {
    size_t j = (i + 1) % 4;
    if (side[i] >= 0.0f) out[static_cast<size_t>(n++)] = square[i];
    if ((side[i] >= 0.0f) != (side[j] >= 0.0f)) {
      float t = side[i] / (side[i] - side[j]);
      out[static_cast<size_t>(n++)] = square[i] + (square[j] - square[i]) * t;
    }
  }
  if (!std::isfinite(longest)) {  // a degenerate view: the whole screen
    std::copy(square.begin(), square.end(), out.begin());
    return 4;
  }
  return n >= 3 ? n : 0;
}

GLuint link(const char* vs, const char* fs) {
  return gl::link_program(vs, fs, "Renderer");
}

// The planes of a view (normals inward) and a sphere test against them.
struct Frustum {
  std::array<glm::vec4, 6> planes;
  explicit Frustum(const glm::mat4& m) {
    glm::mat4 t = glm::transpose(m);
    planes = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
    for (auto& p : planes) p /= std::max(glm::length(glm::vec3(p)), 1e-12f);
  }
  bool sees(glm::vec3 c, float r) const {
    for (const auto& p : planes)
      if (glm::dot(glm::vec3(p), c) + p.w < -r) return false;
    return true;
  }
};

float max_scale(const glm::mat4& m) {
  return std::sqrt(std::max({glm::dot(glm::vec3(m[0]), glm::vec3(m[0])),
                             glm::dot(glm::vec3(m[1]), glm::vec3(m[1])),
                             glm::dot(glm::vec3(m[2]), glm::vec3(m[2]))}));
}

glm::vec3 rgb(Color c) {
  return {c.r, c.g, c.b};
}

// The camera a camera canvas is drawn through; null when it has none that
// draws, and then it is an overlay (as touches take it too).
Camera* canvas_camera(const ui::CanvasDraw& d) {
  if (d.mode != ui::RenderMode::Camera || !d.canvas) return nullptr;
  GameObject* o = d.canvas->camera.get();
  if (!o || !o->alive() || !o->active_in_hierarchy()) return nullptr;
  Camera* c = o->get_component<Camera>();
  return c && c->is_active_and_enabled() ? c : nullptr;
}

// Canvas pixels (frame pixels, from the bottom-left) to a camera's view
// space, on the plane `distance` ahead: each pixel lands where the camera's
// ray through it meets the plane, so the canvas covers the camera's view as
// an overlay would, and touches meet what is drawn.
glm::mat4 camera_canvas_plane(const Camera& camera, const glm::mat4& projection, glm::vec2 screen,
                              float distance) {
  const glm::vec4 v = camera.viewport;
  const glm::vec2 lo(v.x * screen.x, v.y * screen.y), size(v.z * screen.x, v.w * screen.y);
  const glm::vec4 ahead = projection * glm::vec4(0.0f, 0.0f, -distance, 1.0f);
  const float depth = std::abs(ahead.w) > 1e-12f ? ahead.z / ahead.w : 0.0f;
  const glm::mat4 unproject = glm::inverse(projection);
  auto at = [&](float x, float y) {
    glm::vec4 p = unproject * glm::vec4(x, y, depth, 1.0f);
    return glm::vec3(p) / p.w;
  };
  const glm::vec3 origin = at(-1.0f, -1.0f);
  const glm::vec3 ex = (at(1.0f, -1.0f) - origin) / std::max(size.x, 1e-6f);
  const glm::vec3 ey = (at(-1.0f, 1.0f) - origin) / std::max(size.y, 1e-6f);
  glm::mat4 m(1.0f);
  m[0] = glm::vec4(ex, 0.0f);
  m[1] = glm::vec4(ey, 0.0f);
  m[2] = glm::vec4(0.0f, 0.0f, 1.0f, 0.0f);
  m[3] = glm::vec4(origin - ex * lo.x - ey * lo.y, 1.0f);
  return m;
}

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

// A clump of grass blades standing on y = 0, one unit tall.
MeshData grass_tuft() {
  MeshData d;
  d.name = "GrassTuft";
  const int blades = 5;
  for (int i = 0; i < blades; ++i) {
    float a = static_cast<float>(i) * 2.39996f;
    glm::vec3 dir{std::cos(a), 0, std::sin(a)};
    glm::vec3 side{-dir.z, 0, dir.x};
    glm::vec3 base = dir * (0.08f * static_cast<float>(i % 3));
    float h = 0.75f + 0.25f * static_cast<float>((i * 7) % 5) / 4.0f;
    glm::vec3 tip = base + dir * 0.25f + glm::vec3(0, h, 0);
    uint32_t b = static_cast<uint32_t>(d.vertices.size());
    // Lit like the ground they grow on, so a meadow does not darken with the view.
    glm::vec3 n = glm::normalize(glm::vec3(0, 1, 0) + dir * 0.25f);
    d.vertices.push_back({base - side * 0.06f, n, {0, 0}, {0.55f, 0.6f, 0.5f, 1}});
    d.vertices.push_back({base + side * 0.06f, n, {1, 0}, {0.55f, 0.6f, 0.5f, 1}});
    d.vertices.push_back({tip, n, {0.5f, 1}, {1, 1, 1, 1}});
    d.indices.insert(d.indices.end(), {b, b + 1, b + 2});
  }
  return d;
}

}  // namespace

struct UiProgram {
  GLuint id = 0;
  GLint proj, flip_v, tex, coverage;
};

// What every surface program of a camera's pass shares.
struct FrameUniforms {
  uint64_t serial = 0;
  glm::mat4 view_proj{1.0f};
  float time = 0.0f;
  glm::vec3 eye{0.0f}, sun_dir{0.0f}, sun_color{0.0f}, ambient_sky{0.0f}, ambient_ground{0.0f},
      fog_color{0.0f};
  glm::vec4 fog{0.0f};
  int light_count = 0;
  std::array<glm::vec4, 8> light_pos{}, light_color{}, light_dir{};
  glm::mat4 shadow_vp{1.0f};
  glm::vec4 shadow{0.0f};  // strength, normal offset, fade start and end
  float shadow_texel = 0.0f;
};

std::string with_defines(const char* source, const std::string& defines) {
  std::string s(source);
  size_t line = s.find('\n');
  return line == std::string::npos ? s : s.insert(line + 1, defines);
}

struct Renderer::Impl {
  std::unordered_map<uint32_t, SurfaceProgram> surfaces;
  FrameUniforms frame;
  GLuint current_program = 0;
  SkyProgram sky;
  UiProgram ui;
  GLuint ui_vao = 0, ui_vbo = 0, ui_ibo = 0;
  size_t ui_vbo_capacity = 0, ui_ibo_capacity = 0;
  struct FontTexture {
    GLuint name = 0;
    std::weak_ptr<const ui::FontAtlas> atlas;  // dropped once the atlas is gone
  };
  std::unordered_map<uint64_t, FontTexture> font_textures;
  std::unordered_map<std::string, std::shared_ptr<Texture>> sprites;
  GLuint sky_vao = 0;
  GLuint ground_sampler = 0;
  GLuint frame_fbo = 0, frame_color = 0, frame_depth = 0;
  GLuint instance_vbo = 0;
  size_t instance_capacity = 0;
  std::shared_ptr<Texture> white, black;
  std::shared_ptr<Mesh> grass;
  std::shared_ptr<Material> grass_material;
  std::vector<DrawItem> items, batched;
  struct Batch {
    size_t begin, end;
  };
  std::vector<Batch> batches;
  std::vector<InstanceData> stream;
  std::vector<MeshRenderer*> renderers;
  std::vector<MeshInstances*> instance_sets;
  std::vector<Terrain*> terrains;
  std::vector<Light*> lights;
  std::unique_ptr<detail::ShadowPass> shadow_pass;
  ShadowView shadow_view;
  float shadow_strength = 0.0f;  // of this frame's map; 0: no map
  Environment default_env_values;
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
  double time = 0.0;
  bool in_frame = false;  // the lists above are this frame's
  // A rasterizer on the CPU (llvmpipe and kin): it bins what it is given on
  // the calling thread and shades it on its workers only once flushed.
  bool software = false;

  void gather(Engine& engine) {
    renderers = engine.find_objects_of_type<MeshRenderer>();
    instance_sets = engine.find_objects_of_type<MeshInstances>();
    terrains = engine.find_objects_of_type<Terrain>();
    lights = engine.find_objects_of_type<Light>();
    std::erase_if(terrain_caches, [&](const TerrainCache& c) {
      return std::find(terrains.begin(), terrains.end(), c.terrain) == terrains.end();
    });
  }

  // The brightest directional light.
  Light* sun() const {
    Light* best = nullptr;
    for (Light* l : lights)
      if (l->is_active_and_enabled() && l->type == LightType::Directional &&
          (!best || l->intensity > best->intensity))
        best = l;
    return best;
  }

  // Terrain trees and grass as instances, rebuilt when they change.
  struct TerrainCache {
    const Terrain* terrain = nullptr;
    uint64_t id = 0;  // a new terrain at a freed one's address is not it
    uint64_t trees = 0, details = 0, ground = 0;
    glm::mat4 origin{0.0f};
    struct Set {
      std::shared_ptr<Mesh> mesh;
      std::vector<std::shared_ptr<Material>> materials;
      std::vector<InstanceData> instances;
      std::vector<glm::vec4> spheres;  // world centre, radius
      std::vector<float> ranks;        // grass: each tuft's place in the thinning order
      float distance = 0.0f;
      std::shared_ptr<Mesh> far_mesh;
      float far_distance = 0.0f;
      bool grass = false;  // thins out and fades toward `distance`; casts no shadow
      // The instances sorted into squares of the ground, each with a sphere
      // holding all of theirs: a square out of reach or out of view is
      // passed over whole.
      struct Cell {
        glm::vec4 sphere;
        uint32_t begin, end;
      };
      std::vector<Cell> cells;
    };
    std::vector<Set> sets;
  };
  std::vector<TerrainCache> terrain_caches;
  std::vector<std::pair<float, int>> patch_order;  // this frame's ground patches, nearest first
  std::vector<int> patch_levels;
  std::vector<SubMesh> patch_ranges;
  std::vector<GLsizei> patch_counts;
  std::vector<const void*> patch_offsets;

  SurfaceProgram& surface(uint32_t key) {
    auto [it, fresh] = surfaces.try_emplace(key);
    SurfaceProgram& s = it->second;
    if (!fresh) return s;
    std::string defines;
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
    glUseProgram(p);
    current_program = p;
    glUniform1i(s.main_tex, 0);
    glUniform1i(s.emission_tex, 1);
    for (int i = 0; i < 4; ++i) glUniform1i(s.layers[i], 2 + i);
    glUniform1i(s.shadow_map, static_cast<GLint>(kShadowUnit));
    return s;
  }

  // Binds the program, bringing its frame-wide uniforms up to date.
  SurfaceProgram& use_surface(uint32_t key) {
    SurfaceProgram& s = surface(key);
    if (current_program != s.id) {
      glUseProgram(s.id);
      current_program = s.id;
    }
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

  // Blend, depth writes and face culling, set only when they change.
  struct DrawState {
    int blend = -1, depth_write = -1, cull = -1;
    GLenum src = 0, dst = 0;
  } state;
  void set_state(int blend, bool depth_write, bool cull, GLenum src = GL_SRC_ALPHA,
                 GLenum dst = GL_ONE_MINUS_SRC_ALPHA) {
    if (state.blend != blend) {
      if (blend)
        glEnable(GL_BLEND);
      else
        glDisable(GL_BLEND);
      state.blend = blend;
    }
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

  void upload(const Texture& t) {
    GLuint id = t.gpu.get();
    if (id && t.uploaded_version == t.version()) return;
    if (!id) {
      glGenTextures(1, &id);
      t.gpu.set(id);
      t.uploaded_version = 0;
    }
    // A unit of its own, so an upload never unbinds what a draw has bound.
    glActiveTexture(GL_TEXTURE0 + kUploadUnit);
    glBindTexture(GL_TEXTURE_2D, id);
    if (t.is_render_texture()) {
      if (t.uploaded_version == 0)
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width(), t.height(), 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, nullptr);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    } else {
      // Our pixels run top row first; GL's first row is v = 0 (the bottom).
      std::vector<uint8_t> flipped(t.pixels().size());
      size_t row = static_cast<size_t>(t.width()) * 4;
      for (int y = 0; y < t.height(); ++y)
        std::memcpy(&flipped[static_cast<size_t>(t.height() - 1 - y) * row],
                    &t.pixels()[static_cast<size_t>(y) * row], row);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width(), t.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   flipped.data());
      if (t.smooth) glGenerateMipmap(GL_TEXTURE_2D);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                      t.smooth ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, t.smooth ? GL_LINEAR : GL_NEAREST);
    GLint wrap = t.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    t.uploaded_version = t.version();
  }

  void bind_texture(int unit, const Texture* t, const Texture& fallback) {
    const Texture& use = t ? *t : fallback;
    upload(use);
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    glBindTexture(GL_TEXTURE_2D, use.gpu.get());
  }

  void upload(const Mesh& m) {
    if (m.vao.get() && m.uploaded_version == m.version() &&
        m.uploaded_topology == m.topology_version())
      return;
    GLuint vao = m.vao.get(), vbo = m.vbo.get(), ibo = m.ibo.get();
    if (!vao) {
      m.uploaded_topology = 0;
      glGenVertexArrays(1, &vao);
      glGenBuffers(1, &vbo);
      glGenBuffers(1, &ibo);
      m.vao.set(vao), m.vbo.set(vbo), m.ibo.set(ibo);
      glBindVertexArray(vao);
      glBindBuffer(GL_ARRAY_BUFFER, vbo);
      const GLsizei stride = sizeof(MeshVertex);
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
      for (GLuint i = 4; i <= 8; ++i) {
        glEnableVertexAttribArray(i);
        glVertexAttribDivisor(i, 1);
      }
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    } else {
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
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr,
                   GL_STATIC_DRAW);
      glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0,
                      static_cast<GLsizeiptr>(d.indices.size() * sizeof(uint32_t)),
                      d.indices.data());
      glBufferSubData(GL_ELEMENT_ARRAY_BUFFER,
                      static_cast<GLintptr>(d.indices.size() * sizeof(uint32_t)),
                      static_cast<GLsizeiptr>(lods.size() * sizeof(uint32_t)), lods.data());
      m.uploaded_topology = m.topology_version();
    }
    m.uploaded_version = m.version();
  }

  void point_instances(size_t first) {
    glBindBuffer(GL_ARRAY_BUFFER, instance_vbo);
    const GLsizei stride = sizeof(InstanceData);
    size_t base = first * sizeof(InstanceData);
    for (GLuint i = 0; i < 4; ++i)
      glVertexAttribPointer(4 + i, 4, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<void*>(base + i * sizeof(glm::vec4)));
    glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(base + offsetof(InstanceData, tint)));
  }

  void free_garbage() {
    auto& g = detail::gpu_garbage();
    for (const auto& item : g) {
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

  void make_frame(glm::ivec2 size) {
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
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
      log::error("Renderer: the {}x{} frame is incomplete", size.x, size.y);
  }

  // The render texture's framebuffer, made on first use.
  GLuint target_fbo(const RenderTexture& rt) {
    if (GLuint f = rt.framebuffer.get(); f && rt.gpu.get()) return f;
    upload(rt);
    GLuint fbo = 0, depth = 0;
    glGenFramebuffers(1, &fbo);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, rt.width(), rt.height());
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, rt.gpu.get(), 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    rt.framebuffer.set(fbo);
    rt.depth.set(depth);
    return fbo;
  }

  // Sorts a set's instances by the square of side `size` their centre
  // stands in (keeping each tuft's rank from its place in the terrain's
  // list) and gives each square its range and bounding sphere.
  static void sort_into_cells(TerrainCache::Set& s, float size) {
    const size_t n = s.instances.size();
    s.cells.clear();
    s.ranks.clear();
    if (n == 0) return;
    auto key = [&](size_t i) {
      const float x = std::floor(s.spheres[i].x / size), z = std::floor(s.spheres[i].z / size);
      // Far outside any map only if the numbers are: clamped, still sorted.
      return std::pair<int, int>(static_cast<int>(std::clamp(z, -1e6f, 1e6f)),
                                 static_cast<int>(std::clamp(x, -1e6f, 1e6f)));
    };
    std::vector<uint32_t> order(n);
    std::vector<std::pair<int, int>> keys(n);
    for (size_t i = 0; i < n; ++i) order[i] = static_cast<uint32_t>(i), keys[i] = key(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](uint32_t a, uint32_t b) { return keys[a] < keys[b]; });
    std::vector<InstanceData> instances(n);
    std::vector<glm::vec4> spheres(n);
    if (s.grass) s.ranks.resize(n);
    for (size_t i = 0; i < n; ++i) {
      instances[i] = s.instances[order[i]];
      spheres[i] = s.spheres[order[i]];
      if (s.grass) s.ranks[i] = DetailFade::rank(order[i]);
    }
    s.instances = std::move(instances);
    s.spheres = std::move(spheres);
    for (size_t begin = 0; begin < n;) {
      size_t end = begin + 1;
      while (end < n && keys[order[end]] == keys[order[begin]]) ++end;
      glm::vec3 lo(INFINITY), hi(-INFINITY);
      for (size_t i = begin; i < end; ++i) {
        lo = glm::min(lo, glm::vec3(s.spheres[i]) - s.spheres[i].w);
        hi = glm::max(hi, glm::vec3(s.spheres[i]) + s.spheres[i].w);
      }
      const glm::vec3 centre = (lo + hi) * 0.5f;
      float radius = 0.0f;
      for (size_t i = begin; i < end; ++i)
        radius = std::max(radius, glm::length(glm::vec3(s.spheres[i]) - centre) + s.spheres[i].w);
      s.cells.push_back(
          {glm::vec4(centre, radius), static_cast<uint32_t>(begin), static_cast<uint32_t>(end)});
      begin = end;
    }
  }

  TerrainCache& cache_for(const Terrain& t) {
    TerrainCache* c = nullptr;
    for (auto& tc : terrain_caches)
      if (tc.terrain == &t && tc.id == t.instance_id()) c = &tc;
    if (!c) {
      std::erase_if(terrain_caches, [&](const TerrainCache& old) { return old.terrain == &t; });
      terrain_caches.push_back({});
      c = &terrain_caches.back();
      c->terrain = &t;
      c->id = t.instance_id();
    }
    glm::mat4 origin = glm::translate(glm::mat4(1.0f), t.transform().position());
    if (c->trees == t.trees_version() && c->details == t.details_version() &&
        c->ground == t.ground_version() && c->origin == origin)
      return *c;
    c->trees = t.trees_version(), c->details = t.details_version(), c->ground = t.ground_version();
    c->origin = origin;
    c->sets.clear();
    auto add_set = [&](std::shared_ptr<Mesh> mesh, std::vector<std::shared_ptr<Material>> mats,
                       float distance) {
      TerrainCache::Set& s = c->sets.emplace_back();
      s.mesh = std::move(mesh), s.materials = std::move(mats), s.distance = distance;
      return c->sets.size() - 1;
    };
    std::vector<size_t> tree_set(t.tree_prototypes().size(), SIZE_MAX);
    for (size_t i = 0; i < t.tree_prototypes().size(); ++i)
      if (const TreePrototype& proto = t.tree_prototypes()[i]; proto.mesh) {
        tree_set[i] = add_set(proto.mesh, proto.materials, t.tree_distance);
        c->sets[tree_set[i]].far_mesh = proto.far_mesh;
        c->sets[tree_set[i]].far_distance = proto.far_distance;
      }
    for (const TreeInstance& tree : t.trees()) {
      if (tree.prototype < 0 || static_cast<size_t>(tree.prototype) >= tree_set.size()) continue;
      size_t s = tree_set[static_cast<size_t>(tree.prototype)];
      if (s == SIZE_MAX) continue;
      glm::vec3 p{tree.position.x, t.height_at(tree.position.x, tree.position.y), tree.position.y};
      glm::mat4 m = glm::translate(origin, p);
      m = glm::rotate(m, glm::radians(tree.yaw), glm::vec3(0, 1, 0));
      m = glm::scale(m, glm::vec3(std::isfinite(tree.scale) && tree.scale > 0 ? tree.scale : 1.0f));
      c->sets[s].instances.push_back({m, glm::vec4(1.0f)});
    }
    std::vector<size_t> detail_set(t.detail_prototypes().size(), SIZE_MAX);
    for (size_t i = 0; i < t.detail_prototypes().size(); ++i) {
      auto mat = std::make_shared<Material>(*grass_material);
      if (auto& tex = t.detail_prototypes()[i].texture) mat->set_main_texture(tex);
      detail_set[i] = add_set(grass, {mat}, t.detail_distance);
      c->sets[detail_set[i]].grass = true;
    }
    for (const DetailInstance& g : t.details()) {
      if (g.prototype < 0 || static_cast<size_t>(g.prototype) >= detail_set.size()) continue;
      const DetailPrototype& proto = t.detail_prototypes()[static_cast<size_t>(g.prototype)];
      float k = std::clamp(g.size, 0.0f, 1.0f);
      float w = proto.min_width + (proto.max_width - proto.min_width) * k;
      float h = proto.min_height + (proto.max_height - proto.min_height) * k;
      glm::vec3 p{g.position.x, t.height_at(g.position.x, g.position.y), g.position.y};
      glm::mat4 m = glm::translate(origin, p);
      m = glm::rotate(m, g.position.x * 12.9898f + g.position.y * 78.233f, glm::vec3(0, 1, 0));
      m = glm::scale(m, glm::vec3(w, h, w));
      Color col = Color::lerp(proto.healthy, proto.dry, g.dryness);
      c->sets[detail_set[static_cast<size_t>(g.prototype)]].instances.push_back({m, col.to_vec4()});
    }
    for (auto& s : c->sets) {
      s.spheres.reserve(s.instances.size());
      for (auto& inst : s.instances)
        s.spheres.emplace_back(glm::vec3(inst.model * glm::vec4(s.mesh->bounds_center(), 1.0f)),
                               s.mesh->bounds_radius() * max_scale(inst.model));
      sort_into_cells(s, s.grass ? kGrassCell : kTreeCell);
    }
    return *c;
  }

  // This frame's canvases, drawn by the cameras (camera and world canvases)
  // and over them (overlays).
  std::vector<ui::CanvasDraw> canvases;

  void build_canvases(Engine& engine, glm::ivec2 frame) {
    const glm::vec2 screen(frame);
    for (ui::EventSystem* es : engine.find_objects_of_type<ui::EventSystem>())
      es->screen_size = screen;
    canvases = ui::build_draw_lists(engine, screen);
  }

  GLuint font_texture(const std::shared_ptr<const ui::FontAtlas>& font) {
    auto& f = font_textures[font->id()];
    if (f.name) return f.name;
    f.atlas = font;
    glGenTextures(1, &f.name);
    glActiveTexture(GL_TEXTURE0 + kUploadUnit);
    glBindTexture(GL_TEXTURE_2D, f.name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Row 0 (the top) goes in first, so texture v = 0 is the top as the
    // draw list has it.
    const auto& a = font->alpha();
    bool whole =
        font->width() > 0 && font->height() > 0 &&
        a.size() >= static_cast<size_t>(font->width()) * static_cast<size_t>(font->height());
    const uint8_t none = 0;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, whole ? font->width() : 1, whole ? font->height() : 1, 0,
                 GL_RED, GL_UNSIGNED_BYTE, whole ? a.data() : &none);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return f.name;
  }

  // Font atlases whose last holder is gone give their texture back.
  void forget_old_fonts() {
    for (auto it = font_textures.begin(); it != font_textures.end();) {
      if (it->second.atlas.expired()) {
        glDeleteTextures(1, &it->second.name);
        it = font_textures.erase(it);
      } else {
        ++it;
      }
    }
  }

  // One canvas's triangles through `proj`, blended, without writing depth
  // (the caller decides the depth test). `scissor` turns a command's clip
  // into pixels of the target; without it the scissor is left as it is.
  void draw_canvas(const ui::CanvasDraw& d, const glm::mat4& proj,
                   const std::function<ui::Rect(const ui::Rect&)>& scissor, FrameStats& stats) {
    const ui::DrawList& list = d.list;
    if (list.vertices.empty() || list.indices.empty() || list.commands.empty()) return;
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glUseProgram(ui.id);
    glBindVertexArray(ui_vao);
    glBindBuffer(GL_ARRAY_BUFFER, ui_vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ui_ibo);
    glUniformMatrix4fv(ui.proj, 1, GL_FALSE, glm::value_ptr(proj));

    size_t vbytes = list.vertices.size() * sizeof(ui::Vertex),
           ibytes = list.indices.size() * sizeof(uint32_t);
    if (vbytes > ui_vbo_capacity) ui_vbo_capacity = std::max(vbytes, ui_vbo_capacity * 2);
    if (ibytes > ui_ibo_capacity) ui_ibo_capacity = std::max(ibytes, ui_ibo_capacity * 2);
    // Orphan the old storage so the GPU may still read last canvas's.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(ui_vbo_capacity), nullptr,
                 GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vbytes), list.vertices.data());
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(ui_ibo_capacity), nullptr,
                 GL_STREAM_DRAW);
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(ibytes),
                    list.indices.data());

    // Indices out of range are left out rather than read past.
    const uint32_t vcount = static_cast<uint32_t>(list.vertices.size());
    const uint32_t icount = static_cast<uint32_t>(list.indices.size());
    for (const ui::DrawCommand& c : list.commands) {
      if (c.first_index >= icount || c.index_count == 0) continue;
      uint32_t n = std::min(c.index_count, icount - c.first_index);
      if (std::any_of(list.indices.begin() + c.first_index,
                      list.indices.begin() + c.first_index + n,
                      [&](uint32_t i) { return i >= vcount; }))
        continue;
      if (scissor) {
        // The clip in whole pixels.
        ui::Rect r = scissor(c.clip);
        auto px = [](float v) {
          return std::isfinite(v) ? static_cast<int>(std::lround(std::clamp(v, -1e6f, 1e6f))) : 0;
        };
        int x0 = px(r.min.x), y0 = px(r.min.y), x1 = px(r.max.x), y1 = px(r.max.y);
        if (x1 <= x0 || y1 <= y0) continue;
        glEnable(GL_SCISSOR_TEST);
        glScissor(x0, y0, x1 - x0, y1 - y0);
      }
      bool coverage = false, flip = true;
      switch (c.texture.kind) {
        case ui::TextureKind::Font:
          if (c.texture.font) {
            // Upload first: it works on a unit of its own, and binding its
            // name while that unit is current would leave unit 0 holding
            // the last sprite, drawn in place of the letters.
            const GLuint atlas = font_texture(c.texture.font);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, atlas);
            coverage = true, flip = false;
          } else {
            bind_texture(0, nullptr, *white);
          }
          break;
        case ui::TextureKind::Sprite: {
          auto it = sprites.find(c.texture.sprite);
          bind_texture(0, it != sprites.end() ? it->second.get() : nullptr, *white);
          break;
        }
        case ui::TextureKind::White:
          bind_texture(0, nullptr, *white);
          break;
      }
      glUniform1i(ui.coverage, coverage ? 1 : 0);
      glUniform1i(ui.flip_v, flip ? 1 : 0);
      glDrawElements(
          GL_TRIANGLES, static_cast<GLsizei>(n), GL_UNSIGNED_INT,
          reinterpret_cast<void*>(static_cast<uintptr_t>(c.first_index) * sizeof(uint32_t)));
      ++stats.draw_calls;
      ++stats.ui_draw_calls;
      stats.triangles += n / 3;
    }
  }

  // The sun's shadow map for this frame, fitted to the main camera's view;
  // shadow_strength stays 0 when there is none.
  std::vector<detail::ShadowCaster> shadow_casters;
  void draw_shadows(const Engine& engine, const ShadowSettings& settings, glm::ivec2 frame,
                    FrameStats& stats) {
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
          if (glm::length(cc - eye) - cell.sphere.w > reach || !box.sees(cc, cell.sphere.w))
            continue;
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
};

Renderer::Renderer(Engine& engine, Window* window, glm::ivec2 size)
    : engine_(engine),
      window_(window),
      size_(window ? window->size() : size),
      impl_(std::make_unique<Impl>()) {
  size_ = glm::max(size_, glm::ivec2(1));
  detail::g_gpu_context = ++g_context_counter;
  Impl& im = *impl_;
  im.software = is_software_rasterizer([] {
    const GLubyte* name = glGetString(GL_RENDERER);
    return name ? std::string_view(reinterpret_cast<const char*>(name)) : std::string_view();
  }());
  // The plain lit surface now; other variants as draws first need them.
  im.surface(0);

  im.sky.id = link(shaders::kSkyVertex, shaders::kSkyFragment);
  GLuint p = im.sky.id;
  auto u = [&](const char* n) { return glGetUniformLocation(p, n); };
  SkyProgram& k = im.sky;
  k.inverse_view_proj = u("u_inverse_view_proj"), k.top = u("u_top"), k.horizon = u("u_horizon");
  k.ground = u("u_ground"), k.exponent = u("u_exponent"), k.sun_dir = u("u_sun_dir"),
  k.sun_color = u("u_sun_color");
  k.sun_size = u("u_sun_size"), k.sun_glow = u("u_sun_glow"), k.fog = u("u_fog"),
  k.fog_color = u("u_fog_color");
  k.corners = u("u_corners");
  glGenVertexArrays(1, &im.sky_vao);
  // Ground layers blend from the nearer mip level instead of two: half the
  // texel reads on the widest surface, where the noise hides the step.
  glGenSamplers(1, &im.ground_sampler);
  glSamplerParameteri(im.ground_sampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
  glSamplerParameteri(im.ground_sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glSamplerParameteri(im.ground_sampler, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glSamplerParameteri(im.ground_sampler, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glGenBuffers(1, &im.instance_vbo);

  im.ui.id = link(shaders::kUiVertex, shaders::kUiFragment);
  p = im.ui.id;
  im.ui.proj = u("u_proj"), im.ui.flip_v = u("u_flip_v"), im.ui.tex = u("u_tex"),
  im.ui.coverage = u("u_coverage");
  glUseProgram(p);
  glUniform1i(im.ui.tex, 0);
  glGenVertexArrays(1, &im.ui_vao);
  glGenBuffers(1, &im.ui_vbo);
  glGenBuffers(1, &im.ui_ibo);
  glBindVertexArray(im.ui_vao);
  glBindBuffer(GL_ARRAY_BUFFER, im.ui_vbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, im.ui_ibo);
  {
    const GLsizei stride = sizeof(ui::Vertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(ui::Vertex, pos)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(ui::Vertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(ui::Vertex, color)));
  }
  glBindVertexArray(0);
  im.white = Texture::solid({1, 1, 1, 1}, "White");
  im.black = Texture::solid({0, 0, 0, 1}, "Black");
  im.grass = Mesh::create(grass_tuft());
  im.grass_material = std::make_shared<Material>("Grass", Shading::Lit);
  im.grass_material->double_sided = true;
  im.grass_material->set_float("_Wind", 1.0f);
  im.make_frame(size_);
  im.shadow_pass = std::make_unique<detail::ShadowPass>();

  std::weak_ptr<bool> alive = im.alive;
  engine_.add_frame_hook([this, alive] {
    if (!alive.expired() && auto_render) render();
  });
}

Renderer::~Renderer() {
  Impl& im = *impl_;
  im.terrain_caches.clear();
  im.grass.reset();
  im.grass_material.reset();
  im.white.reset();
  im.black.reset();
  im.sprites.clear();
  im.free_garbage();
  im.shadow_pass.reset();
  for (auto& [key, program] : im.surfaces) glDeleteProgram(program.id);
  glDeleteProgram(im.sky.id);
  glDeleteVertexArrays(1, &im.sky_vao);
  glDeleteSamplers(1, &im.ground_sampler);
  glDeleteBuffers(1, &im.instance_vbo);
  glDeleteProgram(im.ui.id);
  glDeleteVertexArrays(1, &im.ui_vao);
  glDeleteBuffers(1, &im.ui_vbo);
  glDeleteBuffers(1, &im.ui_ibo);
  for (auto& [id, f] : im.font_textures) glDeleteTextures(1, &f.name);
  im.font_textures.clear();
  im.sprites.clear();
  glDeleteFramebuffers(1, &im.frame_fbo);
  glDeleteRenderbuffers(1, &im.frame_color);
  glDeleteRenderbuffers(1, &im.frame_depth);
  // Objects made on this context that outlive it hold names nobody may use.
  detail::g_gpu_context = 0;
}

void Renderer::set_frame_size(glm::ivec2 size) {
  size = glm::clamp(size, glm::ivec2(1), glm::ivec2(8192));
  if (size == size_) return;
  size_ = size;
  impl_->make_frame(size_);
}

void Renderer::render() {
  Impl& im = *impl_;
  if (window_ && window_->mode() == DisplayMode::Desktop) set_frame_size(window_->size());
  im.free_garbage();
  im.time = engine_.time().time();
  stats_ = {};
  // Gather once per frame.
  im.gather(engine_);
  im.in_frame = true;
  im.draw_shadows(engine_, shadows, size_, stats_);
  // The map's own pass is shaded while the cameras' batches are binned.
  if (im.software && stats_.shadow_draw_calls > 0) glFlush();
  im.forget_old_fonts();
  im.build_canvases(engine_, size_);

  std::vector<Camera*> cameras = Camera::live(engine_);
  std::stable_sort(cameras.begin(), cameras.end(),
                   [](Camera* a, Camera* b) { return a->depth < b->depth; });

  glBindFramebuffer(GL_FRAMEBUFFER, im.frame_fbo);
  if (cameras.empty()) {
    glViewport(0, 0, size_.x, size_.y);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  for (Camera* c : cameras) render_camera(*c);
  im.in_frame = false;
  render_ui();

  if (window_ && window_->mode() == DisplayMode::Desktop) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, im.frame_fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glm::ivec2 w = window_->size();
    glBlitFramebuffer(0, 0, size_.x, size_.y, 0, 0, w.x, w.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    window_->present();
  }
}

void Renderer::render_camera(Camera& camera) {
  Impl& im = *impl_;
  // On demand, outside render(): what is in the scene now.
  if (!im.in_frame) {
    im.gather(engine_);
    im.build_canvases(engine_, size_);
  }
  ++stats_.cameras;

  // Target and viewport.
  glm::ivec2 target_size = size_;
  if (camera.target) {
    glBindFramebuffer(GL_FRAMEBUFFER, im.target_fbo(*camera.target));
    target_size = {camera.target->width(), camera.target->height()};
  } else {
    glBindFramebuffer(GL_FRAMEBUFFER, im.frame_fbo);
  }
  glm::vec4 vp = glm::clamp(camera.viewport, glm::vec4(0.0f), glm::vec4(1.0f));
  int vx = static_cast<int>(std::lround(vp.x * static_cast<float>(target_size.x)));
  int vy = static_cast<int>(std::lround(vp.y * static_cast<float>(target_size.y)));
  int vw = std::max(1, static_cast<int>(std::lround(vp.z * static_cast<float>(target_size.x))));
  int vh = std::max(1, static_cast<int>(std::lround(vp.w * static_cast<float>(target_size.y))));
  vw = std::min(vw, target_size.x - vx), vh = std::min(vh, target_size.y - vy);
  if (vw <= 0 || vh <= 0) return;
  glViewport(vx, vy, vw, vh);
  glEnable(GL_SCISSOR_TEST);
  glScissor(vx, vy, vw, vh);

  float aspect = static_cast<float>(vw) / static_cast<float>(vh);
  glm::mat4 view = camera.view_matrix();
  glm::mat4 proj = camera.projection_matrix(aspect);
  glm::mat4 view_proj = proj * view;
  glm::vec3 eye = camera.transform().position();
  if (camera.view_override) eye = glm::vec3(glm::inverse(view)[3]);
  Frustum frustum(view_proj);

  // The scene's look.
  const Environment* env = nullptr;
  for (Environment* e : engine_.find_objects_of_type<Environment>())
    if (e->is_active_and_enabled()) {
      env = e;
      break;
    }
  const Environment& look = env ? *env : im.default_env_values;
  Light* sun = im.sun();
  glm::vec3 sun_dir =
      sun ? -sun->transform().forward() : glm::normalize(glm::vec3(0.3f, 0.8f, -0.4f));
  glm::vec3 sun_color = sun ? rgb(sun->color) * sun->intensity : glm::vec3(0.0f);
  glm::vec4 fog(0.0f);
  if (look.fog.enabled)
    fog = {look.fog.mode == FogMode::Linear        ? 1.0f
           : look.fog.mode == FogMode::Exponential ? 2.0f
                                                   : 3.0f,
           look.fog.density, look.fog.start, look.fog.end};

  // Clear.
  GLbitfield clear_bits = 0;
  if (camera.clear == ClearMode::Color) {
    glClearColor(camera.background.r, camera.background.g, camera.background.b,
                 camera.background.a);
    clear_bits = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT;
  } else if (camera.clear == ClearMode::Sky) {
    // The sky's ground colour, which it keeps below the haze (see sky_polygon).
    glClearColor(look.sky.ground.r, look.sky.ground.g, look.sky.ground.b, 1.0f);
    clear_bits = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT;
  } else if (camera.clear == ClearMode::DepthOnly) {
    clear_bits = GL_DEPTH_BUFFER_BIT;
  }
  glDepthMask(GL_TRUE);
  if (clear_bits) glClear(clear_bits);
  auto draw_sky = [&] {
    std::array<glm::vec2, 8> corners{};
    glm::mat4 inverse_view_proj = glm::inverse(view_proj);
    int n = sky_polygon(inverse_view_proj, corners);
    if (n == 0) return;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    im.set_state(0, false, false);
    glUseProgram(im.sky.id);
    const SkyLook& s = look.sky;
    glUniformMatrix4fv(im.sky.inverse_view_proj, 1, GL_FALSE, glm::value_ptr(inverse_view_proj));
    glUniform2fv(im.sky.corners, n, glm::value_ptr(corners[0]));
    glUniform3fv(im.sky.top, 1, glm::value_ptr(rgb(s.top)));
    glUniform3fv(im.sky.horizon, 1, glm::value_ptr(rgb(s.horizon)));
    glUniform3fv(im.sky.ground, 1, glm::value_ptr(rgb(s.ground)));
    glUniform1f(im.sky.exponent, std::max(s.exponent, 0.01f));
    glUniform3fv(im.sky.sun_dir, 1, glm::value_ptr(sun_dir));
    glUniform3fv(im.sky.sun_color, 1, glm::value_ptr(sun ? sun_color : glm::vec3(0.0f)));
    glUniform1f(im.sky.sun_size, sun ? s.sun_size : 2.0f);
    glUniform1f(im.sky.sun_glow, s.sun_glow);
    glUniform4fv(im.sky.fog, 1, glm::value_ptr(fog));
    glUniform3fv(im.sky.fog_color, 1, glm::value_ptr(rgb(look.fog.color)));
    glBindVertexArray(im.sky_vao);
    glDrawArrays(GL_TRIANGLE_FAN, 0, n);
    ++stats_.draw_calls;
  };

  // Gather what this camera sees.
  auto& items = im.items;
  items.clear();
  // Opaque meshes far enough that a coarser level's cells span under
  // kLodPixels pixels draw that level; a zoomed view (a scope) sees far
  // things big and keeps their detail.
  const bool perspective = proj[3][3] == 0.0f;
  const float metres_per_pixel = 2.0f / (std::abs(proj[1][1]) * static_cast<float>(vh));
  auto lod_for = [&](const Mesh& mesh, int submesh, float scale, float dist) {
    if (!mesh.levels_of_detail || mesh.submesh(submesh).index_count < kLodMinIndices) return 0;
    float pixel = metres_per_pixel * (perspective ? dist : 1.0f);
    for (int level = Mesh::kLodLevels - 1; level > 0; --level)
      if (mesh.lod_cell(level) * scale < kLodPixels * pixel) return level;
    return 0;
  };
  // The point and spot lights nearest the eye (up to 8): only what they
  // may reach pays for the per-pixel light loop.
  FrameUniforms& fu = im.frame;
  {
    std::vector<std::pair<float, Light*>> near;
    for (Light* l : im.lights)
      if (l->is_active_and_enabled() && l->type != LightType::Directional && l->intensity > 0.0f)
        near.emplace_back(glm::length(l->transform().position() - eye) - l->range, l);
    std::sort(near.begin(), near.end(), [](auto& a, auto& b) { return a.first < b.first; });
    int n = static_cast<int>(std::min<size_t>(near.size(), 8));
    fu.light_pos = {}, fu.light_color = {}, fu.light_dir = {};
    for (int i = 0; i < n; ++i) {
      Light* l = near[static_cast<size_t>(i)].second;
      fu.light_pos[static_cast<size_t>(i)] =
          glm::vec4(l->transform().position(), std::max(l->range, 0.001f));
      fu.light_color[static_cast<size_t>(i)] = glm::vec4(rgb(l->color) * l->intensity, 1.0f);
      fu.light_dir[static_cast<size_t>(i)] =
          glm::vec4(l->transform().forward(),
                    l->type == LightType::Spot
                        ? std::cos(glm::radians(std::clamp(l->spot_angle, 1.0f, 179.0f) * 0.5f))
                        : -2.0f);
    }
    fu.light_count = n;
  }
  const uint32_t lights_key = fu.light_count > 0 ? kPointLights : 0u;
  auto reached_by_lights = [&](glm::vec3 centre, float radius) {
    for (int i = 0; i < fu.light_count; ++i) {
      const glm::vec4& l = fu.light_pos[static_cast<size_t>(i)];
      if (glm::length(centre - glm::vec3(l)) < radius + l.w) return true;
    }
    return false;
  };
  // Only what the shadows may reach pays for looking them up.
  const bool shadowing = sun && im.shadow_strength > 0.0f;
  const float shadow_far = std::max(shadows.distance, 0.1f);
  const uint32_t shadows_key = shadows.soft ? kShadows | kSoftShadows : kShadows;
  auto add = [&](const Mesh& mesh, const std::vector<std::shared_ptr<Material>>& mats,
                 const glm::mat4& m, glm::vec4 tint, glm::vec3 center, float scale, bool receive) {
    float dist = glm::length(center - eye);
    receive = receive && shadowing && dist - mesh.bounds_radius() * scale < shadow_far;
    const bool lit = reached_by_lights(center, mesh.bounds_radius() * scale);
    for (int s = 0; s < mesh.submesh_count(); ++s) {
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
  for (MeshRenderer* r : im.renderers) {
    if (!r->is_active_and_enabled() || !r->mesh || r->shadows == ShadowMode::ShadowsOnly) continue;
    if (!camera.sees_layer(r->game_object().layer())) continue;
    const glm::mat4& m = r->transform().local_to_world();
    glm::vec3 c = glm::vec3(m * glm::vec4(r->mesh->bounds_center(), 1.0f));
    if (!frustum.sees(c, r->mesh->bounds_radius() * max_scale(m))) {
      ++stats_.culled;
      continue;
    }
    if (camera.before_draw) camera.before_draw(camera, *r);
    if (!r->is_active_and_enabled() || !r->mesh) continue;
    add(*r->mesh, r->shared_materials(), m, glm::vec4(1.0f), c, max_scale(m), r->receive_shadows);
    ++stats_.instances;
  }
  for (MeshInstances* set : im.instance_sets) {
    if (!set->is_active_and_enabled() || !set->mesh ||
        !camera.sees_layer(set->game_object().layer()))
      continue;
    const glm::mat4& base = set->transform().local_to_world();
    float r0 = set->mesh->bounds_radius();
    glm::vec4 c0(set->mesh->bounds_center(), 1.0f);
    for (const glm::mat4& pose : set->poses()) {
      glm::mat4 m = base * pose;
      glm::vec3 c(m * c0);
      if ((set->cull_distance > 0.0f && glm::length(c - eye) > set->cull_distance) ||
          !frustum.sees(c, r0 * max_scale(m))) {
        ++stats_.culled;
        continue;
      }
      add(*set->mesh, set->materials, m, glm::vec4(1.0f), c, max_scale(m), set->receive_shadows);
      ++stats_.instances;
    }
  }
  std::vector<const Terrain*> grounds;
  for (Terrain* t : im.terrains) {
    if (!t->is_active_and_enabled() || !camera.sees_layer(t->game_object().layer())) continue;
    grounds.push_back(t);
    Impl::TerrainCache& tc = im.cache_for(*t);
    for (auto& s : tc.sets) {
      const float reach = s.distance > 0.0f ? s.distance : INFINITY, d2 = reach * reach;
      for (const auto& cell : s.cells) {
        glm::vec3 cc(cell.sphere);
        if (glm::length(cc - eye) - cell.sphere.w > reach || !frustum.sees(cc, cell.sphere.w)) {
          stats_.culled += static_cast<int>(cell.end - cell.begin);
          continue;
        }
        for (size_t i = cell.begin; i < cell.end; ++i) {
          glm::vec3 c(s.spheres[i]);
          glm::vec3 dv = c - eye;
          if (glm::dot(dv, dv) > d2 || !frustum.sees(c, s.spheres[i].w)) {
            ++stats_.culled;
            continue;
          }
          float scale = s.spheres[i].w / std::max(s.mesh->bounds_radius(), 1e-6f);
          if (s.grass) {
            float d = std::sqrt(glm::dot(dv, dv)), h = DetailFade::height(d, s.distance);
            if (h <= 0.0f || !DetailFade::keep(s.ranks[i], d, s.distance)) {
              ++stats_.culled;
              continue;
            }
            glm::mat4 m = s.instances[i].model;
            m[1] *= h;
            add(*s.mesh, s.materials, m, s.instances[i].tint, c, scale, true);
            ++stats_.instances;
            continue;
          }
          bool far = s.far_mesh && glm::dot(dv, dv) > s.far_distance * s.far_distance;
          add(far ? *s.far_mesh : *s.mesh, s.materials, s.instances[i].model, s.instances[i].tint,
              c, scale, true);
          ++stats_.instances;
        }
      }
    }
  }

  // Opaque front to back by batch, then blended back to front.
  std::sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
    if (a.pass != b.pass) return a.pass < b.pass;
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
  {
    auto& batches = im.batches;
    batches.clear();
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
    auto& out = im.batched;
    out.clear();
    for (const auto& b : batches)
      out.insert(out.end(), items.begin() + b.begin, items.begin() + b.end);
    out.insert(out.end(), items.begin() + i, items.end());
    items.swap(out);
  }
  im.stream.resize(items.size());
  for (size_t i = 0; i < items.size(); ++i) im.stream[i] = items[i].data;
  glBindBuffer(GL_ARRAY_BUFFER, im.instance_vbo);
  size_t bytes = std::max<size_t>(im.stream.size() + 1, 1) * sizeof(InstanceData);
  if (bytes > im.instance_capacity)
    im.instance_capacity = std::max(bytes, im.instance_capacity * 2);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(im.instance_capacity), nullptr,
               GL_STREAM_DRAW);
  // The last slot is an identity pose for the terrain.
  InstanceData identity{glm::mat4(1.0f), glm::vec4(1.0f)};
  glBufferSubData(GL_ARRAY_BUFFER, 0,
                  static_cast<GLsizeiptr>(im.stream.size() * sizeof(InstanceData)),
                  im.stream.data());
  glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(im.stream.size() * sizeof(InstanceData)),
                  sizeof identity, &identity);

  // Frame-wide uniforms, taken by each surface program on its first draw.
  ++fu.serial;
  fu.view_proj = view_proj;
  fu.time = static_cast<float>(im.time);
  fu.eye = eye;
  fu.sun_dir = sun_dir;
  fu.sun_color = sun_color;
  fu.ambient_sky = rgb(look.ambient_sky);
  fu.ambient_ground = rgb(look.ambient_ground);
  fu.fog = fog;
  fu.fog_color = rgb(look.fog.color);
  // The sun's shadows, for the variants that receive them; they fade out
  // over the last fifth of their distance.
  fu.shadow_vp = im.shadow_view.view_proj;
  fu.shadow = {im.shadow_strength, im.shadow_view.texel * 1.5f, shadow_far * 0.8f, shadow_far};
  fu.shadow_texel = 1.0f / static_cast<float>(std::max(im.shadow_pass->resolution(), 1));
  // Bound whatever the programs cached: the map's unit is nobody else's, but
  // the shadow pass leaves it empty while it draws.
  glActiveTexture(GL_TEXTURE0 + kShadowUnit);
  glBindTexture(GL_TEXTURE_2D, shadowing ? im.shadow_pass->texture() : 0);
  im.current_program = 0;
  im.state = {};

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glFrontFace(camera.invert_culling ? GL_CW : GL_CCW);
  glCullFace(GL_BACK);

  // The ground, drawn before the opaque objects standing on it: its pixels
  // are the frame's dearest but its triangles few, so a software rasterizer
  // shades it on its workers while the objects' many triangles are binned
  // (which costs the ground the few pixels the objects then cover).
  auto draw_grounds = [&] {
    // Where the ground and something laid on it meet at the same depth (a
    // road), the thing drawn after it at GL_LEQUAL shows.
    glDepthFunc(GL_LESS);
    for (const Terrain* t : grounds) {
      const Mesh& mesh = *t->mesh();
      im.upload(mesh);
      im.set_state(0, true, true);
      uint32_t layers = static_cast<uint32_t>(std::clamp<size_t>(t->layers().size(), 1, 4));
      const uint32_t key = kTerrainSurface | (layers << kLayerShift);
      std::array<glm::vec4, 4> st{};
      for (uint32_t i = 0; i < layers; ++i) {
        const TerrainLayer* layer = i < t->layers().size() ? &t->layers()[i] : nullptr;
        const Texture* tex = layer && layer->texture ? layer->texture.get() : nullptr;
        im.bind_texture(2 + static_cast<int>(i), tex, *im.white);
        // A layer asking for crisp or unrepeated texels keeps its own filtering.
        glBindSampler(2 + i, !tex || (tex->smooth && tex->repeat && !tex->is_render_texture())
                                 ? im.ground_sampler
                                 : 0);
        glm::vec2 tile = layer ? layer->tile_size : Terrain::kDefaultTileSize;
        glm::vec2 off = layer ? layer->tile_offset : glm::vec2(0.0f);
        st[i] = {1.0f / tile.x, 1.0f / tile.y, off.x / tile.x, off.y / tile.y};
      }
      glm::mat4 origin = glm::translate(glm::mat4(1.0f), t->transform().position());
      InstanceData at{origin, glm::vec4(1.0f)};
      glBindBuffer(GL_ARRAY_BUFFER, im.instance_vbo);
      glBufferSubData(GL_ARRAY_BUFFER,
                      static_cast<GLintptr>(im.stream.size() * sizeof(InstanceData)), sizeof at,
                      &at);
      glBindVertexArray(mesh.vao.get());
      im.point_instances(im.stream.size());
      // The patches in view, nearest first, in one call, each at the level
      // its distance allows.
      const auto& patches = t->patches();
      glm::vec3 o = t->transform().position();
      choose_patch_levels(*t, eye - o, metres_per_pixel, perspective, im.patch_levels);
      auto& order = im.patch_order;
      order.clear();
      for (size_t p = 0; p < patches.size(); ++p) {
        const Terrain::Patch& patch = patches[p];
        if (!frustum.sees(o + patch.center, patch.radius)) continue;
        order.emplace_back(glm::length(o + patch.center - eye) - patch.radius, static_cast<int>(p));
      }
      if (order.empty()) continue;
      std::sort(order.begin(), order.end());
      // The patches within the shadows' reach in one call that looks them
      // up, the rest in one that does not.
      size_t near = 0;
      if (shadowing)
        while (near < order.size() && order[near].first < shadow_far) ++near;
      // And those a point or spot light may reach in calls of their own.
      auto draw_patches = [&](size_t from, size_t to, uint32_t variant, bool lit) {
        im.patch_counts.clear();
        im.patch_offsets.clear();
        for (size_t k = from; k < to; ++k) {
          const Terrain::Patch& patch = patches[static_cast<size_t>(order[k].second)];
          if (lights_key && reached_by_lights(o + patch.center, patch.radius) != lit) continue;
          im.patch_ranges.clear();
          patch_ranges(*t, order[k].second, im.patch_levels, im.patch_ranges);
          for (SubMesh sub : im.patch_ranges) {
            im.patch_counts.push_back(static_cast<GLsizei>(sub.index_count));
            im.patch_offsets.push_back(reinterpret_cast<const void*>(
                static_cast<uintptr_t>(sub.first_index) * sizeof(uint32_t)));
            stats_.triangles += static_cast<long long>(sub.index_count / 3);
          }
        }
        if (im.patch_counts.empty()) return;
        const SurfaceProgram& sp = im.use_surface(variant | (lit ? lights_key : 0u));
        glUniform4f(sp.color, 1, 1, 1, 1);
        glUniform1f(sp.gloss, 0.0f);
        glUniform3fv(sp.terrain_origin, 1, glm::value_ptr(t->transform().position()));
        glUniform4fv(sp.layer_st, 4, glm::value_ptr(st[0]));
        glMultiDrawElements(GL_TRIANGLES, im.patch_counts.data(), GL_UNSIGNED_INT,
                            im.patch_offsets.data(), static_cast<GLsizei>(im.patch_counts.size()));
        ++stats_.draw_calls;
      };
      for (bool lit : {false, true}) {
        if (lit && !lights_key) break;
        draw_patches(0, near, key | shadows_key, lit);
        draw_patches(near, order.size(), key, lit);
      }
    }
    glDepthFunc(GL_LEQUAL);
  };

  // Canvases this camera shows in the scene: its own camera canvases, on
  // their plane, and the world canvases on a layer it sees. They go in
  // among the blended batches by distance, the farthest first.
  struct SceneCanvas {
    const ui::CanvasDraw* draw;
    float distance;
    glm::mat4 proj;
  };
  std::vector<SceneCanvas> scene_canvases;
  const glm::vec2 screen(size_);
  for (const ui::CanvasDraw& d : im.canvases) {
    if (!d.canvas) continue;
    if (d.mode == ui::RenderMode::Camera) {
      if (canvas_camera(d) != &camera) continue;
      // Kept inside the clip range, so the interface never vanishes.
      float plane =
          std::isfinite(d.canvas->plane_distance) ? std::abs(d.canvas->plane_distance) : 0.0f;
      float n = std::max(camera.near_clip, 1e-4f), f = std::max(camera.far_clip, n * 1.0001f);
      plane = std::clamp(plane, n + (f - n) * 1e-4f, f - (f - n) * 1e-4f);
      scene_canvases.push_back(
          {&d, plane, proj * camera_canvas_plane(camera, proj, screen, plane)});
    } else if (d.mode == ui::RenderMode::World &&
               camera.sees_layer(d.canvas->game_object().layer())) {
      scene_canvases.push_back({&d, glm::length(glm::vec3(d.world[3]) - eye), view_proj * d.world});
    }
  }
  std::stable_sort(
      scene_canvases.begin(), scene_canvases.end(),
      [](const SceneCanvas& a, const SceneCanvas& b) { return a.distance > b.distance; });
  size_t next_canvas = 0;
  // Camera canvases are laid out in frame pixels: their clips map into
  // this camera's viewport as their triangles do.
  const glm::vec2 canvas_lo(camera.viewport.x * screen.x, camera.viewport.y * screen.y);
  const glm::vec2 canvas_size(std::max(camera.viewport.z * screen.x, 1e-6f),
                              std::max(camera.viewport.w * screen.y, 1e-6f));
  const ui::Rect view_box{{static_cast<float>(vx), static_cast<float>(vy)},
                          {static_cast<float>(vx + vw), static_cast<float>(vy + vh)}};
  auto to_viewport = [&](const ui::Rect& clip) {
    auto map = [&](glm::vec2 p) {
      return view_box.min + (p - canvas_lo) / canvas_size *
                                glm::vec2(static_cast<float>(vw), static_cast<float>(vh));
    };
    return ui::Rect{map(clip.min), map(clip.max)}.intersect(view_box);
  };
  // Batches of one material (a forest's near and far trees) set it once.
  const Material* last_material = nullptr;
  uint64_t last_material_version = 0;
  GLuint last_material_program = 0;
  auto draw_canvases_beyond = [&](float distance) {
    if (next_canvas >= scene_canvases.size() || scene_canvases[next_canvas].distance < distance)
      return;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    for (; next_canvas < scene_canvases.size() && scene_canvases[next_canvas].distance >= distance;
         ++next_canvas) {
      const SceneCanvas& c = scene_canvases[next_canvas];
      if (c.draw->mode == ui::RenderMode::Camera) {
        im.draw_canvas(*c.draw, c.proj, to_viewport, stats_);
      } else {
        glEnable(GL_SCISSOR_TEST);
        glScissor(vx, vy, vw, vh);
        im.draw_canvas(*c.draw, c.proj, nullptr, stats_);
      }
    }
    glEnable(GL_SCISSOR_TEST);
    glScissor(vx, vy, vw, vh);
    // The interface set its own program, state and texture on unit 0.
    im.current_program = 0;
    im.state = {};
    last_material = nullptr;
  };

  // The ground, the sky where it is not (it sits on the far plane), then the
  // opaque batches, the canvases and blended ones by distance. A software
  // rasterizer is flushed after the ground and sky and then every
  // kFlushTriangles triangles, so that its workers shade one part while
  // the next is binned instead of all of it at the end.
  static Material fallback("Default");
  draw_grounds();
  if (camera.clear == ClearMode::Sky) {
    draw_sky();
    im.current_program = im.sky.id;
  }
  if (im.software) glFlush();
  long long unflushed = 0;
  for (size_t i = 0; i <= items.size();) {
    if (i == items.size() || items[i].pass != 0)
      draw_canvases_beyond(i == items.size() ? -INFINITY : items[i].distance);
    if (i == items.size()) break;
    size_t j = i + 1;
    const DrawItem& a = items[i];
    while (j < items.size() && items[j].batches_with(a)) ++j;
    const Mesh& mesh = *a.mesh;
    const Material& mat = a.material ? *a.material : fallback;
    SubMesh sub = mesh.lod_submesh(a.lod, a.submesh);
    if (sub.index_count == 0) {
      i = j;
      continue;
    }
    im.upload(mesh);
    if (a.pass == 0)
      im.set_state(0, true, !mat.double_sided);
    else
      im.set_state(1, false, !mat.double_sided, GL_SRC_ALPHA,
                   a.pass == 1 ? GL_ONE_MINUS_SRC_ALPHA : GL_ONE);
    bool unlit = mat.shading == Shading::Unlit || mat.shading == Shading::Additive;
    auto main_texture = mat.main_texture();
    auto emission_map = mat.get_texture("_EmissionMap");
    Color emission = mat.has_property("_EmissionColor") ? mat.get_color("_EmissionColor")
                     : emission_map                     ? Color{1, 1, 1, 1}
                                                        : Color{0, 0, 0, 1};
    bool glows = emission.r > 0.0f || emission.g > 0.0f || emission.b > 0.0f;
    float gloss = mat.get_float("_Glossiness"), wind = mat.get_float("_Wind");
    uint32_t key = (unlit ? kUnlit : (gloss > 0.0f ? kGloss : 0u) | (a.lit ? lights_key : 0u)) |
                   (main_texture ? kMainTexture : 0u) | (glows ? kEmission : 0u) |
                   (mat.has_property("_Cutoff") ? kAlphaTest : 0u) | (wind > 0.0f ? kWind : 0u);
    if (!(key & (kMainTexture | kEmission | kAlphaTest | kGloss | kPointLights)))
      key |= kVertexShaded;
    // A vertex-shaded receiver keeps its light per vertex and looks up the
    // sun's share per pixel.
    if (a.receive && !unlit) key |= shadows_key;
    if (mat.shading == Shading::Additive) key |= kAdditive;
    const SurfaceProgram& sp = im.use_surface(key);
    if (&mat != last_material || mat.version() != last_material_version ||
        sp.id != last_material_program) {
      last_material = &mat, last_material_version = mat.version(), last_material_program = sp.id;
      Color c = mat.color();
      glUniform4f(sp.color, c.r, c.g, c.b, c.a);
      Color tint = mat.get_color("_TintColor");
      glUniform4f(sp.tint, tint.r, tint.g, tint.b, tint.a);
      if (main_texture) {
        glm::vec2 off = mat.get_texture_offset("_MainTex"), sc = mat.get_texture_scale("_MainTex");
        glUniform4f(sp.main_st, sc.x, sc.y, off.x, off.y);
        im.bind_texture(0, main_texture.get(), *im.white);
      }
      if (glows) {
        glUniform3f(sp.emission, emission.r, emission.g, emission.b);
        im.bind_texture(1, emission_map.get(), *im.white);
        glm::vec2 eoff = mat.get_texture_offset("_EmissionMap"),
                  esc = mat.get_texture_scale("_EmissionMap");
        glUniform4f(sp.emission_st, esc.x, esc.y, eoff.x, eoff.y);
      }
      glUniform1f(sp.cutoff, mat.has_property("_Cutoff") ? mat.get_float("_Cutoff") : -1.0f);
      glUniform1f(sp.gloss, gloss);
      glUniform1f(sp.wind, wind);
    }
    glBindVertexArray(mesh.vao.get());
    im.point_instances(i);
    glDrawElementsInstanced(
        GL_TRIANGLES, static_cast<GLsizei>(sub.index_count), GL_UNSIGNED_INT,
        reinterpret_cast<void*>(static_cast<uintptr_t>(sub.first_index) * sizeof(uint32_t)),
        static_cast<GLsizei>(j - i));
    ++stats_.draw_calls;
    const long long triangles =
        static_cast<long long>(sub.index_count / 3) * static_cast<long long>(j - i);
    stats_.triangles += triangles;
    unflushed += triangles;
    if (im.software && unflushed >= kFlushTriangles) {
      glFlush();
      unflushed = 0;
    }
    i = j;
  }
  im.current_program = 0;
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glDisable(GL_SCISSOR_TEST);
  glBindVertexArray(0);
  if (camera.target) {
    // Mipmaps for the texture just drawn.
    glActiveTexture(GL_TEXTURE0 + kUploadUnit);
    glBindTexture(GL_TEXTURE_2D, camera.target->gpu.get());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  }
}

void Renderer::set_sprite_texture(const std::string& name, std::shared_ptr<Texture> texture) {
  if (texture)
    impl_->sprites[name] = std::move(texture);
  else
    impl_->sprites.erase(name);
}

void Renderer::render_ui() {
  Impl& im = *impl_;
  if (im.canvases.empty()) return;
  glBindFramebuffer(GL_FRAMEBUFFER, im.frame_fbo);
  glViewport(0, 0, size_.x, size_.y);
  glDisable(GL_DEPTH_TEST);
  const glm::vec2 screen(size_);
  const glm::mat4 ortho = glm::ortho(0.0f, screen.x, 0.0f, screen.y, -1.0f, 1.0f);
  const ui::Rect frame{{0.0f, 0.0f}, screen};
  for (const ui::CanvasDraw& d : im.canvases) {
    if (d.mode == ui::RenderMode::World || (d.mode == ui::RenderMode::Camera && canvas_camera(d)))
      continue;
    // Clips are in frame pixels already.
    im.draw_canvas(
        d, ortho, [&](const ui::Rect& clip) { return clip.intersect(frame); }, stats_);
  }
  glDisable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
}

bool is_software_rasterizer(std::string_view gl_renderer) {
  for (std::string_view name : {"llvmpipe", "softpipe", "swrast"})
    if (gl_renderer.find(name) != std::string_view::npos) return true;
  return false;
}

bool Renderer::software_rasterizer() const {
  return impl_->software;
}

void Renderer::wait() {
  glFinish();
}

Image Renderer::read_frame() {
  Image img;
  img.width = size_.x;
  img.height = size_.y;
  img.rgba.resize(static_cast<size_t>(size_.x) * static_cast<size_t>(size_.y) * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, impl_->frame_fbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  std::vector<uint8_t> raw(img.rgba.size());
  glReadPixels(0, 0, size_.x, size_.y, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  size_t row = static_cast<size_t>(size_.x) * 4;
  for (int y = 0; y < size_.y; ++y)
    std::memcpy(&img.rgba[static_cast<size_t>(y) * row],
                &raw[static_cast<size_t>(size_.y - 1 - y) * row], row);
  for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
  return img;
}

bool Renderer::save_png(const std::filesystem::path& file) {
  Image img = read_frame();
  bool ok = write_png(file, img);
  if (!ok) log::error("Renderer: cannot write '{}'", file.string());
  return ok;
}

}  // namespace eng
