#include "game/flow/LevelCompleteScript.h"

#include <algorithm>
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/prefs/prefs_store.h"
#include "game/ads/StoreLinks.h"
#include "game/flow/MissionSelection.h"
#include "game/flow/PrefsKeys.h"

namespace {

// Object references may be left unset in the scene; an unset one is skipped.
void SetActive(const eng::Ref<eng::GameObject>& object, bool on) {
  if (object) object->set_active(on);
}

}  // namespace

// The table is a function-local static, built on the first call and shared by every instance, so
// the returned pointer stays valid.
const eng::MethodTable* LevelCompleteScript::methods() const {
  static const eng::MethodTable table{
      {"homeButton_OnClickListener", &LevelCompleteScript::homeButton_OnClickListener},
      {"RefreshButton_OnClickListener", &LevelCompleteScript::RefreshButton_OnClickListener},
      {"NextButton_OnClickListener", &LevelCompleteScript::NextButton_OnClickListener},
      {"RateDialogYesButton_YesButton_OnClickListener",
       &LevelCompleteScript::RateDialogYesButton_YesButton_OnClickListener},
      {"RateDialogNoButton_NoButton_OnClickListener",
       &LevelCompleteScript::RateDialogNoButton_NoButton_OnClickListener},
  };
  return &table;
}

// A hunt can end in slow motion (the bullet camera) or paused; the results
// run at normal speed, or the music would wait for hours.
void LevelCompleteScript::awake() {
  engine().time().set_time_scale(1.0f);
}

void LevelCompleteScript::start() {
  eng::PrefsStore& prefs = engine().prefs();
  const std::string ending = prefs.get_string(PrefsKeys::LevelEnd);
  // "Level 0" is no level: a screen opened before any level was chosen
  // leaves the title out.
  SetActive(levelTitle, prefs.get_int(levelKey) >= 1);
  won_ = ending == PrefsKeys::LevelEndComplete;
  if (won_) {
    int completed = prefs.get_int(PrefsKeys::RateUsDialogCount, 0);
    SetActive(RateDialog, completed % 3 == 1);
    prefs.set_int(PrefsKeys::RateUsDialogCount, PrefsKeys::CountedUp(completed));

    SetActive(overText, false);
    SetActive(TimesUptext, false);
    SetActive(CompleteText, true);
    SetActive(NextButton, true);

    // Level 1 is always open, even before the selection screen has said so
    // (a hunt started straight from the command line).
    int unlocked = std::max(1, prefs.get_int(unlockKey));
    bool opened = false;
    if (unlocked == prefs.get_int(levelKey)) {
      if (unlocked < maxUnlocked) {
        prefs.set_int(unlockKey, unlocked + 1);
        prefs.flush();
        opened = true;
      } else {
        prefs.set_int(unlockKey, maxUnlocked);
      }
    }
    SetActive(unlockedText, opened);
  } else {
    // A loss, or an ending never recorded (the screen opened on its own):
    // only a recorded win counts, opens a level or asks for a rating.
    if (ending != PrefsKeys::LevelEndGameOver)
      eng::log::warn("results: no known ending recorded (\"{}\"); showing the loss", ending);
    SetActive(overText, true);
    SetActive(CompleteText, false);
    SetActive(NextButton, false);
    SetActive(TimesUptext,
              ending == PrefsKeys::LevelEndGameOver && prefs.get_int(PrefsKeys::timeUp) == 1);
    SetActive(unlockedText, false);
  }
  prefs.set_int(PrefsKeys::timeUp, 0);
  eng::log::info("pref{}", prefs.get_int(levelKey));
  start_routine(PlaySoundLater());
}

eng::Routine LevelCompleteScript::PlaySoundLater() {
  co_await eng::wait_seconds(soundDelay);
  // Looked up after the wait; without a tagged camera or an audio source on it the screen just
  // stays silent.
  if (eng::GameObject* camera = engine().find_with_tag("MainCamera"))
    if (auto* voice = camera->get_component<eng::AudioSource>()) voice->play();
}

void LevelCompleteScript::Load(const std::string& scene) {
  SetActive(Loading, true);
  engine().load_scene(scene);
}

void LevelCompleteScript::homeButton_OnClickListener() {
  Load("Home");
}

void LevelCompleteScript::RefreshButton_OnClickListener() {
  Load(retryScene);
}

void LevelCompleteScript::NextButton_OnClickListener() {
  eng::PrefsStore& prefs = engine().prefs();
  const int played = prefs.get_int(levelKey);
  const int next = played + 1;
  // Only a level played and won leads on, and only to a level that is open.
  if (!won_ || played < 1 || next > maxUnlocked || next > prefs.get_int(unlockKey)) {
    Load(nextScene);
    return;
  }
  prefs.set_int(levelKey, next);
  prefs.flush();
  if (nextLevelScene == "LevelSelection2") engine().add_service<NextLevelChoice>().level = next;
  Load(nextLevelScene);
}

void LevelCompleteScript::RateDialogYesButton_YesButton_OnClickListener() {
  eng::PrefsStore& prefs = engine().prefs();
  prefs.set_int(PrefsKeys::rate, 1);
  // Written through before the store link opens, so the answer is kept even if the player does not
  // come back to the game.
  prefs.flush();
  SetActive(RateDialog, false);
  SetActive(dialogue, true);
  OpenStoreLink(engine(), StoreLink::AppPage);
}

void LevelCompleteScript::RateDialogNoButton_NoButton_OnClickListener() {
  SetActive(RateDialog, false);
  SetActive(dialogue, true);
}
