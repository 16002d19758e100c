/*
 * Tracks progress along a chain of checkpoints as a slider that starts full and falls as the
 * vehicle advances. start ties the vehicle and the goal to their nearest checkpoints and measures
 * the chain; update then adds up speed over time instead of measuring position on the road.
 * UpdatePoint keeps the current checkpoint, whose forward vector, held in lastPosition, tells
 * update which way the road runs. onTrack and reverse are only read here.
 */
#include "game/vehicles/Map.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "kits/vehicle/vehicle_controller.h"

namespace {

// The bar's height in canvas units: the goal's mark sits this far up from
// the foot of the chain at most.
constexpr float kBarLength = 200.0f;
// Slower than this backwards along the vehicle's nose counts as rolling,
// not reversing (a jeep at rest wobbles on its springs).
constexpr float kReverseSpeed = 0.05f;

}  // namespace

void Map::start() {
  if (vehiclePoint) {
    carController = vehiclePoint->get_component<kit::VehicleController>();
    rigidBody = vehiclePoint->get_component<eng::Rigidbody>();
    if (!rigidBody) rigidBody = vehiclePoint->get_component_in_children<eng::Rigidbody>(true);
  }
  if (!map)
    if (eng::GameObject* first = game_object().child(0))
      map = first->get_component<eng::ui::Slider>();
  // The order matters: initializeMap moves checkpoints and picks both indexes, and adjustMapPoints
  // measures between them. Until initialized_ is set, update and next_checkpoint do nothing.
  initializeMap();
  adjustMapPoints();
  currentIndex = firstIndex;
  if (eng::GameObject* cp = checkpoint(firstIndex)) lastPosition = cp->transform().forward();
  // Until the vehicle has been on the road there is no stretch off it to
  // make up for: its start stands in for the last place on the road.
  if (vehiclePoint) onTrackLastPoint = offTrackLastPoint = vehiclePoint->transform().position();
  initialized_ = true;
}

int Map::checkpoint_count() const {
  return checkPoints ? checkPoints->child_count() : 0;
}

eng::GameObject* Map::checkpoint(int i) const {
  if (!checkPoints || i < 0 || i >= checkPoints->child_count()) return nullptr;
  return checkPoints->child(i);
}

float Map::segment(int i, int j) const {
  eng::GameObject* a = checkpoint(i);
  eng::GameObject* b = checkpoint(j);
  if (!a || !b) return 0.0f;
  return glm::distance(a->transform().position(), b->transform().position());
}

// Steps one checkpoint towards the goal without passing it: from 3 with the goal at 6 it gives 4.
// A vehicle already beyond, at 8, is pointed back to 6.
eng::GameObject* Map::next_checkpoint() const {
  if (!initialized_ || checkpoint_count() == 0) return nullptr;
  if (currentIndex == lastIndex) return checkpoint(lastIndex);
  return checkpoint(reverse ? std::max(currentIndex - 1, lastIndex)
                            : std::min(currentIndex + 1, lastIndex));
}

// Leaves its answer in index and nearestPoint, which the next call overwrites, so callers copy the
// index first. An empty chain gives index 0 and no point.
void Map::findNearestCheckPoint(eng::GameObject& point) {
  index = 0;
  nearestPoint = nullptr;
  const int n = checkpoint_count();
  if (n == 0) return;
  const eng::Vec3 at = point.transform().position();
  float best = glm::distance(checkpoint(0)->transform().position(), at);
  nearestPoint = checkpoint(0);
  for (int i = 1; i < n; ++i) {
    float d = glm::distance(checkpoint(i)->transform().position(), at);
    if (d < best) {  // ties keep the earlier checkpoint
      best = d;
      index = i;
      nearestPoint = checkpoint(i);
    }
  }
}

void Map::initializeMap() {
  if (vehiclePoint) {
    findNearestCheckPoint(*vehiclePoint);
    firstIndex = index;
    // The checkpoint is moved onto the vehicle before the segments are summed, so the distance
    // counts from where the vehicle really stands.
    if (nearestPoint) nearestPoint->transform().set_position(vehiclePoint->transform().position());
  }
  if (endPoint) {
    findNearestCheckPoint(*endPoint);
    lastIndex = index;
    if (nearestPoint) nearestPoint->transform().set_position(endPoint->transform().position());
  }
  totalDistance = 0.0f;
  // Covers the whole chain, not just the stretch from start to goal; that stretch is summed in
  // adjustMapPoints.
  for (int i = 0; i + 1 < checkpoint_count(); ++i) totalDistance += segment(i, i + 1);
  if (map) {
    map->set_max_value(totalDistance);
    map->set_value(totalDistance);
  }
}

void Map::adjustMapPoints() {
  // Every segment from the start to the goal: the goal's mark is where the
  // bar's end stands when the vehicle gets there along the road.
  float sum = 0.0f;
  int i = firstIndex;
  // reverse must agree with the order of the indexes: in reverse with the start at 2 and the goal
  // at 5 neither loop adds anything, and the route is 0.
  if (!reverse) {
    for (; i < lastIndex; ++i) sum += segment(i, i + 1);
  } else {
    for (; i > lastIndex; --i) sum += segment(i, i - 1);
  }
  routeDistance = sum;
  // The length is a divisor below, so it must be above zero. With a chain of 1000 and a route of
  // 750 the mark lands at 150 - 200 = -50; a route over the full chain gives 0.
  if (mapPoints.empty() || !mapPoints[0] || !(totalDistance > 0.0f)) return;
  if (auto* rt = mapPoints[0]->game_object().get_component<eng::ui::RectTransform>())
    rt->anchored_position.y = sum * (kBarLength / totalDistance) - kBarLength;
}

int Map::driving_direction() const {
  if (carController) return carController->direction;
  // A vehicle without the package's controller: judged by its motion.
  if (!rigidBody || !vehiclePoint) return 1;
  const float along = glm::dot(rigidBody->velocity(), vehiclePoint->transform().forward());
  return along < -kReverseSpeed ? -1 : 1;
}

void Map::move_bar(float delta) {
  // The bar's value is a running sum, so a single NaN let in here would stay in it for good.
  if (map && std::isfinite(delta)) map->set_value(map->value() + delta);
}

void Map::turn_arrow(float degrees) {
  if (!vehicleMapPoint) return;
  if (auto* rt = vehicleMapPoint->game_object().get_component<eng::ui::RectTransform>())
    rt->set_rotation_z(degrees);
}

void Map::update() {
  if (!initialized_ || !vehiclePoint) return;
  const eng::Transform& jeep = vehiclePoint->transform();
  const eng::Vec3 at = jeep.position();
  // Positive while the nose is within 90 degrees of the checkpoint's forward vector. At exactly
  // zero neither along nor against holds, and the bar moves only when reversing.
  direction = glm::dot(jeep.forward(), lastPosition);
  const bool along = reverse ? direction < 0.0f : direction > 0.0f;
  const bool against = reverse ? direction > 0.0f : direction < 0.0f;
  const bool reversing = driving_direction() != 1;

  if (!onTrack) {
    offTrackLastPoint = at;
    previousDistance = true;
    return;
  }
  // The first frame back on the road settles the whole detour at once, as the straight line
  // between the last points on and off it; the bar stood still meanwhile.
  if (previousDistance) {
    const float gap = glm::distance(onTrackLastPoint, offTrackLastPoint);
    if (reversing || against)
      move_bar(gap);
    else if (along)
      move_bar(-gap);
  } else {
    const float speed = rigidBody ? rigidBody->speed() : 0.0f;
    const float dt = engine().time().delta_time();
    if (reversing) {
      move_bar(speed * dt);
    } else if (along) {
      move_bar(-speed * dt);
      turn_arrow(-90.0f);
    } else if (against) {
      move_bar(speed * dt);
      turn_arrow(90.0f);
    }
  }
  onTrackLastPoint = at;
  previousDistance = false;
}

void Map::UpdatePoint(eng::Collider& other) {
  eng::GameObject& o = other.game_object();
  if (!o.compare_tag("Point") || !onTrack) return;
  const int n = checkpoint_count();
  if (n == 0) return;
  if (currentIndex < 0 || currentIndex >= n) currentIndex = std::clamp(currentIndex, 0, n - 1);
  const std::string& name = o.name();
  auto named = [&](int i) { return checkpoint(i)->name() == name; };
  // Neighbours are tried first, so of several checkpoints sharing a name the adjacent one wins.
  // Next come the two ends, which join a closed circuit: with five points, 4 leads to 0. Only then
  // is the chain searched from the start; if no name matches, the index stays.
  if (currentIndex < n - 1 && named(currentIndex + 1)) {
    ++currentIndex;
  } else if (currentIndex > 0 && named(currentIndex - 1)) {
    --currentIndex;
  } else if (currentIndex == n - 1 && named(0)) {
    currentIndex = 0;
  } else if (currentIndex == 0 && named(n - 1)) {
    currentIndex = n - 1;
  } else {
    for (int i = 0; i < n; ++i) {
      if (named(i)) {
        currentIndex = i;
        break;
      }
    }
  }
  lastPosition = checkpoint(currentIndex)->transform().forward();
}
