// Tyre models that copy a reference wheel's turn: every physics step each
// front tyre takes the world rotation of Rotation_tyre_F and each back tyre
// that of Rotation_tyre_R (a twin wheel, a trailer's wheels, a spare).
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

class Tyre_RelateMove : public eng::Component {
 public:
  eng::Ref<eng::GameObject> Rotation_tyre_F, Rotation_tyre_R;
  std::vector<eng::Ref<eng::GameObject>> FrontTyres, BackTyres;

 protected:
  void fixed_update() override;
};
