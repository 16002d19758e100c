// The health of a "Flesh" animal of the survival hunt: a world-space slider
// (0..1) above it, a short hit reaction, and on death the kill report and
// the death sound to the survival controller, then the body is removed 7 s
// later.
//
// The weapon calls HealthStatus() on the hit collider's object and passes no
// amount: the animal itself knows how much of its bar a hit takes
// (`hitDamage`, a quarter by default: the fourth hit kills). A weapon that
// hits harder or softer can pass its own share through HealthStatus(amount).
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace eng {
class Animator;
class NavMeshAgent;
namespace ui {
class Slider;
}
}  // namespace eng
class MoveAway_Script;
class Rendom_NevMesh;
class SurvivalReports;

class Health_Bar_Decreas : public eng::Component {
 public:
  // Below this the animal dies.
  static constexpr float kDeathValue = 0.05f;

  // The animal's bar (0 to 1); each hit lowers it.
  eng::Ref<eng::ui::Slider> slider_bar;
  // The animal's sound key for the survival controller ("Deer", "Lion" …).
  std::string ObjectName;
  // Seconds the hit reaction lasts.
  float Get_Hit_Duration = 1.0f;
  // How much of the bar one hit takes when the weapon gives no amount.
  float hitDamage = 0.25f;
  // False while a hit reaction runs: the movement components only attack
  // or flee while it is true.
  bool getHit_ = true;
  // Allows the hit reaction; cleared when one starts and set again 2 s
  // after it ends. An animal whose scene leaves it false never reacts.
  bool getHit_Status = false;
  // Found on the animal's own object when not set.
  eng::Ref<eng::Animator> anim;
  eng::Ref<eng::NavMeshAgent> agent;
  eng::Ref<Rendom_NevMesh> random_Nav;
  // The flee walker, removed on death: left in place it would switch the
  // dead body's agent on and run it off while the hunter is near.
  eng::Ref<MoveAway_Script> move_away;
  // The first one in the scene when not set.
  eng::Ref<SurvivalReports> Survival_levelsManager;
  // Set once the death sequence has started.
  bool isDie = false;

  // One hit: the bar drops by `hitDamage`, then the animal reacts to what is
  // left (a hit reaction, or death below 0.05). Nothing once dead.
  void HealthStatus();
  // The same with the share of the bar this hit takes (0..1; a negative or
  // non-finite share is refused with a log line and the hit ignored).
  void HealthStatus(float barDamage);

  const eng::MethodTable* methods() const override;

 protected:
  void awake() override;
  void start() override;

 private:
  void React();
  eng::Routine HitReaction();
  eng::Routine Removal();
};
