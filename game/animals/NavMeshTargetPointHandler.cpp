/*
 * Tells animals where the player is and picks the point they flee to. The player reference is
 * filled at start and then replaced by the character switcher's event, and the distance tests read
 * it through PlayerPosition, which fails when there is none. getRandomTransform ties the rest
 * together: it refreshes the points, asks needToFear, then sorts the points by where they lie from
 * both player and animal. Instance is set in awake, so callers must allow for null before that.
 */
#include "game/animals/NavMeshTargetPointHandler.h"

#include <limits>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "game/flow/SafariController.h"
#include "game/vehicles/CharacterSwitcher.h"

NavMeshTargetPointHandler* NavMeshTargetPointHandler::Instance = nullptr;

namespace {
float DistanceXZ(glm::vec3 a, glm::vec3 b) {
  return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}
}  // namespace

const eng::MethodTable* NavMeshTargetPointHandler::methods() const {
  static const eng::MethodTable table{
      {"togglePlayerMounted", &NavMeshTargetPointHandler::togglePlayerMounted},
      {"characterChanged", &NavMeshTargetPointHandler::characterChanged},
  };
  return &table;
}

void NavMeshTargetPointHandler::awake() {
  Instance = this;
  CharacterSwitcher::characterSwitcherEvent.add(this, &NavMeshTargetPointHandler::characterChanged);
}

void NavMeshTargetPointHandler::on_destroy() {
  // Another handler may have taken Instance in its own awake; clearing it then would leave the
  // scene without its guide.
  if (Instance == this) Instance = nullptr;
  CharacterSwitcher::characterSwitcherEvent.remove(this,
                                                   &NavMeshTargetPointHandler::characterChanged);
}

void NavMeshTargetPointHandler::start() {
  // A body that characterChanged has already delivered is kept, as the lookups run only while
  // player is unset.
  if (!player && SafariController::Instance) player = SafariController::Instance->player;
  if (!player) player = engine().find_with_tag("Player");
}

void NavMeshTargetPointHandler::characterChanged(eng::GameObject* newCharacter) {
  if (!newCharacter) {
    eng::log::warn(
        "NavMeshTargetPointHandler: switched to no body; the animals keep to the last one");
    return;
  }
  player = newCharacter;
}

void NavMeshTargetPointHandler::getPoints() {
  points.clear();
  // An empty tag, or one that finds no object, falls back to this object's own children.
  eng::GameObject* holder =
      levelBasedNavPointsTag.empty() ? nullptr : engine().find_with_tag(levelBasedNavPointsTag);
  if (!holder) holder = &game_object();
  for (eng::GameObject* child : holder->children()) points.emplace_back(child);
}

bool NavMeshTargetPointHandler::PlayerPosition(glm::vec3& out) const {
  if (!player) return false;
  out = player->transform().position();
  return true;
}

bool NavMeshTargetPointHandler::needToFear(const eng::Transform& animal) const {
  glm::vec3 p;
  // The limit is inclusive and measured in three dimensions, so height counts here, unlike in the
  // choice of a point.
  return PlayerPosition(p) &&
         glm::distance(p, animal.position()) <= static_cast<float>(minFearDistanceToStop);
}

eng::Transform* NavMeshTargetPointHandler::getPlayerTransform(const eng::Transform& animal) const {
  glm::vec3 p;
  if (!PlayerPosition(p) ||
      glm::distance(p, animal.position()) > static_cast<float>(maxDistanceForHarmfulAttack))
    return nullptr;
  return &player->transform();
}

eng::Transform* NavMeshTargetPointHandler::getRandomTransform(const eng::Transform& animal) {
  // Empty references go first, because the loop below dereferences each entry without a test.
  std::erase_if(points, [](const eng::Ref<eng::GameObject>& p) { return !p; });
  // A scene with no points looks for them once a frame, not once an animal.
  const uint64_t frame = engine().time().frame_count();
  if (points.empty() && frame != foundNoPoints_) {
    getPoints();
    if (points.empty()) foundNoPoints_ = frame;
  }
  if (!needToFear(animal)) return nullptr;
  if (points.empty()) return nullptr;
  glm::vec3 from;
  // The result can be ignored: needToFear has just returned true, which it does only when there is
  // a player position.
  PlayerPosition(from);
  const glm::vec3 here = animal.position();
  const float danger = DistanceXZ(here, from);
  const glm::vec2 away = glm::vec2(here.x - from.x, here.z - from.z);
  // Away: farther from the player than the animal is, and not past him.
  std::vector<eng::Transform*> near;
  eng::Transform* farthest = nullptr;
  float farthestDistance = -1.0f;
  eng::Transform* nearestAway = nullptr;
  float nearestAwayDistance = std::numeric_limits<float>::max();
  for (const auto& point : points) {
    eng::Transform& t = point->transform();
    const glm::vec3 q = t.position();
    const float fromPlayer = DistanceXZ(q, from);
    // The farthest point is noted before the filter, so it exists even when no point leads away,
    // as for a cornered animal.
    if (fromPlayer > farthestDistance) farthestDistance = fromPlayer, farthest = &t;
    const glm::vec2 way(q.x - here.x, q.z - here.z);
    // With the player at (0, 0) and the animal at (8, 0), away is (8, 0). A point at (20, 0) gives
    // way (12, 0) and dot 96, so it stays. One at (-20, 0) is just as far from the player, but
    // gives way (-28, 0) and dot -224: the animal would run past him, so it is skipped.
    if (fromPlayer <= danger || glm::dot(way, away) < 0.0f) continue;
    const float d = glm::length(way);
    if (d <= maxFleeDistance) near.push_back(&t);
    if (d < nearestAwayDistance) nearestAwayDistance = d, nearestAway = &t;
  }
  // The choice falls in three steps: a random point within maxFleeDistance, else the nearest one
  // leading away, else the one farthest from the player.
  if (!near.empty())
    return near[static_cast<size_t>(engine().random().range(0, static_cast<int>(near.size())))];
  return nearestAway ? nearestAway : farthest;
}
