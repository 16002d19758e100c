// The player's health on screen, for both of his bodies. The first-person
// player keeps the hit points and tells this bar after every hit and at the
// end of his death (kit::FpsHealthListener); the character has no hit
// points of its own and loses a fixed step per blow here (Normal_Health_Dec),
// the two sharing one health: hit_val, which the controller's hit points
// follow.
//
// Death: on foot the controller's death handling ends in SendFailInfo, which
// fails the level; as the character the bar falling to 0.5 or below runs the
// level controller's Character_Death (its death sequence, then the failure).
// A dead player takes no further blows. Every blow on the character plays
// the pain flash (Red_bg), the fatal one too.
//
// His voice: every loss either body takes fires the "Damaged" trigger of
// playerAnimator, the loss that kills him "Death" instead (PlayerAnimTag);
// the states behind them play his hurt and death cries (AnimalSoundPlayer).
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "kits/fps/fps_health.h"

namespace eng {
class Animation;
class Animator;
namespace ui {
class Slider;
}
}  // namespace eng
namespace kit {
class FirstPersonPlayer;
}
class GameController;

class FPS_Player_Health : public eng::Component, public kit::FpsHealthListener {
 public:
  // What one blow takes from the character.
  static constexpr float kCharacterBlow = 10.0f;
  // The bar at or below this is a dead player.
  static constexpr float kDeadAt = 0.5f;
  // The first-person controller dies with hit points below this.
  static constexpr float kFpsDeadBelow = 1.0f;

  // The health bar; its maximum is the player's hit points at start.
  eng::Ref<eng::ui::Slider> Hslider;
  // Holds the hit points; the scene's first-person player when not set.
  eng::Ref<kit::FirstPersonPlayer> fps_;
  // The health last shown; also the character's health.
  float hit_val = 100.0f;
  // The on-screen pick-up button.
  eng::Ref<eng::GameObject> PickUpBtn_;
  // The pain flash: its object is shown and its clip played on each blow.
  eng::Ref<eng::Animation> Red_bg;
  // The level controller on this object when not set (else the scene's).
  eng::Ref<GameController> game_controler;
  // The player's voice (see above); none: he makes no sound here.
  eng::Ref<eng::Animator> playerAnimator;

  // kit::FpsHealthListener: the bar follows every loss of hit points.
  void DecreaseHealth(float hitPoints) override;
  void SendFailInfo() override;
  void PickUpBtn(bool show) override;

  // One blow on the character form.
  void Normal_Health_Dec();

  // The bar's value (hit_val without a bar).
  float shown() const;

 protected:
  void start() override;

 private:
  void Show(float value);
  void Voice(bool died);
};
