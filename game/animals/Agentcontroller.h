// A walker with one destination: at start, the last of `Destination` whose
// object is active; it walks there at 0.6 m/s.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

namespace eng {
class Animator;
class NavMeshAgent;
}  // namespace eng

class Agentcontroller : public eng::Component {
 public:
  static constexpr float kSpeed = 0.6f;

  std::vector<eng::Ref<eng::GameObject>> Destination;
  eng::Ref<eng::GameObject> Current_Destination;
  eng::Ref<eng::NavMeshAgent> Agent_;  // the object's own when not set
  eng::Ref<eng::Animator> Anim;

 protected:
  void start() override;
};
