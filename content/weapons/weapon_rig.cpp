/*
 * Arms a first-person rig from a weapon table. arm_rig first registers shells, arrows and grenades
 * with the object pool, because the weapons store the resulting indexes, then builds an object for
 * each record with its behaviour, model and clips, plus flash, light and shell port for firearms.
 * A record's place in the table is its slot, shared by weaponNumber, armed.weapons and the
 * switcher's firstWeapon. Materials and smoke systems are shared by the weapons. A rig without a
 * pool, switcher or HUD still gets its weapons.
 */
#include "content/weapons/weapon_rig.h"

#include <algorithm>
#include <memory>

#include "content/art/props.h"
#include "content/audio/sounds.h"
#include "engine/anim/animation.h"
#include "engine/anim/animation_clip.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particles.h"
#include "engine/render/shapes.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/weapons/WeaponBehavior.h"
#include "kits/fps/ammo_text.h"
#include "kits/fps/fps_weapon_switcher.h"
#include "kits/fps/pooled_objects.h"
#include "kits/fps/tarn_object_pool.h"

namespace content::weapons {

namespace {

using eng::GameObject;

// Where each kind of model sits in the view (holder space) and how big.
struct Hold {
  glm::vec3 position;
  float scale;
  glm::vec3 angles{0.0f};  // blades are held raised, the bow upright and a little in
};

// Entries that give no angles keep the field's zero default and are held unrotated. Models without
// a case of their own share the last pose.
Hold hold_for(art::WeaponModel m) {
  switch (m) {
    case art::WeaponModel::Pistol:
      return {{0.14f, -0.17f, 0.38f}, 0.85f};
    case art::WeaponModel::Knife:
      return {{0.18f, -0.2f, 0.35f}, 0.9f, {-35.0f, -10.0f, 0.0f}};
    case art::WeaponModel::Katana:
      return {{0.22f, -0.24f, 0.3f}, 0.8f, {-50.0f, -15.0f, 0.0f}};
    case art::WeaponModel::Bow:
      return {{0.03f, -0.1f, 0.5f}, 0.55f, {0.0f, 0.0f, -12.0f}};
    case art::WeaponModel::Grenade:
      return {{0.18f, -0.18f, 0.35f}, 1.0f};
    default:
      return {{0.16f, -0.2f, 0.5f}, 0.7f};
  }
}

GameObject& pool_template(eng::Scene& s, const char* name, eng::MeshData mesh,
                          const std::shared_ptr<eng::Material>& material, glm::vec3 box,
                          float mass) {
  auto& o = s.create(name);
  o.add_component<eng::MeshRenderer>(eng::Mesh::create(std::move(mesh)), material);
  o.add_component<eng::BoxCollider>().set_size(box);
  o.add_component<eng::Rigidbody>().set_mass(mass);
  return o;
}

// A clip moving the model from its rest place through `keys` (time, offset
// from rest) and back; played once.
std::shared_ptr<eng::AnimationClip> move_clip(const char* name, glm::vec3 rest,
                                              std::vector<std::pair<float, glm::vec3>> keys) {
  auto clip = std::make_shared<eng::AnimationClip>(name);
  clip->wrap_mode = eng::WrapMode::Once;
  const eng::ClipChannel channels[] = {eng::ClipChannel::LocalPositionX,
                                       eng::ClipChannel::LocalPositionY,
                                       eng::ClipChannel::LocalPositionZ};
  for (int axis = 0; axis < 3; ++axis) {
    eng::AnimationCurve curve;
    // Keys hold absolute local positions, not offsets, so the rest place is baked in: rest z 0.5
    // with offset -0.028 is stored as 0.472. Moving a model's rest place means building its clips
    // again.
    for (const auto& [t, offset] : keys) curve.add_key(t, rest[axis] + offset[axis]);
    // The empty path addresses the object that carries the Animation, here the model itself.
    clip->add_curve("", channels[axis], std::move(curve));
  }
  return clip;
}

// The model's clips (the weapon plays them by these names): the kick of a
// shot, the dip of a reload, the raise of a draw, a bow's pull, a blade's
// swings.
void add_weapon_clips(eng::Animation& anim, const WeaponBehavior& w, glm::vec3 rest) {
  anim.wrap_mode = eng::WrapMode::Once;
  // Blades and weapons fired on release get no kick but still have a "Fire" clip, which simply
  // holds them at rest. For the others a kickUp of 2 gives 0.028 back and 0.0084 up.
  const float kick = w.meleeWeapon() || w.fireOnRelease ? 0.0f : 0.02f + 0.004f * w.kickUp;
  anim.add_clip(
      move_clip("Fire", rest, {{0.0f, {}}, {0.03f, {0.0f, kick * 0.3f, -kick}}, {0.14f, {}}}),
      "Fire");
  // Multiplying by the play speed cancels it out, so a clip played at that speed lasts nine tenths
  // of reloadTime: 2 s at speed 1.5 makes a 2.7 s clip that is over in 1.8 s.
  const float reload =
      0.9f * w.reloadTime * (w.magazineWeapon() ? w.reloadAnimSpeed : w.shellRldAnimSpeed);
  anim.add_clip(move_clip("Reload", rest,
                          {{0.0f, {}},
                           {reload * 0.2f, {-0.03f, -0.12f, 0.0f}},
                           {reload * 0.75f, {-0.03f, -0.12f, 0.0f}},
                           {reload, {}}}),
                "Reload");
  // Moves nothing; playing it puts the model back at rest after another clip has left it
  // elsewhere.
  anim.add_clip(move_clip("Neutral", rest, {{0.0f, {}}, {0.1f, {}}}), "Neutral");
  anim.add_clip(move_clip("Ready", rest, {{0.0f, {0.0f, -0.25f, -0.05f}}, {w.readyTime, {}}}),
                "Ready");
  // Unlike the other clips this one ends away from rest, so the weapon stays drawn back while
  // held. "Fire" then starts from the rest place, which lets it go.
  if (w.fireOnRelease)
    anim.add_clip(move_clip("Pull", rest, {{0.0f, {}}, {w.maxHoldTime, {0.0f, 0.0f, -0.09f}}}),
                  "Pull");
  if (w.meleeWeapon()) {
    // Twice the delay puts the moment of the hit halfway through the swing, within the forward
    // stroke that runs from 0.4 to 0.7. A delay of 0.25 gives a 0.5 s swing with its stroke from
    // 0.2 to 0.35. Delays under 0.1 get the 0.2 s minimum, so the move can still be seen.
    const float swing = std::max(w.meleeSwingDelay * 2.0f, 0.2f);
    anim.add_clip(move_clip("MeleeSwingLeft", rest,
                            {{0.0f, {}},
                             {swing * 0.4f, {0.12f, 0.05f, -0.05f}},
                             {swing * 0.7f, {-0.2f, -0.05f, 0.12f}},
                             {swing, {}}}),
                  "MeleeSwingLeft");
    anim.add_clip(move_clip("MeleeSwingRight", rest,
                            {{0.0f, {}},
                             {swing * 0.4f, {-0.1f, 0.08f, -0.05f}},
                             {swing * 0.7f, {0.15f, -0.08f, 0.12f}},
                             {swing, {}}}),
                  "MeleeSwingRight");
  }
}

GameObject& ammo_hud(GameObject& canvas) {
  auto& s = canvas.scene();
  // Shadow and counter each carry their own AmmoText, so both must be kept up to date for the two
  // to match.
  auto label = [&](GameObject& o, eng::Color color) {
    auto& t = o.add_component<eng::ui::Text>();
    t.font_size = 34;
    t.alignment = eng::ui::TextAnchor::MiddleRight;
    t.color = color;
    t.raycast_target = false;
    o.add_component<kit::AmmoText>();
  };
  auto& hud = s.create("AmmoHUD", &canvas);
  auto& rt = hud.add_component<eng::ui::RectTransform>();
  rt.anchor_min = rt.anchor_max = rt.pivot = {1.0f, 0.0f};
  rt.anchored_position = {-40.0f, 300.0f};
  rt.size_delta = {260.0f, 50.0f};
  // The shadow is the HUD object itself and the counter its child, so the
  // counter is drawn over it.
  label(hud, eng::Color{0.0f, 0.0f, 0.0f, 0.6f});
  auto& counter = s.create("Counter", &hud);
  auto& crt = counter.add_component<eng::ui::RectTransform>();
  crt.anchor_min = {0, 0};
  crt.anchor_max = {1, 1};
  // Up and to the left by 2, which leaves the shadow showing below and to the right.
  crt.anchored_position = {-2.0f, 2.0f};
  crt.size_delta = {0.0f, 0.0f};
  label(counter, eng::Color::white);
  return hud;
}

}  // namespace

WeaponBehavior* ArmedRig::find(std::string_view name) const {
  // The first match wins when names repeat; null means that no weapon has the name.
  for (WeaponBehavior* w : weapons)
    if (w && w->weaponName == name) return w;
  return nullptr;
}

ArmedRig arm_rig(const kit::FpsRig& rig, const LoadResult& table, GameObject* hud,
                 const ArmOptions& options) {
  ArmedRig armed;
  // Without a weapon holder or a camera nothing is created, and the caller gets a rig with no
  // weapons.
  if (!rig.weapons || !rig.camera) return armed;
  eng::Scene& s = rig.weapons->scene();
  auto* pool = rig.pool ? rig.pool->get_component<kit::TarnObjectPool>() : nullptr;
  auto* switcher = rig.weapons->get_component<kit::FpsWeaponSwitcher>();
  auto* eye = rig.camera->get_component<eng::Camera>();

  // Pooled things the weapons throw out.
  auto brass = eng::Material::create("Brass", eng::Color{0.85f, 0.65f, 0.25f, 1.0f});
  auto wood = eng::Material::create("Arrow", eng::Color{0.6f, 0.48f, 0.3f, 1.0f});
  auto held = eng::Material::create("Held", eng::Color::white);
  // Without a pool the three indexes keep their defaults; further down, 0 is read as "no such
  // pool".
  if (pool) {
    auto& shell = pool_template(s, "Shell", eng::shapes::cylinder(0.006f, 0.03f, 6), brass,
                                {0.012f, 0.03f, 0.012f}, 0.02f);
    shell.add_component<kit::ShellEjection>().landSound = audio::sound(audio::Sound::DryClick);
    armed.shell_pool = pool->Register(shell, options.shells);

    eng::MeshData shaft = eng::shapes::box({0.008f, 0.008f, 0.7f});
    auto& arrow = pool_template(s, "Arrow", std::move(shaft), wood, {0.02f, 0.02f, 0.7f}, 0.05f);
    auto& a = arrow.add_component<kit::ArrowObject>();
    a.hitSound = audio::sound(audio::Sound::KnifeSwing);
    armed.arrow_pool = pool->Register(arrow, options.arrows);

    auto& grenade = pool_template(s, "Grenade", art::make_weapon(art::WeaponModel::Grenade, 5),
                                  held, {0.07f, 0.08f, 0.07f}, 0.4f);
    grenade.add_component<kit::GrenadeObject>().explosionSound =
        audio::gunshot(audio::WeaponClass::Shotgun);
    armed.grenade_pool = pool->Register(grenade, options.grenades);
  }

  // One smoke system serves every muzzle; it is placed before each puff. A
  // hot barrel breathes out its own fainter wisp (a child, so whatever
  // clears the weapon smoke clears both).
  auto& smoke_object = s.create("Weapon Smoke");
  auto& smoke = eng::add_particles(smoke_object, eng::ParticlePreset::MuzzleSmoke);
  auto& barrel_smoke =
      eng::add_particles(s.create("Barrel Smoke", &smoke_object), eng::ParticlePreset::BarrelSmoke);
  // Its own fixed seed: a second system must not take a draw from the
  // game's random source, or every hunt would play out differently.
  barrel_smoke.seed = 0xba5e1;
  auto flash_material = eng::preset_material(eng::ParticlePreset::MuzzleFlash);

  for (const WeaponRecord& record : table.weapons) {
    auto& object = s.create(record.name, rig.weapons);
    auto& w = object.add_component<WeaponBehavior>();
    // Comes before the rest because the clips and the firearm test read the values it sets, and
    // the lines below may replace some of them.
    record.apply(w);
    w.weaponNumber = static_cast<int>(armed.weapons.size());  // the slot is the order
    w.FPScamera = eye;
    w.bulletMask = eng::kAllLayers;

    const Hold hold = hold_for(record.model);
    // A child of the weapon's object, so the clips move only the model and not the weapon.
    auto& model = s.create("Model", &object);
    model.transform().set_local_position(hold.position);
    model.transform().set_local_scale(glm::vec3(hold.scale));
    model.transform().set_local_euler_angles(hold.angles);
    eng::MeshData mesh = art::make_weapon(record.model, 3 + w.weaponNumber);
    // Middle of the height at the front end, in the model's own units. It has to be worked out
    // before the mesh is moved away below.
    const glm::vec3 muzzle{0.0f, (mesh.bounds_min().y + mesh.bounds_max().y) * 0.5f,
                           mesh.bounds_max().z};
    model.add_component<eng::MeshRenderer>(eng::Mesh::create(std::move(mesh)), held);
    // The model's clip player: its clips come with authored animations; the
    // weapon also shrinks a model that has one out of a third-person view.
    auto& clips = model.add_component<eng::Animation>();
    // The weapon starts clips by name; none may run by itself.
    clips.play_automatically = false;
    add_weapon_clips(clips, w, hold.position);
    w.weaponMesh = &model;

    const bool firearm = !w.meleeWeapon() && !w.fireOnRelease && !w.unarmed;
    if (firearm) {
      // Hangs on the model, so flash and light follow its kick and share its scale.
      auto& flash = s.create("MuzzleFlash", &model);
      flash.transform().set_local_position(muzzle + glm::vec3(0.0f, 0.0f, 0.02f));
      flash.transform().set_local_euler_angles({-90.0f, 0.0f, 0.0f});  // the quad faces the eye
      flash.add_component<eng::MeshRenderer>(eng::Mesh::create(eng::shapes::plane({0.16f, 0.16f})),
                                             flash_material);
      w.muzzleFlash = &flash;
      auto& light = s.create("MuzzleLight", &flash);
      auto& l = light.add_component<eng::Light>(eng::LightType::Point);
      l.color = eng::Color{1.0f, 0.8f, 0.5f, 1.0f};
      l.range = 6.0f;
      w.muzzleLightObj = &light;
      w.muzzleSmokeParticles = &smoke;
      w.barrelSmokeParticles = &barrel_smoke;
      auto& eject = s.create("ShellEject", &model);
      eject.transform().set_local_position({0.03f, 0.06f, 0.05f});
      w.shellEjectPosition = &eject;
      w.shellRBPoolIndex = armed.shell_pool;
      if (!armed.shell_pool) w.spawnShell = false;
      // Smoke and tracers start at the muzzle as the eye sees it.
      const glm::vec3 tip = hold.position + muzzle * hold.scale;
      w.smokeForward = 0.15f;
      // smokeForward comes off z so that the offset and the forward push together reach the tip:
      // 0.92 is stored as 0.77, and 0.15 makes up the rest.
      w.muzzleSmokeOffset = w.barrelSmokeOffset = {tip.x, tip.y, tip.z - w.smokeForward};
      w.tracerOffset = {tip.x, tip.y, tip.z - w.smokeForward};
    } else {
      w.spawnShell = false;
    }
    if (record.model == art::WeaponModel::Bow) w.projectilePoolIndex = armed.arrow_pool;
    if (record.model == art::WeaponModel::Grenade) w.projectilePoolIndex = armed.grenade_pool;
    // Only a warning: the weapon is still added, so slot numbers keep matching the table.
    if (w.fireOnRelease && w.projectilePoolIndex == 0)
      eng::log::warn("weapons: {} throws from a pool this rig lacks; it will not fire",
                     record.name);
    // Pushed last, since weaponNumber was taken from the size before this weapon joined. The
    // pointers do not own the weapons; the scene does.
    armed.weapons.push_back(&w);
  }

  if (switcher) {
    switcher->firstWeapon = 0;
    // Slot 0 stands when no name matches. With repeated names the last one wins here, whereas
    // ArmedRig::find returns the first.
    for (size_t i = 0; i < armed.weapons.size(); ++i)
      if (armed.weapons[i]->weaponName == options.first_weapon)
        switcher->firstWeapon = static_cast<int>(i);
    if (hud) switcher->ammoGuiObjInstance = &ammo_hud(*hud);
  }
  return armed;
}

}  // namespace content::weapons
