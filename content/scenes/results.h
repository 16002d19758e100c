// The results screen, "LevelComplet": how the level ended, the new level it
// opened, home / retry / next, and now and then the rate-us prompt.
#pragma once

namespace eng {
class Scene;
}

namespace content {

void build_results(eng::Scene& scene);

}  // namespace content
