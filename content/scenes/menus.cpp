#include "content/scenes/menus.h"

#include "content/scenes/language.h"
#include "content/scenes/passthrough.h"
#include "content/scenes/screen_pictures.h"
#include "content/scenes/screen_ui.h"
#include "content/scenes/wallet_dialog.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/render/texture.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "game/ads/ScreenBanners.h"
#include "game/economy/CoinLabels.h"
#include "game/flow/MainMenu_.h"
#include "game/presentation/LocalizationManager.h"
#include "game/presentation/SoundsManager.h"

namespace content {

using eng::Color;
using eng::GameObject;
namespace ui = eng::ui;
using namespace screens;

void build_main_menu(eng::Scene& scene) {
  eng::Engine& engine = *scene.engine();
  auto& menu = start_screen<MainMenu_>(scene, "MainMenu");
  eng::Ref<MainMenu_> m = &menu;
  // A banner in the bottom-left corner, under the skyline, clear of the
  // buttons (the multiplayer button starts well right of it).
  scene.create("Banners").add_component<ScreenBanners>().banners = {
      ScreenBanners::Banner::BottomLeft};

  auto& canvas = make_canvas(scene, "Canvas", 0);
  auto& back = fill(canvas, "Backdrop");
  gradient_backdrop(back, Color::from_rgba8(46, 70, 104), Color::from_rgba8(176, 120, 52));
  // The savanna's skyline: a giraffe and an elephant on the left, a zebra
  // and a lion on the right, dark against the evening sky, standing on a
  // ground band deep enough that the pictures' empty margins below their
  // feet stay on the screen.
  const std::pair<AnimalName, float> skyline[] = {{AnimalName::Giraffe, -520.0f},
                                                  {AnimalName::Elephant, -380.0f},
                                                  {AnimalName::Zebra, 390.0f},
                                                  {AnimalName::Lion, 530.0f}};
  for (auto [animal, x] : skyline)
    standing_picture(back, std::string(to_string(animal)), animal_picture(animal, 256), x, 62.0f,
                     200.0f, Color::from_rgba8(22, 18, 14, 240));
  auto& ground = bottom_band(back, "Ground", 64);
  ground.add_component<ui::Image>().color = Color::from_rgba8(22, 18, 14, 240);
  ground.get_component<ui::Image>()->raycast_target = false;

  key_label(box(canvas, "Title", {0.5f, 1.0f}, {0, -50}, {1000, 120}), "game_title", 100,
            ui::TextAnchor::MiddleCenter, kGold);
  key_label(box(canvas, "Tagline", {0.5f, 1.0f}, {0, -160}, {1000, 44}), "startup_tagline", 30,
            ui::TextAnchor::MiddleCenter, kMuted);

  // The middle column: play, then the links.
  auto& column = box(canvas, "Buttons", {0.5f, 0.5f}, {0, -40}, {560, 330});
  rounded_panel(column, {560, 330}, Color::from_rgba8(24, 28, 24, 190));
  button(column, "PlayButton", "menu_play", {0.5f, 1.0f}, {0, -24}, {480, 100},
         call(m, &MainMenu_::PlayButton_OnClickListener), 48, kAccent);
  button(column, "MoreButton", "menu_more_games", {0.5f, 1.0f}, {-122, -144}, {236, 72},
         call(m, &MainMenu_::MoreButton_OnClickListener));
  button(column, "RateButton", "menu_rate", {0.5f, 1.0f}, {122, -144}, {236, 72},
         call(m, &MainMenu_::Rate_OnClickListener));
  button(column, "PrivacyButton", "menu_privacy", {0.5f, 1.0f}, {-122, -232}, {236, 72},
         call(m, &MainMenu_::privacy_OnClickListener), 26);
  button(column, "ShareButton", "menu_share", {0.5f, 1.0f}, {122, -232}, {236, 72},
         call(m, &MainMenu_::share));
  // Beside Play: the other way to hunt, the survival levels.
  button(
      canvas, "SurvivalButton", "menu_survival", {0.5f, 0.5f}, {430, 51}, {250, 100},
      [&engine] { engine.load_scene("SurvivalSelection"); }, 30, kAccent);
  // Under the column: the multiplayer lobby, which says it is not built.
  button(canvas, "MultiplayerButton", "menu_multiplayer", {0.5f, 0.0f}, {0, 46}, {480, 66},
         call(m, &MainMenu_::LoadMultiPlayer));

  // The corner of settings: the sound switch (the face showing says how it
  // is now; pressing flips it) over the language screen's button, and the
  // tester's erase button on the other side.
  auto& settings = box(canvas, "Settings", {0.0f, 1.0f}, {24, -24}, {230, 160});
  SoundsManager& sounds = add_sounds_manager(scene);
  eng::Ref<SoundsManager> switcher = &sounds;
  auto& soundOn = button(
      settings, "SoundOn", "sound_on", {0.0f, 1.0f}, {0, 0}, {230, 72},
      [switcher] {
        if (switcher) switcher->SoundOff();
      },
      26);
  auto& soundOff = button(
      settings, "SoundOff", "sound_off", {0.0f, 1.0f}, {0, 0}, {230, 72},
      [switcher] {
        if (switcher) switcher->SoundOn();
      },
      26);
  soundOff.game_object().set_active(false);
  sounds.soundOnButton = &soundOn.game_object();
  sounds.soundOffButton = &soundOff.game_object();
  auto& language = button(settings, "LanguageButton", "menu_language", {0.0f, 1.0f}, {0, -86},
                          {230, 72}, call(m, &MainMenu_::Language_OnClickListener), 26);
  language.game_object().set_active(engine.scene_index("LanguageSelection") >= 0);
  auto& clear =
      button(canvas, "ClearProgressButton", "menu_clear_progress", {1.0f, 1.0f}, {-24, -30},
             {230, 72}, call(m, &MainMenu_::ClearProgress_OnClickListener), 24, kDanger);

  // The wallet under the erase button: the balance (seeded on a fresh
  // install), and a press opens the coin store.
  auto& coins = coins_badge(canvas, "CoinsButton", {1.0f, 1.0f}, {-24, -116});
  coins.game_object().parent()->add_component<ui::Button>().on_click.subscribe([m, &engine] {
    if (m && m->Loading) m->Loading->set_active(true);
    engine.load_scene("Store");
  });
  auto& wallet = scene.create("Wallet").add_component<storeCash>();
  wallet.Cash_Text = &coins;
  eng::Ref<storeCash> w = &wallet;

  // Erasing asks first.
  GameObject* dialog = nullptr;
  auto& confirm = modal(canvas, "ClearProgressDialog", {680, 340}, &dialog);
  key_label(box(*dialog, "Title", {0.5f, 1.0f}, {0, -24}, {640, 60}), "clear_progress_title", 44);
  key_label(box(*dialog, "Text", {0.5f, 0.5f}, {0, 20}, {600, 120}), "clear_progress_text", 28);
  auto& erase = button(*dialog, "Erase", "clear_progress_confirm", {0.5f, 0.0f}, {-150, 28},
                       {270, 76}, call(m, &MainMenu_::clear_pref), 30, kDanger);
  // The player starts over: a fresh wallet, shown at once.
  erase.on_click.subscribe(call(w, &storeCash::Refresh));
  button(*dialog, "Cancel", "button_cancel", {0.5f, 0.0f}, {150, 28}, {270, 76},
         call(m, &MainMenu_::ClearProgressCancel_OnClickListener));

  auto& notice = box(canvas, "ShareNotice", {0.5f, 0.0f}, {0, 150}, {720, 70});
  rounded_panel(notice, {720, 70}, Color::from_rgba8(24, 28, 24, 235));
  key_label(fill(notice, "Text", 8.0f), "share_unavailable", 26);
  notice.set_active(false);

  menu.Loading = &loading_overlay(canvas);
  menu.unlockpref_button = &clear.game_object();
  menu.clearProgressDialog = &confirm;
  menu.shareNotice = &notice;
}

void build_multiplayer_unavailable(eng::Scene& scene) {
  auto& screen = start_screen<PassThroughScreen>(scene, "Multiplayer");
  screen.backScene = "Home";
  eng::Ref<PassThroughScreen> s = &screen;

  auto& canvas = make_canvas(scene, "Canvas", 0);
  auto& panel = titled_panel(canvas, {760, 380}, "menu_multiplayer");
  key_label(box(panel, "Text", {0.5f, 0.5f}, {0, 10}, {680, 120}), "multiplayer_unavailable", 30);
  button(panel, "BackButton", "button_back", {0.5f, 0.0f}, {0, 32}, {300, 84},
         call(s, &PassThroughScreen::Back), 34, kAccent);
  screen.loading = &loading_overlay(canvas);
}

}  // namespace content
