// A walker that follows a moving destination: every frame its agent heads
// for where `destination` is.
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

namespace eng {
class NavMeshAgent;
}

class Destination : public eng::Component {
 public:
  eng::Ref<eng::GameObject> destination;
  eng::Ref<eng::NavMeshAgent> agent;  // the object's own when not set

 protected:
  void start() override;
  void update() override;

 private:
  bool set_ = false;
  glm::vec3 last_{0.0f};
};
