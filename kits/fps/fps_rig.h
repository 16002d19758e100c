// Builds the whole first-person rig (see first_person_player.h for the
// tree) under `parent` (or at the scene's top). Weapons are added by the
// caller as children of `weapons`; the game adds its camera control on
// `camera`.
#pragma once

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"

namespace kit {

class FirstPersonPlayer;

struct FpsRig {
  eng::GameObject* main = nullptr;     // "Fps_Main"
  eng::GameObject* player = nullptr;   // "FPS Player"
  eng::GameObject* look = nullptr;     // "FPS Look", the camera's parent
  eng::GameObject* camera = nullptr;   // "Main Camera"
  eng::GameObject* pivot = nullptr;    // "Weapon Pivot"
  eng::GameObject* weapons = nullptr;  // "Weapons", the weapon holder
  eng::GameObject* pool = nullptr;     // "Object Pool"
  eng::GameObject* effects = nullptr;  // "Weapon Effects"
  FirstPersonPlayer* fps = nullptr;
};

FpsRig build_fps_rig(eng::Scene& scene, eng::GameObject* parent = nullptr,
                     const std::string& main_name = "Fps_Main");

}  // namespace kit
