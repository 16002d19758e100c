/*
 * Turns polylines into camera-facing triangle strips and hands them to meshes that ordinary mesh
 * renderers draw. append_ribbon does the geometry in world space for both LineRenderer and the
 * debug line drawer, and to_object_frame then undoes the object's pose, which drawing applies
 * again. Tracer builds no geometry: it moves two points along its path each update and leaves the
 * ribbon to the LineRenderer beside it. Debug lines collect in an engine service, and one drawer
 * object merges them into a single mesh in late_update, when expired ones are dropped too.
 */
#include "engine/render/lines.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particles.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

namespace eng {

namespace {

bool finite(Vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// NaN, infinite and negative widths become zero, so the vertices stay finite and the ribbon
// collapses instead of turning inside out.
float width_or_zero(float w) {
  return std::isfinite(w) && w > 0.0f ? w : 0.0f;
}

// Any direction square to `v` (v not zero).
Vec3 perpendicular(Vec3 v) {
  // Up serves unless `v` is within about 26 degrees of vertical (cosine 0.9), where the cross
  // product would shrink toward zero; right takes over there.
  Vec3 other = std::abs(v.y) < 0.9f * glm::length(v) ? kVecUp : kVecRight;
  return safe_normalize(glm::cross(other, v));
}

// Appends a ribbon through `pts` (world space), turned toward `eye`, with
// width and colour picked at each point's fraction of the length.
template <class Width, class Tint>
void append_ribbon(MeshData& d, const Vec3* pts, size_t n, Vec3 eye, Width width_at,
                   Tint color_at) {
  // One point has no direction, so nothing is appended. This also keeps n - 1 below from being
  // zero.
  if (n < 2) return;
  float total = 0.0f;
  for (size_t i = 1; i < n; ++i) total += glm::length(pts[i] - pts[i - 1]);
  // Indices start after the vertices already in `d`, which lets many ribbons share one mesh.
  auto base = static_cast<uint32_t>(d.vertices.size());
  Vec3 last_side(0.0f), last_tangent(0.0f);
  float along = 0.0f;
  for (size_t i = 0; i < n; ++i) {
    if (i > 0) along += glm::length(pts[i] - pts[i - 1]);
    // The tangent at a corner halves the turn, a plain mitre.
    Vec3 t(0.0f);
    if (i > 0) t += safe_normalize(pts[i] - pts[i - 1]);
    if (i + 1 < n) t += safe_normalize(pts[i + 1] - pts[i]);
    t = safe_normalize(t);
    // Repeated points, or a path that doubles straight back, cancel to a zero tangent; the
    // previous point's is reused.
    if (t == kVecZero) t = last_tangent;
    last_tangent = t;
    Vec3 view = eye - pts[i];
    Vec3 side = safe_normalize(glm::cross(t, view));
    if (side == kVecZero) side = last_side;  // looking straight down the line
    // With no earlier side to reuse, any direction square to the line gives the ribbon some width;
    // a line of zero length falls back to right.
    if (side == kVecZero) side = t != kVecZero ? perpendicular(t) : kVecRight;
    last_side = side;
    // When all points coincide there is no length to measure by, so the fraction comes from the
    // index and the division by zero is avoided.
    float f = total > 0.0f ? along / total : static_cast<float>(i) / static_cast<float>(n - 1);
    Vec3 half = side * (width_at(f, view) * 0.5f);
    glm::vec4 c = color_at(f).to_vec4();
    d.vertices.push_back({pts[i] - half, kVecUp, {f, 0.0f}, c});
    d.vertices.push_back({pts[i] + half, kVecUp, {f, 1.0f}, c});
  }
  // Each point owns two vertices, so each segment is a quad of two triangles. With base 0 and
  // three points the indices are 0 2 3, 0 3 1, then 2 4 5, 2 5 3.
  for (uint32_t i = 0; i + 1 < n; ++i) {
    uint32_t a = base + 2 * i;
    d.indices.insert(d.indices.end(), {a, a + 2, a + 3, a, a + 3, a + 1});
  }
}

// Moves vertices written in world space into the object's frame.
void to_object_frame(MeshData& d, const Transform& t) {
  Mat4 m = t.world_to_local();
  glm::mat3 linear(m);
  Vec3 normal = linear * kVecUp;
  for (MeshVertex& v : d.vertices) {
    v.position = Vec3(m * Vec4(v.position, 1.0f));
    v.normal = normal;
  }
}

// Negating the comparison makes a NaN determinant count as degenerate too, along with a scale of
// zero on some axis. Such a pose has no usable inverse for to_object_frame.
bool degenerate(const Transform& t) {
  return !(std::abs(glm::determinant(glm::mat3(t.local_to_world()))) > 1e-12f);
}

}  // namespace

// --- Line renderer -------------------------------------------------------------------

LineRenderer::LineRenderer(const LineRenderer& other)
    : Component(other),
      start_width(other.start_width),
      end_width(other.end_width),
      start_color(other.start_color),
      end_color(other.end_color),
      use_world_space(other.use_world_space),
      points_(other.points_) {}

void LineRenderer::set_position_count(int count) {
  count = std::max(count, 0);
  // Copied before the resize, which may move or drop the element that back() refers to.
  Vec3 fill = points_.empty() ? kVecZero : points_.back();
  points_.resize(static_cast<size_t>(count), fill);
}

void LineRenderer::set_position(int index, Vec3 point) {
  if (index < 0 || index >= position_count()) {
    log::warn("LineRenderer '{}': point {} is outside its {} points", name(), index,
              position_count());
    return;
  }
  points_[static_cast<size_t>(index)] = point;
}

Vec3 LineRenderer::position(int index) const {
  return index >= 0 && index < position_count() ? points_[static_cast<size_t>(index)] : kVecZero;
}

MeshRenderer* LineRenderer::renderer() const {
  return renderer_.get();
}

void LineRenderer::awake() {
  if (!mesh_) mesh_ = Mesh::create(MeshData{"Line", {}, {}, {}, {}});
  mesh_->levels_of_detail = false;  // thin ribbons, rebuilt as they move
  // Marking the mesh empty defeats the early return in write_mesh, so the first usable line is
  // always written.
  mesh_empty_ = true;
  drawn_ = {};
  // A renderer already on the object is taken over: its mesh and shadow mode are replaced, but a
  // material it has is kept.
  MeshRenderer* r = game_object().get_component<MeshRenderer>();
  if (!r) r = &game_object().add_component<MeshRenderer>(nullptr, glow_line_material());
  r->mesh = mesh_;
  r->shadows = ShadowMode::Off;
  if (!r->shared_material()) r->set_shared_material(glow_line_material());
  renderer_ = r;
}

// The MeshRenderer is a separate component and would go on showing the last ribbon if the mesh
// kept its triangles.
void LineRenderer::on_disable() {
  write_empty();
}

void LineRenderer::late_update() {
  if (Camera* cam = detail::frame_camera(engine())) write_mesh(cam->transform().position());
}

void LineRenderer::write_empty() {
  if (mesh_empty_ || !mesh_) return;
  mesh_->set_data(MeshData{"Line", {}, {}, {}, {}});
  mesh_empty_ = true;
  drawn_points_.clear();
}

void LineRenderer::write_mesh(Vec3 eye) {
  if (!mesh_) return;
  const Transform& tf = transform();
  Snapshot now{eye,         tf.local_to_world(), start_width,    end_width,
               start_color, end_color,           use_world_space};
  // Points are compared apart from the snapshot because they vary in number. An empty mesh does
  // not return here, so a line that was unusable is tested again on each call.
  if (!mesh_empty_ && now == drawn_ && points_ == drawn_points_) return;
  bool usable = points_.size() >= 2 && !degenerate(tf) &&
                std::all_of(points_.begin(), points_.end(), [](Vec3 p) { return finite(p); });
  if (!usable) return write_empty();

  // Work on a copy: points_ must stay in its own frame for later calls.
  std::vector<Vec3> world = points_;
  if (!use_world_space)
    for (Vec3& p : world) p = tf.transform_point(p);
  MeshData d;
  d.name = "Line";
  d.vertices.reserve(world.size() * 2);
  d.indices.reserve((world.size() - 1) * 6);
  float w0 = width_or_zero(start_width), w1 = width_or_zero(end_width);
  append_ribbon(
      d, world.data(), world.size(), eye, [&](float f, Vec3) { return w0 + (w1 - w0) * f; },
      [&](float f) { return Color::lerp(start_color, end_color, f); });
  // Widths and facing were worked out in world space, so the object's scale does not stretch the
  // ribbon.
  to_object_frame(d, tf);
  mesh_->set_data(std::move(d));
  mesh_empty_ = false;
  drawn_ = now;
  drawn_points_ = points_;
}

// --- Tracers ---------------------------------------------------------------------------

Tracer& Tracer::spawn(Engine& engine, Vec3 origin, Vec3 direction, float range, float length,
                      float speed) {
  GameObject& o = engine.create("Tracer");
  auto& t = o.add_component<Tracer>();
  t.origin = origin;
  t.direction = direction;
  t.range = range;
  t.length = length;
  t.speed = speed;
  // The fields were set after add_component, so the line is placed again from the arguments rather
  // than the defaults. If there is no line yet, place() does nothing.
  t.place();
  return t;
}

void Tracer::awake() {
  if (!game_object().get_component<LineRenderer>()) {
    if (!game_object().get_component<MeshRenderer>())
      game_object().add_component<MeshRenderer>(nullptr, glow_line_material());
    game_object().add_component<LineRenderer>();
  }
  place();
}

void Tracer::update() {
  // A negative or non-finite speed counts as zero, so the head never moves backward. With range
  // 300 and length 4, finished() turns true at 304 metres, when the tail reaches the end.
  travelled_ += std::max(std::isfinite(speed) ? speed : 0.0f, 0.0f) * engine().time().delta_time();
  if (finished()) {
    engine().destroy(game_object());
    return;
  }
  place();
}

void Tracer::place() {
  auto* line = game_object().get_component<LineRenderer>();
  if (!line) return;
  Vec3 dir = safe_normalize(direction);
  float reach = std::isfinite(range) ? std::max(range, 0.0f) : 0.0f;
  float len = std::isfinite(length) ? std::max(length, 0.0f) : 0.0f;
  // Both ends are held within the range, so the streak shortens as it arrives. With range 300 and
  // length 4, at 302 metres flown the head is at 300 and the tail at 298.
  float head = std::min(travelled_, reach);
  float tail = std::clamp(travelled_ - len, 0.0f, reach);
  line->use_world_space = true;
  // Before any distance is flown head and tail are both 0, so a new tracer shows nothing until it
  // has moved.
  if (dir == kVecZero || !finite(origin) || !(head > tail)) {
    line->set_positions({});
    return;
  }
  line->set_positions({origin + dir * tail, origin + dir * head});
  // Bright at the head, gone at the tail; the whole streak fades near the end.
  float fade = reach > 0.0f ? clamp01((reach - tail) / (0.25f * reach)) : 0.0f;
  line->end_color = color.with_alpha(color.a * fade);
  line->start_color = color.with_alpha(0.0f);
  line->end_width = width;
  line->start_width = width * 0.35f;
}

// --- Materials -------------------------------------------------------------------------

std::shared_ptr<Texture> soft_line_texture() {
  static const std::shared_ptr<Texture> tex = [] {
    auto t = Texture::generate(
        4, 32,
        [](int, int y) {
          // Row centres map to -1..1 across the ribbon, matching the v coordinate from
          // append_ribbon. Row 0 gives v = -0.97 and alpha near 0.006; row 15 gives v = -0.03 and
          // alpha near 0.95.
          float v = (static_cast<float>(y) + 0.5f) / 16.0f - 1.0f;
          float a = clamp01(1.0f - std::abs(v));
          return Color{1.0f, 1.0f, 1.0f, a * std::sqrt(a)};
        },
        "SoftLine");
    t->repeat = false;
    return t;
  }();
  return tex;
}

std::shared_ptr<Material> glow_line_material() {
  // Each call makes a new material, so recolouring one line leaves others alone; the texture is
  // shared.
  auto m = std::make_shared<Material>("GlowLine", Shading::Additive);
  m->double_sided = true;
  m->set_main_texture(soft_line_texture());
  m->set_color("_TintColor", Color::white);
  return m;
}

// --- Debug lines -----------------------------------------------------------------------

namespace {

struct DebugLine {
  Vec3 from, to;
  Color color;
  // Engine time in seconds after which the line may go, provided `drawn` is set.
  double until;
  bool drawn = false;
};

struct DebugLines : Service {
  static constexpr size_t kMaxLines = 100000;
  std::vector<DebugLine> lines;
  Ref<GameObject> drawer;
  bool warned_full = false;
};

// Draws every debug line; lives in the persistent scene.
class DebugLineDrawer : public Component {
 protected:
  void awake() override {
    mesh_ = Mesh::create(MeshData{"DebugLines", {}, {}, {}, {}});
    mesh_->levels_of_detail = false;
    auto material = std::make_shared<Material>("DebugLines", Shading::Unlit);
    material->double_sided = true;
    auto& r = game_object().add_component<MeshRenderer>(mesh_, material);
    r.shadows = ShadowMode::Off;
  }
  void late_update() override {
    auto* service = engine().find_service<DebugLines>();
    if (!service) return;
    double now = engine().time().time();
    // Each line shows at least once, however late in a frame it came.
    std::erase_if(service->lines, [now](const DebugLine& l) { return l.drawn && l.until < now; });
    Camera* cam = detail::frame_camera(engine());
    if (!cam || service->lines.empty()) {
      // The mesh is emptied once, not on every idle frame. Without a camera the waiting lines stay
      // undrawn and are kept.
      if (!mesh_->data().vertices.empty()) mesh_->set_data(MeshData{"DebugLines", {}, {}, {}, {}});
      return;
    }
    Vec3 eye = cam->transform().position();
    // Two pixels wide at any distance.
    auto* renderer = engine().find_service<Renderer>();
    float rows = renderer ? static_cast<float>(renderer->frame_size().y) : 720.0f;
    float fov = std::clamp(cam->field_of_view, 1.0f, 179.0f);
    float per_metre = 2.0f * 2.0f * std::tan(fov * 0.5f * kDeg2Rad) / rows;
    // An orthographic view is 2 * orthographic_size high at every distance, so one width serves
    // the whole line.
    float flat = 2.0f * 2.0f * cam->orthographic_size / rows;
    MeshData d;
    d.name = "DebugLines";
    d.vertices.reserve(service->lines.size() * 4);
    d.indices.reserve(service->lines.size() * 6);
    for (DebugLine& l : service->lines) {
      Vec3 pts[2] = {l.from, l.to};
      append_ribbon(
          d, pts, 2, eye,
          [&](float, Vec3 view) {
            // Distance is floored at 5 cm so an end at the eye keeps some width.
            return cam->orthographic ? flat : std::max(glm::length(view), 0.05f) * per_metre;
          },
          [&](float) { return l.color; });
      l.drawn = true;
    }
    to_object_frame(d, transform());
    mesh_->set_data(std::move(d));
  }

 private:
  std::shared_ptr<Mesh> mesh_;
};

}  // namespace

void debug::draw_line(Engine& engine, Vec3 from, Vec3 to, Color color, float duration) {
  if (!engine.app().debug_build) return;
  if (!finite(from) || !finite(to)) return;
  auto& service = engine.add_service<DebugLines>();
  // Expired lines count toward the limit until the drawer's next late_update removes them. The
  // warning is logged once for the life of the service.
  if (service.lines.size() >= DebugLines::kMaxLines) {
    if (!service.warned_full)
      log::warn("debug lines: more than {} at once; the rest are left out", DebugLines::kMaxLines);
    service.warned_full = true;
    return;
  }
  // A non-finite duration is treated as zero, so an infinite one does not keep a line forever.
  float d = std::isfinite(duration) ? std::max(duration, 0.0f) : 0.0f;
  service.lines.push_back({from, to, color, engine.time().time() + d});
  // The drawer is made with the first accepted line and survives scene loads, so later calls just
  // add to the list.
  if (!service.drawer) {
    GameObject& o = engine.create("DebugLines");
    engine.keep_across_loads(o);
    o.add_component<DebugLineDrawer>();
    service.drawer = &o;
  }
}

void debug::draw_ray(Engine& engine, Vec3 origin, Vec3 direction, Color color, float duration) {
  draw_line(engine, origin, origin + direction, color, duration);
}

int debug::line_count(const Engine& engine) {
  // Looks the service up without creating it, so asking for the count has no side effect.
  auto* service = engine.find_service<DebugLines>();
  return service ? static_cast<int>(service->lines.size()) : 0;
}

}  // namespace eng
