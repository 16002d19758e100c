/*
 * Runs a selection screen on one index, current_, which says what is shown, what can be bought and
 * what Play stores. start picks the index from the preferences, and the arrows move it through
 * Show, then tell the listener, close the dialogs and reseat the driver. Leaving the screen goes
 * through loading_, which is set once and then turns away further Play, Back and level requests.
 * All_Items and Item_Buttons run in parallel by index, but the second may be shorter or hold empty
 * entries.
 */
#include "game/vehicles/CarSelectionScript.h"

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/prefs/prefs_store.h"
#include "game/ads/AdManager.h"
#include "game/economy/Items_.h"
#include "game/flow/PrefsKeys.h"
#include "game/vehicles/ColorPickerTester.h"
#include "game/vehicles/SitInVehicleGarage.h"

// Static, so the mode outlives this component and can still be read after the next scene has
// loaded.
LevelsMode CarSelectionScript::levelsMode = LevelsMode::Career;

namespace {

void SetActive(const eng::Ref<eng::GameObject>& object, bool on) {
  if (object) object->set_active(on);
}

bool Shown(const eng::Ref<eng::GameObject>& object) {
  return object && object->active_in_hierarchy();
}

// How long the colour help waits again while something else is up.
constexpr double kHelpRetrySeconds = 1.0;
constexpr double kHelpDelaySeconds = 2.0;

}  // namespace

// Maps names to members for calls made by string. The delayed showColorHelp is also requested by
// its name, so a rename has to change the table and both invoke calls.
const eng::MethodTable* CarSelectionScript::methods() const {
  static const eng::MethodTable table{
      {"SelectNext", &CarSelectionScript::SelectNext},
      {"SelectPrev", &CarSelectionScript::SelectPrev},
      {"PlayBtn", &CarSelectionScript::PlayBtn},
      {"Back_Btn", &CarSelectionScript::Back_Btn},
      {"Goes_Free_Mode", &CarSelectionScript::Goes_Free_Mode},
      {"Goes_Career_Mode", &CarSelectionScript::Goes_Career_Mode},
      {"Goes_Butten", &CarSelectionScript::Goes_Butten},
      {"colorPickButton", &CarSelectionScript::colorPickButton},
      {"Click_Sound", &CarSelectionScript::Click_Sound},
      {"showColorHelp", &CarSelectionScript::showColorHelp},
  };
  return &table;
}

// Gives -1 when nothing is stored, which Owned rejects as out of range, so start needs no separate
// check for a first run.
int CarSelectionScript::StoredIndex() const {
  const eng::PrefsStore& prefs = engine().prefs();
  const std::string_view key =
      isWeaponSelection ? PrefsKeys::SelectedCArsIndex : PrefsKeys::SelectedVehicle;
  return prefs.has_key(key) ? prefs.get_int(key) : -1;
}

// From the store, not Item_Status: the items of hidden entries have not
// started yet when the screen opens.
bool CarSelectionScript::Owned(int index) const {
  if (index < 0 || index >= static_cast<int>(All_Items.size()) || !All_Items[index]) return false;
  // An entry without a store item has nothing to unlock and counts as owned.
  if (index >= static_cast<int>(Item_Buttons.size()) || !Item_Buttons[index]) return true;
  const Items_& item = *Item_Buttons[index];
  // A set status settles it at once; an unset one proves nothing yet, so the preferences are asked
  // next.
  if (item.Item_Status) return true;
  const eng::PrefsStore& prefs = engine().prefs();
  switch (item.Items_Value) {
    case Item_to_Pick::simple:
      return true;
    case Item_to_Pick::coins:
      return prefs.get_int(PrefsKeys::ItemCash(item.ItemName())) == 1;
    case Item_to_Pick::rewarded:
      return prefs.get_int(PrefsKeys::ItemVideo(item.ItemName())) == 1;
  }
  return false;
}

// Switches the item and the parent of its store button together, so the two cannot drift apart.
// Indexes out of range are ignored, and a missing button still lets the item itself change.
void CarSelectionScript::Show(int index, bool on) {
  if (index < 0 || index >= static_cast<int>(All_Items.size())) return;
  SetActive(All_Items[index], on);
  if (index < static_cast<int>(Item_Buttons.size()) && Item_Buttons[index]) {
    eng::GameObject& button = Item_Buttons[index]->game_object();
    if (eng::GameObject* parent = button.parent()) parent->set_active(on);
    // Refreshed only after the parent is active, and only for the item coming into view.
    if (on) Item_Buttons[index]->purchsebtncheck();
  }
}

// The choice the player made last time, while he still owns it; the
// default otherwise (the first item when the screen has no default).
void CarSelectionScript::start() {
  // A stored index of 7 on a screen with 5 items fails Owned, and defaultItem is used instead; a
  // defaultItem out of range in its turn becomes 0.
  const int count = static_cast<int>(All_Items.size());
  const int stored = StoredIndex();
  if (Owned(stored))
    current_ = stored;
  else
    current_ = defaultItem >= 0 && defaultItem < count ? defaultItem : 0;
  // The others are hidden before the chosen one is shown, so if entries share a button parent it
  // ends up active.
  for (int i = 0; i < count; ++i)
    if (i != current_) Show(i, false);
  Show(current_, true);
  SetActive(Reverse_Btn, current_ > 0);
  if (onItemShown) onItemShown(current_);
  setDriver();
  if (!isWeaponSelection && colorHelpDialog) invoke("showColorHelp", kHelpDelaySeconds);
}

// Resets the driver of each vehicle first and seats one afterwards. The order matters: a reset
// after the seating would undo it for the vehicle on show.
void CarSelectionScript::setDriver() {
  if (isWeaponSelection) return;
  for (const auto& item : All_Items)
    if (item)
      if (auto* driver = item->get_component_in_children<SitInVehicleGarage>(true))
        driver->vehicleReset();
  if (current_ < 0 || current_ >= static_cast<int>(All_Items.size()) || !All_Items[current_])
    return;
  if (auto* driver = All_Items[current_]->get_component_in_children<SitInVehicleGarage>(true)) {
    if (driver->isBike)
      driver->sitOnBike();
    else
      driver->sitOnCar();
  }
}

void CarSelectionScript::CloseDialogs() {
  SetActive(UnlockDialogue, false);
  SetActive(WatchVideo_Dialogue, false);
  SetActive(NoVideo_Dialogue, false);
}

void CarSelectionScript::SelectNext() {
  if (All_Items.empty()) return;
  const int count = static_cast<int>(All_Items.size());
  const int previous = current_;
  // With 3 items, moving on from index 1 gives 2, a plain step. From index 2 it gives 3, which
  // equals count, so the branch below hides all the items and starts again at 0.
  ++current_;
  if (current_ < count) {
    Show(previous, false);
    Show(current_, true);
    SetActive(Reverse_Btn, true);
  } else {
    for (int i = 0; i < count; ++i) Show(i, false);
    current_ = 0;
    Show(0, true);
    SetActive(Reverse_Btn, false);
  }
  if (onItemShown) onItemShown(current_);
  CloseDialogs();
  Click_Sound();
  setDriver();
}

// At index 0 nothing moves, yet the listener, the dialogs, the click and the driver are still
// handled as after a move.
void CarSelectionScript::SelectPrev() {
  if (current_ > 0) {
    --current_;
    // current_ has already been lowered, so the item being left is one above it.
    Show(current_ + 1, false);
    Show(current_, true);
    eng::log::info("current_Index{}", current_);
  }
  if (current_ == 0) SetActive(Reverse_Btn, false);
  if (onItemShown) onItemShown(current_);
  CloseDialogs();
  Click_Sound();
  setDriver();
}

void CarSelectionScript::PlayBtn() {
  // A second press while a scene is loading must not store a choice or start another load.
  if (loading_ || current_ < 0 || current_ >= static_cast<int>(All_Items.size())) return;
  Items_* item =
      current_ < static_cast<int>(Item_Buttons.size()) ? Item_Buttons[current_].get() : nullptr;
  // Owned() and not only Item_Status: an item shown this very frame has
  // not read its unlock yet.
  if (item && !Owned(current_)) {
    eng::log::info("Not Availabe");
    // The store item takes over from here; returning at once keeps the locked choice out of the
    // preferences.
    item->Button_Click();
    return;
  }
  eng::PrefsStore& prefs = engine().prefs();
  if (isWeaponSelection) {
    if (All_Items[current_]) prefs.set_string(PrefsKeys::SelectedCArs, All_Items[current_]->name());
    prefs.set_int(PrefsKeys::SelectedCArsIndex, current_);
    eng::log::info("Current Item Index : {}", current_);
  } else {
    prefs.set_int(PrefsKeys::SelectedVehicle, current_);
  }
  // Flushed before the ad and the scene change, so the choice is on disk before either begins.
  prefs.flush();

  SetActive(Loading_image, true);
  // This object's own source is silenced first; the click that follows is played by the main
  // camera's source instead.
  if (auto* own = game_object().get_component<eng::AudioSource>()) own->stop();
  Click_Sound();
  if (All_Items[current_])
    if (eng::GameObject* parent = All_Items[current_]->parent()) parent->set_active(false);
  // Set before the routine starts, since the routine waits a frame and another press could arrive
  // in between. Nothing in this class clears it again.
  loading_ = true;
  start_routine(delayLoadLEvel());
}

eng::Routine CarSelectionScript::delayLoadLEvel() {
  // Waiting a frame gives the loading image switched on by PlayBtn a chance to appear before the
  // ad request and the load.
  co_await eng::next_frame();
  ShowGenericVideoAd();
  engine().load_scene(isWeaponSelection ? "GamePlay" : "CarChooseScene");
}

void CarSelectionScript::Back_Btn() {
  if (loading_) return;
  Click_Sound();
  SetActive(Loading_image, true);
  loading_ = true;
  engine().load_scene(isWeaponSelection ? "Garage" : "LevelSelection2");
}

// Shared end of the three level buttons. The mode buttons set levelsMode before calling it, while
// Goes_Butten leaves the last mode in force.
void CarSelectionScript::LoadLevels() {
  if (loading_) return;
  SetActive(Loading_image, true);
  loading_ = true;
  engine().load_scene("Levels");
}

void CarSelectionScript::Goes_Free_Mode() {
  levelsMode = LevelsMode::Free;
  LoadLevels();
}

void CarSelectionScript::Goes_Career_Mode() {
  levelsMode = LevelsMode::Career;
  LoadLevels();
}

void CarSelectionScript::Goes_Butten() {
  LoadLevels();
}

void CarSelectionScript::colorPickButton() {
  if (current_ >= 0 && current_ < static_cast<int>(All_Items.size()) && All_Items[current_])
    if (auto* painter = All_Items[current_]->get_component_in_children<ColorPickerTester>(true))
      painter->activeObject();
  // Recorded even when the item on show has no painter, and from then on showColorHelp returns
  // early.
  engine().prefs().set_int(PrefsKeys::ColorPickedOnce, 1);
  // Its help has nothing more to say.
  SetActive(colorHelpDialog, false);
}

void CarSelectionScript::showColorHelp() {
  if (!colorHelpDialog || isWeaponSelection) return;
  eng::PrefsStore& prefs = engine().prefs();
  if (prefs.get_int(PrefsKeys::ColorPickedOnce) == 1 ||
      prefs.get_int(PrefsKeys::ColorHelpShown) == 1)
    return;
  // The screen is already being left, so no retry is scheduled.
  if (loading_) return;
  // Never over the wallet's dialog or the loading overlay: later, once
  // they are gone.
  if (Shown(UnlockDialogue) || Shown(WatchVideo_Dialogue) || Shown(NoVideo_Dialogue) ||
      Shown(Loading_image)) {
    // Asks again in a second, and each retry repeats the checks above, so opening the picker
    // meanwhile cancels the help.
    invoke("showColorHelp", kHelpRetrySeconds);
    return;
  }
  colorHelpDialog->set_active(true);
  // Marked only once the help is really on screen; a postponed attempt does not use up its single
  // showing.
  prefs.set_int(PrefsKeys::ColorHelpShown, 1);
}

void CarSelectionScript::Click_Sound() {
  if (!ClickSound) return;
  if (eng::GameObject* camera = engine().find_with_tag("MainCamera"))
    if (auto* voice = camera->get_component<eng::AudioSource>()) voice->play_one_shot(ClickSound);
}
