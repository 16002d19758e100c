#include "engine/ui/event_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/slider.h"
#include "engine/ui/style.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"

namespace eng::ui {

namespace {

// Image and Text count only with raycast_target set, while any enabled Selectable counts without a
// flag. An object with none of these lets the pointer through to what is drawn below it.
bool is_target(const GameObject& o) {
  if (auto* img = o.get_component<Image>();
      img && img->is_active_and_enabled() && img->raycast_target)
    return true;
  if (auto* t = o.get_component<Text>(); t && t->is_active_and_enabled() && t->raycast_target)
    return true;
  for (auto* s : o.get_components<Selectable>())
    if (s->is_active_and_enabled()) return true;
  return false;
}

// Returns a copy of the list, so callers can run callbacks that add or remove components without
// disturbing the iteration.
std::vector<Component*> live_components(GameObject& o) {
  std::vector<Component*> out;
  for (auto& c : o.components())
    if (c->alive() && c->is_active_and_enabled()) out.push_back(c.get());
  return out;
}

// Calls fn on each live handler of the target. Every component is tested again just before its
// call, because an earlier handler in the same round may have disabled or destroyed it, or
// switched off what it depends on.
template <class Fn>
void tell(GameObject* target, Fn fn) {
  if (!target || !target->alive() || !target->active_in_hierarchy()) return;
  for (Component* c : live_components(*target))
    if (auto* h = dynamic_cast<PointerHandler*>(c); h && c->alive() && c->is_active_and_enabled())
      fn(*h);
}

bool finite(glm::vec2 v) {
  return std::isfinite(v.x) && std::isfinite(v.y);
}

bool finite(glm::vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A usable camera on an object (null: none, or switched off).
Camera* camera_on(GameObject* o) {
  if (!o || !o->alive() || !o->active_in_hierarchy()) return nullptr;
  Camera* c = o->get_component<Camera>();
  return c && c->is_active_and_enabled() ? c : nullptr;
}

// dir is deliberately not normalised: origin + dir * t is on the near plane at t = 0 and on the
// far plane at t = 1, and canvas_point() uses that range as its clip test.
struct Ray {
  glm::vec3 origin{0.0f}, dir{0.0f};  // from the near plane to the far plane
};

// The ray through a screen point (pixels from the bottom-left) of a
// camera's view; none when the point is outside its viewport.
bool camera_ray(const Camera& cam, glm::vec2 screen, glm::vec2 p, Ray& out) {
  // The viewport is in fractions of the screen. With (0.5, 0, 0.5, 1) on a 1000x500 screen, lo is
  // (500, 0) and size (500, 500), so the point (750, 250) becomes ndc (0, 0), the middle of the
  // view.
  const glm::vec4 v = cam.viewport;
  const glm::vec2 lo(v.x * screen.x, v.y * screen.y), size(v.z * screen.x, v.w * screen.y);
  // Written as a negated comparison so that NaN sizes are rejected along with zero and negative
  // ones.
  if (!(size.x > 0.0f && size.y > 0.0f)) return false;
  const glm::vec2 ndc = (p - lo) / size * 2.0f - 1.0f;
  if (!finite(ndc) || std::abs(ndc.x) > 1.0f || std::abs(ndc.y) > 1.0f) return false;
  const glm::mat4 inv = glm::inverse(cam.projection_matrix(size.x / size.y) * cam.view_matrix());
  // Unprojects the same view position at clip depth -1 (near) and 1 (far). Dividing by w undoes
  // the perspective, hence the check that neither w is close to zero.
  glm::vec4 a = inv * glm::vec4(ndc, -1.0f, 1.0f), b = inv * glm::vec4(ndc, 1.0f, 1.0f);
  if (!(std::abs(a.w) > 1e-12f && std::abs(b.w) > 1e-12f)) return false;
  out.origin = glm::vec3(a) / a.w;
  out.dir = glm::vec3(b) / b.w - out.origin;
  return finite(out.origin) && finite(out.dir);
}

}  // namespace

void EventSystem::update() {
  if (Engine* e = engine_if_running()) process(e->input(), screen_size);
}

// An empty canvases list filters nothing, but a list whose entries match no laid-out canvas leaves
// no layouts at all.
std::vector<CanvasLayout> EventSystem::layouts_for(glm::vec2 screen) const {
  Engine* e = engine_if_running();
  if (!e) return {};
  std::vector<CanvasLayout> all = layout_canvases(*e, screen);
  std::erase_if(all, [&](const CanvasLayout& l) {
    if (canvases.empty()) return false;
    return std::none_of(canvases.begin(), canvases.end(),
                        [&](const Ref<Canvas>& c) { return c.get() == l.canvas; });
  });
  return all;
}

// On success out is in the layout's output space: the screen point itself for overlay and camera
// canvases, a point in the canvas plane for world ones. distance may be null, and is meaningful
// only when the result is true.
bool EventSystem::canvas_point(const CanvasLayout& l, glm::vec2 p, glm::vec2* out,
                               float* distance) const {
  if (!finite(p)) return false;
  if (distance) *distance = 0.0f;
  if (l.mode == RenderMode::Overlay) {
    *out = p;
    return true;
  }
  Engine* e = engine_if_running();
  if (!e || !l.canvas || !l.canvas->alive()) return false;
  if (l.mode == RenderMode::Camera) {
    // Laid out over the screen and drawn plane_distance in front of its
    // camera, so the camera's ray through the pointer meets the canvas
    // where the pointer is; what it adds is how far away that is.
    Camera* cam = camera_on(l.canvas->camera.get());
    if (!cam) {  // drawn as an overlay then
      *out = p;
      return true;
    }
    Ray ray;
    if (!camera_ray(*cam, l.screen, p, ray)) return false;
    const glm::vec3 ahead = cam->transform().forward();
    const float along = glm::dot(ray.dir, ahead);
    if (!(along > 1e-9f)) return false;
    const float d = l.canvas->plane_distance;
    *out = p;
    // The plane is d ahead along the camera's forward axis, but a slanted ray travels further to
    // reach it. With d = 10 and a ray 60 degrees off axis, along / length is 0.5 and the distance
    // is 20, comparable with the distances of world canvases.
    if (distance) *distance = std::isfinite(d) ? std::abs(d) * glm::length(ray.dir) / along : 0.0f;
    return true;
  }
  // A world canvas: its event camera, or the main one, casts the ray.
  Camera* cam = camera_on(l.canvas->camera.get());
  if (!cam) cam = Camera::main(*e);
  if (!cam || !cam->sees_layer(l.canvas->game_object().layer())) return false;
  Ray ray;
  if (!camera_ray(*cam, l.screen, p, ray)) return false;
  // Columns 0 and 1 of the world matrix are the canvas's x and y axes and column 3 its origin.
  // Their cross product is the plane normal, left unnormalised because its length cancels out in
  // t.
  const glm::vec3 o(l.world[3]), ax(l.world[0]), ay(l.world[1]);
  const glm::vec3 n = glm::cross(ax, ay);
  const float denom = glm::dot(ray.dir, n);
  if (!(std::abs(denom) > 1e-12f) || !finite(n)) return false;  // edge on, or a flattened canvas
  const float t = glm::dot(o - ray.origin, n) / denom;
  if (!(t >= 0.0f && t <= 1.0f)) return false;  // behind the near plane or past the far one
  const glm::vec3 hit = ray.origin + ray.dir * t;
  // The inverse takes the hit from the scene back into the canvas plane, where the layout's
  // rectangles are.
  const glm::vec4 local = glm::inverse(l.world) * glm::vec4(hit, 1.0f);
  const glm::vec2 q(local);
  if (!finite(q)) return false;
  *out = q;
  if (distance) *distance = glm::distance(cam->transform().position(), hit);
  return true;
}

GameObject* EventSystem::hit_in(const std::vector<CanvasLayout>& layouts, glm::vec2 p) const {
  if (!finite(p)) return nullptr;
  // Back to front, so a modal panel is met after everything drawn over it:
  // what the pointer has not hit by then is its.
  auto topmost = [](const CanvasLayout& l, glm::vec2 q) -> GameObject* {
    for (auto n = l.nodes.rbegin(); n != l.nodes.rend(); ++n) {
      if (!n->object->alive() || !n->object->active_in_hierarchy()) continue;
      if (is_target(*n->object) && n->hit(q)) return n->object;
      if (n->rect_transform && n->rect_transform->modal) return n->object;
    }
    return nullptr;
  };
  // Screen canvases lie over everything, the last drawn on top.
  for (auto l = layouts.rbegin(); l != layouts.rend(); ++l)
    if (l->mode == RenderMode::Overlay ||
        (l->mode == RenderMode::Camera && !camera_on(l->canvas->camera.get())))
      if (GameObject* hit = topmost(*l, p)) return hit;
  // Then canvases in the scene, nearest along the pointer's ray first (the
  // higher sort order first at the same distance).
  struct Candidate {
    const CanvasLayout* layout;
    glm::vec2 point;
    float distance;
  };
  std::vector<Candidate> found;
  for (const CanvasLayout& l : layouts) {
    if (l.mode == RenderMode::Overlay ||
        (l.mode == RenderMode::Camera && !camera_on(l.canvas->camera.get())))
      continue;
    Candidate c{&l, {}, 0.0f};
    if (canvas_point(l, p, &c.point, &c.distance)) found.push_back(c);
  }
  std::stable_sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) {
    if (a.distance != b.distance) return a.distance < b.distance;
    return a.layout->sort_order > b.layout->sort_order;
  });
  for (const Candidate& c : found)
    if (GameObject* hit = topmost(*c.layout, c.point)) return hit;
  return nullptr;
}

// Makes a fresh layout on each call instead of using layouts_, so it reflects changes made since
// process() ran, at the cost of laying out the canvases again.
GameObject* EventSystem::raycast(glm::vec2 screen_point) const {
  return hit_in(layouts_for(screen_size), screen_point);
}

// Climbs from the hit to the first object that can take events, so a press on a button's label
// goes to the button. A Selectable qualifies by being enabled, even when clickable() is false, and
// so keeps the press from reaching its ancestors. The canvas object itself is still examined
// before the climb stops.
GameObject* EventSystem::receiver(GameObject* hit) {
  for (GameObject* o = hit; o; o = o->parent()) {
    for (Component* c : live_components(*o))
      if (dynamic_cast<PointerHandler*>(c) || dynamic_cast<Selectable*>(c)) return o;
    if (auto* canvas = o->get_component<Canvas>(); canvas && canvas->is_active_and_enabled())
      break;  // do not leave the canvas
  }
  return nullptr;
}

// on_ui is fixed when the pointer goes down: it stays true while held, even over empty space, and
// is also true for a plain image with no receiver.
bool EventSystem::pointer_on_ui(int id) const {
  for (const Press& p : presses_)
    if (p.id == id) return p.on_ui;
  return false;
}

GameObject* EventSystem::pointer_target(int id) const {
  for (const Press& p : presses_)
    if (p.id == id) return p.target.get();
  return nullptr;
}

void EventSystem::cancel_all() {
  while (!presses_.empty()) lift(presses_.size() - 1, presses_.back().last_pos, false);
}

void EventSystem::process(const Input& input, glm::vec2 screen) {
  std::vector<Sample> samples;
  if (use_touches)
    for (const Touch& t : input.touches()) {
      if (t.finger_id == kMousePointer) continue;
      Phase ph = t.phase == TouchPhase::Began      ? Phase::Down
                 : t.phase == TouchPhase::Ended    ? Phase::Up
                 : t.phase == TouchPhase::Canceled ? Phase::Cancel
                                                   : Phase::Held;
      samples.push_back({t.finger_id, t.position, ph});
    }
  if (use_mouse) {
    glm::vec2 m = input.mouse_position();
    if (input.mouse_button_down(MouseButton::Left))
      samples.push_back({kMousePointer, m, Phase::Down});
    else if (input.mouse_button(MouseButton::Left))
      samples.push_back({kMousePointer, m, Phase::Held});
    else if (input.mouse_button_up(MouseButton::Left))
      samples.push_back({kMousePointer, m, Phase::Up});
  }
  // The canvases are laid out only when a pointer is down, going down or
  // coming up: most frames of a hunt have none, and laying out every canvas
  // costs more than the rest of the interface's frame.
  if (samples.empty() && presses_.empty()) {
    layouts_.clear();
    return;
  }
  layouts_ = layouts_for(screen);

  for (Press& p : presses_) p.seen = false;
  for (const Sample& s : samples) {
    if (!finite(s.pos)) continue;
    auto it = std::find_if(presses_.begin(), presses_.end(),
                           [&](const Press& p) { return p.id == s.id; });
    if (s.phase == Phase::Down) {
      if (it != presses_.end())
        lift(static_cast<size_t>(it - presses_.begin()), it->last_pos, false);
      down(s.id, s.pos);
      continue;
    }
    if (it == presses_.end()) continue;  // went down before we were listening
    it->seen = true;
    size_t index = static_cast<size_t>(it - presses_.begin());
    move(*it, s.pos);
    if (s.phase == Phase::Up) lift(index, s.pos, true);
    if (s.phase == Phase::Cancel) lift(index, s.pos, false);
  }
  // A pointer that vanished without being lifted is let go of quietly.
  for (size_t i = presses_.size(); i-- > 0;)
    if (!presses_[i].seen) lift(i, presses_[i].last_pos, false);
}

void EventSystem::down(int id, glm::vec2 pos) {
  GameObject* hit = hit_in(layouts_, pos);
  GameObject* target = receiver(hit);
  // The final true marks the press as seen; otherwise the sweep at the end of process() would lift
  // it in the frame it began.
  Press press{id, target, hit, {}, nullptr, false, pos, pos, hit != nullptr, true};
  // The nearest scroll view around what was hit, unless the target drags by itself.
  bool drags_itself = false;
  if (target) {
    if (auto* s = target->get_component<Slider>(); s && s->clickable()) drags_itself = true;
    for (Component* c : live_components(*target))
      if (dynamic_cast<PointerHandler*>(c)) drags_itself = true;
  }
  for (GameObject* o = hit; o && !drags_itself; o = o->parent())
    if (auto* view = o->get_component<ScrollRect>(); view && view->is_active_and_enabled()) {
      press.scroll = view;
      break;
    }
  if (target)
    for (auto* s : target->get_components<Selectable>())
      if (s->clickable()) {
        // A count rather than a flag: with two fingers on one button it goes 1, 2, 1, 0, and the
        // button stays held until both are gone. Each counted widget is noted in held so that the
        // same ones are released later.
        ++s->presses_;
        press.held.emplace_back(s);
      }
  // Stored before any handler runs, so a handler that asks pointer_target() or pointer_on_ui()
  // already finds this press.
  presses_.push_back(std::move(press));
  if (!target) return;
  PointerEvent ev{id, pos, {0.0f, 0.0f}, pos, target, hit};
  tell(target, [&](PointerHandler& h) { h.on_pointer_down(ev); });
  slide(*target, pos);
}

void EventSystem::move(Press& p, glm::vec2 pos) {
  glm::vec2 delta = pos - p.last_pos;
  if (delta == glm::vec2(0.0f)) return;
  glm::vec2 from = p.last_pos;
  p.last_pos = pos;
  if (p.scroll && !p.scrolling) {
    float scale = 1.0f;
    for (const CanvasLayout& l : layouts_)
      if (l.find(p.scroll->game_object())) scale = l.scale;
    // The threshold grows with the canvas scale, so at scale 2 the pointer must travel twice as
    // many pixels. Distance is measured from the press position, which lets slow drags add up over
    // several frames.
    if (glm::length(pos - p.press_pos) > style::kDragThreshold * scale) {
      // From here on the view has the pointer: what it started on is let go.
      p.scrolling = true;
      for (auto& s : p.held)
        if (s && s->presses_ > 0) --s->presses_;
      p.held.clear();
      if (GameObject* t = p.target.get()) {
        PointerEvent ev{p.id, pos, delta, p.press_pos, t, p.hit.get()};
        // Cleared before the up event is sent, so this press can bring no more drags and no click
        // to its old target.
        p.target = nullptr;
        tell(t, [&](PointerHandler& h) { h.on_pointer_up(ev); });
      }
      // Makes the first scroll include the distance covered while waiting for the threshold.
      // Pressed at x = 100, last at 105 and now at 112, the content moves 12, not 7.
      from = p.press_pos;
    }
  }
  if (p.scrolling) {
    if (p.scroll) scroll_by(*p.scroll, from, pos);
    return;
  }
  GameObject* target = p.target.get();
  if (!target) return;
  PointerEvent ev{p.id, pos, delta, p.press_pos, target, p.hit.get()};
  tell(target, [&](PointerHandler& h) { h.on_drag(ev); });
  if (p.target) slide(*p.target, pos);
}

void EventSystem::lift(size_t index, glm::vec2 pos, bool click) {
  // The press is taken out of presses_ before any handler runs, so handlers see the pointer as
  // released and a cancel_all() made from one cannot lift it twice.
  Press p = std::move(presses_[index]);
  presses_.erase(presses_.begin() + static_cast<std::ptrdiff_t>(index));
  for (auto& s : p.held)
    if (s && s->presses_ > 0) --s->presses_;
  GameObject* target = p.target.get();
  if (!target) return;
  PointerEvent ev{p.id, pos, pos - p.last_pos, p.press_pos, target, p.hit.get()};
  tell(target, [&](PointerHandler& h) { h.on_pointer_up(ev); });
  // The up handler may have destroyed the target, so the Ref is checked again before the click.
  if (!click || !p.target) return;
  // Lifted over the same object (layout as of this frame) or no click.
  if (receiver(hit_in(layouts_, pos)) != p.target.get()) return;
  for (Component* c : live_components(*target)) {
    if (!c->alive()) continue;
    if (auto* b = dynamic_cast<Button*>(c)) b->click();
    if (auto* t = dynamic_cast<Toggle*>(c)) t->click();
  }
  if (p.target) tell(p.target.get(), [&](PointerHandler& h) { h.on_click(ev); });
}

void EventSystem::scroll_by(ScrollRect& view, glm::vec2 from, glm::vec2 to) {
  GameObject* content = view.content.get();
  if (!content) return;
  auto* rt = content->get_component<RectTransform>();
  if (!rt) return;
  for (const CanvasLayout& l : layouts_) {
    const LayoutNode* v = l.find(view.game_object());
    const LayoutNode* c = l.find(*content);
    if (!v || !c) continue;
    // The move in the canvas's own units (a world canvas: in its plane).
    glm::vec2 a, b;
    if (!canvas_point(l, from, &a, nullptr) || !canvas_point(l, to, &b, nullptr)) return;
    const glm::vec2 delta = b - a;
    Rect vr = v->rect, cr = c->rect;  // both in the view's frame when unturned
    glm::vec2 d{view.horizontal ? delta.x : 0.0f, view.vertical ? delta.y : 0.0f};
    // Starting from the current position means an axis the view does not scroll is written back as
    // it was.
    glm::vec2 pos = view.normalized_position();
    if (view.horizontal) {
      if (cr.width() > vr.width()) {
        // Keeps the content covering the view. For a view 0..100 and content 0..300 the limits are
        // -200 and 0; a drag of -50 gives pos.x = 50 / 200 = 0.25. Content wider than the view
        // also ensures the lower limit is below the upper and the divisor is positive.
        d.x = std::clamp(d.x, vr.max.x - cr.max.x, vr.min.x - cr.min.x);
        pos.x = (vr.min.x - (cr.min.x + d.x)) / (cr.width() - vr.width());
      } else {
        d.x = vr.min.x - cr.min.x;  // short content stays at the left
        pos.x = 0.0f;
      }
    }
    if (view.vertical) {
      if (cr.height() > vr.height()) {
        d.y = std::clamp(d.y, vr.max.y - cr.max.y, vr.min.y - cr.min.y);
        // Vertically 1 is the top. With a view 0..100 and content -200..100, dragging up by 50
        // gives 1 - 50 / 200 = 0.75.
        pos.y = 1.0f - ((cr.max.y + d.y) - vr.max.y) / (cr.height() - vr.height());
      } else {
        d.y = vr.max.y - cr.max.y;  // and at the top
        pos.y = 1.0f;
      }
    }
    // d is in output units and anchored_position in unscaled canvas units, so a move of 30 at
    // scale 2 adds 15.
    if (l.scale > 0) rt->anchored_position += d / l.scale;
    view.set_normalized_position(pos);
    // Later moves this frame see where the content went.
    const_cast<LayoutNode*>(c)->rect = {cr.min + d, cr.max + d};
    return;
  }
}

void EventSystem::slide(GameObject& target, glm::vec2 pos) {
  auto* slider = target.get_component<Slider>();
  if (!slider || !slider->clickable()) return;
  for (const CanvasLayout& l : layouts_)
    if (const LayoutNode* n = l.find(target)) {
      float w = n->rect.width();
      if (!(w > 0)) return;
      glm::vec2 q;
      if (!canvas_point(l, pos, &q, nullptr)) return;
      glm::vec2 local = n->from_output(q);
      // The pointer's share of the slider's width: 50 into a width of 200 gives 0.25. A drag past
      // either end passes a value below 0 or above 1.
      slider->set_normalized_value((local.x - n->rect.min.x) / w);
      return;
    }
}

}  // namespace eng::ui
