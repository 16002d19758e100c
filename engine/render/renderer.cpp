/*
 * Draws the engine's frames into an offscreen framebuffer and, in desktop mode, copies them to the
 * window. The constructor numbers the GL context, builds the programs and shared objects, and
 * hooks render() into the engine's frame. Each frame gathers the scene once, draws shadows, builds
 * the canvases, then runs the cameras by depth and the UI last. A camera can also be drawn on its
 * own, in which case it gathers the scene itself. The finished frame can be read back or saved as
 * PNG. All of this needs the GL context to be current.
 */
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
#include "engine/render/renderer_impl.h"
#include "engine/render/shaders.h"
#include "engine/render/shadow_pass.h"
#include "engine/render/terrain.h"
#include "engine/render/terrain_lod.h"
#include "engine/render/texture.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/event_system.h"

namespace eng {

// Pixels outside the image read as transparent black, so callers may sample past the edges.
glm::u8vec4 Image::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return glm::u8vec4(0);
  const uint8_t* p =
      &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
  return {p[0], p[1], p[2], p[3]};
}

// Expects rows packed without gaps, four bytes a pixel, which is what the stride of width * 4
// says.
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

using namespace render;

namespace {

// Raised before use, so the first context is 1 and 0 stays free to mean none. It never goes back,
// so a later renderer does not revive an earlier one's handles.
uint32_t g_context_counter = 0;

// A clump of grass blades standing on y = 0, one unit tall.
MeshData grass_tuft() {
  MeshData d;
  d.name = "GrassTuft";
  const int blades = 5;
  for (int i = 0; i < blades; ++i) {
    // Each blade turns about 137.5 degrees from the one before, so the five spread around without
    // lining up.
    float a = static_cast<float>(i) * 2.39996f;
    glm::vec3 dir{std::cos(a), 0, std::sin(a)};
    glm::vec3 side{-dir.z, 0, dir.x};
    glm::vec3 base = dir * (0.08f * static_cast<float>(i % 3));
    // The remainders run 0, 2, 4, 1, 3, giving heights of 0.75, 0.875, 1, 0.8125 and 0.9375:
    // uneven, but the same on each run.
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

Renderer::Renderer(Engine& engine, Window* window, glm::ivec2 size)
    : engine_(engine),
      window_(window),
      size_(window ? window->size() : size),
      impl_(std::make_unique<Impl>()) {
  size_ = glm::max(size_, glm::ivec2(1));
  // Set before any GL object is made, because handles are stamped with this number and a stamp of
  // 0 reads as dead.
  detail::g_gpu_context = ++g_context_counter;
  Impl& im = *impl_;
  im.software = is_software_rasterizer([] {
    const GLubyte* name = glGetString(GL_RENDERER);
    // glGetString may return null; the empty string then matches no software rasterizer.
    return name ? std::string_view(reinterpret_cast<const char*>(name)) : std::string_view();
  }());
  // The plain lit surface now; other variants as draws first need them.
  im.surface(0);

  im.sky.id = link(shaders::kSkyVertex, shaders::kSkyFragment);
  GLuint p = im.sky.id;
  // Captures p by reference, so once p is set to the UI program below, the same helper looks up
  // that program's uniforms.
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
  // The texture unit is stored in the program, so setting it once is enough, but glUniform1i needs
  // that program to be in use.
  glUniform1i(im.ui.tex, 0);
  glGenVertexArrays(1, &im.ui_vao);
  glGenBuffers(1, &im.ui_vbo);
  glGenBuffers(1, &im.ui_ibo);
  glBindVertexArray(im.ui_vao);
  glBindBuffer(GL_ARRAY_BUFFER, im.ui_vbo);
  // The vertex array remembers this binding, so it has to be made while ui_vao is bound. The
  // vertex buffer is instead recorded by each glVertexAttribPointer call below.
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

  // The engine may keep the hook longer than this renderer lives. The weak pointer is tested
  // first, before auto_render is read through this.
  std::weak_ptr<bool> alive = im.alive;
  engine_.add_frame_hook([this, alive] {
    if (!alive.expired() && auto_render) render();
  });
}

Renderer::~Renderer() {
  Impl& im = *impl_;
  // Dropping these only queues their GL names, so free_garbage() has to follow while the context
  // number still matches. Objects that others still hold are not released here.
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

// Returns early for an unchanged size, as render() calls this each frame in desktop mode and the
// framebuffers should not be rebuilt each time.
void Renderer::set_frame_size(glm::ivec2 size) {
  size = glm::clamp(size, glm::ivec2(1), glm::ivec2(8192));
  if (size == size_) return;
  size_ = size;
  impl_->make_frame(size_);
}

void Renderer::render() {
  Impl& im = *impl_;
  if (window_ && window_->mode() == DisplayMode::Desktop) set_frame_size(window_->size());
  // Deletes the names queued since the last frame, before this one creates or draws anything.
  im.free_garbage();
  im.time = engine_.time().time();
  stats_ = {};
  // Gather once per frame.
  im.gather(engine_);
  // Tells render_camera() that the scene and the canvases are already prepared for this frame.
  im.in_frame = true;
  im.draw_shadows(engine_, shadows, size_, stats_);
  // The map's own pass is shaded while the cameras' batches are binned.
  if (im.software && stats_.shadow_draw_calls > 0) glFlush();
  im.forget_old_fonts();
  im.build_canvases(engine_, size_);

  // A copy, so the sort leaves the live list in creation order. Being stable, it draws cameras of
  // equal depth in that order too.
  std::vector<Camera*> cameras = Camera::live(engine_);
  std::stable_sort(cameras.begin(), cameras.end(),
                   [](Camera* a, Camera* b) { return a->depth < b->depth; });

  glBindFramebuffer(GL_FRAMEBUFFER, im.frame_fbo);
  // With no camera nothing else would clear the frame, and the previous picture would stay.
  if (cameras.empty()) {
    glViewport(0, 0, size_.x, size_.y);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  for (Camera* c : cameras) render_camera(*c);
  im.in_frame = false;
  render_ui();

  if (window_ && window_->mode() == DisplayMode::Desktop) {
    // Framebuffer 0 is the window. The frame took the window's size at the start of render(), so
    // this normally copies pixel for pixel.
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
  // Counted even if begin_camera() then declines to draw. Called on demand, the numbers add to
  // those of the last render(), which alone resets them.
  ++stats_.cameras;
  CameraView view;
  if (!im.begin_camera(engine_, camera, size_, shadows, view)) return;
  // What it sees, by the lamps nearest it, sorted into batches and sent.
  im.choose_lights(view);
  im.gather_items(view, stats_);
  im.upload_frame(view);

  // The passes. The ground first, then the sky where it is not; a software
  // rasterizer is flushed after those two so that its workers shade them
  // while the objects are binned. Then the opaque batches, nearest first,
  // and the blended ones with the scene's canvases, farthest first.
  im.draw_grounds(view, stats_);
  if (camera.clear == ClearMode::Sky) im.draw_sky(view, stats_);
  if (im.software) glFlush();
  SurfaceBatches surfaces(im, view, stats_);
  SceneCanvases canvases(im, view, size_);
  // The index of the first item that is not opaque, where the blended pass takes over. Both passes
  // share one SurfaceBatches, so the second carries on from the state the first left.
  const size_t blended = draw_opaque(im, surfaces);
  draw_transparent(im, surfaces, canvases, blended, stats_);
  im.end_camera(view);
}

// A null texture removes the name instead of storing an empty entry.
void Renderer::set_sprite_texture(const std::string& name, std::shared_ptr<Texture> texture) {
  if (texture)
    impl_->sprites[name] = std::move(texture);
  else
    impl_->sprites.erase(name);
}

// Searches for the name anywhere in the string, since drivers add details around it. The match is
// case-sensitive.
bool is_software_rasterizer(std::string_view gl_renderer) {
  for (std::string_view name : {"llvmpipe", "softpipe", "swrast"})
    if (gl_renderer.find(name) != std::string_view::npos) return true;
  return false;
}

bool Renderer::software_rasterizer() const {
  return impl_->software;
}

// Blocks until the GPU has carried out everything sent so far.
void Renderer::wait() {
  glFinish();
}

Image Renderer::read_frame() {
  Image img;
  img.width = size_.x;
  img.height = size_.y;
  img.rgba.resize(static_cast<size_t>(size_.x) * static_cast<size_t>(size_.y) * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, impl_->frame_fbo);
  // Rows are read without padding, to match the tightly packed buffer.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  std::vector<uint8_t> raw(img.rgba.size());
  glReadPixels(0, 0, size_.x, size_.y, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  size_t row = static_cast<size_t>(size_.x) * 4;
  // GL delivers the bottom row first and Image holds the top row first, so rows are swapped over:
  // at a height of 3, row 0 comes from raw row 2.
  for (int y = 0; y < size_.y; ++y)
    std::memcpy(&img.rgba[static_cast<size_t>(y) * row],
                &raw[static_cast<size_t>(size_.y - 1 - y) * row], row);
  // Blending can leave any alpha in the frame; forced to 255, the picture is opaque when saved or
  // viewed.
  for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
  return img;
}

// Reads the frame back from the GPU, which waits for pending drawing. A failed write is logged and
// returned as false.
bool Renderer::save_png(const std::filesystem::path& file) {
  Image img = read_frame();
  bool ok = write_png(file, img);
  if (!ok) log::error("Renderer: cannot write '{}'", file.string());
  return ok;
}

}  // namespace eng
