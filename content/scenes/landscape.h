// The outdoor world shown by the start screen and the hunt until the
// level builders take over: rolling savanna hills with three ground layers,
// a sky with haze, a sun, forests, grass, rocks and a few grazing animals
// (until the hunt places its own), seen by a camera
// tagged "MainCamera" standing on a hill.
#pragma once

#include <cstdint>

namespace eng {
class Scene;
class GameObject;
}

namespace content {

struct LandscapeOptions {
  uint32_t seed = 7;
  int trees = 2000;
  int grass = 24000;
  int animals = 12;
  // The camera answers the mouse and keys (the outdoor look-around, which
  // locks the cursor on a click in the world); off for a backdrop behind a
  // menu, whose clicks are all for the menu.
  bool look_around = true;
};

// Builds the world into `scene`; returns the camera's object.
eng::GameObject& build_landscape(eng::Scene& scene, const LandscapeOptions& options = {});

}  // namespace content
