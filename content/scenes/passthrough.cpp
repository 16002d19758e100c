/*
 * Pairs two method names with their members in a table, and routes both through one loader that
 * differs only in the scene it names.
 */
#include "content/scenes/passthrough.h"

#include "engine/core/engine.h"

namespace content {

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
  // The overlay is optional: an unset reference goes straight to loading.
  if (loading) loading->set_active(true);
  engine().load_scene(scene);
}

}  // namespace content
