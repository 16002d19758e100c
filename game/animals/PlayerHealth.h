// An older health bar of the first-person hunt, kept for levels set up with
// it: a bar whose horizontal scale is the health (1 full), lowered by a step
// that depends on the level (DecreaseHealth), or a slider lowered by the
// wild animals' blows (DecreaseHealth_by_WildAnimals). At 0.1 or below the
// player is dead: the weapons go, the level fails (once), and two seconds
// later the bar's object goes too.
#pragma once

#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/ui/color.h"

namespace eng::ui {
class Slider;
}

class PlayerHealth : public eng::Component {
 public:
  // At or below this the player is dead.
  static constexpr float kDeadAt = 0.1f;

  eng::Ref<eng::GameObject> PlayerHealthBar;  // its local scale x is the health
  eng::Ref<eng::ui::Slider> slider_;          // the wild animals' bar
  eng::Ref<eng::GameObject> FPS_Weapons;      // hidden on death
  eng::Ref<eng::GameObject> LevelManager;     // carries the GameController
  // The slider's death runs once.
  bool One_Time_Sound = true;
  // Declared by the scene data; nothing reads them.
  eng::Color PainColor{1.0f, 0.0f, 0.0f, 2.0f};
  std::shared_ptr<const eng::AudioClip> clickSound;
  eng::Ref<eng::GameObject> painFadeObj, FPS_cam;

  // The step for the stored "Level": 0.2 for levels 1, 2 and 5, 0.3 for 3
  // and 4, 0.1 for 6 and 7, 0.15 for 8 to 10; none (0) for any other.
  static float StepForLevel(int level);

  void DecreaseHealth();
  void DecreaseHealth_by_WildAnimals(float val);
  void DecreaseHealthNEw(float val);
  void PlayerDie();

  const eng::MethodTable* methods() const override;

 private:
  void SendToLevelManager(const char* message);
  eng::Routine DeactivateLater(double seconds);
  eng::Routine DieLater();
};
