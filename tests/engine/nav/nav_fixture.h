// A small walled field for navigation tests: a flat 40 m x 40 m ground
// centred on the origin, and an engine with a Navigation service that does
// not touch the disk unless a test gives it a cache directory.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/nav/nav_geometry.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/navigation.h"
#include "support/engine_fixture.h"

namespace test {

inline eng::NavGeometry flat_ground(float half = 20.0f, float y = 0.0f) {
  const int n = static_cast<int>(half) + 1;  // 2 m cells
  std::vector<float> heights(size_t(n) * n, y);
  eng::NavGeometry g;
  g.add_heightfield(heights, n, n, 2.0f, glm::vec3(-half, 0.0f, -half));
  return g;
}

// A temporary directory removed with the object.
struct TempDir {
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "longshot-nav-XXXXXX").string();
    if (mkdtemp(pattern.data())) path = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
  std::filesystem::path path;
};

inline eng::NavigationOptions test_options() {
  eng::NavigationOptions o;
  o.use_cache = false;
  o.bake_on_scene_load = false;
  o.bake_threads = 2;
  return o;
}

class NavTest : public EngineTest {
 protected:
  explicit NavTest(eng::NavigationOptions options = test_options())
      : nav(engine.add_service<eng::Navigation>(engine, options)) {}

  eng::NavMeshAgent& agent_at(glm::vec3 p, std::string name = "agent") {
    auto& o = make(std::move(name));
    o.transform().set_position(p);
    return o.add_component<eng::NavMeshAgent>();
  }
  // Runs frames until `done` or `seconds` of game time pass; whether it was done.
  template <class Fn>
  bool run_until(Fn done, double seconds) {
    for (int i = 0; i < int(seconds * 60); ++i) {
      frames(1);
      if (done()) return true;
    }
    return false;
  }

  eng::Navigation& nav;
};

}  // namespace test
