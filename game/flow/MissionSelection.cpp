/*
 * Opens the level screen from the preference store and writes the player's choice back to it. On
 * start the stored unlocked count is brought into range, locks are drawn from it, and one level is
 * chosen, saved as "Level", marked on its toggle and shown with its page, picture and texts. After
 * that a toggle press goes through myBtnUpFunctions, which repeats the choice for the pressed
 * card, while the page buttons change only currentLevelBtnIndex and redraw. Card indices run from
 * 0, but stored level numbers run from 1, so conversions add or subtract one.
 */
#include "game/flow/MissionSelection.h"

#include <algorithm>

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/prefs/prefs_store.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "game/flow/PrefsKeys.h"
#include "game/presentation/LocalizationManager.h"

namespace {

void SetActive(eng::GameObject* object, bool on) {
  if (object) object->set_active(on);
}

// A missing parent gives null, which SetActive ignores, so callers need no check for a card
// without a button.
eng::GameObject* ChildOf(const eng::Ref<eng::GameObject>& parent, int index) {
  return parent ? parent->child(index) : nullptr;
}

// Child indices count from 0: 3 is the fourth child. Reordering a card's children in the scene
// breaks this and kMarkerChild.
constexpr int kLockChild = 3;
// Levels the game has: stored progress is kept within 1..this.
constexpr int kLevelCount = 20;
constexpr int kMarkerChild = 4;

}  // namespace

const eng::MethodTable* MissionSelection::methods() const {
  static const eng::MethodTable table{
      {"unlockLevels", &MissionSelection::unlockLevels},
      {"myBtnUpFunctions", &MissionSelection::myBtnUpFunctions},
      {"bottomBtnPressed", &MissionSelection::bottomBtnPressed},
      {"upButtonPressed", &MissionSelection::upButtonPressed},
      {"Back_Butten", &MissionSelection::Back_Butten},
      {"BackButton_OnClickListener", &MissionSelection::BackButton_OnClickListener},
      {"nextButtonPressed", &MissionSelection::nextButtonPressed},
  };
  return &table;
}

// Null for an index outside the list, a card without a button, or a button without a toggle;
// callers test the result instead of the index.
eng::ui::Toggle* MissionSelection::ToggleOf(int i) const {
  if (i < 0 || i >= static_cast<int>(levelObjects.size())) return nullptr;
  const auto& button = levelObjects[static_cast<size_t>(i)].levelBtn;
  return button ? button->get_component<eng::ui::Toggle>() : nullptr;
}

int MissionSelection::OpenLevels(eng::PrefsStore& prefs) {
  // A fresh store reads as 0, which becomes 1 here, so a new player gets level 1 without the
  // warning below.
  if (prefs.get_int(PrefsKeys::unlocking_no_pref) == 0)
    prefs.set_int(PrefsKeys::unlocking_no_pref, 1);
  // A hand-edited or damaged count would lock every level while the hunt
  // still plays level 1, or never let the results screen raise it again.
  const int stored = prefs.get_int(PrefsKeys::unlocking_no_pref);
  // A stored 25 becomes 20 and a stored -3 becomes 1; the corrected value is written back, so the
  // warning does not return on the next opening.
  const int clamped = std::clamp(stored, 1, kLevelCount);
  if (clamped != stored) {
    eng::log::warn("MissionSelection: stored unlocking_no_pref {} is outside 1..{}; using {}",
                   stored, kLevelCount, clamped);
    prefs.set_int(PrefsKeys::unlocking_no_pref, clamped);
  }
  return clamped;
}

void MissionSelection::start() {
  eng::PrefsStore& prefs = engine().prefs();
  unlocking_no = OpenLevels(prefs);
  unlockLevels(unlocking_no);
  // The first level is the default choice; the results screen's Next asks
  // for the level after the one just won.
  int chosen = 1;
  // The request is cleared before it is checked, so even a refused one is used up.
  if (auto* next = engine().find_service<NextLevelChoice>(); next && next->level != 0) {
    const int asked = next->level;
    next->level = 0;
    // The bound by the list size must come before the index into levelObjects. With 5 levels
    // unlocked and 20 cards, a request for 5 passes, while 6 falls back to level 1.
    if (asked >= 1 && asked <= std::min(unlocking_no, static_cast<int>(levelObjects.size())) &&
        levelObjects[static_cast<size_t>(asked - 1)].available)
      chosen = asked;
    else
      eng::log::warn("MissionSelection: level {} asked for is not open; choosing level 1", asked);
  }
  prefs.set_int(PrefsKeys::Level, chosen);
  // Set without notifying, so that preparing the toggles does not run myBtnUpFunctions, with its
  // click sound and store writes.
  for (int i = 0; i < static_cast<int>(levelObjects.size()); ++i)
    if (auto* t = ToggleOf(i)) t->set_is_on_without_notify(i == chosen - 1);
  // With pages of 8, level 8 gives 7 / 8 = page 0 and level 9 gives 8 / 8 = page 1. The lower
  // limit of 1 prevents a division by zero.
  currentLevelBtnIndex = (chosen - 1) / std::max(1, levelChunksNumbers);
  ShowPageButtons();
  ShowLevel(chosen - 1);
}

void MissionSelection::ShowLocks(const std::vector<LevelObject>& levels, int num) {
  for (int i = 0; i < static_cast<int>(levels.size()); ++i) {
    const auto& level = levels[static_cast<size_t>(i)];
    // With num 3, indices 0 to 2 are open, provided their level is available.
    const bool open = i < num && level.available;
    SetActive(ChildOf(level.levelBtn, kLockChild), !open);
    if (level.levelBtn)
      if (auto* t = level.levelBtn->get_component<eng::ui::Toggle>()) t->interactable = open;
    SetActive(ChildOf(level.levelBtn, kMarkerChild), open && i != 0);
  }
}

void MissionSelection::unlockLevels(int num) {
  ShowLocks(levelObjects, num);
  if (levelObjects.empty()) return;
  // Shows the first card's plain description; start() calls ShowLevel afterwards, which replaces
  // it with the localized text of the chosen level.
  if (levelImage) levelImage->sprite = levelObjects.front().levelImage;
  if (levelDescriptionText) levelDescriptionText->set_text(levelObjects.front().levelDescription);
}

void MissionSelection::ShowLevel(int i) {
  // A screen without that level's card has nothing to show for it.
  if (i < 0 || i >= static_cast<int>(levelObjects.size())) return;
  const auto& level = levelObjects[static_cast<size_t>(i)];
  if (levelImage) levelImage->sprite = level.levelImage;
  if (levelDescriptionText)
    levelDescriptionText->set_text(Localized(level.localizedLevelDescription));
  // With the text "Level {0}", index 4 gives "Level 5". Only the first placeholder is filled, and
  // a text without one is shown unchanged.
  if (levelTitleText) {
    std::string title = Localized("level_title");
    if (auto at = title.find("{0}"); at != std::string::npos)
      title.replace(at, 3, std::to_string(i + 1));
    levelTitleText->set_text(std::move(title));
  }
}

void MissionSelection::myBtnUpFunctions(int btn) {
  eng::ui::Toggle* pressed = ToggleOf(btn);
  if (!pressed || !pressed->is_on()) return;  // the call a toggle makes when switched off
  // Leaves one toggle on. A toggle switched off here can call back into this method with its own
  // index, and that nested call ends at the is_on test above.
  for (int i = 0; i < static_cast<int>(levelObjects.size()); ++i) {
    const auto& level = levelObjects[static_cast<size_t>(i)];
    if (i == btn) {
      if (btn < unlocking_no && level.available)
        SetActive(ChildOf(level.levelBtn, kMarkerChild), true);
    } else {
      SetActive(ChildOf(level.levelBtn, kMarkerChild), false);
      if (auto* t = ToggleOf(i)) t->set_is_on(false);
    }
  }
  eng::PrefsStore& prefs = engine().prefs();
  // The count is read from the store again, in the same 1-based terms: index 4 needs a count of at
  // least 5. This test and the next return before the sound, the texts and "Level" are touched.
  if (prefs.get_int(PrefsKeys::unlocking_no_pref) < btn + 1) return;  // a locked level
  if (!levelObjects[static_cast<size_t>(btn)].available) {
    eng::log::warn("MissionSelection: level {} is not available (refused by the level file)",
                   btn + 1);
    return;
  }
  if (eng::GameObject* camera = engine().find_with_tag("MainCamera"))
    if (auto* voice = camera->get_component<eng::AudioSource>(); voice && clickSound)
      voice->play_one_shot(clickSound);
  ShowLevel(btn);
  prefs.set_int(PrefsKeys::Level, btn + 1);
  prefs.flush();
}

// Shows the buttons of the current page and hides the rest; the page
// buttons are pressable exactly when there is a page their way.
void MissionSelection::ShowPageButtons() {
  const int c = std::max(1, levelChunksNumbers);
  const int count = static_cast<int>(levelObjects.size());
  const int p = currentLevelBtnIndex;
  // Page 1 with 8 per page shows indices 8 to 15, that is levels 9 to 16. Of 20 levels, page 2
  // holds the last four, and 24 < 20 fails, so the down button goes dead.
  for (int i = 0; i < count; ++i)
    SetActive(levelObjects[static_cast<size_t>(i)].levelBtn.get(), i >= p * c && i < (p + 1) * c);
  if (upButton) upButton->interactable = p > 0;
  if (bottomButton) bottomButton->interactable = (p + 1) * c < count;
}

void MissionSelection::bottomBtnPressed() {
  eng::log::info("Current Level Btn Index : {}", currentLevelBtnIndex);
  const int c = std::max(1, levelChunksNumbers);
  // Past the last page there is nothing to show: a stray call keeps the page.
  if ((currentLevelBtnIndex + 1) * c >= static_cast<int>(levelObjects.size())) return;
  ++currentLevelBtnIndex;
  ShowPageButtons();
}

void MissionSelection::upButtonPressed() {
  if (currentLevelBtnIndex <= 0) return;
  --currentLevelBtnIndex;
  ShowPageButtons();
}

void MissionSelection::Back_Butten() {
  // The loading image goes up before the scene change is requested, here and in the two methods
  // below.
  SetActive(loadingImage.get(), true);
  engine().load_scene("Home");
}

void MissionSelection::BackButton_OnClickListener() {
  SetActive(loadingImage.get(), true);
  engine().load_scene("MAinMenu");
}

void MissionSelection::nextButtonPressed() {
  SetActive(loadingImage.get(), true);
  (void)engine().load_scene_async(6);
}
