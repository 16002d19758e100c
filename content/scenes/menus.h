// The main menu, "Home" and "MAinMenu": play, more games, rate, privacy,
// share, multiplayer, the sound switch, the language screen and, in debug
// builds, erasing all progress.
//
// "Multiplayer" (build index 7, where the main menu's multiplayer button
// leads): the lobby is not built, so the screen says so and leads back
// "Home".
#pragma once

namespace eng {
class Scene;
}

namespace content {

void build_main_menu(eng::Scene& scene);
void build_multiplayer_unavailable(eng::Scene& scene);

}  // namespace content
