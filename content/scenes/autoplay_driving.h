// The scripted player's driving leg: on level 1 it switches to the
// character, walks up to the vehicle's door handle, gets in (F), drives to
// the first checkpoint (a "Point" of the route; where there is none, the
// road 60 m ahead, past a fuel can), stops, gets out (F) and goes back to
// first person for the hunt. Everything goes through the input a player
// gives: the switch button, W, A/D, Space and F. A leg that gets stuck
// (nowhere to walk, a door that will not open) is given up and the hunt
// goes on on foot.
#pragma once

#include <glm/glm.hpp>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/object.h"

namespace eng {
class Engine;
class GameObject;
}  // namespace eng

namespace content {

class DrivingLeg {
 public:
  static constexpr int kLevel = 1;
  // One frame of the leg; false once it is over (or was never for this level).
  bool Step(eng::Engine& engine);
  bool over() const { return stage_ == Stage::Done; }
  // Reached the checkpoint and got out again.
  bool drove() const { return drove_; }

 private:
  enum class Stage {
    Begin,
    ToCharacter,
    ToDoor,
    GettingIn,
    Driving,
    Stopping,
    GettingOut,
    ToFirstPerson,
    Done
  };
  void Go(Stage next, eng::Engine& engine, const char* log = nullptr);
  void GiveUp(eng::Engine& engine, const std::string& why);
  glm::vec3 Goal(eng::Engine& engine, eng::GameObject& vehicle) const;

  Stage stage_ = Stage::Begin;
  double since_ = 0.0;
  bool drove_ = false;
  glm::vec3 goal_{0.0f};
  eng::Ref<eng::GameObject> can_;  // a fuel can on the way: gone once taken
  int steer_ = 0;                  // -1 A, 1 D, 0 neither
  bool throttle_ = false;
};

}  // namespace content
