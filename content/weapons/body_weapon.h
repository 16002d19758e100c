// The weapon the hunter's body carries, seen in third person and in his
// shadow: the model of the one in his hands, changed as he switches.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace eng {
class MeshRenderer;
}
namespace kit {
class FpsWeaponSwitcher;
}

namespace content::weapons {

class BodyWeapon : public eng::Component {
 public:
  eng::Ref<kit::FpsWeaponSwitcher> switcher;
  eng::Ref<eng::MeshRenderer> shown;  // the body's weapon model
  // The first-person model of each slot, in slot order.
  std::vector<eng::Ref<eng::MeshRenderer>> models;

 protected:
  void late_update() override;

 private:
  int shownSlot_ = -2;
};

}  // namespace content::weapons
