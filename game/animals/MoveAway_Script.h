// The flee walker of a "Flesh" animal: while the player is within
// `stoppingDistance` it runs from point to point (a random one each time),
// and once he is a metre beyond that it stands. With `isSimpleRun` it runs
// its points in order whatever the player does. It does not start running
// during a hit reaction (Health_Bar_Decreas::getHit_ false).
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

namespace eng {
class Animator;
class NavMeshAgent;
}  // namespace eng
class Health_Bar_Decreas;

class MoveAway_Script : public eng::Component {
 public:
  // Beyond this distance of the player the animal pays him no attention.
  static constexpr float kNoticeDistance = 20.0f;

  std::vector<eng::Ref<eng::GameObject>> points;
  float AgentSpeed = 6.0f;
  float stoppingDistance = 10.0f;
  bool isSimpleRun = false;
  eng::Ref<eng::GameObject> Fps_Player, Character_Player;
  eng::Ref<eng::GameObject> player_;
  int destPoint = 0;
  // Its agent and animation controller are used (the object's own when
  // it has none).
  eng::Ref<Health_Bar_Decreas> Self_Health;

  void Update_Player_Info(const std::string& name);
  void RunOn();

  const eng::MethodTable* methods() const override;

 protected:
  void start() override;
  void update() override;
  void on_destroy() override;

 private:
  eng::NavMeshAgent* Agent() const;
  eng::Animator* Anim() const;
};
