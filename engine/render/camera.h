// A camera: looks down its object's +Z with +Y up. Every enabled camera
// draws each frame, lowest depth first, so a weapon camera (higher depth,
// clear: DepthOnly, culling mask of the weapon layer) draws the held gun
// over the world. A camera with a target draws into that render texture.
#pragma once

#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/component.h"
#include "engine/render/texture.h"
#include "engine/ui/color.h"

namespace eng {

class Engine;
class MeshRenderer;

enum class ClearMode { Sky, Color, DepthOnly, Nothing };

class Camera : public Component {
 public:
  float field_of_view = 60.0f;  // vertical, degrees
  float near_clip = 0.3f;
  float far_clip = 1000.0f;
  float depth = 0.0f;
  uint32_t culling_mask = 0xffffffffu;  // bit per layer
  ClearMode clear = ClearMode::Sky;
  Color background = Color::from_rgba8(49, 77, 121);
  // Normalised rectangle of the target (x, y from the bottom-left, w, h).
  glm::vec4 viewport{0.0f, 0.0f, 1.0f, 1.0f};
  bool orthographic = false;
  float orthographic_size = 5.0f;  // half the view height, metres
  // Draws into this texture instead of the screen.
  std::shared_ptr<RenderTexture> target;
  // Mirrors flip the winding: draw back faces instead.
  bool invert_culling = false;
  // Called before each renderer is drawn for this camera.
  std::function<void(Camera&, MeshRenderer&)> before_draw;

  bool sees_layer(int layer) const {
    return layer >= 0 && layer < 32 && (culling_mask >> layer & 1u);
  }

  // World to camera space in GL terms (the camera looks down -Z there).
  glm::mat4 view_matrix() const;
  glm::mat4 projection_matrix(float aspect) const;
  // Replace the computed matrices (reflections); reset to go back.
  std::optional<glm::mat4> view_override;
  std::optional<glm::mat4> projection_override;
  // Moves the near plane onto a world-space plane (n·x + d = 0, the kept
  // side positive), as a reflection camera needs.
  void set_oblique_clip_plane(glm::vec4 world_plane, float aspect);

  // The first enabled camera on an active object tagged "MainCamera", else
  // the first enabled camera; null when there is none. Looks through the
  // live cameras only, not the scene.
  static Camera* main(const Engine& engine);
  // The enabled cameras on active objects, in the order they were made.
  static const std::vector<Camera*>& live(const Engine& engine);

 protected:
  void on_enable() override;
  void on_disable() override;
  void on_destroy() override;
};

// Lengyel's oblique near plane: `plane` in camera (GL) space.
glm::mat4 oblique_projection(const glm::mat4& projection, glm::vec4 camera_plane);

}  // namespace eng
