// The results screen ("LevelComplet"): shows how the last level ended (won,
// lost, or lost to the clock) from the stored "LevelEnd" (only "complete" is
// a win: no ending, or one it does not know, shows the loss), raises the number
// of unlocked levels when the newest level was won, asks for a rating on the
// 2nd, 5th, 8th... completed level, and offers home, retry and next. After
// a win, Next goes on toward the level after the one played when it is
// open (stored as the level to play); otherwise to the level choice.
#pragma once

#include <memory>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

class LevelCompleteScript : public eng::Component {
 public:
  using ObjectRef = eng::Ref<eng::GameObject>;

  std::shared_ptr<const eng::AudioClip> clickSound;          // declared; nothing plays it
  std::shared_ptr<const eng::AudioClip> levelCompleteSound;  // declared; nothing plays it
  ObjectRef homeButton;
  ObjectRef RefreshButton;
  ObjectRef NextButton;
  ObjectRef RateDialog;
  ObjectRef RateDialogYesButton;
  ObjectRef RateDialogNoButton;
  ObjectRef overText;
  ObjectRef CompleteText;
  ObjectRef dialogue;
  ObjectRef TimesUptext;
  ObjectRef Loading;
  // Optional: shown when this win opened a new level.
  ObjectRef unlockedText;
  // Optional: the level's title, left out when no level was recorded.
  ObjectRef levelTitle;

  // Seconds before the main camera's sound plays.
  float soundDelay = 3.5f;

  // The hunt the results are for: the store keys of its chosen and newest
  // open level, how many levels it has, and where retry and next lead. The
  // safari's by default; the survival hunt keeps its own.
  std::string levelKey = "Level";
  std::string unlockKey = "unlocking_no_pref";
  int maxUnlocked = 20;
  std::string retryScene = "GamePlay";
  // Where Next leads when there is no level after this one to go on to
  // (the last level, or a loss).
  std::string nextScene = "LevelSelection2";
  // Where Next leads once the level after the one won is open and stored:
  // the safari's level selection opens on it, chosen (the showroom screens
  // after it open on the stored vehicle and weapon); the survival hunt
  // starts it.
  std::string nextLevelScene = "LevelSelection2";

  void homeButton_OnClickListener();
  void RefreshButton_OnClickListener();
  void NextButton_OnClickListener();
  void RateDialogYesButton_YesButton_OnClickListener();
  void RateDialogNoButton_NoButton_OnClickListener();

  const eng::MethodTable* methods() const override;

 protected:
  void awake() override;
  void start() override;

 private:
  void Load(const std::string& scene);
  eng::Routine PlaySoundLater();

  bool won_ = false;
};
