/*
 * Paints the vehicles with the picker's colour and keeps that colour as text in the preferences. A
 * change in the picker reaches OnColorChanged, which repaints, updates the static fields and
 * stores the colour; HidePicker later writes it to disk. The free functions hold the painting and
 * the text format, so other code can read and apply the same colour.
 */
#include "game/vehicles/ColorPickerTester.h"

#include <cstdio>
#include <string_view>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/prefs/prefs_store.h"
#include "engine/render/mesh_renderer.h"
#include "game/flow/PrefsKeys.h"
#include "kits/colorpicker/color_picker.h"

eng::Color ColorPickerTester::Current_Color{};
bool ColorPickerTester::is_Color_Changed = false;
std::string ColorPickerTester::object_Name;

// An empty extraMatName paints the renderer's single material; otherwise only materials with
// "_body" in their name are painted, leaving the rest of a multi-material mesh as it was.
void PaintVehicle(const std::vector<eng::Ref<eng::MeshRenderer>>& renderers,
                  const std::string& extraMatName, eng::Color color) {
  for (const auto& ref : renderers) {
    eng::MeshRenderer* r = ref.get();
    if (!r) continue;
    if (extraMatName.empty()) {
      r->material().set_color(color);
      continue;
    }
    for (const auto& m : r->materials())
      if (m && m->name.find("_body") != std::string::npos) m->set_color(color);
  }
}

std::optional<eng::Color> StoredVehicleColor(const eng::PrefsStore& prefs) {
  if (!prefs.has_key(PrefsKeys::VehicleColor)) return std::nullopt;
  const std::string text = prefs.get_string(PrefsKeys::VehicleColor);
  unsigned r = 0, g = 0, b = 0;
  // Catches leftovers: "#12345Z" has the right length, but its last pair reads only 5, the Z lands
  // here and the count becomes 4 instead of 3. "#FF8000" gives 3 and yields 255, 128, 0.
  char end = 0;
  if (text.size() != 7 || std::sscanf(text.c_str(), "#%2x%2x%2x%c", &r, &g, &b, &end) != 3) {
    eng::log::warn(
        "garage: the stored vehicle colour \"{}\" is not #RRGGBB; the vehicles keep "
        "their own colours",
        text);
    return std::nullopt;
  }
  return eng::Color::from_rgba8(static_cast<int>(r), static_cast<int>(g), static_cast<int>(b));
}

void StoreVehicleColor(eng::PrefsStore& prefs, eng::Color color) {
  auto byte = [](float v) {
    // Adding 0.5 rounds to the nearest step: 0.5 becomes 127.5, then 128, written as 80. The clamp
    // keeps each channel within two hex digits.
    return static_cast<unsigned>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
  };
  // Room for the hash, six digits and the closing zero.
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", byte(color.r), byte(color.g), byte(color.b));
  prefs.set_string(PrefsKeys::VehicleColor, text);
}

void ColorPickerTester::start() {
  // Without renderers there is nothing to paint, so the picker is not subscribed to.
  if (renderer_.empty()) return;
  is_Color_Changed = false;
  if (picker) picker->onValueChanged.add(this, &ColorPickerTester::OnColorChanged);
}

void ColorPickerTester::OnColorChanged(eng::Color color) {
  // Every vehicle of the garage takes the paint (the hunt paints them all
  // alike); the one on show says which was painted.
  PaintVehicle(renderer_, Extra_Mat_Name, color);
  Current_Color = color;  // the event carries the picker's current colour
  is_Color_Changed = true;
  if (game_object().active_in_hierarchy()) object_Name = game_object().name();
  // Kept for the hunt and the next start; written to disk when the picker closes.
  StoreVehicleColor(engine().prefs(), Current_Color);
}

void ColorPickerTester::HidePicker() {
  if (!picker) return;
  // Read before hiding, so that only a real close causes a disk write and not each call on an
  // already hidden picker.
  const bool was_open = picker->game_object().active_self();
  picker->game_object().set_active(false);
  if (was_open && engine_if_running()) engine().prefs().flush();
}

void ColorPickerTester::on_enable() {
  // A vehicle coming into view starts with the picker closed; on_disable does the same for the one
  // leaving.
  HidePicker();
  if (picker && picker->isColorChanged)
    Current_Color = picker->CurrentColor();
  else
    is_Color_Changed = false;
  eng::log::debug("yes");
}

void ColorPickerTester::on_disable() {
  HidePicker();
}

void ColorPickerTester::activeObject() {
  // A hidden vehicle must not open the picker.
  if (!picker || !game_object().active_in_hierarchy()) return;
  // Works as a toggle, and closing goes through HidePicker so that the colour is flushed.
  if (picker->game_object().active_self())
    HidePicker();
  else
    picker->game_object().set_active(true);
}
