// The renderer: a service that draws the active scenes every frame (from a
// frame hook, after late_update) with OpenGL 3.3 core.
//
//   auto window = eng::Window::open({});
//   auto& renderer = engine.add_service<eng::Renderer>(engine, window.get());
//
// Each frame: every enabled Camera in depth order draws every active
// MeshRenderer and MeshInstances whose layer it sees, culled to its view:
// the terrain first (nearest patches first, so the depth test spares what
// is hidden), the sky where it is not (or its clear colour first), the
// opaque objects (those sharing a mesh and a material in one instanced
// call), then transparent and additive. On a software rasterizer the
// work is flushed in parts, so that its threads shade one part while the
// next is prepared. Far opaque meshes,
// far ground patches and far grass are drawn coarser or thinner where a
// pixel would not tell (see Mesh::lod_submesh and terrain_lod.h). The
// picture goes into an offscreen frame of frame_size() which is shown on
// the window (when there is a desktop) and can be read back or written as
// PNG.
//
// Canvases (see engine/ui/draw_list.h): a camera canvas is drawn by its
// camera on the plane plane_distance ahead (covering its view as an overlay
// would), a world canvas by every camera that sees its layer; both among
// the blended objects, the farthest first, hidden by what stands before
// them. After the cameras the overlays go on top in order, in frame pixels
// with the origin at the bottom-left (so do camera canvases whose camera
// does not draw). Each frame every EventSystem's screen_size is set to the
// frame size so touches meet what is drawn.
//
// Before the cameras, the sun's shadow map is drawn (see shadows.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/shadows.h"

namespace eng {

class Window;
class Camera;
class Texture;

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // top row first
  glm::u8vec4 at(int x, int y) const;
};

struct FrameStats {
  int cameras = 0;
  int draw_calls = 0;
  int instances = 0;  // objects drawn (each copy counted)
  int culled = 0;     // objects left out by the view test
  long long triangles = 0;
  int ui_draw_calls = 0;      // of draw_calls, those for the interface
  int shadow_casters = 0;     // objects drawn into the shadow map
  int shadow_draw_calls = 0;  // of draw_calls, those for the shadow map
};

class Renderer : public Service {
 public:
  // Needs the window's GL context current. Without a window the frame is
  // `size` pixels and only offscreen.
  Renderer(Engine& engine, Window* window, glm::ivec2 size = {1280, 720});
  ~Renderer() override;
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // When false the frame hook does nothing (draw with render()).
  bool auto_render = true;
  // The sun's shadow map (see shadows.h).
  ShadowSettings shadows;

  // Draws every camera into the frame and shows it on the window.
  void render();
  // Draws one camera now, into its target or the frame (on demand, even
  // when it is disabled).
  void render_camera(Camera& camera);

  // The texture drawn for UI sprites called `name` (null forgets it); a
  // sprite with no texture here draws plain white.
  void set_sprite_texture(const std::string& name, std::shared_ptr<Texture> texture);

  glm::ivec2 frame_size() const { return size_; }
  void set_frame_size(glm::ivec2 size);
  // Waits until the GPU has drawn everything asked of it.
  void wait();
  // Waits for the GPU and reads the frame back.
  Image read_frame();
  bool save_png(const std::filesystem::path& file);
  const FrameStats& stats() const { return stats_; }
  // Whether the GL draws on the CPU (llvmpipe, softpipe, swrast).
  bool software_rasterizer() const;

  struct Impl;

 private:
  void render_ui();

  Engine& engine_;
  Window* window_;
  glm::ivec2 size_;
  FrameStats stats_;
  std::unique_ptr<Impl> impl_;
};

bool write_png(const std::filesystem::path& file, const Image& image);
// Whether a GL_RENDERER string names a rasterizer that runs on the CPU.
bool is_software_rasterizer(std::string_view gl_renderer);
// Null image (width 0) when unreadable.
Image read_png(const std::filesystem::path& file);

}  // namespace eng
