// The main menu, "Home" and "MAinMenu": play, more games, rate, privacy,
// share, the language screen, a spot for the sound switch and, in debug
// builds, erasing all progress.
#pragma once

namespace eng {
class Scene;
}

namespace content {

void build_main_menu(eng::Scene& scene);

}  // namespace content
