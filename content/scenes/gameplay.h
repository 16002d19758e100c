// The gameplay scene "GamePlay": the savanna, its twenty levels, the two
// player rigs, the vehicles, the animals to spawn and every screen of a hunt
// (objective, tutorial, pause, endings, quest panel, timer, touch controls).
#pragma once

#include <filesystem>
#include <optional>

namespace eng {
class GameObject;
class Scene;
}  // namespace eng

namespace content {

class SavannaMap;

struct GameplayOptions {
  // Levels file; the shipped one when empty.
  std::filesystem::path levels_file;
  // Weapons file; the shipped one when empty.
  std::filesystem::path weapons_file;
  // Grass tufts of the savanna (tests and benchmarks keep it low).
  int grass = 24000;
  bool scenery = true;
};

void build_gameplay(eng::Scene& scene, const GameplayOptions& options = {});

// The part of a hunt every mode shares: the savanna, the two player rigs,
// the dialogs, the HUD and the level controller (on `flow`), without the
// safari's levels, animals and vehicles.
struct HuntScene {
  const SavannaMap* map = nullptr;
  eng::GameObject* flow = nullptr;
  eng::GameObject* mainCanvas = nullptr;
  eng::GameObject* generalCanvas = nullptr;
  eng::GameObject* objective = nullptr;  // the objective dialog
  eng::GameObject* fpsPlayer = nullptr;
  eng::GameObject* character = nullptr;
};
HuntScene build_hunt(eng::Scene& scene, const GameplayOptions& options = {});

}  // namespace content
