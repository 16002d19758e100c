// The level selection screen, "LevelSelection2": twenty level cards in
// pages of eight with their locks and markers, the chosen level's picture
// and description, and on to the vehicle showroom.
#pragma once

namespace eng {
class Scene;
}

namespace content {

void build_level_selection(eng::Scene& scene);

}  // namespace content
