// What dresses the vehicles on show in the garage: a driver figure by each
// (SitInVehicleGarage, who walks to its door and gets in when the showroom
// asks), each vehicle paintable from the colour picker (ColorPickerTester),
// the skins panel (ChangeSkin: body, steering and the driver's clothes),
// and the colour picker's help.
//
// Along the right edge of the screen, under the coins badge and clear of
// the showroom's middle arrow: the "Paint" button (bound to the showroom's
// colorPickButton) and the "Skins" button; the picker and the skins panel
// open below them, left of the arrow, above the play button.
//
// The vehicles wear what was chosen before (the stored skins and colour)
// from the first frame, as they will in the hunt.
#pragma once

#include <vector>

namespace eng {
class GameObject;
class Scene;
}  // namespace eng
namespace kit {
class ColorPicker;
}
class CarSelectionScript;
class ChangeSkin;
class ColorPickerTester;
class SitInVehicleGarage;

namespace content {

struct GarageShow {
  eng::GameObject* vehicle = nullptr;  // a root from build_vehicle
  bool isBike = false;
};

struct GarageDressing {
  std::vector<SitInVehicleGarage*> drivers;  // one per show, same order
  std::vector<ColorPickerTester*> painters;  // one per show, same order
  eng::GameObject* colorHelp = nullptr;      // also the showroom's colorHelpDialog
  kit::ColorPicker* picker = nullptr;
  eng::GameObject* paintButton = nullptr;
  eng::GameObject* skinsButton = nullptr;
  eng::GameObject* skinsPanel = nullptr;  // the skin and outfit buttons, hidden
  std::vector<ChangeSkin*> vehicleSkins;  // every vehicle's paintwork and steering
  std::vector<ChangeSkin*> outfits;       // every driver's clothes
};

GarageDressing dress_garage(eng::Scene& scene, eng::GameObject& canvas,
                            const std::vector<GarageShow>& shows, CarSelectionScript& showroom);

}  // namespace content
