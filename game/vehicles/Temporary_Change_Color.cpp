#include "game/vehicles/Temporary_Change_Color.h"

#include "engine/core/engine.h"
#include "game/vehicles/ColorPickerTester.h"

void Temporary_Change_Color::start() {
  if (renderer_.empty()) return;
  if (ColorPickerTester::is_Color_Changed) {
    PaintVehicle(renderer_, Extra_Mat_Name, ColorPickerTester::Current_Color);
    return;
  }
  if (auto stored = StoredVehicleColor(engine().prefs()))
    PaintVehicle(renderer_, Extra_Mat_Name, *stored);
}
