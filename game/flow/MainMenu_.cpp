/*
 * Handles the menu's buttons: each either loads a scene, opens a store link or changes the
 * preference store. Erasing progress can take two steps, a dialog and then clear_pref, which also
 * closes that dialog. Sharing only shows a notice, and a routine hides it again after a delay.
 */
#include "game/flow/MainMenu_.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/prefs/prefs_store.h"
#include "game/ads/StoreLinks.h"

namespace {

void SetActive(const eng::Ref<eng::GameObject>& object, bool on) {
  if (object) object->set_active(on);
}

}  // namespace

const eng::MethodTable* MainMenu_::methods() const {
  static const eng::MethodTable table{
      {"PlayButton_OnClickListener", &MainMenu_::PlayButton_OnClickListener},
      {"MoreButton_OnClickListener", &MainMenu_::MoreButton_OnClickListener},
      {"Rate_OnClickListener", &MainMenu_::Rate_OnClickListener},
      {"privacy_OnClickListener", &MainMenu_::privacy_OnClickListener},
      {"Language_OnClickListener", &MainMenu_::Language_OnClickListener},
      {"LoadMultiPlayer", &MainMenu_::LoadMultiPlayer},
      {"loadEnd", &MainMenu_::loadEnd},
      {"ClearProgress_OnClickListener", &MainMenu_::ClearProgress_OnClickListener},
      {"ClearProgressCancel_OnClickListener", &MainMenu_::ClearProgressCancel_OnClickListener},
      {"clear_pref", &MainMenu_::clear_pref},
      {"share", &MainMenu_::share},
  };
  return &table;
}

// The menu can be entered from a paused or slowed level. The share notice is timed by a wait, so
// time has to run normally here.
void MainMenu_::awake() {
  engine().time().set_time_scale(1.0f);
}

// Debug builds leave the button as the scene has it.
void MainMenu_::start() {
  if (!engine().app().debug_build) SetActive(unlockpref_button, false);
}

void MainMenu_::PlayButton_OnClickListener() {
  SetActive(Loading, true);
  engine().load_scene("LevelSelection2");
}

void MainMenu_::MoreButton_OnClickListener() {
  OpenStoreLink(engine(), StoreLink::MakerPage);
}

void MainMenu_::Rate_OnClickListener() {
  SetActive(streaming_obj, true);
  OpenStoreLink(engine(), StoreLink::AppPage);
}

void MainMenu_::privacy_OnClickListener() {
  OpenStoreLink(engine(), StoreLink::PrivacyPolicy);
}

void MainMenu_::Language_OnClickListener() {
  // A negative index means the scene is not in this build. It is checked before the loading screen
  // goes up, which would otherwise stay with no scene to replace it.
  if (engine().scene_index("LanguageSelection") < 0) {
    eng::log::warn("menu: this build has no language screen");
    return;
  }
  SetActive(Loading, true);
  engine().load_scene("LanguageSelection");
}

// Picks its scene by index, not by name, so the result depends on the order of scenes in the
// build.
void MainMenu_::LoadMultiPlayer() {
  (void)engine().load_scene_async(7);
}

// Writes no ending first, so the results screen shows whichever one was stored last.
void MainMenu_::loadEnd() {
  engine().load_scene("LevelComplet");
}

void MainMenu_::ClearProgress_OnClickListener() {
  if (clearProgressDialog) {
    clearProgressDialog->set_active(true);
    return;
  }
  clear_pref();
}

void MainMenu_::ClearProgressCancel_OnClickListener() {
  SetActive(clearProgressDialog, false);
}

void MainMenu_::clear_pref() {
  eng::PrefsStore& prefs = engine().prefs();
  // Settings such as language and sound go along with the progress. The unlocked count then reads
  // 0 until the level selection screen stores 1 again.
  prefs.delete_all();
  // Written through at once: a player who chose to start over should not
  // find the old progress back after a crash.
  prefs.flush();
  eng::log::info("menu: all stored progress and settings erased");
  SetActive(clearProgressDialog, false);
}

void MainMenu_::share() {
  eng::log::info("menu: sharing is not available on this platform");
  if (!shareNotice) return;
  shareNotice->set_active(true);
  // Restarts the countdown on a repeated press. With 2.5 seconds, presses at 0 and 2 keep the
  // notice up until 4.5; the first routine would have hidden it at 2.5.
  stop_routine(shareNoticeRoutine_);
  shareNoticeRoutine_ = start_routine(HideShareNotice());
}

eng::Routine MainMenu_::HideShareNotice() {
  co_await eng::wait_seconds(shareNoticeSeconds);
  SetActive(shareNotice, false);
}
