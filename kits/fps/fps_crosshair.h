// The aiming crosshair of the first-person rig: four bars around a gap that
// opens while moving and closes while crouched, hidden while aiming down
// the sights (unless the weapon shows one zoomed), sprinting, switching or
// without a weapon; and a hit marker shown for a moment after the player's
// last hit.
//
//   Crosshair            FpsCrosshair (a UI object centred on the screen)
//     Top/Bottom/Left/Right   bars (RectTransforms), moved out by the gap
//     Dot
//     Hit Marker             shown for `hitMarkerTime` after a hit
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

namespace kit {

class FirstPersonPlayer;

class FpsCrosshair : public eng::Component {
 public:
  float restGap = 10.0f;  // canvas units from the centre to each bar
  float moveGap = 22.0f;  // while walking
  float sprintGap = 34.0f;
  float crouchGap = 7.0f;
  float gapSpeed = 12.0f;  // per second
  float hitMarkerTime = 0.2f;

  eng::Ref<eng::GameObject> top, bottom, left, right, dot, hitMarker;
  eng::Ref<FirstPersonPlayer> player;  // the scene's when none is set

  float gap() const { return gap_; }
  bool shown() const { return shown_; }

  // Builds the crosshair under `parent` (a UI object), centred.
  static FpsCrosshair& create(eng::GameObject& parent, const std::string& name = "Crosshair");

 protected:
  void update() override;

 private:
  void show(bool on);
  float gap_ = 10.0f;
  bool shown_ = true;
};

}  // namespace kit
