// The showroom carousel: the vehicles (in the garage, with the driver
// seated in the one on show) or the weapons, one at a time, with their
// store items, next and previous arrows, play, back and the level-mode
// buttons. `isWeaponSelection` tells the two screens apart.
#pragma once

#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

class CurrentCash;
class Items_;

// Which list the "Levels" screen opens on: the hunts in order (career) or
// the free hunts.
enum class LevelsMode { Career = 0, Free = 1 };

class CarSelectionScript : public eng::Component {
 public:
  // The mode the last mode button asked "Levels" for; kept for the run.
  static LevelsMode levelsMode;

  std::vector<eng::Ref<eng::GameObject>> All_Items;
  std::vector<eng::Ref<Items_>> Item_Buttons;
  eng::Ref<eng::GameObject> Loading_image;
  eng::Ref<eng::GameObject> UnlockDialogue, WatchVideo_Dialogue, NoVideo_Dialogue;
  std::shared_ptr<const eng::AudioClip> ClickSound;
  eng::Ref<eng::GameObject> Forward_Btn, Reverse_Btn;
  eng::Ref<CurrentCash> currentcash;
  bool isWeaponSelection = false;
  eng::Ref<eng::GameObject> colorHelpDialog;

  int Current_Item_Index() const { return current_; }

  void SelectNext();
  void SelectPrev();
  void PlayBtn();
  void Back_Btn();
  void Goes_Free_Mode();
  void Goes_Career_Mode();
  void Goes_Butten();
  void colorPickButton();
  void Click_Sound();

  const eng::MethodTable* methods() const override;

 protected:
  void start() override;

 private:
  void setDriver();
  eng::Routine delayLoadLEvel();

  int current_ = 0;
};
