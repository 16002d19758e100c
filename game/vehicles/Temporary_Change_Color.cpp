/*
 * Settles which colour was picked and hands it to PaintVehicle for the listed renderers; the
 * stored preference is read only when the static flag in ColorPickerTester is clear.
 */
#include "game/vehicles/Temporary_Change_Color.h"

#include "engine/core/engine.h"
#include "game/vehicles/ColorPickerTester.h"

std::optional<eng::Color> PickedVehicleColor(const eng::PrefsStore& prefs) {
  if (ColorPickerTester::is_Color_Changed) return ColorPickerTester::Current_Color;
  return StoredVehicleColor(prefs);
}

void Temporary_Change_Color::start() {
  if (renderer_.empty()) return;
  if (auto color = PickedVehicleColor(engine().prefs()))
    PaintVehicle(renderer_, Extra_Mat_Name, *color);
}
