// What a "Flesh" animal tells the survival hunt: its hit and death sounds by
// sound key, and its kill by scene object name. The survival controller
// (SurvivalLevelsManager) is the one receiver in the game; the animals only
// know this face of it, found as the first one in the scene.
#pragma once

#include <string>

#include "engine/core/component.h"

class SurvivalReports : public eng::Component {
 public:
  // The hit sound of the animal whose sound key is `objectName` ("Deer",
  // "Lion", "Zebra" …).
  virtual void Play_Get_HitSound(const std::string& objectName) = 0;
  // A kill: the dead animal's scene object name, which holds the kind word
  // the survival counters match ("Gazelle", "LionSV", "Tiger" …).
  virtual void Update_Hunting_Status(const std::string& animalObjectName) = 0;
  // The death sound of the animal whose sound key is `objectName`.
  virtual void Play_DeathSound(const std::string& objectName) = 0;
};
