#include "game/vehicles/ColorPickerTester.h"

#include "kits/colorpicker/color_picker.h"

eng::Color ColorPickerTester::Current_Color{};
bool ColorPickerTester::is_Color_Changed = false;
std::string ColorPickerTester::object_Name;

// Placeholder: the painting is being written.
void ColorPickerTester::activeObject() {
  if (picker && is_active_and_enabled())
    picker->game_object().set_active(!picker->game_object().active_self());
}
void ColorPickerTester::start() {}
void ColorPickerTester::on_enable() {}
void ColorPickerTester::on_disable() {}
void ColorPickerTester::OnColorChanged(eng::Color) {}
