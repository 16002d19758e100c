// A plain walker: loops an agent through its points, in order.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace eng {
class NavMeshAgent;
class Transform;
class GameObject;
}  // namespace eng

class SimpleNavMove : public eng::Component {
 public:
  std::vector<eng::Ref<eng::GameObject>> points;
  int destPoint = 0;

 protected:
  void start() override;
  void update() override;

 private:
  void GotoNextPoint();
  eng::Ref<eng::NavMeshAgent> agent;
};
