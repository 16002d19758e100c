/*
 * Builds the start-up scene in one pass: the ad manager, a canvas with the loading picture and its
 * bar, a rate-us dialog, and a separate object whose handler is given the picture and the dialog.
 * The picture is left inactive for the handler, and the dialog's two buttons call the handler's
 * click methods. The bar takes its progress from the level clock, not from the handler or from any
 * loading work.
 */
#include "content/scenes/startup.h"

#include "content/scenes/house_ads.h"
#include "content/scenes/screen_pictures.h"
#include "content/scenes/screen_ui.h"
#include "content/settings/ad_settings.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/render/texture.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "game/ads/StartUpRateUsHandler.h"
#include "game/presentation/LocalizationManager.h"

namespace content {

namespace {

using eng::Color;
using eng::GameObject;
namespace ui = eng::ui;
using namespace screens;

// Fills a bar over the splash's wait.
class LoadingBar : public eng::Component {
 public:
  eng::Ref<ui::Image> bar;
  // Left at this default by build_startup; it has to agree with the wait before the next screen,
  // since nothing else ties the two together.
  float seconds = 1.5f;

 protected:
  void update() override {
    if (!bar) return;
    // Elapsed level time as a fraction of the wait: 0.75 s of 1.5 s gives 0.5. The floor of 0.01
    // keeps a zero or negative setting from dividing by zero or running backwards.
    float t =
        static_cast<float>(engine().time().time_since_level_load()) / std::max(0.01f, seconds);
    // Time goes on after the wait is over, so the fraction is capped at a full bar.
    bar->set_fill_amount(std::min(1.0f, t));
  }
};

}  // namespace

void build_startup(eng::Scene& scene) {
  start_screen(scene);

  // The ad manager lives from here on; made again when this screen comes
  // back, the new one destroys itself.
  build_ad_manager(scene, settings::read_ad_settings(settings::ad_settings_file()));

  auto& canvas = make_canvas(scene, "Canvas", 0);
  auto& picture = fill(canvas, "LoadingImage");
  gradient_backdrop(picture, Color::from_rgba8(40, 52, 70), Color::from_rgba8(150, 96, 40));
  key_label(box(picture, "Title", {0.5f, 0.5f}, {0, 170}, {1000, 130}), "game_title", 110,
            ui::TextAnchor::MiddleCenter, kGold);
  key_label(box(picture, "Tagline", {0.5f, 0.5f}, {0, 80}, {1000, 50}), "startup_tagline", 32,
            ui::TextAnchor::MiddleCenter, kMuted);
  // A herd crossing the bottom of the picture, dark against the dusk.
  const std::pair<AnimalName, float> herd[] = {{AnimalName::Giraffe, -380.0f},
                                               {AnimalName::Elephant, -140.0f},
                                               {AnimalName::Zebra, 130.0f},
                                               {AnimalName::Lion, 370.0f}};
  for (auto [animal, x] : herd)
    standing_picture(picture, std::string(to_string(animal)), animal_picture(animal, 256), x,
                     124.0f, 220.0f, Color::from_rgba8(20, 16, 12, 235));
  auto& ground = bottom_band(picture, "Ground", 126);
  ground.add_component<ui::Image>().color = Color::from_rgba8(20, 16, 12, 235);
  ground.get_component<ui::Image>()->raycast_target = false;
  auto& track = box(picture, "LoadingBar", {0.5f, 0.0f}, {0, 64}, {520, 18});
  rounded_panel(track, {520, 18}, Color{1.0f, 1.0f, 1.0f, 0.12f});
  auto& barObject = fill(track, "Fill", 3.0f);
  auto& bar = barObject.add_component<ui::Image>();
  bar.color = kAccent;
  bar.type = ui::ImageType::Filled;
  bar.fill_method = ui::FillMethod::Horizontal;
  bar.set_fill_amount(0.0f);
  key_label(box(picture, "Loading", {0.5f, 0.0f}, {0, 24}, {520, 36}), "loading", 24,
            ui::TextAnchor::MiddleCenter, kMuted);
  picture.set_active(false);  // the handler shows it

  auto& flow = scene.create("StartUp");
  auto& handler = flow.add_component<StartUpRateUsHandler>();
  // The button callbacks below are made from this Ref, so the handler has to exist before the
  // dialog is built.
  const eng::Ref<StartUpRateUsHandler> h = &handler;

  // modal gives back two objects: the returned one goes to the handler, while this pointer
  // receives the one that the texts and buttons are placed in.
  GameObject* dialog = nullptr;
  auto& rate = modal(canvas, "RateUsDialog", {640, 330}, &dialog);
  key_label(box(*dialog, "Title", {0.5f, 1.0f}, {0, -24}, {600, 60}), "rate_title", 44);
  key_label(box(*dialog, "Text", {0.5f, 0.5f}, {0, 20}, {580, 110}), "rate_text", 28);
  button(*dialog, "Yes", "rate_yes", {0.5f, 0.0f}, {-140, 28}, {250, 76},
         call(h, &StartUpRateUsHandler::RateUsYes_OnClickListener), 30, kAccent);
  button(*dialog, "No", "rate_no", {0.5f, 0.0f}, {140, 28}, {250, 76},
         call(h, &StartUpRateUsHandler::RateUsNo_OnClickListener));

  handler.loadingImage = &picture;
  handler.rateUsDialog = &rate;
  // Sits on the flow object instead of the inactive picture. As it reads the level clock, the fill
  // is right for the moment whenever the picture comes up.
  flow.add_component<LoadingBar>().bar = &bar;
}

}  // namespace content
