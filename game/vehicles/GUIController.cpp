/*
 * Carries the car's state to the dashboard each frame and button presses back to the car. Car
 * looks the CarController up on every call, so assigning another vehicle is enough to switch cars.
 * update writes the meter before it refreshes speed and gear, so those two texts trail the car by
 * one frame.
 */
#include "game/vehicles/GUIController.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "game/flow/SafariController.h"
#include "kits/vehicle/car_controller.h"

namespace {
constexpr float kMilesPerKm = 0.621371f;
// The kit's speed times this is km/h.
constexpr float kKitToKmh = 3.0f;

// The index is the kit's gear number: from 2 on the label is one less, so 2 gives "1" and 21 gives
// "20".
std::array<std::string, 22> GearLabels() {
  std::array<std::string, 22> g;
  g[0] = "R";
  g[1] = "N";
  for (int i = 2; i < 22; ++i) g[static_cast<size_t>(i)] = std::to_string(i - 1);
  return g;
}
}  // namespace

const std::array<std::string, 22> GUIController::gears = GearLabels();

const eng::MethodTable* GUIController::methods() const {
  static const eng::MethodTable table{
      {"ToggleAxle", &GUIController::ToggleAxle}, {"ToggleAbs", &GUIController::ToggleAbs},
      {"ToggleAwd", &GUIController::ToggleAwd},   {"levelReset", &GUIController::levelReset},
      {"SetSpeed", &GUIController::SetSpeed},     {"SetGear", &GUIController::SetGear},
  };
  return &table;
}

kit::CarController* GUIController::Car() const {
  return vehicle ? vehicle->get_component<kit::CarController>() : nullptr;
}

void GUIController::awake() {
  // A hunt's dashboard shows whichever vehicle the level gave the player.
  if (!vehicle && SafariController::Instance)
    vehicle = SafariController::Instance->currentSelectedVehicle;
  // Looked up only once vehicle is settled, since the search starts from it; a needle already set
  // is kept.
  if (!rpmNeedle && vehicle)
    if (eng::GameObject* dash = vehicle->find_child("Dashboard"))
      rpmNeedle = dash->find_child("RpmNeedle");
}

void GUIController::start() {
  InitButtons();
}

void GUIController::InitButtons() {
  // The axle buttons belong to the vehicle shown before: they go. None are
  // made for the new one, so ToggleAxle only changes the axles after this.
  for (auto& b : transaxleButtons)
    if (b) eng::Component::engine().destroy(*b);
  transaxleButtons.clear();
}

void GUIController::update() {
  if (vehicle.get() != oldVehicle.get()) InitButtons();
  oldVehicle = vehicle;
  kit::CarController* car = Car();
  UpdateMeter();
  if (!car) return;
  const float kmh = car->speed * kKitToKmh;
  speed = static_cast<int>(std::lround(isMetric ? kmh : kmh * kMilesPerKm));
  SetGear(car->transmission.gear);
}

float GUIController::NeedleAngle(float revs) const {
  // The sweep falls through zero. With the defaults it spans 225 + 360 - 315 = 270 degrees: 5000
  // revs give 225 - 135 = 90, and 10000 give -45, which is wrapped to 315.
  float angle = zeroRpmAngle - (zeroRpmAngle + 360.0f - maxRpmAngle) * revs / maxRpm;
  if (angle <= 0.0f) angle += 360.0f;
  return angle;
}

void GUIController::UpdateMeter() {
  if (unitUI) unitUI->set_text(isMetric ? "km/h" : "mph");
  if (gearUI) gearUI->set_text(gearText);
  if (speedUI) speedUI->set_text(std::to_string(speed));
  if (kit::CarController* car = Car()) targetRpm = car->engine.currentRpm;
  const float dt = eng::Component::engine().time().delta_time();
  // Closes a share of the gap each frame, 12 % at a dt of 0.02; the clamp keeps a frame longer
  // than a sixth of a second from throwing the needle past its target.
  rpm += (targetRpm - rpm) * std::clamp(dt * 6.0f, 0.0f, 1.0f);
  if (rpmNeedle) rpmNeedle->transform().set_local_euler_angles({0.0f, 0.0f, NeedleAngle(rpm)});
}

// Takes km/h, without the kit factor update applies: 100 shows as 62 in miles. While there is a
// car, the next update overwrites it.
void GUIController::SetSpeed(float currentSpeed) {
  speed = static_cast<int>(std::lround(isMetric ? currentSpeed : currentSpeed * kMilesPerKm));
}

void GUIController::SetGear(int currentGear) {
  if (currentGear < 0 || currentGear >= static_cast<int>(gears.size())) return;  // no label for it
  gear = currentGear;
  gearText = gears[static_cast<size_t>(currentGear)];
}

void GUIController::ToggleAxle(int nr) {
  kit::CarController* car = Car();
  if (!car || nr < 0 || nr >= static_cast<int>(car->axleInfos.size())) return;
  int powered = 0;
  for (const auto& a : car->axleInfos) powered += a.motor ? 1 : 0;
  auto& axle = car->axleInfos[static_cast<size_t>(nr)];
  // An unpowered axle is switched on; a powered one goes off only while another is powered too, so
  // the last driven axle stays driven.
  axle.motor = !(axle.motor && powered >= 2);
  if (nr < static_cast<int>(transaxleButtons.size()) && transaxleButtons[static_cast<size_t>(nr)])
    if (auto* label =
            transaxleButtons[static_cast<size_t>(nr)]->get_component_in_children<eng::ui::Text>())
      label->set_text("Axle " + std::to_string(nr + 1) +
                      (axle.motor ? " [powered]" : " [passive]"));
}

void GUIController::ToggleAbs(bool) {
  if (kit::CarController* car = Car()) car->abs = !car->abs;
}

void GUIController::ToggleAwd(bool) {
  if (kit::CarController* car = Car()) car->awd = !car->awd;
}

void GUIController::levelReset() {
  eng::Component::engine().load_scene(game_object().scene().name());
}
