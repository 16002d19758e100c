// The hunter's visible body: the first-person arms (shown in first person),
// the body that only casts a shadow in first person and is seen in third
// person, and the third-person weapon model (also the shell and tracer
// origin in third person).
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/render/mesh_renderer.h"

namespace kit {

class FpsBody : public eng::Component {
 public:
  eng::Ref<eng::MeshRenderer> armsMesh;
  eng::Ref<eng::MeshRenderer> bodyShadowMesh;
  eng::Ref<eng::MeshRenderer> tpWeaponMesh;
  eng::Ref<eng::GameObject> tpWeaponModel;  // shell and tracer origin in third person
  double modeSwitchTime = -16.0;            // stamped by the camera on a mode change
  bool thirdPersonShown = false;

  // First person: arms shown, body and third-person weapon cast shadows only.
  void show_first_person();
  // Third person: arms hidden, body and third-person weapon drawn.
  void show_third_person();
};

}  // namespace kit
