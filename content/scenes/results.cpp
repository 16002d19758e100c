/*
 * Builds the screen shown after a level, then leaves its behaviour to LevelCompleteScript. The
 * stored ending picks the music and the stored game mode picks the title and, for survival, the
 * script's keys and scenes. Texts for every ending are laid out together, some on the same spot,
 * and the script is handed each of them. Buttons call back into the script through a reference
 * taken before they exist, while the script's own pointers to them are filled in at the end, so
 * both halves must stay in step when a widget is added or removed.
 */
#include "content/scenes/results.h"

#include "content/audio/sounds.h"
#include "content/scenes/screen_ui.h"
#include "content/scenes/survival.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/prefs/prefs_store.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "game/ads/ScreenBanners.h"
#include "game/flow/LevelCompleteScript.h"
#include "game/flow/PrefsKeys.h"
#include "game/presentation/LocalizationManager.h"

namespace content {

using eng::Color;
using eng::GameObject;
namespace ui = eng::ui;
using namespace screens;

void build_results(eng::Scene& scene) {
  eng::Engine& engine = *scene.engine();
  // The camera has to come with an AudioSource from start_screen, as the win branch below uses it
  // without a check.
  GameObject& camera = start_screen(scene);
  // A banner across the top, above the results (a box banner would not
  // fit beside them on a 16:9 screen).
  scene.create("Banners").add_component<ScreenBanners>().banners = {
      ScreenBanners::Banner::TopCentre};
  // Any stored value but the complete one counts as a loss here. This affects only the music; both
  // headline texts are built either way.
  const bool won = engine.prefs().get_string(PrefsKeys::LevelEnd) == PrefsKeys::LevelEndComplete;
  // The music a few seconds in: a fanfare for a win, quiet after a loss.
  if (won)
    camera.get_component<eng::AudioSource>()->clip = audio::sound(audio::Sound::UnlockFanfare);

  auto& flow = scene.create("LevelComplete");
  auto& results = flow.add_component<LevelCompleteScript>();
  eng::Ref<LevelCompleteScript> r = &results;
  results.clickSound = audio::sound(audio::Sound::ButtonClick);
  results.levelCompleteSound = audio::sound(audio::Sound::UnlockFanfare);

  auto& canvas = make_canvas(scene, "Canvas", 0);
  gradient_backdrop(fill(canvas, "Backdrop"), Color::from_rgba8(36, 46, 66),
                    Color::from_rgba8(96, 66, 34));

  // Shared by the box and its rounded panel, so that the background keeps matching the dialogue
  // when the size changes.
  const glm::vec2 size{780, 400};
  auto& dialogue = box(canvas, "Dialogue", {0.5f, 0.5f}, {0, 0}, size);
  rounded_panel(dialogue, size, Color::from_rgba8(24, 28, 24, 225));
  // "Level 3": the level just played.
  auto& levelTitle = box(dialogue, "Level", {0.5f, 1.0f}, {0, -26}, {720, 44});
  // A survival hunt's results lead back to the survival levels, or straight
  // into the next one after a win (no vehicle or weapon to choose there).
  const bool survival =
      engine.prefs().get_string(PrefsKeys::GameMode) == PrefsKeys::GameModeSurvival;
  // Only survival overrides these fields; other modes run on the defaults LevelCompleteScript
  // starts with.
  if (survival) {
    key_label(levelTitle, "survival_title", 30, ui::TextAnchor::MiddleCenter, kMuted);
    results.levelKey = std::string(PrefsKeys::SurvivalLevel);
    results.unlockKey = std::string(PrefsKeys::SurvivalUnlocked);
    // The cap comes from the survival levels' own count, so adding a level there needs no change
    // here.
    results.maxUnlocked = survival_level_count();
    results.retryScene = "Survival";
    results.nextScene = "SurvivalSelection";
    results.nextLevelScene = "Survival";
  } else {
    level_title_label(levelTitle, 30, kMuted);
  }
  auto& complete = box(dialogue, "CompleteText", {0.5f, 1.0f}, {0, -80}, {720, 90});
  key_label(complete, "mission_completed", 64, ui::TextAnchor::MiddleCenter, kGold);
  // Takes the same place as the completed text, so the two would overlap if shown together.
  // Neither is hidden here.
  auto& over = box(dialogue, "OverText", {0.5f, 1.0f}, {0, -80}, {720, 90});
  key_label(over, "mission_failed", 64, ui::TextAnchor::MiddleCenter,
            Color::from_rgba8(240, 120, 96));
  auto& timesUp = box(dialogue, "TimesUpText", {0.5f, 1.0f}, {0, -176}, {720, 50});
  key_label(timesUp, "times_up", 36, ui::TextAnchor::MiddleCenter, kMuted);
  auto& unlocked = box(dialogue, "UnlockedText", {0.5f, 1.0f}, {0, -176}, {720, 50});
  key_label(unlocked, "results_new_level", 32, ui::TextAnchor::MiddleCenter, kMuted);
  // These two also share one spot, and both start hidden.
  timesUp.set_active(false);
  unlocked.set_active(false);

  // Home, retry and next, centred whichever the ending leaves out.
  const glm::vec2 buttonSize{220, 88};
  // The offsets match the row's gap of 20: buttons 220 wide at -240, 0 and 240 span 700 of the
  // dialogue's 780.
  auto& buttons = centred_row(dialogue, "Buttons", {0.5f, 0.0f}, {0, 36}, buttonSize.y, 20);
  auto& home = button(buttons, "HomeButton", "results_home", {0.5f, 0.5f}, {-240, 0}, buttonSize,
                      call(r, &LevelCompleteScript::homeButton_OnClickListener));
  auto& retry = button(buttons, "RefreshButton", "results_retry", {0.5f, 0.5f}, {0, 0}, buttonSize,
                       call(r, &LevelCompleteScript::RefreshButton_OnClickListener));
  auto& next = button(buttons, "NextButton", "results_next", {0.5f, 0.5f}, {240, 0}, buttonSize,
                      call(r, &LevelCompleteScript::NextButton_OnClickListener), 34, kAccent);

  // Filled in by modal() with the panel that holds the contents; the script gets the object
  // modal() returns instead.
  GameObject* rateDialog = nullptr;
  auto& rate = modal(canvas, "RateDialog", {660, 340}, &rateDialog);
  key_label(box(*rateDialog, "Title", {0.5f, 1.0f}, {0, -24}, {620, 60}), "rate_title", 44);
  key_label(box(*rateDialog, "Text", {0.5f, 0.5f}, {0, 20}, {600, 110}), "rate_text", 28);
  auto& yes = button(*rateDialog, "YesButton", "rate_yes", {0.5f, 0.0f}, {-150, 28}, {270, 76},
                     call(r, &LevelCompleteScript::RateDialogYesButton_YesButton_OnClickListener),
                     30, kAccent);
  auto& no = button(*rateDialog, "NoButton", "rate_no", {0.5f, 0.0f}, {150, 28}, {270, 76},
                    call(r, &LevelCompleteScript::RateDialogNoButton_NoButton_OnClickListener));

  results.homeButton = &home.game_object();
  results.RefreshButton = &retry.game_object();
  results.NextButton = &next.game_object();
  results.RateDialog = &rate;
  results.RateDialogYesButton = &yes.game_object();
  results.RateDialogNoButton = &no.game_object();
  results.overText = &over;
  results.CompleteText = &complete;
  results.dialogue = &dialogue;
  results.TimesUptext = &timesUp;
  results.unlockedText = &unlocked;
  results.levelTitle = &levelTitle;
  results.Loading = &loading_overlay(canvas);
}

}  // namespace content
