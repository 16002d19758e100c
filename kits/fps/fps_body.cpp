/*
 * Switches the body's renderers between the two views. Each mesh reference is optional and tested
 * on its own, so a rig lacking one still switches the rest.
 */
#include "kits/fps/fps_body.h"

namespace kit {

void FpsBody::show_first_person() {
  if (armsMesh) armsMesh->set_enabled(true);
  if (bodyShadowMesh) bodyShadowMesh->shadows = eng::ShadowMode::ShadowsOnly;
  if (tpWeaponMesh) tpWeaponMesh->shadows = eng::ShadowMode::ShadowsOnly;
  thirdPersonShown = false;
}

void FpsBody::show_third_person() {
  if (armsMesh) armsMesh->set_enabled(false);
  if (bodyShadowMesh) bodyShadowMesh->shadows = eng::ShadowMode::On;
  if (tpWeaponMesh) tpWeaponMesh->shadows = eng::ShadowMode::On;
  thirdPersonShown = true;
}

}  // namespace kit
