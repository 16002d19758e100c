#include "content/scenes/passthrough.h"

#include "content/scenes/screen_pictures.h"
#include "content/scenes/screen_ui.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/render/texture.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "game/presentation/LocalizationManager.h"

namespace content {

using eng::Color;
namespace ui = eng::ui;
using namespace screens;

const eng::MethodTable* PassThroughScreen::methods() const {
  static const eng::MethodTable table{{"Continue", &PassThroughScreen::Continue},
                                      {"Back", &PassThroughScreen::Back}};
  return &table;
}

void PassThroughScreen::Continue() {
  Load(continueScene);
}

void PassThroughScreen::Back() {
  Load(backScene);
}

void PassThroughScreen::Load(const std::string& scene) {
  if (loading) loading->set_active(true);
  engine().load_scene(scene);
}

const PassThroughSpec* pass_through_spec(std::string_view scene) {
  static const PassThroughSpec garage{PassThroughPicture::Jeep, "garage_title", "garage_text",
                                      "CarChooseScene", "LevelSelection2"};
  if (scene == "Garage") return &garage;
  return nullptr;
}

void build_pass_through(eng::Scene& scene, const PassThroughSpec& spec) {
  auto& flow = start_screen<PassThroughScreen>(scene, "PassThrough");
  flow.continueScene = spec.continueScene;
  flow.backScene = spec.backScene;
  eng::Ref<PassThroughScreen> screen = &flow;

  auto& canvas = make_canvas(scene, "Canvas", 0);
  auto& panel = titled_panel(canvas, {760, 540}, spec.titleKey);
  auto picture = spec.picture == PassThroughPicture::Jeep ? jeep_picture() : rifle_picture();
  auto& image =
      box(panel, "Picture", {0.5f, 1.0f}, {0, -30}, {360, 360}).add_component<ui::Image>();
  image.sprite = use_texture(*scene.engine(), picture->name(), picture);
  image.raycast_target = false;
  key_label(box(panel, "Text", {0.5f, 0.0f}, {0, 132}, {680, 80}), spec.textKey, 28);
  button(panel, "BackButton", "button_back", {0.5f, 0.0f}, {-180, 32}, {300, 84}, [screen] {
    if (screen) screen->Back();
  });
  button(
      panel, "ContinueButton", "button_continue", {0.5f, 0.0f}, {180, 32}, {300, 84},
      [screen] {
        if (screen) screen->Continue();
      },
      34, kAccent);
  flow.loading = &loading_overlay(canvas);
}

}  // namespace content
