// Where a hunter may be put down on the savanna. The levels file names each
// start by hand, and a start a metre off lands him inside a trunk or a
// boulder, where he cannot move (the capsule is pushed nowhere) and the
// first step goes nowhere. The scene puts every start through this before
// it is used, so a start inside an obstacle moves to the nearest free,
// walkable ground instead.
#pragma once

#include <glm/glm.hpp>

#include "content/levels/level_table.h"

namespace content {
class SavannaMap;
}

namespace content::levels {

// A hunter's capsule is 0.4 m wide at the waist; a little more keeps him off
// the bark as he turns.
inline constexpr float kStartClearance = 0.6f;
// Steeper ground than the navigation mesh walks is no place to start.
inline constexpr float kStartMaxSlope = 38.0f;

// Whether a walker `clearance` metres wide round `at` (world x, z) stands
// clear of every blocking trunk and rock, outside the water holes, off the
// rocky outcrops and on ground gentle enough to walk, inside the map.
bool clear_ground(const SavannaMap& map, glm::vec2 at, float clearance = kStartClearance);

// `at` when it is clear; else the clear point nearest to it, searched out to
// `reach` metres (to within a few centimetres); `at` when none is that near.
glm::vec2 nearest_clear_ground(const SavannaMap& map, glm::vec2 at,
                               float clearance = kStartClearance, float reach = 40.0f);

// The level's start put through nearest_clear_ground, facing as it was; a
// start that had to move says so in the log.
Placement clear_start(const SavannaMap& map, const Placement& start);

}  // namespace content::levels
