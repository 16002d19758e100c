/*
 * Builds the rig's object tree from the root down and returns plain pointers to its parts. The
 * player and the look object are siblings under the root, so the look object does not inherit the
 * player's movement from the hierarchy. The camera and the weapon pivot both hang from the look
 * object and therefore turn together. Components are added in an order that lets later ones be
 * wired to earlier ones, as the look is to the input.
 */
#include "kits/fps/fps_rig.h"

#include "engine/anim/animation.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "kits/fps/fps_body.h"
#include "kits/fps/fps_clips.h"
#include "kits/fps/fps_gun_sway.h"
#include "kits/fps/fps_input.h"
#include "kits/fps/fps_look.h"
#include "kits/fps/fps_movement.h"
#include "kits/fps/fps_sights.h"
#include "kits/fps/fps_weapon_effects.h"
#include "kits/fps/fps_weapon_switcher.h"
#include "kits/fps/tarn_object_pool.h"
#include "kits/player/first_person_player.h"

namespace kit {

FpsRig build_fps_rig(eng::Scene& scene, eng::GameObject* parent, const std::string& main_name) {
  FpsRig rig;
  rig.main = &scene.create(main_name, parent);

  // The player first: its input is then read before anything else of the rig.
  rig.player = &scene.create("FPS Player", rig.main);
  rig.player->set_tag("Player");
  auto& input = rig.player->add_component<FpsInput>();
  rig.player->add_component<eng::CharacterController>();
  // Kinematic, so physics forces do not push the body while the character controller sits on the
  // same object.
  rig.player->add_component<eng::Rigidbody>().set_is_kinematic(true);
  auto& movement = rig.player->add_component<FpsMovement>();
  rig.player->add_component<FpsBody>();
  rig.player->add_component<eng::AudioSource>();  // steps, pain, death

  rig.look = &scene.create("FPS Look", rig.main);
  // A sibling gets no offset from the player, so the eye height is added by hand: a player at (2,
  // 0, 5) with a height of 1.6 puts the look object at (2, 1.6, 5).
  rig.look->transform().set_position(rig.player->transform().position() +
                                     glm::vec3(0.0f, movement.standingCamHeight, 0.0f));
  auto& look = rig.look->add_component<FpsLook>();
  look.input = &input;

  rig.camera = &scene.create("Main Camera", rig.look);
  rig.camera->set_tag("MainCamera");
  auto& eye = rig.camera->add_component<eng::Camera>();
  eye.field_of_view = 60.0f;
  eye.near_clip = 0.05f;
  auto& camera_clips = rig.camera->add_component<eng::Animation>();
  camera_clips.play_automatically = false;
  add_camera_clips(camera_clips);
  rig.camera->add_component<eng::AudioListener>();

  rig.pivot = &scene.create("Weapon Pivot", rig.look);
  rig.pivot->add_component<FpsWeaponPivot>();
  rig.pivot->add_component<FpsSights>();
  auto& sprint_clips = rig.pivot->add_component<eng::Animation>();  // the rig's own
  sprint_clips.play_automatically = false;
  add_sprint_clips(sprint_clips);
  rig.weapons = &scene.create("Weapons", rig.pivot);
  rig.weapons->add_component<FpsWeaponSwitcher>();
  rig.weapons->add_component<FpsGunSway>();
  // The order counts: a plain get_component lookup, as the switcher does for its switch sound,
  // takes the first source.
  for (int i = 0; i < 3; ++i)
    rig.weapons->add_component<eng::AudioSource>();  // fire, other, second auto-fire

  rig.pool = &scene.create("Object Pool", rig.main);
  rig.pool->add_component<TarnObjectPool>();
  rig.effects = &scene.create("Weapon Effects", rig.main);
  rig.effects->add_component<FpsWeaponEffects>();

  // FpsSights and FpsWeaponSwitcher search for this component in their start(), climbing to the
  // rig's root and looking down from there, so it must be on the player before they run.
  rig.fps = &rig.player->add_component<FirstPersonPlayer>();
  return rig;
}

}  // namespace kit
