/*
 * Builds the screen that offers the career hunts and the free hunts as two grids of cards, and
 * runs it. build_levels lays out the canvas and fills the LevelsScreen's fields; start then sets
 * the locks on both card lists and opens one tab. A press on a card travels through its toggle to
 * PlayCareer or PlayFree, which check the level against the saved progress before they store
 * anything or leave the scene. Levels count from 1 in these methods and in the prefs, while the
 * card lists are indexed from 0.
 */
#include "content/scenes/levels.h"

#include <string>

#include "content/audio/sounds.h"
#include "content/levels/survival_table.h"
#include "content/scenes/level_selection.h"
#include "content/scenes/screen_ui.h"
#include "content/scenes/survival.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/prefs/prefs_store.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/toggle.h"
#include "game/flow/PrefsKeys.h"

namespace content {

namespace {

using eng::Color;
using eng::GameObject;
namespace ui = eng::ui;
using namespace screens;

constexpr Color kTabColor = Color::from_rgba8(58, 84, 52, 240);
constexpr int kCareerColumns = 7;
constexpr int kFreeColumns = 6;

// The range tests come first, so the index level - 1 is in bounds by the time the card is read. A
// level must be within the list, no higher than `open`, and available: with 20 cards and `open` at
// 5, level 5 passes and level 6 does not.
bool Playable(const std::vector<MissionSelection::LevelObject>& cards, int level, int open) {
  return level >= 1 && level <= static_cast<int>(cards.size()) && level <= open &&
         cards[static_cast<size_t>(level - 1)].available;
}

void Tint(const eng::Ref<ui::Button>& tab, bool chosen) {
  if (!tab) return;
  if (auto* image = tab->game_object().get_component<ui::Image>())
    image->color = chosen ? kAccent : kTabColor;
}

// Gaps lie only between cards, so there is one fewer than cards each way. Seven columns by three
// rows give 7 * 150 + 6 * 14 = 1134 by 3 * 170 + 2 * 14 = 538.
glm::vec2 GridSize(int columns, int rows) {
  return {columns * kLevelCardSize.x + (columns - 1) * kLevelCardGap,
          rows * kLevelCardSize.y + (rows - 1) * kLevelCardGap};
}

// A tab's panel in the middle of the screen below the tabs, holding a grid
// of `columns` by `rows` cards; the grid.
GameObject& CardPanel(GameObject& page, const std::string& name, int columns, int rows,
                      float textRoom) {
  const glm::vec2 grid = GridSize(columns, rows);
  // Leaves 20 units round the grid; `textRoom` adds height above it, because the grid is placed
  // from the panel's bottom edge.
  const glm::vec2 size = grid + glm::vec2(40, 40 + textRoom);
  // Its top 112 below a 720-high screen's (under the tabs), and as far
  // below the middle on a taller one.
  auto& panel = box(page, name, {0.5f, 0.5f}, {0, 360 - 112 - size.y / 2}, size);
  rounded_panel(panel, size, Color::from_rgba8(24, 28, 24, 200));
  return box(panel, "Grid", {0.5f, 0.0f}, {0, 20}, grid);
}

}  // namespace

const eng::MethodTable* LevelsScreen::methods() const {
  static const eng::MethodTable table{{"ShowCareer", &LevelsScreen::ShowCareer},
                                      {"ShowFree", &LevelsScreen::ShowFree},
                                      {"Back", &LevelsScreen::Back}};
  return &table;
}

// Relies on build_levels having filled both card lists. Without the survival rules only the first
// free hunt shows as open.
void LevelsScreen::start() {
  eng::PrefsStore& prefs = engine().prefs();
  MissionSelection::ShowLocks(careerLevels, MissionSelection::OpenLevels(prefs));
  MissionSelection::ShowLocks(freeLevels, survival ? survival->Unlocked() : 1);
  // Goes through Show rather than ShowCareer or ShowFree, so opening the screen makes no click.
  Show(CarSelectionScript::levelsMode);
}

void LevelsScreen::ShowCareer() {
  Click();
  Show(LevelsMode::Career);
}

void LevelsScreen::ShowFree() {
  Click();
  Show(LevelsMode::Free);
}

void LevelsScreen::Show(LevelsMode mode) {
  mode_ = mode;
  if (careerPanel) careerPanel->set_active(mode == LevelsMode::Career);
  if (freePanel) freePanel->set_active(mode == LevelsMode::Free);
  Tint(careerTab, mode == LevelsMode::Career);
  Tint(freeTab, mode == LevelsMode::Free);
}

// Reads the open count afresh at each press instead of trusting the locks drawn in start. A
// refused level is logged and its card let go, with no sound and nothing stored.
void LevelsScreen::PlayCareer(int level) {
  eng::PrefsStore& prefs = engine().prefs();
  if (!Playable(careerLevels, level, MissionSelection::OpenLevels(prefs))) {
    eng::log::info("Levels: career level {} is locked", level);
    Release(careerLevels, level);
    return;
  }
  Click();
  // The level has to be stored before the scene changes, since the hunt that starts is chosen by
  // this pref.
  prefs.set_int(PrefsKeys::Level, level);
  prefs.flush();
  if (loading) loading->set_active(true);
  engine().load_scene("GamePlay");
}

void LevelsScreen::PlayFree(int level) {
  // The null test must stay first: Unlocked is called through the same reference.
  if (!survival || !Playable(freeLevels, level, survival->Unlocked())) {
    eng::log::info("Levels: free hunt {} is locked", level);
    Release(freeLevels, level);
    return;
  }
  Click();
  survival->Play(level);  // stores it and starts the hunt, behind the loading overlay
}

void LevelsScreen::Back() {
  Click();
  if (loading) loading->set_active(true);
  engine().load_scene("Garage");
}

// Stays silent when there is no tagged camera, no audio source on it or no clip; the callers carry
// on regardless.
void LevelsScreen::Click() {
  if (eng::GameObject* camera = engine().find_with_tag("MainCamera"))
    if (auto* voice = camera->get_component<eng::AudioSource>(); voice && clickSound)
      voice->play_one_shot(clickSound);
}

// A refused card left on would be switched off by the next press, which the card callbacks ignore,
// so that press would do nothing. Switching it off without notifying keeps those callbacks from
// running again from here. Levels outside the list are ignored.
void LevelsScreen::Release(const std::vector<MissionSelection::LevelObject>& cards, int level) {
  if (level < 1 || level > static_cast<int>(cards.size())) return;
  if (const auto& card = cards[static_cast<size_t>(level - 1)].levelBtn)
    if (auto* toggle = card->get_component<ui::Toggle>()) toggle->set_is_on_without_notify(false);
}

void build_levels(eng::Scene& scene) {
  eng::Engine& engine = *scene.engine();
  auto& screen = start_screen<LevelsScreen>(scene, "LevelsScreen");
  eng::Ref<LevelsScreen> s = &screen;
  screen.clickSound = audio::sound(audio::Sound::ButtonClick);

  auto& canvas = make_canvas(scene, "Canvas", 0);
  gradient_backdrop(fill(canvas, "Backdrop"), Color::from_rgba8(40, 58, 86),
                    Color::from_rgba8(120, 84, 40));
  button(canvas, "BackButton", "button_back", {0.0f, 1.0f}, {24, -24}, {180, 72},
         call(s, &LevelsScreen::Back));
  // The tabs stand where a title would: they say what the screen holds.
  auto& tabs = box(canvas, "Tabs", {0.5f, 1.0f}, {0, -24}, {540, 72});
  screen.careerTab = &button(tabs, "CareerTab", "levels_career", {0.0f, 0.5f}, {0, 0}, {260, 72},
                             call(s, &LevelsScreen::ShowCareer), 32);
  screen.freeTab = &button(tabs, "FreeTab", "levels_free", {1.0f, 0.5f}, {0, 0}, {260, 72},
                           call(s, &LevelsScreen::ShowFree), 32);

  auto& page = middle_column(canvas, "Page", 1280);

  // The career: every hunt on one page, seven to a row.
  auto& career = CardPanel(page, "CareerPanel", kCareerColumns, 3, 0);
  screen.careerPanel = career.parent();
  // The callback looks its card up in careerLevels when pressed, not while the cards are being
  // built, because the list is assigned only once build_hunt_cards returns. It passes i + 1, so
  // card 0 plays level 1.
  screen.careerLevels = build_hunt_cards(
      career, kCareerColumns, 0,
      [s](int i) {
        // Only a card switched on is a press (one switched off says so too).
        if (!s) return;
        const auto& card = s->careerLevels[static_cast<size_t>(i)].levelBtn;
        auto* toggle = card ? card->get_component<ui::Toggle>() : nullptr;
        if (toggle && toggle->is_on()) s->PlayCareer(i + 1);
      },
      screen.game_object());

  // The free hunts: the survival levels, with their first target on the card.
  const auto file = survival::default_survival_file();
  // A refused level still has its place in the list as an empty optional, so the numbers of the
  // levels after it do not shift.
  survival::LoadResult loaded = survival::load(file);
  for (const auto& e : loaded.errors) eng::log::error("survival levels: {}", e);
  const int freeCount = static_cast<int>(loaded.levels.size());
  auto& rules = scene.create("SurvivalRules").add_component<SurvivalSelection>();
  rules.levelCount = freeCount;
  screen.survival = &rules;
  // Rounds up to whole rows: 13 levels give (13 + 5) / 6 = 3. With no levels the division gives 0,
  // and the minimum of one row keeps the panel's height sensible.
  const int freeRows = std::max(1, (freeCount + kFreeColumns - 1) / kFreeColumns);
  // The 56 holds the text line below: 16 down from the panel's top plus its height of 40.
  auto& free = CardPanel(page, "FreePanel", kFreeColumns, freeRows, 56);
  screen.freePanel = free.parent();
  key_label(box(*free.parent(), "Text", {0.5f, 1.0f}, {0, -16}, {GridSize(kFreeColumns, 1).x, 40}),
            "survival_text", 24, ui::TextAnchor::MiddleCenter, kMuted);
  for (int i = 0; i < freeCount; ++i) {
    const auto& level = loaded.levels[static_cast<size_t>(i)];
    auto picture = level ? survival_card_picture(engine, *level) : nullptr;
    auto& card = level_card(free, "FreeLevel" + std::to_string(i + 1), i + 1,
                            level_card_position(i, kFreeColumns), picture);
    // An animal's icon is square: shown as one in the middle of the face.
    if (auto* rt = card.child(0)->child(0)->get_component<ui::RectTransform>())
      rt->size_delta = {92, 92};
    // Covers both a refused level and one for which no picture came back.
    if (!picture) card.child(0)->child(0)->set_active(false);
    // The toggle also reports being switched off, so only `on` counts as a press. The index is
    // captured by value because the loop variable is gone by then.
    card.get_component<ui::Toggle>()->on_value_changed.subscribe([s, i](bool on) {
      if (s && on) s->PlayFree(i + 1);
    });
    MissionSelection::LevelObject entry;
    entry.levelBtn = &card;
    entry.levelImage = picture;
    // Playable refuses an unavailable card even when the player's progress has reached its level.
    entry.available = level.has_value();
    if (!level)
      if (auto* padlock = card.child(3)->child(0)->get_component<ui::Image>())
        padlock->color = Color::from_rgba8(226, 84, 64, 255);
    // Cards are added in level order, refused ones included, which keeps freeLevels[i] the card of
    // level i + 1 as Playable and Release expect.
    screen.freeLevels.push_back(std::move(entry));
  }

  screen.loading = &loading_overlay(canvas);
  // The rules share the screen's overlay because a free hunt is started by them, not by
  // LevelsScreen.
  rules.loading = screen.loading;
}

}  // namespace content
