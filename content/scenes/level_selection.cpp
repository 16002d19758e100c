/*
 * Builds the level-selection screen: a paged grid of level cards, the page buttons and a panel for
 * the chosen level, all wired to one MissionSelection. build_hunt_cards reads the level file,
 * picks a picture for each level, has level_card make the card and returns the records the
 * selection works with. Levels whose start view isn't cached show a painted picture and are queued
 * for a LevelThumbnails component. Cards are read by child index, so the order in which level_card
 * adds its children is part of the contract. Button callbacks hold a Ref to the selection and do
 * nothing once it is gone.
 */
#include "content/scenes/level_selection.h"

#include <string>
#include <vector>

#include "content/audio/sounds.h"
#include "content/levels/level_table.h"
#include "content/scenes/level_thumbnails.h"
#include "content/scenes/screen_pictures.h"
#include "content/scenes/screen_ui.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/toggle.h"
#include "game/ads/ScreenBanners.h"
#include "game/flow/MissionSelection.h"
#include "game/presentation/LocalizationManager.h"

namespace content {

namespace {

using eng::Color;
using eng::GameObject;
namespace ui = eng::ui;
using namespace screens;

constexpr glm::vec2 kTile = kLevelCardSize;
constexpr float kGap = kLevelCardGap;
constexpr int kColumns = 4;
// The panels' middle, below the screen's: clear of the title and of the
// buttons in the top corners, with the same room under the tallest.
constexpr float kRowY = -50.0f;

// Shows its child while the toggle is on: the chosen card's underline.
class ToggleHighlight : public eng::Component {
 public:
  eng::Ref<ui::Toggle> toggle;
  eng::Ref<GameObject> highlight;

 protected:
  // Reads the toggle each frame instead of subscribing to it, so a change made without
  // notification shows too.
  void late_update() override {
    if (toggle && highlight) highlight->set_active(toggle->is_on());
  }
};

// "2 / 3" between the page buttons.
class PageLabel : public eng::Component {
 public:
  eng::Ref<MissionSelection> selection;
  // Set once by the builder; the label itself only follows the current page.
  int pages = 1;

 protected:
  void late_update() override {
    auto* t = game_object().get_component<ui::Text>();
    // currentPage() counts from 0, hence the + 1: page 1 of 3 reads "2 / 3".
    if (t && selection)
      t->set_text(std::to_string(selection->currentPage() + 1) + " / " + std::to_string(pages));
  }
};

}  // namespace

// Slots fill row by row from the top left, with y going negative downwards to suit the card's
// top-left anchor. With 4 columns, slot 5 is row 1, column 1: one step right and one step down.
// columns must not be 0.
glm::vec2 level_card_position(int slot, int columns) {
  const int row = slot / columns, column = slot % columns;
  return {column * (kTile.x + kGap), -row * (kTile.y + kGap)};
}

// The numbered children below are a fixed order: build_hunt_cards reaches the picture as child 0
// of child 0 and the padlock as child 0 of child 3. A new part belongs after the marker, or those
// lookups hit the wrong object.
GameObject& level_card(GameObject& grid, const std::string& name, int number, glm::vec2 at,
                       const std::shared_ptr<const ui::Sprite>& picture) {
  // Dereferenced without a test, so the grid's scene must belong to an engine.
  eng::Engine& engine = *grid.scene().engine();
  auto& card = box(grid, name, {0.0f, 1.0f}, at, kTile);
  card.add_component<ui::Toggle>().set_is_on_without_notify(false);
  // 0: the face, covering the toggle's own box, with the level's picture.
  auto& face = fill(card, "Face");
  rounded_panel(face, kTile, Color::from_rgba8(34, 40, 34, 255));
  auto& pictureObject = box(face, "Picture", {0.5f, 1.0f}, {0, -8}, {134, 92});
  auto& image = pictureObject.add_component<ui::Image>();
  image.sprite = picture;
  // 1: the number.
  label(box(card, "Number", {0.5f, 0.0f}, {0, 16}, {134, 56}), std::to_string(number), 44);
  // 2: the underline of the chosen card.
  auto& chosen = box(card, "Chosen", {0.5f, 0.0f}, {0, 8}, {110, 8});
  rounded_panel(chosen, {110, 8}, kAccent);
  // Starts hidden to match the toggle, which starts off; ToggleHighlight keeps the two together
  // from then on.
  chosen.set_active(false);
  // 3: the lock.
  auto& lock = fill(card, "Lock");
  // Translucent, and added after the face and the number, so a locked card still shows them,
  // darkened.
  rounded_panel(lock, kTile, Color{0.0f, 0.0f, 0.0f, 0.62f});
  auto& padlock = box(lock, "Padlock", {0.5f, 0.5f}, {0, 12}, {64, 64});
  auto& padImage = padlock.add_component<ui::Image>();
  padImage.sprite = use_texture(engine, lock_picture()->name(), lock_picture());
  padImage.color = Color::from_rgba8(236, 232, 220, 255);
  padImage.raycast_target = false;
  // 4: the marker, a play sign in the corner.
  auto& marker = box(card, "Marker", {1.0f, 1.0f}, {-6, -6}, {40, 40});
  rounded_panel(marker, {40, 40}, kAccent);
  auto& tick = fill(marker, "Tick", 4.0f).add_component<ui::Image>();
  tick.sprite = use_texture(engine, play_picture()->name(), play_picture());
  tick.raycast_target = false;
  auto& highlight = card.add_component<ToggleHighlight>();
  highlight.toggle = card.get_component<ui::Toggle>();
  highlight.highlight = &chosen;
  return card;
}

// Makes one card per level, including those the file has no usable record for, so index i in the
// result is level i + 1. With perPage above 0 the slots start again on each page and the pages lie
// on top of one another; with 0 or less all cards form one long grid. chosen receives the index
// counted from 0.
std::vector<MissionSelection::LevelObject> build_hunt_cards(GameObject& grid, int columns,
                                                            int perPage,
                                                            std::function<void(int)> chosen,
                                                            GameObject& owner,
                                                            eng::Ref<MissionSelection> selection) {
  eng::Engine& engine = *grid.scene().engine();
  std::vector<MissionSelection::LevelObject> cards;
  // Each level's picture: its start view when one has been rendered, the
  // painted card until then (and whenever there is no renderer).
  const auto levelsFile = levels::default_levels_file();
  levels::LoadResult loaded = levels::load(levelsFile);
  // Errors are logged and building goes on; a level that failed to load is met again below as a
  // missing record.
  for (const auto& e : loaded.errors) eng::log::error("levels: {}", e);
  const bool drawn = engine.find_service<eng::Renderer>() != nullptr;
  std::string thumbnailKey;
  std::filesystem::path thumbnailDir;
  // Key and folder are worked out only with a renderer present; without one no thumbnail is looked
  // up or queued.
  if (drawn) thumbnailKey = thumbnail_key(levelsFile), thumbnailDir = thumbnail_dir(engine);
  std::vector<LevelView> toRender;
  std::vector<eng::Ref<ui::Image>> cardPictures;
  for (int i = 0; i < levels::kLevelCount; ++i) {
    // Stays null when the file has too few levels or an empty entry at this place. It points into
    // loaded, which ends with this function, so what outlives the call is copied out of the
    // record.
    const levels::LevelRecord* record = nullptr;
    if (static_cast<size_t>(i) < loaded.levels.size() && loaded.levels[static_cast<size_t>(i)])
      record = &*loaded.levels[static_cast<size_t>(i)];
    std::vector<AnimalName> targets;
    if (record)
      for (const auto& k : record->animals_to_kill) targets.push_back(k.animal);
    std::shared_ptr<eng::Texture> texture;
    // Without a record there is no start position to render from, so such a level keeps its
    // painted card.
    if (drawn && record) {
      texture = cached_thumbnail(thumbnailDir, thumbnailKey, i + 1);
      if (!texture)
        toRender.push_back(
            {i + 1, record->player_start.x, record->player_start.z, record->player_start.yaw});
    }
    // Also covers the levels just queued: they show the painted card, and their image is handed
    // over below for later use.
    if (!texture) texture = level_picture(i + 1, targets);
    auto sprite = use_texture(engine, texture->name(), texture);
    // With 8 to a page, level 10 has i = 9 and takes slot 1, the same spot as level 2.
    const int slot = perPage > 0 ? i % perPage : i;
    auto& card = level_card(grid, "Level" + std::to_string(i + 1), i + 1,
                            level_card_position(slot, columns), sprite);
    // One entry for every card, rendered or not, so that the position in this list stays level
    // number minus 1.
    cardPictures.push_back(card.child(0)->child(0)->get_component<ui::Image>());
    // The new value is ignored, so chosen runs for a reported switch off as well as on. The
    // callback is captured by copy because the parameter is gone when a click comes.
    card.get_component<ui::Toggle>()->on_value_changed.subscribe([chosen, i](bool) {
      if (chosen) chosen(i);
    });
    MissionSelection::LevelObject level;
    level.levelBtn = &card;
    level.levelImage = sprite;
    level.localizedLevelDescription = "level_description_" + std::to_string(i + 1);
    // A level the file refused (the log says why) is not offered: its lock
    // stays on, in red, so it reads as broken rather than not yet won.
    level.available = record != nullptr;
    if (!record)
      if (auto* padlock = card.child(3)->child(0)->get_component<ui::Image>())
        padlock->color = Color::from_rgba8(226, 84, 64, 255);
    cards.push_back(std::move(level));
  }

  // The component is added only when something is left to render. The lists are moved into it,
  // which is fine only after the loop that fills them.
  if (!toRender.empty()) {
    auto& thumbnails = owner.add_component<LevelThumbnails>();
    thumbnails.views = std::move(toRender);
    thumbnails.selection = selection;
    thumbnails.cardPictures = std::move(cardPictures);
    thumbnails.key = thumbnailKey;
    thumbnails.dir = thumbnailDir;
  }
  return cards;
}

void build_level_selection(eng::Scene& scene) {
  auto& selection = start_screen<MissionSelection>(scene, "MissionSelection");
  // The lambdas below capture this Ref by value and test it before each call.
  eng::Ref<MissionSelection> ms = &selection;
  // A banner at the middle of the bottom edge, below the cards and the
  // page buttons, left of the level's panel.
  scene.create("Banners").add_component<ScreenBanners>().banners = {
      ScreenBanners::Banner::BottomCentre};
  selection.clickSound = audio::sound(audio::Sound::ButtonClick);

  auto& canvas = make_canvas(scene, "Canvas", 0);
  gradient_backdrop(fill(canvas, "Backdrop"), Color::from_rgba8(40, 58, 86),
                    Color::from_rgba8(120, 84, 40));
  key_label(box(canvas, "Title", {0.5f, 1.0f}, {0, -28}, {700, 70}), "level_selection_title", 48,
            ui::TextAnchor::MiddleCenter, kGold);
  button(canvas, "BackButton", "button_back", {0.0f, 1.0f}, {24, -24}, {180, 72}, [ms] {
    if (ms) ms->Back_Butten();
  });
  button(canvas, "MainMenuButton", "button_main_menu", {1.0f, 1.0f}, {-24, -24}, {220, 72},
         call(ms, &MissionSelection::BackButton_OnClickListener), 26);

  // The cards, the page buttons and the chosen level side by side, kept
  // together in the middle of a screen wider than they are.
  auto& page = middle_column(canvas, "Page", 1280);

  // The cards: four by two on a page.
  const glm::vec2 gridSize{kColumns * kTile.x + (kColumns - 1) * kGap, 2 * kTile.y + kGap};
  // The 40 extra units leave a margin of 20 on each side of the centred grid.
  auto& gridPanel =
      box(page, "LevelsPanel", {0.0f, 0.5f}, {24, kRowY}, gridSize + glm::vec2(40, 40));
  rounded_panel(gridPanel, gridSize + glm::vec2(40, 40), Color::from_rgba8(24, 28, 24, 200));
  auto& grid = box(gridPanel, "Grid", {0.5f, 0.5f}, {0, 0}, gridSize);

  // 8 per page is the four columns by two rows that gridSize was measured for; the page count
  // further down divides by the same 8.
  selection.levelObjects = build_hunt_cards(
      grid, kColumns, 8,
      [ms](int i) {
        if (ms) ms->myBtnUpFunctions(i);
      },
      selection.game_object(), ms);

  // Between the cards and the details: the page buttons.
  const float pagesX = 24 + gridSize.x + 40 + 12;
  // pagesX is the card panel's left edge, its width and a gap of 12, so this column moves along
  // when the tile size changes.
  auto& pages = box(page, "Pages", {0.0f, 0.5f}, {pagesX, kRowY}, {84, gridSize.y + 40});
  rounded_panel(pages, {84, gridSize.y + 40}, Color::from_rgba8(24, 28, 24, 200));
  selection.upButton =
      &icon_button(pages, "UpButton", arrow_picture(true), {0.5f, 1.0f}, {0, -10}, {68, 96}, [ms] {
        if (ms) ms->upButtonPressed();
      });
  selection.bottomButton = &icon_button(pages, "BottomButton", arrow_picture(false), {0.5f, 0.0f},
                                        {0, 10}, {68, 96}, [ms] {
                                          if (ms) ms->bottomBtnPressed();
                                        });
  auto& pageText = box(pages, "Page", {0.5f, 0.5f}, {0, 0}, {84, 40});
  // Placeholder text; PageLabel overwrites it with the real numbers on its first late update.
  label(pageText, "1 / 3", 22, ui::TextAnchor::MiddleCenter, kMuted);
  auto& pageLabel = pageText.add_component<PageLabel>();
  pageLabel.selection = ms;
  // Rounds up, so a part-filled last page counts: 17 levels give 24 / 8 = 3 pages, 16 give 23 / 8
  // = 2.
  pageLabel.pages = (levels::kLevelCount + 7) / 8;

  // The chosen level.
  const float detailX = pagesX + 84 + 12;
  // Takes what is left of the 1280-wide column after a right margin of 24, so wider cards make
  // this panel narrower.
  const glm::vec2 detailSize{1280 - 24 - detailX, 570};
  auto& detail = box(page, "Detail", {0.0f, 0.5f}, {detailX, kRowY}, detailSize);
  rounded_panel(detail, detailSize, Color::from_rgba8(24, 28, 24, 215));
  // Leaves 16 units free on both sides; the picture, the texts and the button all share this
  // width.
  const float inner = detailSize.x - 32;
  auto& pictureObject =
      box(detail, "LevelImage", {0.5f, 1.0f}, {0, -16}, {inner, inner * 9.0f / 16.0f});
  selection.levelImage = &pictureObject.add_component<ui::Image>();
  selection.levelImage->raycast_target = false;
  auto& title =
      box(detail, "LevelTitle", {0.5f, 1.0f}, {0, -28 - inner * 9.0f / 16.0f}, {inner, 48});
  // Title and description start empty. Their offsets hang on the picture's 16:9 height: the title
  // begins 12 below the picture, and the description 8 below the title's 48.
  selection.levelTitleText = &label(title, "", 34, ui::TextAnchor::MiddleLeft, kGold);
  auto& description =
      box(detail, "Description", {0.5f, 1.0f}, {0, -84 - inner * 9.0f / 16.0f}, {inner, 150});
  selection.levelDescriptionText = &label(description, "", 24, ui::TextAnchor::UpperLeft);
  button(
      detail, "NextButton", "button_continue", {0.5f, 0.0f}, {0, 16}, {inner, 84},
      [ms] {
        if (ms) ms->nextButtonPressed();
      },
      40, kAccent);

  // Made last, so it comes after everything on the canvas that it has to cover.
  selection.loadingImage = &loading_overlay(canvas);
}

}  // namespace content
