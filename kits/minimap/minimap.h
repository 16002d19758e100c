// The minimap: a small map in a screen corner, seen from straight above by
// an orthographic camera that follows the player, with the player's arrow
// in the middle and a marker image for everything that carries a
// MinimapMarker.
//
//   Canvas
//     Minimap                 Minimap, Image (the camera's picture), RectTransform
//       Map Markers           one Image per marker
//       Map Frame             round window over the picture (shape Round)
//       Player Arrow
//   Minimap Camera            (a root object) eng::Camera, orthographic
//
// The player is whichever rig the game says is active: UpdatePlayer_Transform
// ("fps" | "chrt" | "jeep") picks playerTransform among playerTransform_fps,
// playerTransform_Character and playerTransform_jeep; any other name keeps
// the current one. (They hold objects: a transform is reached through its
// object.)
//
// The map is north-up (+Z up the map, +X to the right) or turns with the
// player (player_up). The camera's height is a setting of its own, kept
// under "MinimapCameraHeight". Hiding the minimap's object, or switching off
// a canvas it is in, stops its camera; redraw_interval spaces out its
// pictures.
#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/ui/color.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite.h"

namespace eng {
class Camera;
class RenderTexture;
}  // namespace eng

namespace kit {

class MinimapMarker;

enum class MinimapShape { Round, Square };
enum class MinimapCorner { TopLeft, TopRight, BottomLeft, BottomRight };

class Minimap : public eng::Component {
 public:
  static constexpr const char* kHeightKey = "MinimapCameraHeight";
  static constexpr float kDefaultHeight = 120.0f;

  Minimap() = default;
  Minimap(const Minimap& other);

  eng::Ref<eng::GameObject> playerTransform;
  eng::Ref<eng::GameObject> playerTransform_fps;
  eng::Ref<eng::GameObject> playerTransform_Character;
  eng::Ref<eng::GameObject> playerTransform_jeep;
  // "fps", "chrt" or "jeep"; anything else (or an empty candidate) keeps
  // the current player. Returns whether the player changed.
  bool UpdatePlayer_Transform(std::string which);

  // --- Settings ------------------------------------------------------------
  bool player_up = false;     // false: north-up
  float view_radius = 60.0f;  // metres from the middle to the rim
  MinimapShape shape = MinimapShape::Round;
  bool clamp_markers_to_rim = true;  // else markers beyond the rim hide
  int texture_size = 256;            // pixels of the camera's picture
  uint32_t culling_mask = 0xffffffffu;
  eng::Color frame_color{0.08f, 0.08f, 0.08f, 1.0f};
  eng::Color arrow_color{1.0f, 0.85f, 0.2f, 1.0f};
  float arrow_size = 18.0f;  // canvas units
  // The camera redraws the map's picture on one frame in this many (the
  // first frame it is shown, then every n-th); the markers and the arrow
  // move every frame. The ground under a walking hunter hardly moves in a
  // tenth of a second, and a second scene pass every frame costs a slow
  // GPU a third of its frame.
  int redraw_interval = 1;

  // Stored in the preference store; non-finite or below 1 m is refused.
  float camera_height() const { return height_; }
  void set_camera_height(float metres);

  // Builds the map under `canvas` in a corner, `size` canvas units wide.
  static Minimap& create(eng::GameObject& canvas, MinimapCorner corner = MinimapCorner::TopRight,
                         float size = 220.0f, float margin = 16.0f);

  // --- What it made --------------------------------------------------------
  eng::Camera* map_camera() const;
  const std::shared_ptr<eng::RenderTexture>& texture() const { return texture_; }
  const std::string& sprite_name() const { return sprite_name_; }
  eng::GameObject* markers_root() const { return markers_.get(); }
  eng::GameObject* player_arrow() const { return arrow_.get(); }
  // The map's size in canvas units (its rectangle's fixed size).
  float map_size() const;

  // Where a world point lands on the map, in canvas units from its centre,
  // before any clamping to the rim.
  glm::vec2 map_offset(glm::vec3 world) const;
  // The centre and the map's turn used this frame.
  glm::vec3 centre() const { return centre_; }
  float map_yaw() const { return map_yaw_; }

  // Markers find the minimap themselves; these are for them.
  void add_marker(MinimapMarker& marker);
  // Moves the markers and the arrow now (late_update does it every frame).
  void refresh();

 protected:
  void awake() override;
  void start() override;
  void on_enable() override;
  void on_disable() override;
  void on_destroy() override;
  void late_update() override;

 private:
  void build();
  void follow();
  void register_textures();
  void place(MinimapMarker& marker);
  // No canvas it sits in is switched off.
  bool on_screen() const;

  float height_ = kDefaultHeight;
  std::string sprite_name_;
  std::shared_ptr<eng::RenderTexture> texture_;
  eng::Ref<eng::Camera> camera_;
  eng::Ref<eng::GameObject> markers_;
  eng::Ref<eng::GameObject> arrow_;
  eng::Ref<eng::GameObject> frame_;
  std::vector<eng::Ref<MinimapMarker>> marker_list_;
  glm::vec3 centre_{0.0f};
  float map_yaw_ = 0.0f;
  bool textures_registered_ = false;
  long long frames_shown_ = 0;  // since it was last shown
};

// Shows its object on the minimap as a small image. show() / hide() switch
// the image's object; a disabled marker (or one on an inactive object) is
// not shown either; destroying the marker removes its image.
class MinimapMarker : public eng::Component {
 public:
  MinimapMarker() = default;
  MinimapMarker(const MinimapMarker& other);

  // The image on the map: made by the minimap unless one is given (it is
  // then moved under the map's markers).
  eng::Ref<eng::ui::Image> markerImage;
  eng::Color color = eng::Color::red;
  std::shared_ptr<const eng::ui::Sprite> icon;  // none: a plain square
  float size = 10.0f;                           // canvas units
  // The icon turns with the object's heading (a vehicle).
  bool rotate_with_object = false;

  void show();
  void hide();
  bool shown() const { return shown_; }
  // Where it was put on the map at the last refresh, in canvas units from
  // the centre, and whether it sat on the rim.
  glm::vec2 map_position() const { return map_position_; }
  bool on_rim() const { return on_rim_; }
  bool in_range() const { return in_range_; }

 protected:
  void on_enable() override;
  void on_disable() override;
  void on_destroy() override;

 private:
  friend class Minimap;
  void show_image(bool on);

  eng::Ref<Minimap> minimap_;
  bool shown_ = true;
  bool owns_image_ = false;
  glm::vec2 map_position_{0.0f};
  bool on_rim_ = false;
  bool in_range_ = true;
};

}  // namespace kit
