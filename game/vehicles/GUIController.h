// The dashboard of the car being driven: speed (km/h or mph), the gear
// ("R", "N", "1" ...) and the rev needle, which runs from zeroRpmAngle at
// rest to maxRpmAngle at maxRpm about its local Z. Its buttons toggle a
// powered axle, ABS and all-wheel drive, and reset the level.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/ui/text.h"

namespace kit {
class CarController;
}

class GUIController : public eng::Component {
 public:
  // The vehicle shown (its CarController); unset, the hunt's chosen vehicle.
  eng::Ref<eng::GameObject> vehicle;
  // Unset: the vehicle's own needle, its "Dashboard"'s child "RpmNeedle".
  eng::Ref<eng::GameObject> rpmNeedle;
  eng::Ref<eng::ui::Text> unitUI, speedUI, gearUI;
  float maxRpm = 10000.0f;
  float maxRpmAngle = 315.0f;
  float zeroRpmAngle = 225.0f;
  bool isMetric = true;
  eng::Ref<eng::GameObject> canvas;  // set up per scene, not used here
  std::vector<eng::Ref<eng::GameObject>> transaxleButtons;

  void ToggleAxle(int nr);
  void ToggleAbs(bool toggle);
  void ToggleAwd(bool toggle);
  void levelReset();
  void SetSpeed(float currentSpeed);
  void SetGear(int currentGear);

  int shownSpeed() const { return speed; }
  int shownGear() const { return gear; }
  const std::string& shownGearText() const { return gearText; }
  float shownRpm() const { return rpm; }
  // The needle's angle for `revs`, as the meter sets it.
  float NeedleAngle(float revs) const;

  const eng::MethodTable* methods() const override;

 protected:
  void awake() override;
  void start() override;
  void update() override;

 private:
  kit::CarController* Car() const;
  void InitButtons();
  void UpdateMeter();

  eng::Ref<eng::GameObject> oldVehicle;
  int speed = 0, gear = 1;
  std::string gearText = "N";
  float rpm = 0.0f, targetRpm = 0.0f;
  static const std::array<std::string, 22> gears;
};
