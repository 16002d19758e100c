// The quest panel of the safari levels: one row per animal kind of the
// level's targets, showing the kills made out of the total.
#pragma once

#include <map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "game/common/GameTypes.h"

namespace eng::ui {
class RectTransform;
}

struct AnimalQuestObjects {
  AnimalName animalType = AnimalName::Gazelle;
  // 1st child's text: kills so far; 2nd child's text: "/ " and the total.
  eng::Ref<eng::GameObject> questObject;
};

class QuestManager : public eng::Component {
 public:
  static QuestManager* Instance;

  eng::Ref<eng::ui::RectTransform> questBackground;
  std::vector<AnimalQuestObjects> animalQuestObjects;

  // With true when the level starts (lays the rows out), with false after
  // every counted kill (numbers only).
  void setQuestInCanvas(bool isCallFromStart);
  eng::GameObject* getQuestObject(AnimalName animalType) const;
  void setQuestObject(eng::GameObject* questObj, int totalAnimals, int countOfAnimalsToKill,
                      int countOfAnimalType, bool isCallFromStart);

 protected:
  void awake() override;
  void on_destroy() override;

 private:
  std::map<AnimalName, int> originalTarget;  // declared by the scene data; unused
};
