// The gameplay scene "GamePlay": the savanna, its twenty levels, the two
// player rigs, the vehicles, the animals to spawn and every screen of a hunt
// (objective, tutorial, pause, endings, quest panel, timer, touch controls).
#pragma once

#include <filesystem>
#include <optional>

namespace eng {
class Scene;
}

namespace content {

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

}  // namespace content
