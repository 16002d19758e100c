// The scene's guide for the kit animals' natures: where the player is, how
// near he must be for a harmful animal to hunt him or a fearful one to
// flee, and the flee points (the direct children of the object tagged
// `levelBasedNavPointsTag`, or of the handler's own object when there is
// none). It follows the body the player controls through the character
// switcher's event: on foot, as the character, or the jeep he drives.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

namespace eng {
class Transform;
}

class NavMeshTargetPointHandler : public eng::Component {
 public:
  static NavMeshTargetPointHandler* Instance;

  std::string levelBasedNavPointsTag = "LevelNavPoints";
  // The flee points, filled on first use.
  std::vector<eng::Ref<eng::GameObject>> points;
  // A fearful animal flees only while the player is within this distance.
  int minFearDistanceToStop = 10;
  // A harmful animal targets the player only within this distance.
  int maxDistanceForHarmfulAttack = 30;
  // Of the flee points leading away from the player, one within this many
  // metres of the animal is drawn at random (the nearest when none is).
  float maxFleeDistance = 80.0f;
  // Stored by togglePlayerMounted; nothing reads it.
  bool isPlayerMounted = false;
  // The body the player controls: the safari controller's player at start,
  // else the first active object tagged "Player".
  eng::Ref<eng::GameObject> player;

  // A flee point for the animal, none when the player is farther than
  // minFearDistanceToStop or there are no points. Points are drawn among
  // those farther from the player than the animal and on its far side.
  eng::Transform* getRandomTransform(const eng::Transform& currentAnimalTransform);
  bool needToFear(const eng::Transform& currentAnimalTransform) const;
  // The player, none when farther than maxDistanceForHarmfulAttack.
  eng::Transform* getPlayerTransform(const eng::Transform& currentAnimalTransform) const;
  void getPoints();
  // The character switcher's event: the player is now `newCharacter`
  // (none keeps the one before, so the animals do not lose him).
  void characterChanged(eng::GameObject* newCharacter);
  void togglePlayerMounted(bool status) { isPlayerMounted = status; }

  const eng::MethodTable* methods() const override;

 protected:
  void awake() override;
  void start() override;
  void on_destroy() override;

 private:
  // The player's position when there is one.
  bool PlayerPosition(glm::vec3& out) const;

  uint64_t foundNoPoints_ = ~uint64_t{0};  // the frame a look for points found none
};
