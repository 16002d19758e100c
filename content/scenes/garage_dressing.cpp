#include "content/scenes/garage_dressing.h"

#include "game/vehicles/CarSelectionScript.h"

namespace content {

// Placeholder: the dressing is being written.
GarageDressing dress_garage(eng::Scene&, eng::GameObject&, const std::vector<GarageShow>& shows,
                            CarSelectionScript&) {
  GarageDressing d;
  d.drivers.resize(shows.size(), nullptr);
  d.painters.resize(shows.size(), nullptr);
  return d;
}

}  // namespace content
