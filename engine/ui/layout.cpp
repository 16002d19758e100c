/*
 * Turns canvases into flat lists of placed rectangles. layout_canvases picks the root canvases and
 * hands each to layout_canvas, which works out the root rectangle and scale and lets Builder walk
 * the object tree depth-first. Each node derives its rectangle, matrix and clip from its parent's
 * entry in the list, so a parent has to be appended before its children are visited. The
 * LayoutNode methods then map points between output space and a node's own frame.
 */
#include "engine/ui/layout.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/ui/scroll_rect.h"

namespace eng::ui {

namespace {

bool finite(glm::vec2 v) {
  return std::isfinite(v.x) && std::isfinite(v.y);
}

// The last column is the pivot minus its turned and scaled self, which keeps the pivot fixed.
// Scaling by 2 about x = 10 gives t = 10 - 20 = -10, so x = 15 lands on 20.
glm::mat3 about(glm::vec2 pivot, float degrees, glm::vec2 scale) {
  float r = glm::radians(degrees);
  float c = std::cos(r), s = std::sin(r);
  // T(pivot) * R * S * T(-pivot), column-major.
  glm::mat3 m(1.0f);
  m[0] = {c * scale.x, s * scale.x, 0.0f};
  m[1] = {-s * scale.y, c * scale.y, 0.0f};
  glm::vec2 t = pivot - (glm::vec2(m[0]) * pivot.x + glm::vec2(m[1]) * pivot.y);
  m[2] = {t.x, t.y, 1.0f};
  return m;
}

// The child's rectangle inside `parent`, `scale` output units per canvas unit.
Rect place(const RectTransform& rt, const Rect& parent, float scale, glm::vec2* pivot_out) {
  // With a parent 200 wide, anchors at 0 and 1, a size delta of -20, scale 1 and a centred pivot,
  // the size is 180, the pivot sits at 100 and the result spans 10..190.
  glm::vec2 psize = parent.size();
  glm::vec2 amin = parent.min + psize * rt.anchor_min;
  glm::vec2 amax = parent.min + psize * rt.anchor_max;
  glm::vec2 size = (amax - amin) + rt.size_delta * scale;
  glm::vec2 anchor_ref = amin + (amax - amin) * rt.pivot;
  glm::vec2 pivot = anchor_ref + rt.anchored_position * scale;
  Rect r{pivot - size * rt.pivot, pivot - size * rt.pivot + size};
  // A NaN or infinite input collapses to an empty rectangle, which contains no point.
  if (!finite(r.min) || !finite(r.max)) r = {parent.center(), parent.center()};
  *pivot_out = pivot;
  return r;
}

struct Builder {
  CanvasLayout& out;

  void visit(GameObject& obj, int parent, Rect clip) {
    if (!obj.active_in_hierarchy() || obj.destroyed()) return;
    // Read this reference only before add(): its push_back can move the nodes.
    const LayoutNode& up = out.nodes[static_cast<size_t>(parent)];
    LayoutNode node;
    node.object = &obj;
    node.parent = parent;
    node.depth = up.depth + 1;
    node.to_canvas = up.to_canvas;
    node.transformed = up.transformed;
    node.clip = clip;
    node.rect = up.rect;
    if (auto* rt = obj.get_component<RectTransform>()) {
      node.rect_transform = rt;
      glm::vec2 pivot;
      node.rect = place(*rt, up.rect, out.scale, &pivot);
      float turn = rt->rotation_z();
      glm::vec2 sc = glm::vec2(obj.transform().local_scale());
      // Brings a turn just short of a full circle close to zero, so it can pass as unturned; 350
      // becomes -10.
      if (turn > 180.0f) turn -= 360.0f;
      if (std::abs(turn) > 1e-4f || sc != glm::vec2(1.0f)) {
        if (std::isfinite(turn) && finite(sc)) {
          node.to_canvas = up.to_canvas * about(pivot, turn, sc);
          node.transformed = true;
        }
      }
    }
    add(node, obj);
  }

  void add(LayoutNode node, GameObject& obj) {
    out.nodes.push_back(node);
    int index = static_cast<int>(out.nodes.size()) - 1;
    // The node itself keeps the clip it was given; only its children are cut to the scroll view's
    // bounds.
    Rect clip = node.clip;
    if (auto* scroll = obj.get_component<ScrollRect>(); scroll && scroll->is_active_and_enabled())
      clip = clip.intersect(out.nodes.back().output_bounds());
    for (GameObject* child : obj.children()) visit(*child, index, clip);
  }
};

}  // namespace

glm::vec2 LayoutNode::from_output(glm::vec2 p) const {
  if (!transformed) return p;
  return glm::vec2(glm::inverse(to_canvas) * glm::vec3(p, 1.0f));
}

Rect LayoutNode::output_bounds() const {
  if (!transformed) return rect;
  // All four corners are needed once turned: a 10 by 10 square at 45 degrees has bounds about 14.1
  // wide.
  glm::vec2 corners[4] = {rect.min, {rect.max.x, rect.min.y}, rect.max, {rect.min.x, rect.max.y}};
  Rect b{to_output(corners[0]), to_output(corners[0])};
  for (glm::vec2 c : corners) {
    glm::vec2 o = to_output(c);
    b.min = glm::min(b.min, o);
    b.max = glm::max(b.max, o);
  }
  return b;
}

bool LayoutNode::hit(glm::vec2 p) const {
  // The clip is in output space, so it takes the point before from_output maps it. A matrix
  // flattened by a zero scale has no inverse and is never hit.
  if (!clip.contains(p)) return false;
  if (transformed && std::abs(glm::determinant(to_canvas)) < 1e-12f) return false;
  return rect.contains(from_output(p));
}

const LayoutNode* CanvasLayout::find(const GameObject& object) const {
  for (const LayoutNode& n : nodes)
    if (n.object == &object) return &n;
  return nullptr;
}

glm::vec2 CanvasLayout::to_local(const LayoutNode& node, glm::vec2 output_point) const {
  glm::vec2 p = node.from_output(output_point);
  glm::vec2 pivot = node.rect_transform ? node.rect_transform->pivot : glm::vec2(0.5f);
  // At scale 2, a rectangle spanning 100..300 with a centred pivot has its origin at 200, so an
  // output x of 240 gives 20 canvas units.
  glm::vec2 origin = node.rect.min + node.rect.size() * pivot;
  return scale > 0 ? (p - origin) / scale : p - origin;
}

CanvasLayout layout_canvas(const Canvas& canvas, glm::vec2 screen) {
  CanvasLayout out;
  out.canvas = const_cast<Canvas*>(&canvas);
  out.mode = canvas.render_mode;
  if (out.mode == RenderMode::Camera && !canvas.camera) out.mode = RenderMode::Overlay;
  out.sort_order = canvas.sort_order;
  if (!finite(screen)) screen = glm::vec2(0.0f);
  screen = glm::max(screen, glm::vec2(0.0f));
  out.screen = screen;
  GameObject& obj = canvas.game_object();
  if (!obj.active_in_hierarchy()) return out;

  LayoutNode root;
  root.object = &obj;
  root.rect_transform = obj.get_component<RectTransform>();
  if (out.mode == RenderMode::World) {
    out.scale = 1.0f;
    out.world = obj.transform().local_to_world();
    glm::vec2 size{100.0f}, pivot{0.5f}, offset{0.0f};
    if (root.rect_transform) {
      size = root.rect_transform->size_delta;
      pivot = root.rect_transform->pivot;
    }
    if (!finite(size) || !finite(pivot)) size = glm::vec2(100.0f), pivot = glm::vec2(0.5f);
    root.rect = Rect::from_pos_size(offset - size * pivot, size);
  } else {
    auto* scaler = obj.get_component<CanvasScaler>();
    out.scale = scaler && scaler->enabled() ? scaler->scale_factor(screen) : 1.0f;
    // Also catches NaN, which fails the comparison.
    if (!(std::isfinite(out.scale) && out.scale > 0)) out.scale = 1.0f;
    root.rect = {{0.0f, 0.0f}, screen};
  }
  Builder b{out};
  // The root goes through add() because visit() reads a parent node, and the root has none.
  b.add(root, obj);
  return out;
}

std::vector<CanvasLayout> layout_canvases(const Engine& engine, glm::vec2 screen) {
  std::vector<CanvasLayout> out;
  for (Canvas* c : engine.find_objects_of_type<Canvas>()) {
    if (!c->is_active_and_enabled()) continue;
    bool nested = false;
    // An inactive or disabled canvas higher up does not count, so the one below it is still laid
    // out as a root.
    for (GameObject* up = c->game_object().parent(); up && !nested; up = up->parent())
      if (auto* above = up->get_component<Canvas>(); above && above->is_active_and_enabled())
        nested = true;
    if (nested) continue;
    out.push_back(layout_canvas(*c, screen));
  }
  std::stable_sort(out.begin(), out.end(), [](const CanvasLayout& a, const CanvasLayout& b) {
    return a.sort_order < b.sort_order;
  });
  return out;
}

}  // namespace eng::ui
