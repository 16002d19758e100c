#include "game/animals/AnimalHealthBar.h"

#include <cstdint>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace AnimalHealthBar {
namespace {

// Canvas units across the bar: one unit is a centimetre on a 1 m bar.
constexpr float kUnits = 100.0f;
constexpr float kThickness = 11.0f;
constexpr float kBorder = 1.5f;

eng::GameObject& Panel(eng::GameObject& bar, const char* name, eng::Color colour, float inset,
                       float pivot_x) {
  eng::GameObject& o = bar.scene().create(name, &bar);
  auto& rt = o.add_component<eng::ui::RectTransform>();
  rt.anchor_min = {0.0f, 0.0f};
  rt.anchor_max = {1.0f, 1.0f};
  rt.size_delta = glm::vec2(-2.0f * inset);
  rt.pivot = {pivot_x, 0.5f};
  rt.anchored_position = {inset * (1.0f - 2.0f * pivot_x), 0.0f};  // the inset on both ends
  auto& image = o.add_component<eng::ui::Image>();
  image.color = colour;
  image.raycast_target = false;  // shots and touches go through
  return o;
}

}  // namespace

eng::GameObject& Add(eng::GameObject& animal, float height, float width) {
  eng::GameObject& bar = animal.scene().create("HealthBar", &animal);
  bar.set_tag("HealthBar");
  bar.transform().set_local_position({0.0f, height, 0.0f});
  // Against the animal's own scale, so every bar is `width` metres wide.
  const glm::vec3 s = animal.transform().lossy_scale();
  const float per_unit = width / kUnits;
  bar.transform().set_local_scale({per_unit / (s.x != 0.0f ? s.x : 1.0f),
                                   per_unit / (s.y != 0.0f ? s.y : 1.0f),
                                   per_unit / (s.z != 0.0f ? s.z : 1.0f)});
  auto& canvas = bar.add_component<eng::ui::Canvas>();
  canvas.render_mode = eng::ui::RenderMode::World;
  bar.add_component<eng::ui::RectTransform>().size_delta = {kUnits, kThickness};
  bar.add_component<FaceCamera>();
  Panel(bar, "Back", eng::Color::from_rgba8(20, 16, 12, 200), 0.0f, 0.5f);
  // Pivot on its left edge: a smaller horizontal scale shrinks it toward there.
  Panel(bar, "Fill", eng::Color::from_rgba8(196, 38, 30), kBorder, 0.0f);
  return bar;
}

}  // namespace AnimalHealthBar

namespace {

// The main camera, looked up once per frame for every bar of the engine: a
// scene can hold a bar over each of fifty animals.
class BarCamera : public eng::Service {
 public:
  eng::Camera* get(eng::Engine& engine) {
    const uint64_t frame = engine.time().frame_count();
    if (!looked_ || frame != frame_) {
      looked_ = true;
      frame_ = frame;
      camera_ = eng::Camera::main(engine);
    }
    return camera_.get();
  }

 private:
  bool looked_ = false;
  uint64_t frame_ = 0;
  eng::Ref<eng::Camera> camera_;
};

}  // namespace

void FaceCamera::late_update() {
  eng::Engine* e = engine_if_running();
  eng::Camera* cam = e ? e->add_service<BarCamera>().get(*e) : nullptr;
  if (!cam) return;
  transform().set_rotation(cam->transform().rotation());
}
