// A runner that turns from the player and runs off every 5 s, wherever he
// is (see NavMeshRun.h for the run itself).
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

namespace eng {
class Animation;
class NavMeshAgent;
}  // namespace eng

class MoveAi : public eng::Component {
 public:
  eng::Ref<eng::GameObject> player;  // the first one tagged "Player" when not set
  float multiplyBy = 20.0f;
  float nextTurnTime = 0.0f;
  eng::Ref<eng::NavMeshAgent> agent;
  eng::Ref<eng::Animation> anim;

 protected:
  void start() override;
  void update() override;
};
