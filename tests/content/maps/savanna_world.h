// The default savanna built once per test program: an engine with physics
// and navigation, the map in its scene and the navigation mesh baked from
// it. The mesh is cached beside the test programs, so only the first run
// after a change to the map bakes.
#pragma once

#include <filesystem>

#include "content/maps/savanna.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/nav/navigation.h"
#include "engine/physics/physics_world.h"

namespace test {

inline std::filesystem::path savanna_nav_cache() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return (ec ? std::filesystem::temp_directory_path() : exe.parent_path()) / "savanna-navmesh";
}

struct SavannaWorld {
  content::SavannaMap map = content::SavannaMap::generate();
  eng::Engine engine;
  eng::PhysicsWorld& physics = engine.add_service<eng::PhysicsWorld>(engine);
  eng::Navigation& nav = engine.add_service<eng::Navigation>(engine, options());
  eng::GameObject* root = nullptr;
  bool baked = false;

  SavannaWorld() {
    engine.register_scene("Savanna", [this](eng::Scene& s) {
      content::add_savanna_environment(s);
      root = &map.build(s);
    });
    engine.load_scene_now("Savanna");
    baked = nav.bake_scene();
  }

  static eng::NavigationOptions options() {
    eng::NavigationOptions o;
    o.bake = content::SavannaMap::nav_settings();
    o.cache_dir = savanna_nav_cache();
    o.bake_on_scene_load = false;
    return o;
  }

  // Kept for the whole program (never torn down: the process ends first).
  static SavannaWorld& get() {
    static SavannaWorld* world = new SavannaWorld();
    return *world;
  }
};

}  // namespace test
