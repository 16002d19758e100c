// The showroom carousel: the vehicles (in the garage, with the driver
// seated in the one on show) or the weapons, one at a time, with their
// store items, next and previous arrows, play, back and the level-mode
// buttons. `isWeaponSelection` tells the two screens apart.
//
// Exactly one item shows, with the parent of its store item's button;
// "next" wraps from the last item to the first, "previous" stops at the
// first (its arrow hidden there). Every move closes the wallet's dialogs,
// clicks and, in the garage, sends the driver of the vehicle now on show
// walking to it (every other driver stands back where he started).
//
// Play on a locked item opens its store item's unlock flow and stores
// nothing. Play on an owned one stores the choice ("SelectedVehicle" in
// the garage; "SelectedCArs" and "SelectedCArsIndex" on the weapons),
// flushed, and on the next frame asks the ad manager for an interstitial
// and loads "CarChooseScene" (from the garage) or "GamePlay".
//
// The screen opens on the stored choice while the player still owns it,
// else on `defaultItem`. In the garage, two seconds after it opens, the
// colour picker's help shows once (until the picker has been opened), and
// never over a dialog.
#pragma once

#include <functional>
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

  // Opened on when nothing the player owns is stored.
  int defaultItem = 0;
  // Told the index of the item on show, as the screen opens and on every
  // move: the weapons' read-out follows the carousel this way.
  std::function<void(int)> onItemShown;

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
  // Shows the colour picker's help unless it has been shown or the picker
  // used; waits while a dialog or the loading overlay is up.
  void showColorHelp();

  const eng::MethodTable* methods() const override;

 protected:
  void start() override;

 private:
  void setDriver();
  eng::Routine delayLoadLEvel();
  void Show(int index, bool on);
  void CloseDialogs();
  void LoadLevels();
  bool Owned(int index) const;
  // What the store holds for this screen, and whether it is set at all.
  int StoredIndex() const;

  int current_ = 0;
  bool loading_ = false;
};
