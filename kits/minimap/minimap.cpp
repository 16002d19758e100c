/*
 * Draws a top-down picture of the scene into a render texture and lays markers, a frame and an
 * arrow over it as UI children. awake() reads the stored height, has build() make the texture,
 * children and camera, then adopts markers that have no map yet; a marker enabled later registers
 * itself. late_update() runs refresh(), where follow() must set centre_ and map_yaw_ before
 * place() reads them through map_offset(), and then switches the camera on or off. A sprite name
 * links the Image to its texture once register_textures() has passed both to the renderer.
 */
#include "kits/minimap/minimap.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/math/math.h"
#include "engine/prefs/prefs_store.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace kit {

namespace {

// child_named() looks children up by these names, so a child already under the map's object with
// one of them is reused, not doubled.
constexpr const char* kMarkersName = "Map Markers";
constexpr const char* kFrameName = "Map Frame";
constexpr const char* kArrowName = "Player Arrow";
// Key shared by the Sprite made in build() and the texture given to the renderer; the two must
// match for the picture to appear.
constexpr const char* kFrameSprite = "kit.minimap.frame";
constexpr const char* kArrowSprite = "kit.minimap.arrow";
constexpr int kFrameTexture = 128;
constexpr int kArrowTexture = 32;

// The settings are public fields that can be written unchecked, so NaN and infinity are replaced
// here. Zero and negative values pass through; a caller that needs a floor adds its own.
float finite_or(float v, float fallback) {
  return std::isfinite(v) ? v : fallback;
}

// With anchors and pivot in the middle, anchored_position counts from the parent's centre, the
// same origin that map_offset() uses. An existing rectangle is reset to this layout.
eng::ui::RectTransform& centred_rect(eng::GameObject& o, glm::vec2 size) {
  auto* rt = o.get_component<eng::ui::RectTransform>();
  if (!rt) rt = &o.add_component<eng::ui::RectTransform>();
  rt->anchor_min = rt->anchor_max = rt->pivot = {0.5f, 0.5f};
  rt->size_delta = size;
  return *rt;
}

eng::GameObject& child_named(eng::GameObject& parent, const char* name) {
  if (eng::GameObject* found = parent.find_child(name)) return *found;
  eng::Engine* e = parent.engine();
  return e ? e->create(name, &parent) : parent.scene().create(name, &parent);
}

// A white ring with opaque corners and a clear round window, tinted by the
// frame colour: laid over the square picture, the map reads as round.
std::shared_ptr<eng::Texture> frame_texture() {
  return eng::Texture::generate(
      kFrameTexture, kFrameTexture,
      [](int x, int y) {
        float h = kFrameTexture * 0.5f;
        glm::vec2 p{(x + 0.5f - h) / h, (y + 0.5f - h) / h};
        float r = glm::length(p);
        // Alpha is 0 up to r = 0.93 and 1 from r = 0.96. The middle of a side (r about 0.99) is
        // therefore opaque ring, and so is a corner (r about 1.4).
        float a = eng::clamp01((r - 0.93f) / 0.03f);  // soft inner edge
        return eng::Color{1, 1, 1, a};
      },
      kFrameSprite);
}

// An arrow head pointing up the texture (y = 0 is the top row).
std::shared_ptr<eng::Texture> arrow_texture() {
  return eng::Texture::generate(
      kArrowTexture, kArrowTexture,
      [](int x, int y) {
        float u = (x + 0.5f) / kArrowTexture - 0.5f;  // -0.5..0.5
        float v = (y + 0.5f) / kArrowTexture;         // 0 top .. 1 bottom
        // A triangle widening downwards, less a notch cut from below v = 0.7. At v = 0.9 the
        // triangle reaches |u| = 0.45 and the notch 0.24, which leaves two tails.
        bool inside = std::fabs(u) <= v * 0.5f && v <= 0.95f &&
                      !(v > 0.7f && std::fabs(u) < (v - 0.7f) * 1.2f);
        return inside ? eng::Color::white : eng::Color::clear;
      },
      kArrowSprite);
}

}  // namespace

// --- Minimap -----------------------------------------------------------------

Minimap::Minimap(const Minimap& o)
    : Component(o),
      playerTransform(o.playerTransform),
      playerTransform_fps(o.playerTransform_fps),
      playerTransform_Character(o.playerTransform_Character),
      playerTransform_jeep(o.playerTransform_jeep),
      player_up(o.player_up),
      view_radius(o.view_radius),
      shape(o.shape),
      clamp_markers_to_rim(o.clamp_markers_to_rim),
      texture_size(o.texture_size),
      culling_mask(o.culling_mask),
      frame_color(o.frame_color),
      arrow_color(o.arrow_color),
      arrow_size(o.arrow_size),
      redraw_interval(o.redraw_interval) {}

Minimap& Minimap::create(eng::GameObject& canvas, MinimapCorner corner, float size, float margin) {
  // Written as !(size > 0) so that NaN is caught too; the second test catches infinity.
  if (!(size > 0.0f) || !std::isfinite(size)) size = 220.0f;
  if (!std::isfinite(margin)) margin = 0.0f;
  eng::GameObject& o = canvas.scene().create("Minimap", &canvas);
  auto& rt = o.add_component<eng::ui::RectTransform>();
  bool left = corner == MinimapCorner::TopLeft || corner == MinimapCorner::BottomLeft;
  bool top = corner == MinimapCorner::TopLeft || corner == MinimapCorner::TopRight;
  glm::vec2 a{left ? 0.0f : 1.0f, top ? 1.0f : 0.0f};
  rt.anchor_min = rt.anchor_max = rt.pivot = a;
  // The margin pushes inwards from the chosen corner: TopRight with margin 16 has anchor (1, 1)
  // and position (-16, -16).
  rt.anchored_position = {left ? margin : -margin, top ? -margin : margin};
  rt.size_delta = {size, size};
  return o.add_component<Minimap>();
}

bool Minimap::UpdatePlayer_Transform(std::string which) {
  eng::Ref<eng::GameObject>* pick = which == "fps"    ? &playerTransform_fps
                                    : which == "chrt" ? &playerTransform_Character
                                    : which == "jeep" ? &playerTransform_jeep
                                                      : nullptr;
  // An unknown name is ignored silently, while a known name with an empty candidate logs a
  // warning.
  if (!pick) return false;
  if (!*pick) {
    eng::log::warn("minimap: no '{}' player to follow; keeping the current one", which);
    return false;
  }
  bool changed = playerTransform != *pick;
  playerTransform = *pick;
  return changed;
}

eng::Camera* Minimap::map_camera() const {
  return camera_.get();
}

void Minimap::set_camera_height(float metres) {
  if (!std::isfinite(metres) || metres < 1.0f) {
    eng::log::warn("minimap: camera height {} refused (at least 1 m)", metres);
    return;
  }
  height_ = metres;
  // Without a running engine the height is not stored, and awake() later replaces it with the
  // stored or default one.
  if (eng::Engine* e = engine_if_running()) e->prefs().set_float(kHeightKey, metres);
}

// Takes the shorter side, so a 220 by 180 rectangle gives a map of 180. size_delta is the true
// size only while the anchors do not stretch the rectangle.
float Minimap::map_size() const {
  auto* rt = game_object().get_component<eng::ui::RectTransform>();
  if (!rt) return 0.0f;
  return std::max(0.0f, std::min(rt->size_delta.x, rt->size_delta.y));
}

void Minimap::awake() {
  float stored = engine().prefs().get_float(kHeightKey, kDefaultHeight);
  height_ = std::isfinite(stored) && stored >= 1.0f ? stored : kDefaultHeight;
  build();
  for (MinimapMarker* m : engine().find_objects_of_type<MinimapMarker>(true))
    if (!m->minimap_) add_marker(*m);
}

void Minimap::build() {
  // add_marker() also calls this, possibly before awake(), so markers_ serves as the built flag. A
  // second pass would make another camera and texture.
  if (markers_) return;
  eng::GameObject& o = game_object();
  if (!o.get_component<eng::ui::RectTransform>()) centred_rect(o, {220.0f, 220.0f});
  // Read only here: a later change of texture_size does not resize the picture.
  texture_size = std::clamp(texture_size, 16, 2048);
  // The instance id keeps two maps from sharing one picture.
  sprite_name_ = "kit.minimap." + std::to_string(instance_id());
  texture_ = std::make_shared<eng::RenderTexture>(texture_size, texture_size, sprite_name_);
  texture_->repeat = false;
  auto* image = o.get_component<eng::ui::Image>();
  if (!image) image = &o.add_component<eng::ui::Image>();
  image->sprite =
      std::make_shared<eng::ui::Sprite>(eng::ui::Sprite{sprite_name_, texture_size, texture_size});
  image->raycast_target = false;

  // Children: markers under the frame, the arrow on top.
  eng::GameObject& markers = child_named(o, kMarkersName);
  centred_rect(markers, glm::vec2(map_size()));
  markers_ = &markers;
  eng::GameObject& frame = child_named(o, kFrameName);
  auto& frame_rt = centred_rect(frame, {0, 0});
  // Anchors spread over the whole parent with a zero size_delta make the frame fill the map and
  // follow its size.
  frame_rt.anchor_min = {0, 0};
  frame_rt.anchor_max = {1, 1};
  auto* frame_image = frame.get_component<eng::ui::Image>();
  if (!frame_image) frame_image = &frame.add_component<eng::ui::Image>();
  frame_image->sprite = std::make_shared<eng::ui::Sprite>(
      eng::ui::Sprite{kFrameSprite, kFrameTexture, kFrameTexture});
  frame_image->color = frame_color;
  frame_image->raycast_target = false;
  frame.set_active(shape == MinimapShape::Round);
  frame_ = &frame;
  eng::GameObject& arrow = child_named(o, kArrowName);
  centred_rect(arrow, glm::vec2(finite_or(arrow_size, 18.0f)));
  auto* arrow_image = arrow.get_component<eng::ui::Image>();
  if (!arrow_image) arrow_image = &arrow.add_component<eng::ui::Image>();
  arrow_image->sprite = std::make_shared<eng::ui::Sprite>(
      eng::ui::Sprite{kArrowSprite, kArrowTexture, kArrowTexture});
  arrow_image->color = arrow_color;
  arrow_image->raycast_target = false;
  arrow_ = &arrow;

  // The camera is a scene object of its own: the canvas does not move it.
  eng::GameObject& cam_object = engine().create("Minimap Camera");
  auto& cam = cam_object.add_component<eng::Camera>();
  cam.orthographic = true;
  cam.orthographic_size = std::max(1.0f, finite_or(view_radius, 60.0f));
  cam.near_clip = 0.3f;
  // The camera hangs height_ above the player, so this reaches 1000 m below the player whatever
  // the height: 1120 for the default 120.
  cam.far_clip = height_ + 1000.0f;
  cam.clear = eng::ClearMode::Color;
  cam.background = eng::Color::from_rgba8(60, 80, 50);
  cam.depth = -100.0f;
  cam.culling_mask = culling_mask;
  cam.target = texture_;
  cam.set_enabled(is_active_and_enabled());  // on_enable switches it on
  camera_ = &cam;
}

void Minimap::start() {
  register_textures();
  refresh();
}

// With no renderer yet the flag stays false and late_update() tries again on the next frame.
void Minimap::register_textures() {
  if (textures_registered_ || !texture_) return;
  auto* renderer = engine().find_service<eng::Renderer>();
  if (!renderer) return;
  renderer->set_sprite_texture(sprite_name_, texture_);
  renderer->set_sprite_texture(kFrameSprite, frame_texture());
  renderer->set_sprite_texture(kArrowSprite, arrow_texture());
  textures_registered_ = true;
}

void Minimap::on_enable() {
  // Restarting the count makes the first frame after enabling a redraw, whatever the interval.
  frames_shown_ = 0;
  if (camera_) camera_->set_enabled(true);
}

void Minimap::on_disable() {
  if (camera_) camera_->set_enabled(false);
}

void Minimap::on_destroy() {
  eng::Engine* e = engine_if_running();
  if (!e) return;
  // Only this map's own name is cleared; the frame and arrow textures stay, since their names are
  // shared with other maps.
  if (textures_registered_)
    if (auto* renderer = e->find_service<eng::Renderer>())
      renderer->set_sprite_texture(sprite_name_, nullptr);
  // The camera is a root object, so it would not go away with the map's own object.
  if (camera_) e->destroy(camera_->game_object());
  for (eng::Ref<eng::GameObject>* part : {&markers_, &frame_, &arrow_})
    if (*part) e->destroy(**part);
}

void Minimap::late_update() {
  if (!textures_registered_) register_textures();
  refresh();
  // The frame's pictures are drawn after this: the camera is on for the
  // frames that redraw a map on screen (a canvas switched off hides it, as
  // the kill shot's flight does).
  if (!on_screen()) {
    frames_shown_ = 0;
    if (camera_) camera_->set_enabled(false);
    return;
  }
  // An interval of 3 redraws on counts 0, 3 and 6. Testing for 1 or less first also keeps a zero
  // interval out of the modulo.
  if (camera_) camera_->set_enabled(redraw_interval <= 1 || frames_shown_ % redraw_interval == 0);
  ++frames_shown_;
}

bool Minimap::on_screen() const {
  for (eng::GameObject* o = &game_object(); o; o = o->parent())
    if (auto* canvas = o->get_component<eng::ui::Canvas>(); canvas && !canvas->enabled())
      return false;
  return true;
}

void Minimap::follow() {
  eng::GameObject* player = playerTransform.get();
  // With no player the last centre and turn are kept, so the map stays where it was.
  if (player) {
    centre_ = player->transform().position();
    map_yaw_ = player_up ? player->transform().euler_angles().y : 0.0f;
  }
  if (!camera_) return;
  eng::Camera& cam = *camera_;
  // The settings are written again on every call so that changes made while running take effect.
  // The radius is floored exactly as in map_offset(), which keeps picture and markers at one
  // scale.
  cam.orthographic_size = std::max(1.0f, finite_or(view_radius, 60.0f));
  cam.far_clip = height_ + 1000.0f;
  cam.culling_mask = culling_mask;
  cam.transform().set_pose(centre_ + eng::kVecUp * height_,
                           eng::quat_from_euler({90.0f, map_yaw_, 0.0f}));
}

// Height is ignored. On a 220-unit map with radius 60, one metre is 110 / 60 units, so a point 30
// m north lands at (0, 55) when the yaw is 0. At yaw 90 a point 30 m along +X lands there instead.
// A non-finite result becomes the centre.
glm::vec2 Minimap::map_offset(glm::vec3 world) const {
  float radius = std::max(1.0f, finite_or(view_radius, 60.0f));
  float units = map_size() * 0.5f / radius;
  glm::vec3 rel = world - centre_;
  float s = std::sin(map_yaw_ * eng::kDeg2Rad), c = std::cos(map_yaw_ * eng::kDeg2Rad);
  // The map's right and up in the world: the heading's right and forward.
  glm::vec2 out{rel.x * c - rel.z * s, rel.x * s + rel.z * c};
  out *= units;
  return std::isfinite(out.x) && std::isfinite(out.y) ? out : glm::vec2(0.0f);
}

void Minimap::refresh() {
  follow();
  if (markers_)
    if (auto* rt = markers_->get_component<eng::ui::RectTransform>())
      rt->size_delta = glm::vec2(map_size());
  if (frame_) {
    frame_->set_active(shape == MinimapShape::Round);
    if (auto* img = frame_->get_component<eng::ui::Image>()) img->color = frame_color;
  }
  if (arrow_) {
    auto* rt = arrow_->get_component<eng::ui::RectTransform>();
    if (rt) {
      rt->size_delta = glm::vec2(finite_or(arrow_size, 18.0f));
      // On a north-up map a player heading 90 (east) turns the arrow by -90, to point right. With
      // player_up the map turns instead and the arrow stays upright.
      float heading = playerTransform ? playerTransform->transform().euler_angles().y : 0.0f;
      // Screen turns are counter-clockwise, headings clockwise.
      rt->set_rotation_z(player_up ? 0.0f : -heading);
    }
    if (auto* img = arrow_->get_component<eng::ui::Image>()) img->color = arrow_color;
  }
  // Destroyed markers leave empty references, which must go before place() dereferences them.
  std::erase_if(marker_list_, [](const eng::Ref<MinimapMarker>& m) { return !m; });
  for (auto& m : marker_list_) place(*m);
}

void Minimap::add_marker(MinimapMarker& m) {
  // markers_ must exist before an image can be put under it.
  build();
  for (auto& known : marker_list_)
    if (known.get() == &m) return;
  if (m.markerImage && !m.markerImage->game_object().is_child_of(*markers_))
    m.markerImage->game_object().set_parent(markers_.get(), false);
  if (!m.markerImage) {
    eng::GameObject& o = engine().create("Marker " + m.game_object().name(), markers_.get());
    m.markerImage = &o.add_component<eng::ui::Image>();
    // Tells place() that it may rewrite colour, sprite and size on each refresh. A supplied image
    // keeps its colour and sprite, and is sized once below.
    m.owns_image_ = true;
  }
  eng::GameObject& o = m.markerImage->game_object();
  centred_rect(o, glm::vec2(finite_or(m.size, 10.0f)));
  m.markerImage->raycast_target = false;
  // Marks the marker as registered, so awake() and the marker's on_enable() pass over it.
  m.minimap_ = this;
  marker_list_.emplace_back(&m);
  m.show_image(m.is_active_and_enabled() && m.shown_);
  place(m);
}

void Minimap::place(MinimapMarker& m) {
  eng::ui::Image* image = m.markerImage.get();
  if (!image) return;
  auto* rt = image->game_object().get_component<eng::ui::RectTransform>();
  if (!rt) return;
  if (m.owns_image_) {
    image->color = m.color;
    image->sprite = m.icon;
    rt->size_delta = glm::vec2(finite_or(m.size, 10.0f));
  }
  glm::vec2 p = map_offset(m.transform().position());
  float half = map_size() * 0.5f;
  bool outside = false;
  float reach = 1.0f;  // how far out, in rims
  if (shape == MinimapShape::Round) {
    // Round measures distance, square the larger axis. With half = 110, the point (110, 110) has
    // reach 1.41 on a round map and is pulled in to about (78, 78); on a square map its reach is 1
    // and it stays in the corner.
    reach = half > 0.0f ? glm::length(p) / half : 0.0f;
  } else {
    reach = half > 0.0f ? std::max(std::fabs(p.x), std::fabs(p.y)) / half : 0.0f;
  }
  outside = reach > 1.0f;
  m.in_range_ = !outside;
  m.on_rim_ = outside && clamp_markers_to_rim;
  if (outside && clamp_markers_to_rim) p /= reach;
  // Range switches the image component, while show() and hide() switch its object, so neither
  // undoes the other.
  image->set_enabled(!outside || clamp_markers_to_rim);
  m.map_position_ = p;
  rt->anchored_position = p;
  // The turn is relative to the map: heading 90 on a map turned by 30 gives -60.
  if (m.rotate_with_object) rt->set_rotation_z(-(m.transform().euler_angles().y - map_yaw_));
}

// --- MinimapMarker -----------------------------------------------------------

MinimapMarker::MinimapMarker(const MinimapMarker& o)
    : Component(o),
      color(o.color),
      icon(o.icon),
      size(o.size),
      rotate_with_object(o.rotate_with_object),
      shown_(o.shown_) {
  // An image the minimap made belongs to the original; a copy gets its own.
  if (!o.owns_image_) markerImage = o.markerImage;
}

void MinimapMarker::show() {
  shown_ = true;
  // On a disabled marker only the wish is recorded; on_enable() applies it later.
  show_image(is_active_and_enabled());
}

void MinimapMarker::hide() {
  shown_ = false;
  show_image(false);
}

void MinimapMarker::show_image(bool on) {
  if (markerImage) markerImage->game_object().set_active(on);
}

void MinimapMarker::on_enable() {
  // A copied marker starts without a map and registers here. If no map is found, the marker waits
  // for a Minimap's awake() to collect it.
  if (!minimap_)
    if (auto* map = engine().find_object_of_type<Minimap>(true)) map->add_marker(*this);
  show_image(shown_);
}

void MinimapMarker::on_disable() {
  show_image(false);
}

void MinimapMarker::on_destroy() {
  eng::Engine* e = engine_if_running();
  // A supplied image is destroyed as well, not only one the minimap made.
  if (e && markerImage) e->destroy(markerImage->game_object());
  markerImage = nullptr;
}

}  // namespace kit
