// Keeps its object where another one is (an IK target riding on a prop).
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

class testIK : public eng::Component {
 public:
  eng::Ref<eng::GameObject> oj;

 protected:
  void update() override {
    if (oj) transform().set_position(oj->transform().position());
  }
};
