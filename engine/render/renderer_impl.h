// The renderer's insides, shared by the files of its passes. Not part of
// the engine's interface: only engine/render includes it.
//
// A frame (Renderer::render) draws the sun's shadow map, then each camera
// (Renderer::render_camera) and then the overlay canvases. What a camera
// sees is gathered once into draw items (camera_view.cpp); its passes, in
// the order render_camera() calls them, each have a file:
//
//   shadow_casters.cpp    the sun's shadow map, once a frame, before the cameras:
//                         what casts into it (shadow_pass.cpp draws it)
//   pass_ground.cpp       the terrain, nearest patches first
//   pass_sky.cpp          the sky, where the ground does not cover it
//   pass_opaque.cpp       opaque batches, nearest first
//   pass_transparent.cpp  blended items (particles among them), farthest
//                         first, with the scene's canvases in among them
//   pass_interface.cpp    canvases: in the scene, and the overlays last
//
// surface_batch.cpp draws one batch of surfaces for the opaque and
// transparent passes; gpu_resources.cpp holds programs, uploads and state;
// terrain_cache.cpp turns terrain trees and grass into instances.
#pragma once

#include <epoxy/gl.h>

#include <array>
#include <cmath>
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/camera.h"
#include "engine/render/environment.h"
#include "engine/render/gl_program.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/render/shadow_pass.h"
#include "engine/render/terrain.h"
#include "engine/ui/draw_list.h"

namespace eng {

class MeshInstances;
class MeshRenderer;

namespace render {

inline constexpr GLenum kUploadUnit = 7;
inline constexpr GLenum kShadowUnit = 6;
// Levels of detail: how many pixels a coarser level's cell may span, and
// the fewest triangles (as indices) worth a coarser copy.
inline constexpr float kLodPixels = 2.0f;
// The squares terrain grass and trees are sorted into, in metres.
inline constexpr float kGrassCell = 16.0f;
inline constexpr float kTreeCell = 48.0f;
// How many triangles a software rasterizer is given between flushes.
inline constexpr long long kFlushTriangles = 20000;
inline constexpr uint32_t kLodMinIndices = 3 * 32;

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

inline float max_scale(const glm::mat4& m) {
  return std::sqrt(std::max({glm::dot(glm::vec3(m[0]), glm::vec3(m[0])),
                             glm::dot(glm::vec3(m[1]), glm::vec3(m[1])),
                             glm::dot(glm::vec3(m[2]), glm::vec3(m[2]))}));
}

inline glm::vec3 rgb(Color c) {
  return {c.r, c.g, c.b};
}

inline GLuint link(const char* vs, const char* fs) {
  return gl::link_program(vs, fs, "Renderer");
}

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

// One camera's view of the frame: where it draws, how it looks at the
// scene, and the light it sees by.
struct CameraView {
  Camera* camera = nullptr;
  int vx = 0, vy = 0, vw = 1, vh = 1;  // viewport, pixels of the target
  glm::mat4 view{1.0f}, proj{1.0f}, view_proj{1.0f};
  glm::vec3 eye{0.0f};
  Frustum frustum{glm::mat4(1.0f)};
  const Environment* look = nullptr;
  Light* sun = nullptr;
  glm::vec3 sun_dir{0.0f}, sun_color{0.0f};
  glm::vec4 fog{0.0f};
  // Levels of detail: a zoomed view (a scope) keeps far things detailed.
  bool perspective = true;
  float metres_per_pixel = 0.0f;
  uint32_t lights_key = 0;  // kPointLights while a point or spot light is near
  bool shadowing = false;   // the sun's map is drawn and reaches this view
  float shadow_far = 0.1f;
  uint32_t shadows_key = 0;
  std::vector<const Terrain*> grounds;  // terrains it sees
};

}  // namespace render

struct Renderer::Impl {
  std::unordered_map<uint32_t, render::SurfaceProgram> surfaces;
  render::FrameUniforms frame;
  GLuint current_program = 0;
  render::SkyProgram sky;
  render::UiProgram ui;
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
  std::vector<render::DrawItem> items, batched;
  struct Batch {
    size_t begin, end;
  };
  std::vector<Batch> batches;
  std::vector<render::InstanceData> stream;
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

  // Terrain trees and grass as instances, rebuilt when they change.
  struct TerrainCache {
    const Terrain* terrain = nullptr;
    uint64_t id = 0;  // a new terrain at a freed one's address is not it
    uint64_t trees = 0, details = 0, ground = 0;
    glm::mat4 origin{0.0f};
    struct Set {
      std::shared_ptr<Mesh> mesh;
      std::vector<std::shared_ptr<Material>> materials;
      std::vector<render::InstanceData> instances;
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

  // This frame's canvases, drawn by the cameras (camera and world canvases)
  // and over them (overlays).
  std::vector<ui::CanvasDraw> canvases;
  std::vector<detail::ShadowCaster> shadow_casters;

  // Blend, depth writes and face culling, set only when they change.
  struct DrawState {
    int blend = -1, depth_write = -1, cull = -1;
    GLenum src = 0, dst = 0;
  } state;

  // --- the frame's lists and GPU resources (gpu_resources.cpp) ---
  void gather(Engine& engine);
  // The brightest directional light.
  Light* sun() const;
  render::SurfaceProgram& surface(uint32_t key);
  // Binds the program, bringing its frame-wide uniforms up to date.
  render::SurfaceProgram& use_surface(uint32_t key);
  void set_state(int blend, bool depth_write, bool cull, GLenum src = GL_SRC_ALPHA,
                 GLenum dst = GL_ONE_MINUS_SRC_ALPHA);
  void upload(const Texture& t);
  void bind_texture(int unit, const Texture* t, const Texture& fallback);
  void upload(const Mesh& m);
  void point_instances(size_t first);
  void free_garbage();
  void make_frame(glm::ivec2 size);
  // The render texture's framebuffer, made on first use.
  GLuint target_fbo(const RenderTexture& rt);

  // --- terrain trees and grass (terrain_cache.cpp) ---
  static void sort_into_cells(TerrainCache::Set& s, float size);
  TerrainCache& cache_for(const Terrain& t);

  // --- the sun's shadow map (shadow_casters.cpp) ---
  void draw_shadows(const Engine& engine, const ShadowSettings& settings, glm::ivec2 frame,
                    FrameStats& stats);

  // --- one camera (camera_view.cpp) ---
  // Binds the camera's target and viewport, sets up its view and clears
  // it; false when its viewport is empty.
  bool begin_camera(Engine& engine, Camera& camera, glm::ivec2 frame, const ShadowSettings& shadows,
                    render::CameraView& v);
  // The point and spot lights nearest the eye (up to 8).
  void choose_lights(render::CameraView& v);
  bool reached_by_lights(glm::vec3 centre, float radius) const;
  // What the camera sees, as draw items sorted into their batches: opaque
  // batches nearest first, then blended items farthest first.
  void gather_items(render::CameraView& v, FrameStats& stats);
  // The items' instance stream and the frame-wide uniforms.
  void upload_frame(const render::CameraView& v);
  void end_camera(const render::CameraView& v);

  // --- the passes ---
  void draw_grounds(const render::CameraView& v, FrameStats& stats);
  void draw_sky(const render::CameraView& v, FrameStats& stats);

  // --- canvases (pass_interface.cpp) ---
  void build_canvases(Engine& engine, glm::ivec2 frame);
  GLuint font_texture(const std::shared_ptr<const ui::FontAtlas>& font);
  void forget_old_fonts();
  void draw_canvas(const ui::CanvasDraw& d, const glm::mat4& proj,
                   const std::function<ui::Rect(const ui::Rect&)>& scissor, FrameStats& stats);
};

namespace render {

// Draws batches of draw items one instanced call each, remembering the
// last material set so that a run of one material sets it once.
class SurfaceBatches {
 public:
  SurfaceBatches(Renderer::Impl& im, const CameraView& v, FrameStats& stats)
      : im_(im), v_(v), stats_(stats) {}
  // Draws the batch that starts at item `i`; returns where the next starts.
  size_t draw(size_t i);
  // Something else set its own program and state: set them again.
  void forget_material() { last_material_ = nullptr; }

 private:
  Renderer::Impl& im_;
  const CameraView& v_;
  FrameStats& stats_;
  const Material* last_material_ = nullptr;
  uint64_t last_material_version_ = 0;
  GLuint last_material_program_ = 0;
  long long unflushed_ = 0;
};

// The canvases a camera shows in the scene: its own camera canvases, on
// their plane, and the world canvases on a layer it sees, drawn in among
// the blended items by distance, the farthest first.
class SceneCanvases {
 public:
  SceneCanvases(Renderer::Impl& im, const CameraView& v, glm::ivec2 frame);
  // Draws those not yet drawn at `distance` or beyond; true when it drew
  // any (and so set its own program, state and texture).
  bool draw_beyond(float distance, FrameStats& stats);

 private:
  struct Entry {
    const ui::CanvasDraw* draw;
    float distance;
    glm::mat4 proj;
  };
  Renderer::Impl& im_;
  const CameraView& v_;
  std::vector<Entry> entries_;
  size_t next_ = 0;
  glm::vec2 canvas_lo_{0.0f}, canvas_size_{1.0f};
};

// Opaque batches, nearest first; returns the first blended item.
size_t draw_opaque(Renderer::Impl& im, SurfaceBatches& surfaces);
// The blended items from `first`, farthest first, the canvases among them.
void draw_transparent(Renderer::Impl& im, SurfaceBatches& surfaces, SceneCanvases& canvases,
                      size_t first, FrameStats& stats);

}  // namespace render
}  // namespace eng
