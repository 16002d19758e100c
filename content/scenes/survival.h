// The survival hunt: "Survival", a hunt on the savanna whose levels are
// objects of the scene built from survival.json (each a chain of objective
// objects with their "Flesh" animals, under a SurvivalLevelsManager), and
// "SurvivalSelection", where the player picks one of the open levels.
//
// The chosen level is kept in "SurvivalLevel" and the newest open one in
// "SurvivalUnlocked", apart from the safari's "Level" and
// "unlocking_no_pref": a survival win opens the next survival level, never
// a safari one. A hunt records "GameMode" = "survival" with its ending, so
// the results screen's retry and next lead back here.
#pragma once

#include <filesystem>
#include <glm/glm.hpp>
#include <memory>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace eng {
class Engine;
class GameObject;
class Scene;
namespace ui {
struct Sprite;
}
}  // namespace eng

namespace content::survival {
struct SurvivalLevel;
}

namespace content {

struct SurvivalOptions {
  // Levels file; the shipped one when empty.
  std::filesystem::path levels_file;
  // Grass tufts of the savanna (tests keep it low).
  int grass = 24000;
  bool scenery = true;
};

void build_survival(eng::Scene& scene, const SurvivalOptions& options = {});
void build_survival_selection(eng::Scene& scene, const SurvivalOptions& options = {});
// Levels in the shipped survival file (at least 1).
int survival_level_count();
// The picture on a survival level's card (the selection's and the "Levels"
// screen's): the first kind its first objective asks for; null when it
// asks for none.
std::shared_ptr<const eng::ui::Sprite> survival_card_picture(eng::Engine& engine,
                                                             const survival::SurvivalLevel& level);

// The survival level selection: a card per level of the file, the open
// ones playable.
class SurvivalSelection : public eng::Component {
 public:
  int levelCount = 0;
  eng::Ref<eng::GameObject> loading;

  // Stores the level and starts its hunt (a locked or missing one: nothing).
  void Play(int level);
  void Back();
  // Levels 1..this are open (at least 1, at most the file's count).
  int Unlocked() const;

  const eng::MethodTable* methods() const override;
};

// For the scripted player: the nearest live "Flesh" animal the objective on
// show still wants, none when it wants nothing more (or there is no
// survival hunt); whether one is down; where to aim at it.
eng::GameObject* survival_nearest_target(eng::Engine& engine, const glm::vec3& from);
bool survival_animal_down(const eng::GameObject& animal);
glm::vec3 survival_aim_point(const eng::GameObject& animal);

}  // namespace content
