// What a canvas looks like, as textured, coloured 2D triangles for the
// renderer: vertices in the canvas's output space (screen pixels with the
// origin at the bottom-left for overlay and camera canvases; the canvas
// plane for world canvases, placed by CanvasDraw::world), indices, and
// commands that each draw a range of indices with one texture and one clip
// rectangle (in output space; scissor for screen canvases).
//
// Order: canvases by sort_order, inside a canvas parents before children and
// later siblings on top. Texture v is 0 at an image's top row.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/color.h"
#include "engine/ui/font.h"
#include "engine/ui/layout.h"

namespace eng::ui {

struct Vertex {
  glm::vec2 pos{0.0f};
  glm::vec2 uv{0.0f};
  glm::vec4 color{1.0f};
};

enum class TextureKind {
  White,   // no texture: plain colour (sample a 1x1 white texture)
  Font,    // `font`'s atlas (coverage in alpha)
  Sprite,  // the sprite called `sprite`
};

struct DrawTexture {
  TextureKind kind = TextureKind::White;
  std::shared_ptr<const FontAtlas> font;
  std::string sprite;

  friend bool operator==(const DrawTexture& a, const DrawTexture& b) {
    return a.kind == b.kind && a.font == b.font && a.sprite == b.sprite;
  }
};

struct DrawCommand {
  DrawTexture texture;
  Rect clip = Rect::everything();
  uint32_t first_index = 0;
  uint32_t index_count = 0;
};

class DrawList {
 public:
  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;
  std::vector<DrawCommand> commands;

  void clear();
  size_t triangle_count() const { return indices.size() / 3; }

  // Shapes; `xf` maps them to output space (null: they are already there).
  // Each starts a new command only when the texture or clip changes.
  void add_quad(const DrawTexture& tex, const Rect& clip, const Rect& r, glm::vec2 uv_min,
                glm::vec2 uv_max, Color color, const glm::mat3* xf = nullptr);
  // A convex outline filled as a fan from its first point; uv from `uv_of`
  // mapping across `uv_rect`.
  void add_convex(const DrawTexture& tex, const Rect& clip, const std::vector<glm::vec2>& outline,
                  const Rect& uv_rect, glm::vec2 uv_min, glm::vec2 uv_max, Color color,
                  const glm::mat3* xf = nullptr);
  void add_rounded_rect(const Rect& clip, const Rect& r, float radius, Color color,
                        const glm::mat3* xf = nullptr);
  void add_circle(const Rect& clip, glm::vec2 center, float radius, Color color,
                  const glm::mat3* xf = nullptr);

 private:
  void use(const DrawTexture& tex, const Rect& clip);
};

struct CanvasDraw {
  const Canvas* canvas = nullptr;
  RenderMode mode = RenderMode::Overlay;
  int sort_order = 0;
  glm::mat4 world{1.0f};
  DrawList list;
};

// Everything one laid-out canvas shows.
DrawList build_draw_list(const CanvasLayout& layout);
// Every canvas (see layout_canvases), in draw order.
std::vector<CanvasDraw> build_draw_lists(const Engine& engine, glm::vec2 screen);

}  // namespace eng::ui
