/*
 * Turns laid-out canvases into triangles, one draw list per canvas. build_draw_list() walks the
 * nodes in layout order and hands the enabled components to the draw helpers, which append shapes
 * through the add_ methods. The shapes of a list share one vertex and one index array, and a
 * command covers a run of indices with the same texture and clip rectangle. use() therefore has to
 * run before a shape's indices are appended, and later shapes land on top when the commands are
 * drawn in order.
 */
#include "engine/ui/draw_list.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/style.h"
#include "engine/ui/text.h"
#include "engine/ui/text_layout.h"
#include "engine/ui/toggle.h"

namespace eng::ui {

namespace {

constexpr float kPi = 3.14159265358979f;
const DrawTexture kWhite{};

glm::vec2 apply(const glm::mat3* xf, glm::vec2 p) {
  return xf ? glm::vec2(*xf * glm::vec3(p, 1.0f)) : p;
}

// Disabled wins over pressed: it fades the alpha, while a press darkens the colour and keeps the
// alpha.
Color shade(Color c, const Selectable* s) {
  if (!s) return c;
  if (!s->interactable) return c.with_alpha(c.a * style::kDisabledAlpha);
  if (s->pressed())
    return {c.r * style::kPressedShade, c.g * style::kPressedShade, c.b * style::kPressedShade,
            c.a};
  return c;
}

// The point where a ray from `o` (inside r) along `d` leaves r.
glm::vec2 to_edge(const Rect& r, glm::vec2 o, glm::vec2 d) {
  // The nearest edge ahead of the ray wins. The 1e-6 thresholds matter when `o` lies on an edge:
  // the float cosine of kPi / 2 is slightly negative, and from the bottom-left corner it would
  // count as leaving through the left edge at once, collapsing the point onto `o`.
  float t = std::numeric_limits<float>::max();
  if (d.x > 1e-6f) t = std::min(t, (r.max.x - o.x) / d.x);
  if (d.x < -1e-6f) t = std::min(t, (r.min.x - o.x) / d.x);
  if (d.y > 1e-6f) t = std::min(t, (r.max.y - o.y) / d.y);
  if (d.y < -1e-6f) t = std::min(t, (r.min.y - o.y) / d.y);
  if (t == std::numeric_limits<float>::max()) t = 0;
  return o + d * t;
}

// A pie from `origin` sweeping clockwise from angle `from` (radians, 0 is
// +x, counter-clockwise positive) by `sweep`, cut to the rectangle.
std::vector<glm::vec2> pie(const Rect& r, glm::vec2 origin, float from, float sweep) {
  std::vector<float> angles;
  // The segment setting counts for a full turn, so a quarter sweep uses about a quarter of it,
  // with at least two steps.
  int steps =
      std::max(2, static_cast<int>(std::ceil(sweep / (2 * kPi) * style::kRadialFillSegments)));
  for (int i = 0; i <= steps; ++i) angles.push_back(from - sweep * static_cast<float>(i) / steps);
  // Add the rectangle's corners inside the sweep so its edges stay straight.
  glm::vec2 corners[4] = {r.min, {r.max.x, r.min.y}, r.max, {r.min.x, r.max.y}};
  for (glm::vec2 c : corners) {
    glm::vec2 d = c - origin;
    // A corner at the origin has no direction; Radial90 starts from such a corner.
    if (glm::length(d) < 1e-5f) continue;
    // atan2 gives -pi to pi, so the angle is shifted by whole turns to lie at or less than a turn
    // below `from`, where it can be compared with the sweep.
    float a = std::atan2(d.y, d.x);
    while (a > from) a -= 2 * kPi;
    while (a <= from - 2 * kPi) a += 2 * kPi;
    if (a < from && a > from - sweep) angles.push_back(a);
  }
  // Descending order is clockwise. The corners were appended last, and without the sort the
  // outline would cross itself.
  std::sort(angles.begin(), angles.end(), std::greater<float>());
  std::vector<glm::vec2> pts{origin};
  for (float a : angles) pts.push_back(to_edge(r, origin, {std::cos(a), std::sin(a)}));
  return pts;
}

void draw_image(DrawList& out, const LayoutNode& n, const Image& img) {
  Color c = shade(img.color, n.object->get_component<Selectable>());
  if (c.a <= 0.0f || n.rect.empty()) return;
  // Without a sprite name this stays at its default, the same value as kWhite.
  DrawTexture tex;
  if (img.sprite && !img.sprite->name.empty()) {
    tex.kind = TextureKind::Sprite;
    tex.sprite = img.sprite->name;
  }
  const glm::mat3* xf = n.transformed ? &n.to_canvas : nullptr;
  // v runs down the picture while canvas y runs up, so the bottom-left corner gets v = 1.
  const glm::vec2 uv0{0.0f, 1.0f}, uv1{1.0f, 0.0f};
  const Rect& r = n.rect;
  float f = img.fill_amount();
  // A full fill takes the plain quad too, which needs no pie.
  if (img.type != ImageType::Filled || f >= 1.0f) {
    out.add_quad(tex, n.clip, r, uv0, uv1, c, xf);
    return;
  }
  if (f <= 0.0f) return;
  switch (img.fill_method) {
    case FillMethod::Horizontal: {  // from the left
      // The uv is cut along with the rectangle, so the sprite is cropped rather than squeezed.
      Rect part{r.min, {r.min.x + r.width() * f, r.max.y}};
      out.add_quad(tex, n.clip, part, uv0, {f, 0.0f}, c, xf);
      return;
    }
    case FillMethod::Vertical: {  // from the bottom
      // At f = 0.25 the bottom quarter is drawn, with v from 1 to 0.75.
      Rect part{r.min, {r.max.x, r.min.y + r.height() * f}};
      out.add_quad(tex, n.clip, part, uv0, {1.0f, 1.0f - f}, c, xf);
      return;
    }
    case FillMethod::Radial90:  // about the bottom-left corner, from the top
      // Passing the whole rectangle as uv_rect keeps the sprite where the full quad would show it.
      out.add_convex(tex, n.clip, pie(r, r.min, kPi / 2, f * kPi / 2), r, uv0, uv1, c, xf);
      return;
    case FillMethod::Radial180:  // about the bottom centre, from the left
      out.add_convex(tex, n.clip, pie(r, {r.center().x, r.min.y}, kPi, f * kPi), r, uv0, uv1, c,
                     xf);
      return;
    case FillMethod::Radial360: {  // about the centre, clockwise from the top
      // Split in halves so every piece stays convex.
      float sweep = f * 2 * kPi;
      // At f = 0.75 the sweep is 1.5 pi: the first pie covers the right half, and the second goes
      // on from the bottom for 0.5 pi, filling the lower left quarter.
      float first = std::min(sweep, kPi);
      out.add_convex(tex, n.clip, pie(r, r.center(), kPi / 2, first), r, uv0, uv1, c, xf);
      if (sweep > kPi)
        out.add_convex(tex, n.clip, pie(r, r.center(), -kPi / 2, sweep - kPi), r, uv0, uv1, c, xf);
      return;
    }
  }
}

void draw_text(DrawList& out, const LayoutNode& n, const Text& t, float scale) {
  if (t.color.a <= 0.0f || t.text().empty()) return;
  float px = static_cast<float>(t.font_size) * scale;
  if (!(px >= 1.0f)) return;
  // The atlas is fetched at a whole pixel size while the layout gets the exact one: 22.5 pixels
  // use the 23 pixel font.
  auto font = FontAtlas::get(static_cast<int>(std::lround(px)));
  TextSettings ts{t.color, t.alignment, t.rich_text, t.wrap, t.line_spacing};
  const TextBlock& block = cached_layout(t, *font, ts, n.rect, px);
  const glm::mat3* xf = n.transformed ? &n.to_canvas : nullptr;
  DrawTexture tex{TextureKind::Font, font, {}};
  for (const LaidGlyph& g : block.glyphs) {
    // Box glyphs are plain quads at half their alpha and use no font texture, so they start a
    // command of their own between glyphs.
    if (g.box)
      out.add_quad(kWhite, n.clip, g.quad, {0, 0}, {1, 1}, g.color.with_alpha(g.color.a * 0.5f),
                   xf);
    else
      out.add_quad(tex, n.clip, g.quad, g.uv_min, g.uv_max, g.color, xf);
  }
}

void draw_toggle(DrawList& out, const LayoutNode& n, const Toggle& t, float scale) {
  const glm::mat3* xf = n.transformed ? &n.to_canvas : nullptr;
  // The box is a square at the node's left edge, centred vertically and no taller than the node.
  float side = std::min(style::kToggleBox * scale, n.rect.height());
  if (!(side > 0)) return;
  glm::vec2 min{n.rect.min.x, n.rect.center().y - side * 0.5f};
  Rect box{min, min + glm::vec2(side)};
  out.add_rounded_rect(n.clip, box, style::kCornerRadius * scale * 0.5f,
                       shade(style::kToggleBoxColor, &t), xf);
  if (!t.is_on()) return;
  // The cap of 0.3 of the side on both insets leaves the check at least 0.4 of the box wide.
  float inset = std::min(style::kToggleCheckInset * scale, side * 0.3f);
  Rect check{box.min + inset, box.max - inset};
  out.add_rounded_rect(n.clip, check, style::kCornerRadius * scale * 0.3f,
                       shade(style::kToggleCheckColor, &t), xf);
}

void draw_slider(DrawList& out, const LayoutNode& n, const Slider& s, float scale) {
  const glm::mat3* xf = n.transformed ? &n.to_canvas : nullptr;
  const Rect& r = n.rect;
  float h = std::min(style::kSliderTrackHeight * scale, r.height());
  float cy = r.center().y;
  Rect track{{r.min.x, cy - h * 0.5f}, {r.max.x, cy + h * 0.5f}};
  if (track.empty()) return;
  out.add_rounded_rect(n.clip, track, h * 0.5f, shade(style::kSliderTrackColor, &s), xf);
  float t = std::clamp(s.normalized_value(), 0.0f, 1.0f);
  float x = r.min.x + r.width() * t;
  // At zero there is no fill. A very short one is still valid, since add_rounded_rect() limits the
  // radius to half its width.
  if (t > 0) {
    Rect fill{track.min, {x, track.max.y}};
    out.add_rounded_rect(n.clip, fill, h * 0.5f, shade(style::kSliderFillColor, &s), xf);
  }
  if (s.show_handle) {
    float radius = std::min(style::kSliderHandleRadius * scale, r.height() * 0.5f);
    // The handle is at least as thick as the track. The track is already limited to the node's
    // height, so this cannot push the handle past it.
    radius = std::max(radius, h * 0.5f);
    out.add_circle(n.clip, {x, cy}, radius, shade(style::kSliderHandleColor, &s), xf);
  }
}

}  // namespace

void DrawList::clear() {
  vertices.clear();
  indices.clear();
  commands.clear();
}

void DrawList::use(const DrawTexture& tex, const Rect& clip) {
  if (!commands.empty() && commands.back().texture == tex && commands.back().clip == clip) return;
  // A command that received no indices is dropped before the next one opens.
  if (!commands.empty() && commands.back().index_count == 0) commands.pop_back();
  // The new command starts at the current end of the index list; the caller raises its count after
  // appending.
  commands.push_back({tex, clip, static_cast<uint32_t>(indices.size()), 0});
}

void DrawList::add_quad(const DrawTexture& tex, const Rect& clip, const Rect& r, glm::vec2 uv_min,
                        glm::vec2 uv_max, Color color, const glm::mat3* xf) {
  use(tex, clip);
  // Indices count from the start of the shared vertex array, so the base must be read before the
  // vertices are pushed. With four vertices present the quad's indices are 4, 5, 6, 4, 6, 7.
  auto base = static_cast<uint32_t>(vertices.size());
  glm::vec4 c = color.to_vec4();
  vertices.push_back({apply(xf, r.min), uv_min, c});
  vertices.push_back({apply(xf, {r.max.x, r.min.y}), {uv_max.x, uv_min.y}, c});
  vertices.push_back({apply(xf, r.max), uv_max, c});
  vertices.push_back({apply(xf, {r.min.x, r.max.y}), {uv_min.x, uv_max.y}, c});
  for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(base + i);
  commands.back().index_count += 6;
}

void DrawList::add_convex(const DrawTexture& tex, const Rect& clip,
                          const std::vector<glm::vec2>& outline, const Rect& uv_rect,
                          glm::vec2 uv_min, glm::vec2 uv_max, Color color, const glm::mat3* xf) {
  // Returning before use() avoids opening a command for nothing, and keeps size() - 2 below from
  // wrapping around.
  if (outline.size() < 3) return;
  use(tex, clip);
  auto base = static_cast<uint32_t>(vertices.size());
  glm::vec4 c = color.to_vec4();
  // The lower bound avoids a division by zero for a flat uv_rect.
  glm::vec2 size = glm::max(uv_rect.size(), glm::vec2(1e-6f));
  for (glm::vec2 p : outline) {
    glm::vec2 t = (p - uv_rect.min) / size;
    vertices.push_back({apply(xf, p), uv_min + (uv_max - uv_min) * t, c});
  }
  // A fan around the first point: five points give three triangles. This is right only for a
  // convex outline. Pies arrive clockwise while quads and rounded shapes run counter-clockwise, so
  // the winding is mixed even before a transform.
  for (uint32_t i = 1; i + 1 < outline.size(); ++i) {
    indices.push_back(base);
    indices.push_back(base + i);
    indices.push_back(base + i + 1);
  }
  commands.back().index_count += static_cast<uint32_t>(outline.size() - 2) * 3;
}

void DrawList::add_rounded_rect(const Rect& clip, const Rect& r, float radius, Color color,
                                const glm::mat3* xf) {
  if (r.empty()) return;
  // At the limit of half the shorter side, the short ends become half circles.
  radius = std::clamp(radius, 0.0f, std::min(r.width(), r.height()) * 0.5f);
  if (radius < 0.5f) {
    add_quad(kWhite, clip, r, {0, 0}, {1, 1}, color, xf);
    return;
  }
  std::vector<glm::vec2> pts;
  // The centres start at the top right and go counter-clockwise, matching the angles below: corner
  // 1 begins at a quarter turn. The straight sides come from joining one arc's end to the next
  // arc's start.
  glm::vec2 centers[4] = {{r.max.x - radius, r.max.y - radius},
                          {r.min.x + radius, r.max.y - radius},
                          {r.min.x + radius, r.min.y + radius},
                          {r.max.x - radius, r.min.y + radius}};
  for (int corner = 0; corner < 4; ++corner)
    for (int i = 0; i <= style::kCornerSegments; ++i) {
      float a = (static_cast<float>(corner) + static_cast<float>(i) / style::kCornerSegments) *
                kPi * 0.5f;
      pts.push_back(centers[corner] + radius * glm::vec2(std::cos(a), std::sin(a)));
    }
  add_convex(kWhite, clip, pts, r, {0, 0}, {1, 1}, color, xf);
}

void DrawList::add_circle(const Rect& clip, glm::vec2 center, float radius, Color color,
                          const glm::mat3* xf) {
  if (!(radius > 0)) return;
  std::vector<glm::vec2> pts;
  // The loop stops short of a full turn, since that point would repeat the first.
  for (int i = 0; i < style::kSliderHandleSegments; ++i) {
    float a = 2 * kPi * static_cast<float>(i) / style::kSliderHandleSegments;
    pts.push_back(center + radius * glm::vec2(std::cos(a), std::sin(a)));
  }
  add_convex(kWhite, clip, pts, {center - radius, center + radius}, {0, 0}, {1, 1}, color, xf);
}

DrawList build_draw_list(const CanvasLayout& layout) {
  DrawList out;
  for (const LayoutNode& n : layout.nodes) {
    const GameObject& obj = *n.object;
    if (n.clip.empty()) continue;
    auto* image = obj.get_component<Image>();
    // An active image replaces the built-in look of a button or slider, but a toggle and text are
    // still drawn over it.
    bool has_image = image && image->is_active_and_enabled();
    if (has_image) draw_image(out, n, *image);
    const glm::mat3* xf = n.transformed ? &n.to_canvas : nullptr;
    if (auto* b = obj.get_component<Button>(); b && b->is_active_and_enabled() && !has_image)
      out.add_rounded_rect(n.clip, n.rect, style::kCornerRadius * layout.scale,
                           shade(style::kButton, b), xf);
    if (auto* t = obj.get_component<Toggle>(); t && t->is_active_and_enabled())
      draw_toggle(out, n, *t, layout.scale);
    if (auto* s = obj.get_component<Slider>(); s && s->is_active_and_enabled() && !has_image)
      draw_slider(out, n, *s, layout.scale);
    if (auto* t = obj.get_component<Text>(); t && t->is_active_and_enabled())
      draw_text(out, n, *t, layout.scale);
  }
  // use() drops an empty command only when another follows, so the last one is checked here.
  if (!out.commands.empty() && out.commands.back().index_count == 0) out.commands.pop_back();
  return out;
}

std::vector<CanvasDraw> build_draw_lists(const Engine& engine, glm::vec2 screen) {
  std::vector<CanvasDraw> out;
  // The lists keep the order of layout_canvases(); sort_order is passed along without sorting
  // here.
  for (const CanvasLayout& layout : layout_canvases(engine, screen))
    out.push_back(
        {layout.canvas, layout.mode, layout.sort_order, layout.world, build_draw_list(layout)});
  return out;
}

}  // namespace eng::ui
