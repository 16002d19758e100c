/*
 * Builds a hidden overlay of one joystick-backed wheel and three buttons, then copies their state
 * each frame into the touch fields of a vehicle, which reads them in its physics step. The builder
 * makes the widgets through two local helpers and stores references to them in the component. The
 * vehicle is looked up on demand and cached, so the scene is searched again only when the cached
 * one is gone or no longer under control.
 */
#include "kits/vehicle/vehicle_pedals.h"

#include "engine/core/engine.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/style.h"
#include "engine/ui/text.h"

namespace kit {

namespace {

// Both anchors are the same point, so `size` is the box's real size and `pos` is the offset of its
// centre from that point of the parent.
eng::GameObject& Box(eng::GameObject& parent, const char* name, glm::vec2 anchor, glm::vec2 pos,
                     glm::vec2 size) {
  eng::GameObject& o = parent.scene().create(name, &parent);
  auto& rt = o.add_component<eng::ui::RectTransform>();
  rt.anchor_min = rt.anchor_max = anchor;
  rt.pivot = {0.5f, 0.5f};
  rt.anchored_position = pos;
  rt.size_delta = size;
  return o;
}

constexpr eng::Color kFace{0.09f, 0.11f, 0.09f, 0.45f};
constexpr eng::Color kPressed{0.55f, 0.6f, 0.52f, 0.65f};

TouchButton& Pedal(eng::GameObject& parent, const char* name, const char* caption, glm::vec2 pos,
                   glm::vec2 size, eng::Color idle) {
  eng::GameObject& o = Box(parent, name, {1.0f, 0.0f}, pos, size);
  auto& face = o.add_component<eng::ui::Image>();
  face.color = idle;
  eng::GameObject& l = Box(o, "Label", {0.5f, 0.5f}, {0, 0}, size);
  auto& t = l.add_component<eng::ui::Text>();
  t.set_text(caption);
  t.font_size = 18;
  t.alignment = eng::ui::TextAnchor::MiddleCenter;
  t.color = eng::ui::style::kButtonText;
  // The label is as large as the pedal, so it must let touches through to the button beneath.
  t.raycast_target = false;
  auto& b = o.add_component<TouchButton>();
  b.face = &face;
  b.idle_color = idle;
  b.pressed_color = kPressed;
  return b;
}

}  // namespace

VehiclePedals& VehiclePedals::create(eng::GameObject& canvas) {
  eng::GameObject& root = canvas.scene().create("Vehicle Pedals", &canvas);
  auto& full = root.add_component<eng::ui::RectTransform>();
  // Stretched over the whole canvas, so that the corner anchors used below are the canvas corners.
  full.anchor_min = {0, 0};
  full.anchor_max = {1, 1};
  full.size_delta = {0, 0};
  auto& pedals = root.add_component<VehiclePedals>();

  // The wheel: a round face; the drag across it steers, the knob shows how far.
  eng::GameObject& wheel = Box(root, "SteeringWheel", {0.0f, 0.0f}, {150, 150}, {220, 220});
  auto& rim = wheel.add_component<eng::ui::Image>();
  rim.sprite =
      std::make_shared<eng::ui::Sprite>(eng::ui::Sprite{TouchControls::kRingSprite, 128, 128});
  rim.color = eng::Color{0.92f, 0.92f, 0.88f, 0.6f};
  auto& stick = wheel.add_component<TouchJoystick>();
  stick.dead_zone = 0.08f;
  eng::GameObject& hub = Box(wheel, "Hub", {0.5f, 0.5f}, {0, 0}, {80, 80});
  auto& hubFace = hub.add_component<eng::ui::Image>();
  hubFace.sprite =
      std::make_shared<eng::ui::Sprite>(eng::ui::Sprite{TouchControls::kDiscSprite, 128, 128});
  hubFace.color = eng::Color{0.92f, 0.92f, 0.88f, 0.55f};
  hubFace.raycast_target = false;
  stick.knob = &hub;
  stick.knob_travel = 0.6f;
  pedals.steering = &stick;

  // Positions are centres: gas spans 145 to 35 units from the right edge and brake 290 to 170,
  // which leaves a gap of 25 between them.
  pedals.gas =
      &Pedal(root, "Gas", "GAS", {-90, 110}, {110, 170}, eng::Color{0.2f, 0.45f, 0.18f, 0.6f});
  pedals.brake =
      &Pedal(root, "Brake", "BRAKE", {-230, 95}, {120, 130}, eng::Color{0.55f, 0.15f, 0.1f, 0.6f});
  pedals.handBrake = &Pedal(root, "HandBrake", "HAND\nBRAKE", {-230, 230}, {110, 80}, kFace);
  root.set_active(false);
  return pedals;
}

VehicleController* VehiclePedals::Driven() {
  if (vehicle) return vehicle.get();
  if (!driven_ || !driven_->controlEnabled) {
    driven_ = nullptr;
    // The search does not stop at the first match: with several vehicles under control, the last
    // one found is kept.
    for (VehicleController* v : engine().find_objects_of_type<VehicleController>())
      if (v->controlEnabled) driven_ = v;
  }
  return driven_.get();
}

void VehiclePedals::update() {
  VehicleController* v = Driven();
  if (!v) return;
  const bool go = gas && gas->held(), stop = brake && brake->held();
  // Both pedals or neither give 0. Brake alone gives -1, which slows a vehicle rolling forward and
  // engages reverse once it stands.
  v->touchThrottle = go == stop ? 0.0f : go ? 1.0f : -1.0f;
  v->touchSteer = steering ? steering->value().x : 0.0f;
  v->touchBrake = handBrake && handBrake->held();
}

// Uses the cached vehicle rather than Driven(), so the one last written to is cleared even if its
// control has been switched off since.
void VehiclePedals::on_disable() {
  // Hidden with a finger still down: nothing stays pressed.
  if (VehicleController* v = vehicle ? vehicle.get() : driven_.get()) {
    v->touchThrottle = v->touchSteer = 0.0f;
    v->touchBrake = false;
  }
}

}  // namespace kit
