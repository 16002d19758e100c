// The vehicle showroom until it is built: it says what it is for and leads
// on ("Continue") or back, as the showroom will. (The weapon showroom
// "CarChooseScene" is built: weapon_selection.h; the mode screen "Levels":
// levels.h.)
//
//   "Garage" (build index 6, the vehicle showroom): on to "CarChooseScene",
//     back to "LevelSelection2".
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

namespace eng {
class Scene;
}

namespace content {

class PassThroughScreen : public eng::Component {
 public:
  std::string continueScene;
  std::string backScene;
  eng::Ref<eng::GameObject> loading;

  void Continue();
  void Back();

  const eng::MethodTable* methods() const override;

 private:
  void Load(const std::string& scene);
};

enum class PassThroughPicture { Jeep, Rifle };

struct PassThroughSpec {
  PassThroughPicture picture;
  const char* titleKey;
  const char* textKey;
  const char* continueScene;
  const char* backScene;
};

// The screen of each pass-through scene by name; null for other scenes.
const PassThroughSpec* pass_through_spec(std::string_view scene);

void build_pass_through(eng::Scene& scene, const PassThroughSpec& spec);

}  // namespace content
