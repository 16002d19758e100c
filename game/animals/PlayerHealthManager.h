// Where the animals' blows on the player arrive. It follows the body the
// player controls (Update_Player_Info, from the level controller's switch)
// and turns the kit animals' strikes (through the player's Damageable, or
// straight from an animal whose victim has none) into blows: the first
// strike starts a blow that lands a second later, and strikes that come
// while it is pending are dropped, so all the animals together deal at most
// one blow a second.
//
// A blow lands on the body active when it lands: on foot Player_Health_Dec_Val
// of damage on the first-person controller (from the manager, as a melee
// hit), otherwise one step off the character's health
// (FPS_Player_Health::Normal_Health_Dec). Landed blows are counted and
// raised on onPlayerHit.
#pragma once

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "game/common/GameTypes.h"
#include "kits/animal/damageable.h"

namespace eng {
class Animator;
class Transform;
namespace ui {
class Slider;
}
}  // namespace eng
class FPS_Player_Health;

class PlayerHealthManager : public eng::Component {
 public:
  static PlayerHealthManager* Instance;
  // A blow lands this long after the strike that started it.
  static constexpr double kBlowDelay = 1.0;

  // Damage of one blow on the first-person player.
  float Player_Health_Dec_Val = 10.0f;
  // The two bodies; the first-person one is the scene's first-person player
  // when not set.
  eng::Ref<eng::GameObject> Fps_Player, Character_Player;
  // Health of the character form; the scene's when not set.
  eng::Ref<FPS_Player_Health> fps_health_for_Simple_Chrt;
  // The body the player controls now.
  eng::Ref<eng::GameObject> player_;
  // True while a blow is pending.
  bool inHealthDecrementDelay = false;
  // Heard by onPlayerDeath.
  eng::Event<> onPlayerDeathEvent;
  bool playerDied = false;
  // Gets the "Death" trigger on the player's death, when set.
  eng::Ref<eng::Animator> playerAnimator;
  // Declared by the scene data; nothing reads them.
  eng::Ref<eng::ui::Slider> healthBar;
  float life = 150.0f, totalHealth = 100.0f, animalHealthAtMountingTime = 100.0f;
  bool damaged = false;

  // Landed blows so far, and each as it lands (its damage).
  int blowsTaken = 0;
  eng::Event<float> onPlayerHit;

  // The control switch: TPS the character, FPS the first-person player;
  // Driving changes nothing.
  void Update_Player_Info(PlayerControl control);
  // A strike from an animal (its values are not used: the blow's damage is
  // the manager's).
  void getDamaged(const kit::DamageValues& values);
  // A blow that lands now, on whichever body is active: `amount` on the
  // first-person player from `attacker` (this manager when null), or one
  // step off the character.
  void Land_Blow(float amount, eng::Transform* attacker = nullptr);
  // The player died (the scene's death event).
  void onPlayerDeath();

  const eng::MethodTable* methods() const override;

 protected:
  void awake() override { Instance = this; }
  void start() override;
  // A pending blow ends with its object: none is left waiting.
  void on_disable() override { inHealthDecrementDelay = false; }
  void on_destroy() override;

 private:
  eng::Routine PendingBlow();
  void FindBodies();

  eng::RoutineHandle pending_;
  double landsAt_ = 0.0;
  bool listening_ = false;
};
