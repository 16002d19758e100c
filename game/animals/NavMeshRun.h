// Runners that keep away from the player by running straight from him, on
// an agent, with the legacy clip "Run" playing when the animal has one:
//
//   NavMeshRun  runs off at start and again every frame the player is
//               within 10 m; it keeps upright (pitch and roll 0)
//   MoveAi      (MoveAi.h) runs off at start and again every 5 s, wherever
//               the player is
//
// A run: the animal turns its back on the player and heads for the mesh
// point nearest (position + forward × multiplyBy), found within 5 m in the
// "Default" area. With nowhere to go there it stays.
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

namespace eng {
class NavMeshAgent;
}

// One run from `player` for the runner `self`; nextTurnTime is set to 5 s
// from now. Whether a destination was found.
bool RunFromPlayer(eng::Component& self, eng::NavMeshAgent* agent, const eng::GameObject* player,
                   float multiplyBy, bool keepUpright, float& nextTurnTime);

class NavMeshRun : public eng::Component {
 public:
  // Within this distance of the player it runs again, every frame.
  static constexpr float kRunDistance = 10.0f;

  eng::Ref<eng::GameObject> player;  // the first one tagged "Player" when not set
  float multiplyBy = 20.0f;
  float nextTurnTime = 0.0f;
  eng::Ref<eng::NavMeshAgent> agent;

 protected:
  void start() override;
  void update() override;
};
