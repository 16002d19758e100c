// A pool of ready-made objects for things thrown out many times a minute:
// spent shells, arrows, grenades. Each registry entry holds a template (an
// inactive object) and makes copies up to `size` as they are asked for;
// after that the oldest one in use is taken again.
//
//   GameObject* shell = pool.SpawnPooledObj(shellRBPoolIndex, pos, rot);
//   ...
//   pool.RecycleObj(index, *shell);   // or the pooled object does it itself
//
// Index 0 is the "no projectile" entry of a hit-scan weapon: entries start
// at 1 (objRegistry[0] stays empty).
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

namespace kit {

class TarnObjectPool : public eng::Component {
 public:
  struct PoolEntry {
    std::string name;
    eng::Ref<eng::GameObject> prefab;                // kept inactive
    int size = 8;                                    // copies at most
    std::vector<eng::Ref<eng::GameObject>> objects;  // made so far, in use order
  };

  // Entry 0 is empty; add entries with Register().
  std::vector<PoolEntry> objRegistry{PoolEntry{}};

  // Adds an entry for `prefab` (deactivated here) and returns its index.
  int Register(eng::GameObject& prefab, int size, std::string name = {});

  // An object of entry `index`, active, at `position` and `rotation` and
  // with no parent; null (with a warning) for an unknown or empty entry.
  // Spawned objects are restarted (deactivated and activated again), so
  // their on_enable runs for every use.
  eng::GameObject* SpawnPooledObj(int index, glm::vec3 position, glm::quat rotation);
  // Puts an object back: deactivated, ready for the next spawn.
  void RecycleObj(int index, eng::GameObject& object);

  int active_count(int index) const;
  int made_count(int index) const;

  // The scene's first pool, or null.
  static TarnObjectPool* find(eng::Engine& engine);
};

}  // namespace kit
