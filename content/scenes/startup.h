// The start-up screen, first in the build: the loading picture, the ad
// manager that stays for the whole run, then "Home" after 1.5 s.
#pragma once

namespace eng {
class Scene;
}

namespace content {

void build_startup(eng::Scene& scene);

}  // namespace content
