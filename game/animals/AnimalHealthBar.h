// The health bar above a kit animal: a small world-space canvas that keeps
// facing the camera, a dark back (child 0) and the fill (child 1) whose
// horizontal scale Animal sets to the share of life left, shrinking toward
// its left end.
//
//   AnimalHealthBar::Add(root, /*height=*/size.y + 0.4f, /*width=*/0.9f);
#pragma once

#include "engine/core/component.h"

namespace eng {
class GameObject;
}

namespace AnimalHealthBar {

// Adds the bar as a direct child of `animal` tagged "HealthBar", `height`
// metres above the animal's feet and `width` metres wide. Returns the bar.
eng::GameObject& Add(eng::GameObject& animal, float height, float width = 1.0f);

}  // namespace AnimalHealthBar

// Turns its object to face the same way as the main camera every frame
// after the camera moved, so a flat sign reads square-on.
class FaceCamera : public eng::Component {
 protected:
  void late_update() override;
};
