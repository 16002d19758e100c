// The main menu, "Home" and "MAinMenu": play, more games, rate, privacy,
// share, the sound switch, the language screen and, in debug
// builds, erasing all progress.
#pragma once

namespace eng {
class Scene;
}

namespace content {

void build_main_menu(eng::Scene& scene);

}  // namespace content
