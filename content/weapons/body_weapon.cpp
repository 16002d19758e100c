#include "content/weapons/body_weapon.h"

#include "engine/core/game_object.h"
#include "engine/render/mesh_renderer.h"
#include "kits/fps/fps_weapon_switcher.h"

namespace content::weapons {

void BodyWeapon::late_update() {
  if (!switcher || !shown) return;
  const int slot = switcher->currentWeapon;
  if (slot == shownSlot_) return;
  shownSlot_ = slot;
  // Between weapons (and before the first draw) the body keeps the last.
  if (slot < 0 || static_cast<size_t>(slot) >= models.size() || !models[slot]) return;
  const eng::MeshRenderer& model = *models[slot];
  shown->mesh = model.mesh;
  shown->set_shared_materials(model.shared_materials());
}

}  // namespace content::weapons
