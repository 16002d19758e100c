// The main menu ("Home", "MAinMenu"): play, the store and privacy links,
// the language screen, and (in debug builds) erasing all progress.
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

class MainMenu_ : public eng::Component {
 public:
  eng::Ref<eng::GameObject> Loading;
  eng::Ref<eng::GameObject> streaming_obj;  // optional: shown while the store opens
  // The erase-everything button: a tester's tool, hidden in release builds.
  eng::Ref<eng::GameObject> unlockpref_button;
  // Asks before clear_pref erases anything (optional: without it the
  // button erases at once).
  eng::Ref<eng::GameObject> clearProgressDialog;
  // Says that sharing is not available here (optional).
  eng::Ref<eng::GameObject> shareNotice;
  float shareNoticeSeconds = 2.5f;

  void PlayButton_OnClickListener();
  void MoreButton_OnClickListener();
  void Rate_OnClickListener();
  void privacy_OnClickListener();
  void Language_OnClickListener();
  void LoadMultiPlayer();
  void loadEnd();
  // The clear button: asks first when there is a dialog to ask with.
  void ClearProgress_OnClickListener();
  void ClearProgressCancel_OnClickListener();
  // Erases the whole preference store.
  void clear_pref();
  void share();

  const eng::MethodTable* methods() const override;

 protected:
  void awake() override;
  void start() override;

 private:
  eng::Routine HideShareNotice();
  eng::RoutineHandle shareNoticeRoutine_;
};
