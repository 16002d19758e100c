// The ammo HUD: "bullets in the magazine / spare" (or just the spare count
// without a magazine) on the Text of its object; blank while the hunter
// holds no weapon or empty hands. The switcher's ammo HUD
// object has one, and a second one (its shadow) on a child; the weapon
// feeds both alike.
#pragma once

#include <glm/glm.hpp>
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace eng::ui {
class Text;
}

namespace kit {

class FirstPersonPlayer;

class AmmoText : public eng::Component {
 public:
  // Shown counts.
  int bulletsLeft = 0;
  int ammo = 0;
  bool showMags = true;  // show the magazine count
  // Offsets of the text from its place (canvas units); the configured ones
  // are kept in *Amt and restored by the weapon.
  float horizontalOffset = 0.0f, verticalOffset = 0.0f;
  float horizontalOffsetAmt = 0.0f, verticalOffsetAmt = 0.0f;

  // The string shown for the current counts.
  std::string text() const;

 protected:
  void awake() override;
  void late_update() override;

 private:
  eng::Ref<eng::ui::Text> label_;
  eng::Ref<FirstPersonPlayer> player_;
  glm::vec2 base_{0.0f};
  bool have_base_ = false;
};

}  // namespace kit
