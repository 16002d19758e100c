/*
 * Passes world rotations from two reference wheels to two lists of tyres, leaving positions alone;
 * a missing reference or an empty entry is skipped.
 */
#include "game/vehicles/Tyre_RelateMove.h"

#include "engine/core/transform.h"
#include "engine/math/math.h"

void Tyre_RelateMove::fixed_update() {
  auto copy = [](const eng::Ref<eng::GameObject>& from,
                 const std::vector<eng::Ref<eng::GameObject>>& to) {
    if (!from) return;
    const eng::Quat r = from->transform().rotation();
    for (const auto& t : to)
      if (t) t->transform().set_rotation(r);
  };
  copy(Rotation_tyre_F, FrontTyres);
  copy(Rotation_tyre_R, BackTyres);
}
