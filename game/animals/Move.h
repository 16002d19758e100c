// Keeps two groups of objects turned like two references: every frame each
// object of `back` takes `getback`'s rotation and each of `front` takes
// `getfront`'s.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

class Move : public eng::Component {
 public:
  eng::Ref<eng::GameObject> getback, getfront;
  std::vector<eng::Ref<eng::GameObject>> back, front;

 protected:
  void update() override;
};
