// Trigger zones that shape a level around the GameController: route
// checkpoints, the area a roaming animal guards, and a one-time indicator.
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

class GameController;
class Rendom_NevMesh;

// On a route: when the first-person player walks in it can set the animals
// below it walking after a delay, or, at the route's end, fail the level.
class CheckPointManager : public eng::Component {
 public:
  bool is_Start_Move_Childs = false;
  float Run_Delay_Time = 0.0f;
  bool is_Destroy_Childs = false;  // declared by the scene data; unused
  bool is_Way_End = false;

  void on_trigger_enter(eng::Collider& other) override;

 protected:
  void start() override;

 private:
  eng::Routine MoveChilds();
  eng::Ref<GameController> game_;
};

// Tells one roaming animal whether the player (on foot or driving) is near.
class AreaBoundary : public eng::Component {
 public:
  eng::Ref<Rendom_NevMesh> Object_;

  void on_trigger_enter(eng::Collider& other) override;
  void on_trigger_exit(eng::Collider& other) override;
};

// Shows its indicator the first time the player reaches it, ever.
class InitialTrigger : public eng::Component {
 public:
  eng::Ref<eng::GameObject> Indicator;

  void on_trigger_enter(eng::Collider& other) override;

 protected:
  void start() override;
};
