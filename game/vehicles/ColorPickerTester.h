// Paints a vehicle on show with the colour picker's colour, and remembers
// the last colour picked for the vehicles of later scenes
// (Temporary_Change_Color): in memory for the run, and under
// "VehicleColor" so that a restart keeps it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/ui/color.h"

namespace eng {
class MeshRenderer;
class PrefsStore;
}  // namespace eng
namespace kit {
class ColorPicker;
}

class ColorPickerTester : public eng::Component {
 public:
  std::vector<eng::Ref<eng::MeshRenderer>> renderer_;
  eng::Ref<kit::ColorPicker> picker;
  eng::Ref<eng::GameObject> Color_Picker_Button;
  // Not empty: only materials whose name holds "_body" are painted.
  std::string Extra_Mat_Name;

  // The last colour picked, whether one was picked, and on which vehicle.
  static eng::Color Current_Color;
  static bool is_Color_Changed;
  static std::string object_Name;

  // Shows or hides the picker, while this vehicle is the one on show.
  void activeObject();

 protected:
  void start() override;
  void on_enable() override;
  void on_disable() override;

 private:
  void OnColorChanged(eng::Color color);
  void HidePicker();
};

// Paints `renderers` with `color`: with `extraMatName` empty, each one's
// own first material; otherwise every material of theirs whose name holds
// "_body". Each renderer gets its own copies, so nothing else shares the paint.
void PaintVehicle(const std::vector<eng::Ref<eng::MeshRenderer>>& renderers,
                  const std::string& extraMatName, eng::Color color);

// The colour kept under "VehicleColor", when one is and it reads as one
// (a broken one is ignored, with a log line).
std::optional<eng::Color> StoredVehicleColor(const eng::PrefsStore& prefs);
void StoreVehicleColor(eng::PrefsStore& prefs, eng::Color color);
