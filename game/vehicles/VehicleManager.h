// An input relay for the vehicle kit's simple car controllers: the scene's
// buttons feed the active car (the last of `car_Controller` whose object is
// active when the relay is created) and swap its two cameras. With no
// active car the buttons do nothing.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

namespace kit {
class CarController;
}

class VehicleManager : public eng::Component {
 public:
  std::vector<eng::Ref<kit::CarController>> car_Controller;
  eng::Ref<eng::GameObject> cam1, cam2;

  void Acc_Input(float val);
  void Steer_Input(float val);
  void Brake_Input() {}
  // The first call shows cam2 and hides cam1, the next the reverse.
  void ChangeCam();
  kit::CarController* ActiveCar() const { return ActiveCar_.get(); }

  const eng::MethodTable* methods() const override;

 protected:
  void awake() override;

 private:
  eng::Ref<kit::CarController> ActiveCar_;
  bool InnerCam_ = false;
};
