// The showroom screens until the showroom itself is built: each says what
// it is for and leads on ("Continue") or back, as the showroom will. (The
// garage "Garage" and the weapon showroom "CarChooseScene" are built:
// garage.h, weapon_selection.h.)
//
//   "Levels" (the showroom's mode screen): on to "GamePlay", back to
//     "Garage".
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
