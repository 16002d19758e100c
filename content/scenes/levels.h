// The "Levels" screen, where the showroom's mode buttons lead: two tabs,
// the career (the twenty hunts in order, locked beyond "unlocking_no_pref"
// as the level selection shows them) and the free hunts (the survival
// levels, locked beyond "SurvivalUnlocked"). A card goes straight on to its
// hunt: a career level is stored as "Level" and "GamePlay" starts, a free
// one as "SurvivalLevel" and "Survival" starts. The screen opens on the tab
// the mode button asked for (CarSelectionScript::levelsMode); back leads to
// the garage.
#pragma once

#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "game/flow/MissionSelection.h"
#include "game/vehicles/CarSelectionScript.h"

namespace eng {
class Scene;
namespace ui {
class Button;
}
}  // namespace eng

namespace content {

class SurvivalSelection;

class LevelsScreen : public eng::Component {
 public:
  eng::Ref<eng::GameObject> careerPanel, freePanel;
  eng::Ref<eng::ui::Button> careerTab, freeTab;
  // The cards of each tab, from level 1 (locks and markers as the level
  // selection's).
  std::vector<MissionSelection::LevelObject> careerLevels, freeLevels;
  // The free hunts' own rules: which are open, and how one starts.
  eng::Ref<SurvivalSelection> survival;
  eng::Ref<eng::GameObject> loading;
  std::shared_ptr<const eng::AudioClip> clickSound;

  LevelsMode mode() const { return mode_; }
  void ShowCareer();
  void ShowFree();
  // A level from 1 of the tab's list; a locked or missing one: nothing.
  void PlayCareer(int level);
  void PlayFree(int level);
  void Back();

  const eng::MethodTable* methods() const override;

 protected:
  void start() override;

 private:
  void Show(LevelsMode mode);
  void Click();
  // Lets the card of a refused press go (it stays pressable).
  static void Release(const std::vector<MissionSelection::LevelObject>& cards, int level);

  LevelsMode mode_ = LevelsMode::Career;
};

void build_levels(eng::Scene& scene);

}  // namespace content
