// The patrol-chase-attack walker of a "Flesh" animal. It patrols its points
// (in order, or a random one each time); while the player is inside its area
// (`movement`, set by the area's AreaBoundary) and within 20 m it runs at
// him, and within `Stoping_Distance` it stops and attacks, one blow a
// second, until he is a metre beyond that distance again. An animal in its
// hit reaction (Health_Bar_Decreas::getHit_ false) does not start an attack.
//
// Its target follows the level controller's control switch: "fps" the
// first-person player, "chrt" the character. A blow lands a second after
// it starts, on the body in control then: while the first-person player is
// active, Player_Health_Dec_Val on his controller (a melee hit from this
// animal); otherwise one step off the character's health
// (fps_health_for_Simple_Chrt). The survival hunt has no PlayerHealthManager
// to go through, so the walker deals its blows itself.
#pragma once

#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

namespace eng {
class Animator;
class AudioSource;
class NavMeshAgent;
}  // namespace eng
class FPS_Player_Health;
class Health_Bar_Decreas;

class Rendom_NevMesh : public eng::Component {
 public:
  // Chasing starts within this distance of the player (inside the area).
  static constexpr float kChaseDistance = 20.0f;

  std::vector<eng::Ref<eng::GameObject>> points;
  // True: the points in order; false: a random one each time.
  bool Is_Simple_Patrol = false;
  // The player (on foot or driving) is inside this animal's area.
  bool movement = false;
  // It attacks within this distance of the player.
  float Stoping_Distance = 3.0f;
  // Damage of one blow.
  float Player_Health_Dec_Val = 10.0f;
  eng::Ref<eng::GameObject> Fps_Player, Character_Player;
  // Health of the character form; the scene's when not set.
  eng::Ref<FPS_Player_Health> fps_health_for_Simple_Chrt;
  // Played while attacking; the object's own when not set.
  eng::Ref<eng::AudioSource> AttackSound;
  float radius = 5.0f;  // declared by the scene data; unused
  int destPoint = 0;
  // True: patrolling; false: the player is near.
  bool current_status = true;
  bool attack_Status = false;
  // False while a blow is pending.
  bool Bool_For_Courotine = true;
  // The current target.
  eng::Ref<eng::GameObject> player_;
  eng::Ref<eng::Animator> anim;
  eng::Ref<eng::NavMeshAgent> agent;
  eng::Ref<Health_Bar_Decreas> self_Health;

  // "fps" or "chrt": which body to go for.
  void Update_Player_Info(const std::string& name);
  void GotoNextPoint();

  const eng::MethodTable* methods() const override;

 protected:
  void start() override;
  void update() override;
  void on_enable() override;
  void on_disable() override;

 private:
  void Attack();
  void Chase();
  void Listen(bool on);
  eng::Routine Blow();

  bool started_ = false;
  bool listening_ = false;
  bool chaseSet_ = false;
  glm::vec3 chasedTo_{0.0f};
};
