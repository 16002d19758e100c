#include "content/scenes/language.h"

#include <array>
#include <functional>
#include <string>

#include "content/audio/sounds.h"
#include "content/scenes/landscape.h"
#include "content/scenes/screen_ui.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/style.h"
#include "engine/ui/text.h"
#include "game/presentation/Language_Selection.h"
#include "game/presentation/LocalizedText.h"
#include "game/presentation/SoundsManager.h"

namespace content {
namespace {

using eng::Color;
using eng::GameObject;
namespace ui = eng::ui;
namespace style = eng::ui::style;
using namespace screens;

// Each language's name in that language, in LocalizationManager's order.
constexpr std::array<const char*, 4> kLanguageNames = {"English", "Deutsch", "Français", "Español"};
constexpr Color kHighlight = Color{1.0f, 0.8f, 0.35f, 1.0f};

ui::Image& Panel(GameObject& o, Color color) {
  auto& img = o.add_component<ui::Image>();
  img.color = color;
  img.type = ui::ImageType::Sliced;
  return img;
}

// A label that follows the language: English text until the manager fills it.
void Localize(GameObject& o, const char* key) {
  o.add_component<LocalizedText>().key = key;
}

// Clicks, then does what the button is for.
ui::Button& ButtonBox(GameObject& parent, const std::string& name, glm::vec2 anchor, glm::vec2 pos,
                      glm::vec2 size, std::function<void()> on_click) {
  auto& o = box(parent, name, anchor, pos, size);
  auto& b = o.add_component<ui::Button>();
  b.on_click.subscribe([on_click = std::move(on_click)] {
    if (SoundsManager::Instance) SoundsManager::Instance->playButtonSound();
    on_click();
  });
  return b;
}

}  // namespace

SoundsManager& add_sounds_manager(eng::Scene& scene) {
  auto& sounds = scene.create("SoundsManager").add_component<SoundsManager>();
  sounds.buttonClickSound = audio::sound(audio::Sound::ButtonClick);
  sounds.unlockSound = audio::sound(audio::Sound::UnlockFanfare);
  return sounds;
}

void build_language_selection(eng::Scene& scene) {
  // The savanna behind the menu, standing still (every click here is for
  // the menu), without the start screen's own buttons.
  build_landscape(scene, {.look_around = false});
  if (GameObject* hud = scene.find("HUD")) hud->set_active(false);
  if (!scene.find("EventSystem")) scene.create("EventSystem").add_component<ui::EventSystem>();

  add_localization(scene);
  SoundsManager& sounds = add_sounds_manager(scene);

  auto& canvas = make_canvas(scene, "LanguageCanvas", 5);

  // A veil over the world so the panel reads on bright grass.
  auto& veil = fill(canvas, "Veil");
  Panel(veil, Color{0.0f, 0.0f, 0.0f, 0.35f}).raycast_target = false;

  auto& panel = box(canvas, "Panel", {0.5f, 0.5f}, {0, 0}, {860, 560});
  Panel(panel, style::kPanel);
  auto& title = box(panel, "Title", {0.5f, 1.0f}, {0, -22}, {800, 60});
  label(title, "Language", style::kTitleTextSize);
  Localize(title, "language_title");
  auto& hint = box(panel, "Hint", {0.5f, 1.0f}, {0, -84}, {800, 36});
  label(hint, "Choose the language of the game", 24, ui::TextAnchor::MiddleCenter, kHighlight);
  Localize(hint, "language_choose");

  // Two by two: each a flag entry whose first child marks the chosen one.
  auto& chooser = scene.create("Language_Selection").add_component<Language_Selection>();
  const eng::Ref<Language_Selection> choose = &chooser;
  const glm::vec2 cells[] = {{-190, 62}, {190, 62}, {-190, -68}, {190, -68}};
  for (int i = 0; i < static_cast<int>(kLanguageNames.size()); ++i) {
    auto& button = ButtonBox(panel, std::string("Language_") + kLanguageNames[i], {0.5f, 0.5f},
                             cells[i], {360, 110}, [choose, i] {
                               if (choose) choose->onchangelanguage(i);
                             });
    // An orange stroke under the name (the buttons' rounded corners stay clear).
    Panel(box(button.game_object(), "Chosen", {0.5f, 0.0f}, {0, 16}, {200, 6}),
          style::kToggleCheckColor)
        .raycast_target = false;
    label(fill(button.game_object(), "Text"), kLanguageNames[i], 38);
    chooser.flags.push_back(&button.game_object());
  }

  auto& back = ButtonBox(panel, "Back", {0.0f, 0.0f}, {32, 28}, {240, 72}, [&scene] {
    if (auto* engine = scene.engine()) engine->load_scene("Home");
  });
  auto& back_text = fill(back.game_object(), "Text");
  label(back_text, "Back", style::kBodyTextSize);
  Localize(back_text, "language_back");

  // The sound switch: the face showing says how it is now; pressing flips it.
  const eng::Ref<SoundsManager> switcher = &sounds;
  auto& on = ButtonBox(panel, "SoundOn", {1.0f, 0.0f}, {-32, 28}, {320, 72}, [switcher] {
    if (switcher) switcher->SoundOff();
  });
  auto& on_text = fill(on.game_object(), "Text");
  label(on_text, "Sound: On", style::kBodyTextSize);
  Localize(on_text, "sound_on");
  auto& off = ButtonBox(panel, "SoundOff", {1.0f, 0.0f}, {-32, 28}, {320, 72}, [switcher] {
    if (switcher) switcher->SoundOn();
  });
  auto& off_text = fill(off.game_object(), "Text");
  label(off_text, "Sound: Off", style::kBodyTextSize);
  Localize(off_text, "sound_off");
  sounds.soundOnButton = &on.game_object();
  sounds.soundOffButton = &off.game_object();
  off.game_object().set_active(false);
}

}  // namespace content
