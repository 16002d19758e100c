#include "content/scenes/build_list.h"

#include <string>

#include "content/scenes/gameplay.h"
#include "content/scenes/landscape.h"
#include "content/scenes/language.h"
#include "engine/core/engine.h"

namespace content {

void register_build_scenes(eng::Engine& engine) {
  for (std::string_view name : kSceneNames) {
    // Each screen starts as a bare root object; the screens' own builders
    // replace these as they are made.
    engine.register_scene(std::string(name), [name](eng::Scene& scene) {
      scene.create(std::string(name));
      if (name == "GamePlay") build_gameplay(scene);
      // The start screen shows the outdoor world for now.
      if (name == "Splash") build_landscape(scene);
      if (name == "LanguageSelection") build_language_selection(scene);
      // Every screen honours the stored sound switch.
      if (!scene.find("SoundsManager")) add_sounds_manager(scene);
    });
  }
}

}  // namespace content
