/*
 * Puts the store addresses on the engine as a service and registers a builder for each name in
 * kSceneNames. The work of building sits in the registered function: it creates an object named
 * after the scene, runs the builder that the name picks, and last adds the shared objects the
 * builder did not make itself.
 */
#include "content/scenes/build_list.h"

#include <string>

#include "content/scenes/coin_store.h"
#include "content/scenes/gameplay.h"
#include "content/scenes/garage.h"
#include "content/scenes/landscape.h"
#include "content/scenes/language.h"
#include "content/scenes/level_selection.h"
#include "content/scenes/levels.h"
#include "content/scenes/menus.h"
#include "content/scenes/results.h"
#include "content/scenes/startup.h"
#include "content/scenes/survival.h"
#include "content/scenes/weapon_selection.h"
#include "content/settings/store_settings.h"
#include "engine/core/engine.h"
#include "game/ads/StoreLinks.h"
#include "game/presentation/ScreenResolutionHandler.h"

namespace content {

void register_build_scenes(eng::Engine& engine) {
  engine.add_service<StoreLinks>().addresses =
      settings::read_store_settings(settings::store_settings_file());
  for (std::string_view name : kSceneNames) {
    // The name is captured by value because the loop variable does not outlive the loop; the view
    // stays valid, as it points into string literals.
    engine.register_scene(std::string(name), [name](eng::Scene& scene) {
      scene.create(std::string(name));
      if (name == "StartUp") build_startup(scene);
      // Two names share this builder. Names are compared exactly as spelled in kSceneNames, so a
      // name added there needs its own test here, or its scene gets only the shared objects.
      if (name == "Home" || name == "MAinMenu") build_main_menu(scene);
      if (name == "LevelSelection2") build_level_selection(scene);
      if (name == "Levels") build_levels(scene);
      if (name == "Garage") build_garage(scene);
      if (name == "CarChooseScene") build_weapon_selection(scene);
      if (name == "GamePlay") build_gameplay(scene);
      if (name == "LevelComplet") build_results(scene);
      if (name == "Splash") build_landscape(scene);
      if (name == "LanguageSelection") build_language_selection(scene);
      if (name == "Multiplayer") build_multiplayer_unavailable(scene);
      if (name == "Store") build_coin_store(scene);
      if (name == "SurvivalSelection") build_survival_selection(scene);
      if (name == "Survival") build_survival(scene);
      // Every screen honours the stored sound switch, and fits its
      // canvases to the screen's shape (after they are all built).
      if (!scene.find("SoundsManager")) add_sounds_manager(scene);
      // The search by name keeps a builder's own handler from being doubled.
      if (!scene.find("ScreenResolutionHandler"))
        scene.create("ScreenResolutionHandler").add_component<ScreenResolutionHandler>();
    });
  }
}

}  // namespace content
