/*
 * Builds the kill-shot camera rig and wires it to weapons, animals and screens that already stand
 * in the scene. A director object holds the Gun, its time manager, its voice and the bullet
 * detector, while a follow camera with its own scripts hangs under the player's camera. The Gun
 * gets pointers to all the pieces it hides, shows or launches, and the sniper weapons get a
 * pointer back to the Gun.
 */
#include "content/scenes/bullet_camera.h"

#include "content/audio/sounds.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/math/math.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/shapes.h"
#include "engine/ui/canvas.h"
#include "game/weapons/Gun.h"
#include "game/weapons/TimeManager.h"
#include "game/weapons/WeaponBehavior.h"
#include "game/weapons/bulletDetector.h"
#include "game/weapons/ref_smoothfollow.h"
#include "kits/actioncam/action_camera.h"
#include "kits/actioncam/hit_receiver.h"
#include "kits/actioncam/smooth_follow.h"

namespace content {

namespace {

using eng::GameObject;

// Meshes stand along +Y; the bullet flies along +Z.
GameObject& Part(eng::Scene& s, GameObject& parent, const char* name, eng::MeshData mesh,
                 eng::Color color, glm::vec3 at, float gloss) {
  auto& o = s.create(name, &parent);
  o.transform().set_local_pose(at, eng::quat_from_euler({90.0f, 0.0f, 0.0f}));
  auto material = eng::Material::create(name, color);
  material->set_float("_Glossiness", gloss);
  o.add_component<eng::MeshRenderer>(eng::Mesh::create(std::move(mesh)), material);
  return o;
}

// A round a little larger than life, so that it reads from just behind.
GameObject& MakeBulletTemplate(eng::Scene& s) {
  auto& shelf = s.create("BulletTemplates");
  // The template hangs under an inactive parent, so it is neither drawn nor flown here, while its
  // own active flag stays set.
  shelf.set_active(false);
  auto& bullet = s.create("GoldenBullet", &shelf);
  // Children 0 and 1 go once it flies: the case and the powder's glow.
  const float r = 0.008f;
  // Creation order gives the child indexes: the case must come first and the glow second, or the
  // wrong parts would go at launch.
  Part(s, bullet, "Case", eng::shapes::cylinder(r * 1.15f, 0.05f, 20), {0.86f, 0.68f, 0.3f, 1.0f},
       {0.0f, 0.0f, -0.05f}, 0.8f);
  auto& glow = s.create("Glow", &bullet);
  glow.transform().set_local_position({0.0f, 0.0f, -0.055f});
  glow.add_component<eng::MeshRenderer>(
      eng::Mesh::create(eng::shapes::sphere(0.02f, 12)),
      eng::Material::create("PowderGlow", {1.0f, 0.6f, 0.2f, 0.8f}, eng::Shading::Additive));
  // The slug: a copper body with a pointed nose.
  eng::MeshData slug = eng::shapes::cylinder(r, 0.03f, 20);
  // The nose is joined on before Part turns the mesh, so its offset is along +Y here and ends up
  // pointing forward along +Z.
  eng::shapes::append(slug, eng::shapes::cone(r, 0.03f, 20), {0.0f, 0.03f, 0.0f});
  Part(s, bullet, "Slug", std::move(slug), {0.9f, 0.55f, 0.25f, 1.0f}, {0.0f, 0.0f, 0.0f}, 0.9f);
  s.create("Trail", &bullet).add_component<kit::BulletTrail>();
  auto& flight = bullet.add_component<GunBullet>();
  flight.muzzleVelocity = 900.0f;
  // At a steady 900 m/s the bullet covers 900 * 0.75 = 675 m before it expires. Change the speed
  // and the lifetime together to keep that reach.
  flight.lifetime = 0.75f;  // just past the rifle's 600 m
  bullet.add_component<ref_smoothfollow>();
  return bullet;
}

}  // namespace

// The path must match the rig's child names exactly. If it finds nothing, AddBulletCamera gets
// null weapons and links neither their muzzle flashes nor their snipers.
GameObject* FindWeaponHolder(GameObject& fpsMain) {
  return fpsMain.find_child("FPS Look/Weapon Pivot/Weapons");
}

// Call this after the weapons, the HUD canvases and the animal templates exist. Smoke, muzzle
// flashes, receivers and snipers are collected once, here, so anything added later is left out.
Gun& AddBulletCamera(eng::Scene& s, const BulletCameraSetup& setup) {
  auto& director = s.create("BulletCamera");
  auto& voice = director.add_component<eng::AudioSource>();
  voice.spatial_blend = 0.0f;
  auto& time = director.add_component<TimeManager>();
  auto& gun = director.add_component<Gun>();

  // The follow camera waits behind the player's camera, where each flight
  // leaves it; it draws the world as the main camera while it is on.
  auto& follower = s.create("FollowCamera", setup.normalCamera);
  follower.set_tag("MainCamera");
  follower.transform().set_local_pose({-1.0f, 0.0f, -1.0f},
                                      eng::angle_axis(90.0f, {0.0f, 1.0f, 0.0f}));
  auto& cam = follower.add_component<eng::Camera>();
  cam.field_of_view = 45.0f;
  // The bullet is under 2 cm thick and seen from close behind, so the near plane has to be very
  // short or it would be cut away.
  cam.near_clip = 0.01f;
  cam.far_clip = 900.0f;
  cam.set_enabled(false);
  follower.add_component<kit::SmoothFollow>().set_enabled(false);
  auto& action = follower.add_component<kit::ActionCamera>();

  auto& detector = director.add_component<bulletDetector>();
  detector.time = &time;
  detector.actionCamera = &action;

  gun.bulletTemplate = &MakeBulletTemplate(s);
  gun.NormalCamera =
      setup.normalCamera ? setup.normalCamera->get_component<eng::Camera>() : nullptr;
  gun.followCam = &cam;
  gun.FPS_player = setup.fpsPlayer;
  gun.weaponobject = setup.weapons;
  gun.time = &time;
  for (GameObject* o : setup.hud) {
    if (!o) continue;
    if (auto* canvas = o->get_component<eng::ui::Canvas>())
      gun.hudCanvases.emplace_back(canvas);
    else
      eng::log::warn("bullet camera: '{}' is no canvas; it stays on during the flight", o->name());
  }
  gun.fire = audio::gunshot(audio::WeaponClass::Sniper);
  gun.hit = audio::sound(audio::Sound::Land);

  // The rig's shared smoke and every muzzle flash.
  for (const auto& o : s.objects())
    if (o->name() == "Weapon Smoke" ||
        (o->name() == "MuzzleFlash" && setup.weapons && o->is_child_of(*setup.weapons)))
      gun.muzzleEffects.emplace_back(o.get());
  // The check keeps a template that already carries a receiver from getting a second one.
  if (setup.animalTemplates)
    for (GameObject* t : setup.animalTemplates->children())
      if (!t->get_component<kit::BulletHitReceiver>()) t->add_component<kit::BulletHitReceiver>();
  if (setup.weapons)
    for (WeaponBehavior* w : setup.weapons->get_components_in_children<WeaponBehavior>(true))
      if (w->isSniper) w->Goldenbulletscript = &gun;
  return gun;
}

}  // namespace content
