// A screen that leads on ("Continue") or back to a scene by name, with the
// loading overlay up while the next one loads: the script of the small
// screens that only say something and lead on (multiplayer, the coin
// store's way back).
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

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

}  // namespace content
