// Building blocks of the menu screens (start-up, main menu, level
// selection, the showroom stand-ins, results), in the look every screen
// shares: a 1280x720 layout scaled to the screen, rounded panels, buttons a
// fingertip wide, texts from the language file.
#pragma once

#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/ui/color.h"
#include "engine/ui/text.h"

namespace eng {
class Engine;
class Texture;
namespace ui {
class Button;
class Image;
struct Sprite;
}  // namespace ui
}  // namespace eng

class LocalizationManager;

namespace content::screens {

inline constexpr eng::Color kAccent = eng::Color::from_rgba8(214, 126, 36, 255);
inline constexpr eng::Color kGold = eng::Color::from_rgba8(255, 204, 90, 255);
inline constexpr eng::Color kMuted = eng::Color::from_rgba8(214, 208, 190, 255);
inline constexpr eng::Color kDanger = eng::Color::from_rgba8(170, 60, 44, 240);
inline constexpr eng::Color kBackground = eng::Color::from_rgba8(16, 20, 14);

// The scene's texts: a LocalizationManager, which loads the player's
// language file when it wakes.
LocalizationManager& add_localization(eng::Scene& scene);

eng::GameObject& make_canvas(eng::Scene& scene, const std::string& name, int order);
// An event system and a camera tagged "MainCamera" with an audio source
// (the screens' click and music voice) that clears to `background`.
eng::GameObject& add_screen_basics(eng::Scene& scene, eng::Color background);

// What every menu screen starts with: its texts and its basics, clearing to
// the screens' dark green; returns the camera.
eng::GameObject& start_screen(eng::Scene& scene);
// The same, then the screen's own script on an object called `name`.
template <class Script>
Script& start_screen(eng::Scene& scene, const std::string& name) {
  start_screen(scene);
  return scene.create(name).add_component<Script>();
}

// A click handler calling `fn` on the screen's script while it lives.
template <class Script>
std::function<void()> call(eng::Ref<Script> script, void (Script::*fn)()) {
  return [script, fn] {
    if (script) (script.get()->*fn)();
  };
}

// A box anchored (and pivoted) at `anchor` of its parent.
eng::GameObject& box(eng::GameObject& parent, const std::string& name, glm::vec2 anchor,
                     glm::vec2 pos, glm::vec2 size);
// A band across the whole width of its parent, `height` high, along its
// bottom edge (the ground under a skyline, on any screen's width).
eng::GameObject& bottom_band(eng::GameObject& parent, const std::string& name, float height);
// A column `width` wide down the middle of its parent, its full height:
// a layout made for 1280 across stays together in the middle of a wider
// screen.
eng::GameObject& middle_column(eng::GameObject& parent, const std::string& name, float width);
// A row of `height` whose shown children (fixed-size boxes) stand side by
// side `gap` apart, centred in it, again whenever one is shown or hidden:
// a row of buttons stays centred when the screen leaves one out.
eng::GameObject& centred_row(eng::GameObject& parent, const std::string& name, glm::vec2 anchor,
                             glm::vec2 pos, float height, float gap);
// A box filling its parent, `inset` in from every side.
eng::GameObject& fill(eng::GameObject& parent, const std::string& name, float inset = 0.0f);

// A picture made in code, drawn for sprites called `name` (registered with
// the renderer when there is one; headless runs keep only the sprite).
std::shared_ptr<const eng::ui::Sprite> use_texture(eng::Engine& engine, const std::string& name,
                                                   std::shared_ptr<eng::Texture> texture);

// A rounded panel of `size` (canvas units) in `color`.
eng::ui::Image& rounded_panel(eng::GameObject& object, glm::vec2 size, eng::Color color);
// A full-screen backdrop: a vertical gradient from `top` to `bottom`.
eng::ui::Image& gradient_backdrop(eng::GameObject& object, eng::Color top, eng::Color bottom);

// A screen of one panel of `size` in the middle of the menus' dusk
// backdrop, the text of `titleKey` across its top in gold; the panel.
eng::GameObject& titled_panel(eng::GameObject& canvas, glm::vec2 size, std::string titleKey);

eng::ui::Text& label(eng::GameObject& object, std::string text, int size = 28,
                     eng::ui::TextAnchor align = eng::ui::TextAnchor::MiddleCenter,
                     eng::Color color = eng::Color::white);

// A label showing the text of a language file key (a LocalizedText), in
// the player's language and again whenever it changes.
eng::ui::Text& key_label(eng::GameObject& object, std::string key, int size = 28,
                         eng::ui::TextAnchor align = eng::ui::TextAnchor::MiddleCenter,
                         eng::Color color = eng::Color::white);

// "Level 3" for the stored "Level", from the "level_title" text.
eng::ui::Text& level_title_label(eng::GameObject& object, int size, eng::Color color);

// A rounded button with the text of `caption_key` in its middle (none when
// empty); `color` tints it.
eng::ui::Button& button(eng::GameObject& parent, const std::string& name, std::string caption_key,
                        glm::vec2 anchor, glm::vec2 pos, glm::vec2 size,
                        std::function<void()> on_click, int text_size = 30,
                        eng::Color color = eng::Color::from_rgba8(58, 84, 52, 240));

// A button showing a picture instead of a caption.
eng::ui::Button& icon_button(eng::GameObject& parent, const std::string& name,
                             const std::shared_ptr<eng::Texture>& icon, glm::vec2 anchor,
                             glm::vec2 pos, glm::vec2 size, std::function<void()> on_click,
                             float icon_size = 44.0f);

// A picture of `size` whose lowest opaque row stands on `ground` (y from
// the parent's bottom), centred on x from the parent's middle.
eng::ui::Image& standing_picture(eng::GameObject& parent, const std::string& name,
                                 const std::shared_ptr<eng::Texture>& picture, float x,
                                 float ground, float size, eng::Color color);

// A dimmed full-screen layer that swallows touches, with a rounded dialog
// of `size` in its middle; returns the layer (hidden) and sets `*dialog`.
eng::GameObject& modal(eng::GameObject& canvas, const std::string& name, glm::vec2 size,
                       eng::GameObject** dialog);

// "Loading..." over everything, hidden.
eng::GameObject& loading_overlay(eng::GameObject& canvas);

}  // namespace content::screens
