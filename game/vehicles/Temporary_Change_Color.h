// On a vehicle of a later scene (the hunt): paints it, once before its
// first frame, with the colour picked in the garage: the one picked in this
// run, else the one kept from an earlier run under "VehicleColor". With
// none picked the vehicle keeps its own colours.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/color.h"

namespace eng {
class MeshRenderer;
class PrefsStore;
}  // namespace eng

// The colour the vehicles wear: the one picked in this run, else the one
// kept from an earlier run; none when nothing was picked.
std::optional<eng::Color> PickedVehicleColor(const eng::PrefsStore& prefs);

class Temporary_Change_Color : public eng::Component {
 public:
  std::vector<eng::Ref<eng::MeshRenderer>> renderer_;
  // Not empty: only materials whose name holds "_body" are painted.
  std::string Extra_Mat_Name;

 protected:
  void start() override;
};
