// The route bar of the driving screen: how much of the route to the goal is
// left, and an arrow that says whether the vehicle heads toward the goal or
// away from it.
//
// The route is a chain of checkpoints (the children of `checkPoints`, in
// order; triggers tagged "Point", uniquely named, each facing along the
// route). When the map starts, the checkpoint nearest the vehicle moves onto
// the vehicle and the one nearest the goal onto the goal; the bar's maximum
// and value become the length of the whole chain. Every frame on the road
// the bar moves by the vehicle's speed (down heading along the route, up
// heading against it or reversing); a stretch off the road is made up for
// when the vehicle is back on it, by the straight line between where it
// left the road and where it came back. The vehicle tells the map whether
// it is on the road (`onTrack`) and which checkpoint it met (`UpdatePoint`).
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/math/math.h"

namespace eng {
class Collider;
class Rigidbody;
namespace ui {
class Image;
class Slider;
}  // namespace ui
}  // namespace eng

namespace kit {
class VehicleController;
}

class Map : public eng::Component {
 public:
  // Found as the slider on this object's first child when the map starts,
  // unless set.
  eng::Ref<eng::ui::Slider> map;
  eng::Ref<eng::GameObject> checkPoints;
  eng::Ref<eng::GameObject> vehiclePoint;
  eng::Ref<eng::GameObject> endPoint;
  eng::Ref<eng::ui::Image> vehicleMapPoint;
  // Entry 0 marks the goal on the bar.
  std::vector<eng::Ref<eng::ui::Image>> mapPoints;
  int firstIndex = 0;
  int lastIndex = 0;
  int currentIndex = 0;
  // The checkpoints are ordered against the direction of travel.
  bool reverse = false;
  // Written by the vehicle every physics step.
  bool onTrack = true;

  // A trigger the vehicle met.
  void UpdatePoint(eng::Collider& other);

  void initializeMap();
  void adjustMapPoints();
  void findNearestCheckPoint(eng::GameObject& point);

  // --- What it worked out ----------------------------------------------------
  float total_distance() const { return totalDistance; }
  // The route from the vehicle's start toward the goal (adjustMapPoints).
  float route_distance() const { return routeDistance; }
  // The last nearest-checkpoint search.
  int nearest_index() const { return index; }
  eng::GameObject* nearest_point() const { return nearestPoint.get(); }
  // The facing of the checkpoint passed last.
  eng::Vec3 heading() const { return lastPosition; }
  float direction_dot() const { return direction; }
  // The checkpoint after the one passed last, toward the goal; the goal's
  // own once there; none before the map starts or on an empty chain.
  eng::GameObject* next_checkpoint() const;
  // Whether the map has started (its chain measured).
  bool initialized() const { return initialized_; }

 protected:
  void start() override;
  void update() override;

 private:
  eng::GameObject* checkpoint(int i) const;
  int checkpoint_count() const;
  float segment(int i, int j) const;
  // 1 moving forward; anything else counts as reversing.
  int driving_direction() const;
  void move_bar(float delta);
  void turn_arrow(float degrees);

  kit::VehicleController* carController = nullptr;
  eng::Rigidbody* rigidBody = nullptr;
  float totalDistance = 0.0f;
  float routeDistance = 0.0f;
  eng::Vec3 lastPosition{0.0f, 0.0f, 1.0f};
  int index = 0;
  float direction = 0.0f;
  eng::Ref<eng::GameObject> nearestPoint;
  eng::Vec3 onTrackLastPoint{0.0f};
  eng::Vec3 offTrackLastPoint{0.0f};
  bool previousDistance = false;
  bool initialized_ = false;
};
