#include "content/scenes/gameplay.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "content/art/animals.h"
#include "content/art/hunter.h"
#include "content/art/props.h"
#include "content/art/puppet.h"
#include "content/vehicles/skins.h"
#include "content/audio/animal_sounds.h"
#include "content/audio/sounds.h"
#include "content/levels/level_table.h"
#include "content/levels/start_ground.h"
#include "content/maps/savanna.h"
#include "content/scenes/bullet_camera.h"
#include "content/scenes/driver_seat.h"
#include "content/scenes/driving_build.h"
#include "content/scenes/fade.h"
#include "content/scenes/opening_sequences.h"
#include "content/scenes/route_hud.h"
#include "content/scenes/screen_pictures.h"
#include "content/scenes/screen_ui.h"
#include "content/scenes/vehicle_build.h"
#include "content/scenes/weapon_selection.h"
#include "content/weapons/body_weapon.h"
#include "content/weapons/weapon_rig.h"
#include "content/weapons/weapon_table.h"
#include "engine/anim/animation.h"
#include "engine/anim/animation_clip.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/navigation.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/prefs/prefs_store.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particles.h"
#include "engine/render/shapes.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/style.h"
#include "engine/ui/text.h"
#include "game/animals/Animal.h"
#include "game/animals/AnimalHealthBar.h"
#include "game/animals/AnimalNavigator.h"
#include "game/animals/AnimalSoundManager.h"
#include "game/animals/AnimalSpawnTransformPoint.h"
#include "game/animals/Damageable.h"
#include "game/animals/FPS_Player_Health.h"
#include "game/animals/NavMeshTargetPointHandler.h"
#include "game/animals/PlayerHealthManager.h"
#include "game/common/AnimalKinds.h"
#include "game/flow/GameController.h"
#include "game/flow/PrefsKeys.h"
#include "game/flow/QuestManager.h"
#include "game/flow/SafariController.h"
#include "game/flow/Timer.h"
#include "game/presentation/LocalizationManager.h"
#include "game/presentation/LocalizedText.h"
#include "game/presentation/ScreenResolutionHandler.h"
#include "game/presentation/TextEffects.h"
#include "game/vehicles/ChangeSkin.h"
#include "game/vehicles/CharacterSwitcher.h"
#include "game/vehicles/GUIController.h"
#include "game/vehicles/Map.h"
#include "game/vehicles/Temporary_Change_Color.h"
#include "game/vehicles/VehicleEnterExit.h"
#include "game/weapons/CameraControl.h"
#include "game/weapons/WeaponBehavior.h"
#include "kits/animal/animal_navigator.h"
#include "kits/fps/fps_body.h"
#include "kits/fps/fps_crosshair.h"
#include "kits/fps/fps_input.h"
#include "kits/fps/fps_movement.h"
#include "kits/fps/fps_rig.h"
#include "kits/fps/fps_weapon_switcher.h"
#include "kits/fps/pooled_objects.h"
#include "kits/fps/tarn_object_pool.h"
#include "kits/minimap/minimap.h"
#include "kits/player/first_person_player.h"
#include "kits/player/player_input.h"
#include "kits/player/third_person_character.h"
#include "kits/player/touch_controls.h"
#include "kits/vehicle/vehicle_pedals.h"

namespace content {
namespace {

using eng::Color;
using eng::GameObject;
namespace ui = eng::ui;

// --- Interface building blocks, laid out for 1280x720 and scaled ------------

// The minimap's size and place from the top-right corner: under the row of
// weapon buttons along the top, left of the switch button, above the ammo
// counter.
constexpr float kMapSize = 170.0f;
constexpr glm::vec2 kMapAt{-150.0f, -110.0f};

GameObject& MakeCanvas(eng::Scene& s, const char* name, int order) {
  auto& o = s.create(name);
  o.add_component<ui::Canvas>().sort_order = order;
  auto& scaler = o.add_component<ui::CanvasScaler>();
  // Width-matched on 3:2 and narrower; wider, the ScreenResolutionHandler
  // fits it to the height.
  scaler.reference_resolution = {1280.0f, 720.0f};
  scaler.match_width_or_height = 0.0f;
  return o;
}

// The screens' shared builders, under the names this file uses.
GameObject& Box(GameObject& parent, const std::string& name, glm::vec2 anchor, glm::vec2 pos,
                glm::vec2 size) {
  return screens::box(parent, name, anchor, pos, size);
}

GameObject& Fill(GameObject& parent, const std::string& name, float inset = 0.0f) {
  return screens::fill(parent, name, inset);
}

// A dialog's panel hides what lies under it: the touch controls stay up
// behind the objective and the pause, and would show through.
constexpr Color kDialogPanel{ui::style::kPanel.r, ui::style::kPanel.g, ui::style::kPanel.b, 1.0f};

ui::Image& Panel(GameObject& o, Color color = ui::style::kPanel) {
  auto& img = o.add_component<ui::Image>();
  img.color = color;
  img.type = ui::ImageType::Sliced;
  return img;
}

ui::Text& Label(GameObject& o, std::string text, int size = ui::style::kBodyTextSize,
                ui::TextAnchor align = ui::TextAnchor::MiddleCenter, Color color = Color::white) {
  return screens::label(o, std::move(text), size, align, color);
}

// The label shows the text of `key` (from its first frame on, and again
// after every change of language).
void Localize(ui::Text& label, std::string key) {
  label.game_object().add_component<LocalizedText>().key = std::move(key);
}

// The on-screen buttons' captions in the player's language: each button's
// "Label" shows the text of "hunt_button_<its name in lower case>".
void LocalizeCaptions(GameObject& controls) {
  // Walks the whole tree below `controls`, so buttons nested in groups are reached too. Children
  // without a "Label" are only passed through.
  for (GameObject* button : controls.children()) {
    if (GameObject* caption = button->find_child("Label"))
      if (auto* text = caption->get_component<ui::Text>()) {
        std::string key = "hunt_button_";
        // The loop variable is an unsigned char because std::tolower is undefined for negative
        // values. A button named "Fire" gives the key "hunt_button_fire", so renaming a button
        // also changes the text it looks up.
        for (unsigned char c : button->name()) key += static_cast<char>(std::tolower(c));
        Localize(*text, std::move(key));
      }
    LocalizeCaptions(*button);
  }
}

// Calls the level controller from a button, while there is one.
std::function<void()> Call(void (GameController::*fn)()) {
  // The controller is looked up at the press, not when the button is built. The dialogs are made
  // before the GameController exists, so a pointer taken here would be null. A press while there
  // is no controller does nothing.
  return [fn] {
    if (GameController::Instance) (GameController::Instance->*fn)();
  };
}

// A button with the text of `key` (a bare one for none).
ui::Button& ButtonBox(GameObject& parent, const std::string& name, const char* key,
                      glm::vec2 anchor, glm::vec2 pos, glm::vec2 size,
                      std::function<void()> on_click) {
  auto& o = Box(parent, name, anchor, pos, size);
  auto& b = o.add_component<ui::Button>();
  // Without a key no "Text" child is made at all, which leaves the name free for a caller that
  // adds its own sign, as the pause button does.
  if (key) Localize(Label(Fill(o, "Text"), ""), key);
  b.on_click.subscribe(std::move(on_click));
  return b;
}

// The mesh's box size (at least 20 cm each way) and centre.
glm::vec3 Extent(const eng::MeshData& mesh, glm::vec3* centre) {
  const glm::vec3 lo = mesh.bounds_min(), hi = mesh.bounds_max();
  *centre = (lo + hi) * 0.5f;
  // Only the size is widened, and the centre stays that of the real bounds. A mesh 0.05 m thick
  // gets a 0.2 m box that sticks out 0.075 m on both sides.
  return glm::max(hi - lo, glm::vec3(0.2f));
}

// --- Animals: a template per kind the levels may ask for ---------------------

// Natures, speeds and strikes per kind: game/common/AnimalKinds.
using Kind = AnimalKindInfo;
// The span owns nothing, so AnimalKinds() must return storage that lasts as long as the program.
// The call may also run during static initialisation, when globals of other source files may not
// be set up yet.
const std::span<const Kind> kRoster = AnimalKinds();

// The language file's key for a kind's name, "animal_gazelle"; the horses share one.
std::string NameKey(AnimalName name) {
  // Digits, underscores and other non-letters are dropped, so names that differ only in those
  // share one key: "Horse_2" would give "animal_horse".
  std::string key = "animal_";
  for (unsigned char c : to_string(name))
    if (std::isalpha(c)) key += static_cast<char>(std::tolower(c));
  return key;
}

GameObject* MakeAnimalTemplate(GameObject& parent, const Kind& kind, uint32_t seed) {
  auto art_kind = art::art_kind_for(kind.name);
  if (!art_kind) return nullptr;
  auto& root = parent.scene().create(std::string(to_string(kind.name)), &parent);
  root.set_tag("Animal");
  // Its attack, damaged and death states voice it (AnimalSoundManager).
  auto& animator = root.add_component<eng::Animator>(content::audio::voiced_animal_controller());
  for (const char* b : {"walk", "idle", "attack", "getHit", "action"})
    animator.add_parameter(b, eng::ParamType::Bool);
  animator.add_parameter("speed", eng::ParamType::Float);
  animator.add_parameter("actionNumber", eng::ParamType::Int);
  animator.add_parameter("death", eng::ParamType::Trigger);
  animator.set_bool("idle", true);
  auto& puppet = root.add_component<art::AnimalPuppet>(*art_kind, seed);

  auto& animal = root.add_component<Animal>();
  animal.animalName = kind.name;
  animal.animalNature = kind.nature;
  animal.veryFearFullAnimal = kind.veryFearFull;
  animal.shouldLookAtPlayer = kind.nature == AnimalNature::Harmful;
  animal.set_attack_damage(kind.attack);
  animal.set_attack_reach(kind.reach);
  animal.set_walk_speed(kind.walk);
  animal.set_trot_speed((kind.walk + kind.run) * 0.4f);
  animal.set_run_speed(kind.run);
  glm::vec3 centre;
  glm::vec3 size = Extent(puppet.model()->rest, &centre);  // the puppet's shared rest model
  animal.set_body_size(size);
  animal.set_body_centre(centre);
  auto& box = root.add_component<eng::BoxCollider>();
  box.set_size(size);
  box.set_center(centre);
  root.add_component<eng::Rigidbody>().set_is_kinematic(true);
  root.add_component<AnimalNavigator>();
  root.add_component<kit::MinimapMarker>();
  AnimalHealthBar::Add(root, size.y + 0.35f);
  return &root;
}

// Where fearful animals run to: points of open, walkable ground every 40 m
// over the map, under one object the animals' guide finds by its tag.
void AddFleePoints(eng::Scene& s, const SavannaMap& map) {
  auto& guide = s.create("NavMeshTargetPointHandler");
  auto& handler = guide.add_component<NavMeshTargetPointHandler>();
  auto& holder = s.create("FleePoints");
  // The tag is read from the handler itself, so the holder and the handler's search cannot
  // disagree even if the tag's text changes.
  holder.set_tag(handler.levelBasedNavPointsTag);
  // The grid keeps 30 m away from the map's border. If the half size were 250, each axis would run
  // from -220 to 220 in steps of 40, giving 12 positions before the filters below.
  const float edge = SavannaMap::kHalfSize - 30.0f;
  for (float z = -edge; z <= edge; z += 40.0f)
    for (float x = -edge; x <= edge; x += 40.0f) {
      if (map.in_water(x, z) || map.slope_at(x, z) > 20.0f) continue;
      bool onRock = false;
      // A point is dropped when it lies within a kopje's radius plus its wall plus 4 m of margin.
      // For a radius of 10 and a wall of 2, everything nearer than 16 m to the centre goes.
      for (const SavannaKopje& k : map.kopjes())
        onRock |= glm::distance(k.center, glm::vec2(x, z)) < k.radius + k.wall + 4.0f;
      if (onRock) continue;
      s.create("FleePoint", &holder).transform().set_position(map.ground(x, z));
    }
}

// --- The player's two bodies --------------------------------------------------

struct Players {
  // Handles to objects the scene owns, filled in by BuildPlayers for the wiring in build_gameplay.
  // `fpsMain` is the root that is switched on and off as a whole, while `fpsPlayer` is the body
  // inside it that the map, health and flow code refer to.
  GameObject* fpsMain = nullptr;
  GameObject* fpsPlayer = nullptr;
  GameObject* fpsCamera = nullptr;
  GameObject* character = nullptr;
  // This camera is an object of its own and not a child of the character, so hiding the character
  // does not hide it. Both have to be listed wherever the bodies are switched.
  GameObject* characterCamera = nullptr;
  GameObject* fpsHud = nullptr;         // crosshair, scope
  eng::Animation* painFlash = nullptr;  // the red flash of a blow, both bodies
  GameObject* weaponButtons = nullptr;  // the hunter's on-screen buttons
};

// The red flash of a blow, over everything but the dialogs: the
// first-person player fades it himself, the character's blows play its clip.
eng::Animation& BuildPainFlash(GameObject& dialogs, kit::FirstPersonPlayer& fps) {
  auto& pain = Fill(dialogs, "PainFlash");
  auto& flash = pain.add_component<ui::Image>();
  // The image stays active with an alpha of 0, so it is invisible until a blow raises the alpha.
  flash.color = Color{0.75f, 0.05f, 0.02f, 0.0f};
  flash.raycast_target = false;
  fps.painFlash = &flash;
  auto clip = std::make_shared<eng::AnimationClip>("PainFlash");
  // The empty path means the clip's own object. The alpha falls in a straight line from 0.6 to 0
  // in half a second, so it is 0.3 after a quarter second. The component and field are found by
  // these strings and must match the image's own names.
  clip->add_field_curve("", "Image", "color.a",
                        eng::AnimationCurve::linear(0.0f, 0.6f, 0.5f, 0.0f));
  clip->wrap_mode = eng::WrapMode::Once;
  auto& anim = pain.add_component<eng::Animation>();
  anim.clip = clip;
  // Without this the scene would open with a red flash.
  anim.play_automatically = false;
  return anim;
}

// The hunter's HUD under the controls canvas: the aiming crosshair (found by
// the level controller by its name), the sniper scope's zoom slider (its
// overlay goes under the controls); the death fade goes on the dialog
// canvas, over everything.
GameObject& BuildFpsHud(GameObject& canvas, GameObject& dialogs, kit::FirstPersonPlayer& fps) {
  auto& hud = Fill(canvas, "FpsHud");

  kit::FpsCrosshair::create(hud, "Crosshair(Clone)").player = &fps;

  // The scope: dark round the edges, thin lines through the middle, on a
  // canvas of its own under the controls, which stay in sight over it. The
  // dark sides run from the screen's edges to 340 from its middle, top to
  // bottom, so the view through it is the same on every screen's shape.
  auto& scope = Fill(MakeCanvas(canvas.scene(), "ScopeCanvas", -1), "ScopeOverlay");
  const Color dark{0.0f, 0.0f, 0.0f, 0.92f};
  for (auto [side, x] : {std::pair{"Left", 0.0f}, std::pair{"Right", 1.0f}}) {
    auto& edge = Box(scope, side, {x, 0.5f}, {0, 0}, {-340, 0});
    auto& rt = *edge.get_component<ui::RectTransform>();
    rt.anchor_min = {std::min(x, 0.5f), 0.0f};
    rt.anchor_max = {std::max(x, 0.5f), 1.0f};
    Panel(edge, dark).raycast_target = false;
  }
  Panel(Box(scope, "Horizontal", {0.5f, 0.5f}, {0, 0}, {680, 2}), Color{0, 0, 0, 0.85f})
      .raycast_target = false;
  Panel(Box(scope, "Vertical", {0.5f, 0.5f}, {0, 0}, {2, 680}), Color{0, 0, 0, 0.85f})
      .raycast_target = false;
  scope.set_active(false);
  auto& zoom = Box(hud, "ZoomSlider", {0.5f, 0.0f}, {0, 170}, {360, 36});
  auto& slider = zoom.add_component<ui::Slider>();
  slider.set_max_value(3.0f);
  slider.set_whole_numbers(true);
  zoom.set_active(false);

  // The player finds its switcher only when it wakes; the rig has it now.
  if (auto* weapons =
          fps.game_object().root().get_component_in_children<kit::FpsWeaponSwitcher>(true)) {
    weapons->Crosshair = &scope;
    weapons->mainSlider = &slider;
  }

  auto& black = Fill(dialogs, "DeathFade");
  auto& fade = black.add_component<ui::Image>();
  fade.color = Color{0.0f, 0.0f, 0.0f, 0.0f};
  black.set_active(false);
  fps.deathFade = &fade;
  return hud;
}

// A lamp under the barrel of a weapon that carries one (`useLight`): the
// beam (a spot light along the barrel), a faint glow round the hunter (a
// point light) and the beam's haze in the air (a cone), all off until the
// flashlight key. The haze is left out of the weapon's shading: it is light,
// not a surface in the shadow.
void AddFlashlight(WeaponBehavior& w) {
  if (!w.useLight || !w.weaponMesh) return;
  eng::Scene& s = w.game_object().scene();
  GameObject& model = *w.weaponMesh;
  glm::vec3 lo{-0.02f, -0.04f, 0.0f}, hi{0.02f, 0.04f, 0.4f};
  if (auto* r = model.get_component<eng::MeshRenderer>(); r && r->mesh)
    lo = r->mesh->bounds_min(), hi = r->mesh->bounds_max();
  auto& base = s.create("Flashlight", &model);
  base.transform().set_local_position(
      {0.0f, lo.y + 0.2f * (hi.y - lo.y), hi.z - 0.3f * (hi.z - lo.z)});
  auto& lamp = s.create("Lamp", &base);
  lamp.transform().set_local_euler_angles({90.0f, 0.0f, 0.0f});  // along the barrel
  lamp.add_component<eng::MeshRenderer>(
      eng::Mesh::create(eng::shapes::cylinder(0.016f, 0.09f, 10)),
      eng::Material::create("Lamp", Color{0.12f, 0.12f, 0.13f, 1.0f}));
  auto& beam = s.create("Beam", &base);
  auto& spot = beam.add_component<eng::Light>(eng::LightType::Spot);
  spot.color = Color{1.0f, 0.95f, 0.82f, 1.0f};
  spot.intensity = 2.5f;
  spot.range = 45.0f;
  spot.spot_angle = 36.0f;
  auto& glow = s.create("Glow", &base);
  auto& point = glow.add_component<eng::Light>(eng::LightType::Point);
  point.color = spot.color;
  point.intensity = 0.6f;
  point.range = 3.5f;
  // The haze: a cone with its tip at the lamp, opening along the barrel.
  constexpr float kHazeLength = 5.0f;
  auto& haze = s.create("Haze", &base);
  haze.transform().set_local_position({0.0f, 0.0f, kHazeLength});
  haze.transform().set_local_euler_angles({-90.0f, 0.0f, 0.0f});
  auto haze_material = eng::Material::create("FlashlightHaze", Color{0.07f, 0.065f, 0.055f, 1.0f},
                                             eng::Shading::Additive);
  haze_material->double_sided = true;
  auto& cone = haze.add_component<eng::MeshRenderer>(
      eng::Mesh::create(eng::shapes::cone(1.1f, kHazeLength, 20)), haze_material);
  w.lightBaseObj = &base;
  w.spot = &spot;
  w.point = &point;
  w.lightConeMesh = &cone;
  w.ignoreMeshShading = &cone;
  w.lightOn = false;
  spot.set_enabled(false);
  point.set_enabled(false);
  cone.set_enabled(false);
}

Players BuildPlayers(eng::Scene& s, GameObject& controlsCanvas, GameObject& dialogs,
                     const std::filesystem::path& weapons_file) {
  Players p;
  auto& input = s.create("PlayerInput").add_component<kit::PlayerInput>();
  input.touch = &kit::TouchControls::create(controlsCanvas);
  p.weaponButtons = &input.touch->add_weapon_buttons();
  LocalizeCaptions(input.touch->game_object());

  // First person: the whole rig (player, look, camera, weapons, pool,
  // effects) and the camera's motion.
  kit::FpsRig rig = kit::build_fps_rig(s);
  p.fpsMain = rig.main;
  p.fpsPlayer = rig.player;
  p.fpsCamera = rig.camera;
  rig.player->get_component<kit::FpsInput>()->devices = &input;
  auto& movement = *rig.player->get_component<kit::FpsMovement>();
  movement.jumpSound = audio::sound(audio::Sound::Jump);
  movement.landSound = audio::sound(audio::Sound::Land);
  movement.footstepSound = audio::footstep(0);
  for (int i = 0; i < audio::kFootstepVariants; ++i)
    movement.footstepSounds.push_back(audio::footstep(i));
  auto& eye = *p.fpsCamera->get_component<eng::Camera>();
  eye.field_of_view = 60.0f;
  eye.near_clip = 0.05f;
  eye.far_clip = 900.0f;
  auto& view = p.fpsCamera->add_component<CameraControl>();
  view.playerObj = rig.player;
  view.weaponObj = rig.weapons;
  view.offset = {0.45f, 1.55f};
  view.clipMask = eng::kAllLayers;
  // The weapons, from the weapon file, in the hands; the ammo counter on
  // the controls.
  auto table = weapons::load(weapons_file.empty() ? weapons::default_weapons_file() : weapons_file);
  for (const auto& e : table.errors) eng::log::error("weapons: {}", e);
  // In his hands as the level starts: the weapon chosen on the weapon
  // selection (the sniper until one is, or if the stored one is not his).
  weapons::ArmOptions arming;
  arming.first_weapon = held_weapon(table, s.engine()->prefs());
  const weapons::ArmedRig armed = weapons::arm_rig(rig, table, &controlsCanvas, arming);
  auto& switcher = *rig.weapons->get_component<kit::FpsWeaponSwitcher>();
  // Only what the store says he owns is in the rack, so neither the weapon
  // button nor a number or the grenade key draws a locked one. The held one
  // always is: it is his choice or the sniper every hunter starts with.
  const std::vector<std::string> owned = owned_weapons(table, s.engine()->prefs());
  for (WeaponBehavior* w : armed.weapons) {
    w->haveWeapon = w->weaponName == arming.first_weapon ||
                    std::find(owned.begin(), owned.end(), w->weaponName) != owned.end();
    // The weapon button goes while a reload runs.
    if (input.touch->next_weapon) w->SwitchWeapn_Btn = &input.touch->next_weapon->game_object();
    AddFlashlight(*w);
    // G throws this one off-hand, whatever is in the hands.
    if (armed.grenade_pool != 0 && w->projectilePoolIndex == armed.grenade_pool)
      switcher.grenadeWeapon = w->weaponNumber;
  }
  // What a grenade throws up where it goes off. Their own seeds: a new
  // system must not take a draw from the game's random source, or every
  // hunt would play out differently.
  if (auto* pool = rig.pool ? rig.pool->get_component<kit::TarnObjectPool>() : nullptr;
      pool && armed.grenade_pool > 0)
    if (auto* grenade = pool->objRegistry[static_cast<size_t>(armed.grenade_pool)]
                            .prefab->get_component<kit::GrenadeObject>()) {
      auto& blast = s.create("Grenade Blast");
      grenade->blastDust = &eng::add_particles(blast, eng::ParticlePreset::Dust);
      grenade->blastDust->seed = 0xb1a57;
      grenade->blastSmoke =
          &eng::add_particles(s.create("Grenade Smoke", &blast), eng::ParticlePreset::Smoke);
      grenade->blastSmoke->seed = 0x5e0c;
    }
  // The arms and the third-person body.
  auto held = eng::Material::create("Held", Color::white);
  auto& arms = s.create("Arms", rig.weapons);
  arms.transform().set_local_position({0.16f, -0.2f, 0.5f});
  arms.transform().set_local_scale(glm::vec3(0.7f));
  auto& body = *rig.player->get_component<kit::FpsBody>();
  body.armsMesh =
      &arms.add_component<eng::MeshRenderer>(eng::Mesh::create(art::make_fp_arms(3)), held);
  auto& shadow = s.create("Body", rig.player);
  body.bodyShadowMesh =
      &shadow.add_component<eng::MeshRenderer>(eng::Mesh::create(art::make_hunter(4)), held);
  auto& tpRifle = s.create("ThirdPersonWeapon", &shadow);
  tpRifle.transform().set_local_pose({0.22f, 1.12f, 0.28f},
                                     eng::quat_from_euler({10.0f, 0.0f, 0.0f}));
  tpRifle.transform().set_local_scale(glm::vec3(0.7f));
  body.tpWeaponMesh = &tpRifle.add_component<eng::MeshRenderer>(
      eng::Mesh::create(art::make_weapon(art::WeaponModel::SniperRifle, 3)), held);
  body.tpWeaponModel = &tpRifle;
  // ... and it is the one in his hands, whichever he switches to.
  auto& carried = tpRifle.add_component<weapons::BodyWeapon>();
  carried.switcher = &switcher;
  carried.shown = body.tpWeaponMesh;
  for (WeaponBehavior* w : armed.weapons)
    carried.models.emplace_back(w->weaponMesh ? w->weaponMesh->get_component<eng::MeshRenderer>()
                                              : nullptr);
  body.show_first_person();
  p.painFlash = &BuildPainFlash(dialogs, *rig.fps);
  p.fpsHud = &BuildFpsHud(controlsCanvas, dialogs, *rig.fps);
  rig.player->add_component<Damageable>();  // where the animals' strikes land
  // The weapons' shading looks for the sun.
  for (const auto& o : s.objects())
    if (o->name() == "Sun") switcher.sunLightObj = o.get();
  p.fpsMain->set_active(false);  // a hunt opens on the character
  p.fpsHud->set_active(false);
  p.weaponButtons->set_active(false);

  // Third person: the character and the camera orbiting it.
  p.character = &s.create("ThirdPersonController (Player)");
  p.character->set_tag("Player");
  auto& animator = p.character->add_component<eng::Animator>();
  animator.add_parameter("Forward", eng::ParamType::Float);
  animator.add_parameter("Turn", eng::ParamType::Float);
  animator.add_parameter("Grounded", eng::ParamType::Bool);
  animator.add_parameter("die", eng::ParamType::Trigger);
  p.character->add_component<art::HumanPuppet>(5);
  skins::dress_figure(*p.character);  // the outfit chosen in the garage
  p.character->add_component<Damageable>();
  auto& walker = p.character->add_component<kit::ThirdPersonCharacter>();
  walker.input = &input;
  p.characterCamera = &s.create("Character Camera");
  auto& cam = p.characterCamera->add_component<eng::Camera>();
  cam.field_of_view = 60.0f;
  cam.far_clip = 900.0f;
  auto& orbit = p.characterCamera->add_component<kit::OrbitCamera>();
  orbit.target = p.character;
  orbit.input = &input;
  walker.camera = p.characterCamera;
  return p;
}

// --- Dialogs ------------------------------------------------------------------

// Types the objective out each time its dialog opens.
class TypeObjectiveOnShow : public eng::Component {
 public:
  // Set by build_gameplay after this component is added. The dialog is inactive at that moment, so
  // the field is filled before the first opening.
  eng::Ref<Typer> typer;

 protected:
  void on_enable() override { start_routine(TypeNextFrame()); }

 private:
  eng::Routine TypeNextFrame() {
    co_await eng::next_frame();  // showObjective fills the text after showing the dialog
    // A missing typer ends the routine quietly, and the objective text then simply stands there in
    // full.
    if (!typer) co_return;
    // The tick is a looping clip on the same object as the typer, so the sound and the typing
    // start together.
    if (auto* sound = typer->game_object().get_component<eng::AudioSource>()) sound->play();
    typer->type_();
  }
};

// Shows the level's first target on the objective dialog each time it opens
// (the icon keeps its plain colour when the level names no animal).
class ObjectiveIconOnShow : public eng::Component {
 protected:
  void on_enable() override {
    auto* safari = SafariController::Instance;
    if (!safari || !safari->selectedLevelInfo || safari->selectedLevelInfo->animalsToKill.empty())
      return;
    auto* image = game_object().get_component<ui::Image>();
    if (!image) return;
    AnimalName target = safari->selectedLevelInfo->animalsToKill.front().animalType;
    auto picture = screens::animal_picture(target, 128);
    image->sprite = screens::use_texture(*game_object().scene().engine(), picture->name(), picture);
    image->color = Color::white;
  }
};

// Children by position: 0 header (title, message), 1 icon, 2 OK, 3 objective text.
GameObject& BuildObjectiveDialog(GameObject& canvas, ui::Button*& ok) {
  auto& dialog = Box(canvas, "ObjectiveDialogue", {0.5f, 0.5f}, {0, 0}, {760, 420});
  Panel(dialog, kDialogPanel);
  auto& header = Box(dialog, "Header", {0.5f, 1.0f}, {0, -16}, {720, 110});
  auto& title = Box(header, "Title", {0.5f, 1.0f}, {0, 0}, {720, 56});
  Localize(Label(title, "", ui::style::kTitleTextSize), "hunt_objective_title");
  Label(Box(header, "Message", {0.5f, 0.0f}, {0, 0}, {720, 44}), "", 24,
        ui::TextAnchor::MiddleCenter, Color{1.0f, 0.8f, 0.35f, 1.0f});
  auto& icon = Box(dialog, "Icon", {0.0f, 1.0f}, {20, -20}, {96, 96});
  Panel(icon, Color{0.84f, 0.49f, 0.14f, 1.0f});
  icon.add_component<ObjectiveIconOnShow>();
  ok = &ButtonBox(dialog, "OkButton", "hunt_ok", {0.5f, 0.0f}, {0, 28}, {220, 72},
                  Call(&GameController::ObjectiveDialogueOk_Button_Click));
  auto& text = Box(dialog, "ObjectiveText", {0.5f, 0.5f}, {0, 10}, {680, 170});
  Label(text, "", 30);
  auto& typing = text.add_component<eng::AudioSource>();
  typing.clip = audio::sound(audio::Sound::TypingTick);
  typing.loop = true;
  typing.volume = 0.35f;
  dialog.set_active(false);
  return dialog;
}

// Children by position: 0 panel, 1 target-missed text, 2 ending text.
GameObject& BuildFailDialog(GameObject& canvas) {
  auto& dialog = Box(canvas, "FailDialogue", {0.5f, 0.5f}, {0, 0}, {640, 260});
  Panel(dialog, kDialogPanel);
  Fill(dialog, "Panel", 12);
  Label(Box(dialog, "TargetMissed", {0.5f, 0.0f}, {0, 30}, {600, 50}), "", 26,
        ui::TextAnchor::MiddleCenter, Color{1.0f, 0.8f, 0.35f, 1.0f});
  Label(Box(dialog, "EndingText", {0.5f, 0.5f}, {0, 20}, {600, 90}), "", 52);
  dialog.set_active(false);
  return dialog;
}

GameObject& BuildTutorial(GameObject& canvas) {
  auto& tutorial = Box(canvas, "Tutorial", {0.5f, 0.5f}, {0, 0}, {820, 460});
  Panel(tutorial, kDialogPanel);
  auto& title = Box(tutorial, "Title", {0.5f, 1.0f}, {0, -20}, {780, 60});
  Localize(Label(title, "", ui::style::kTitleTextSize), "hunt_tutorial_title");
  Localize(Label(Box(tutorial, "Text", {0.5f, 0.5f}, {0, 10}, {760, 250}), "", 24),
           "hunt_tutorial_text");
  ButtonBox(tutorial, "OkButton", "hunt_ok", {0.5f, 0.0f}, {0, 24}, {220, 72},
            Call(&GameController::Toturial_Ok_Butten));
  tutorial.set_active(false);
  return tutorial;
}

GameObject& BuildPause(GameObject& canvas) {
  auto& pause = Box(canvas, "PauseDialogue", {0.5f, 0.5f}, {0, 0}, {520, 420});
  Panel(pause, kDialogPanel);
  auto& title = Box(pause, "Title", {0.5f, 1.0f}, {0, -20}, {480, 60});
  Localize(Label(title, "", ui::style::kTitleTextSize), "hunt_paused");
  ButtonBox(pause, "Resume", "hunt_resume", {0.5f, 0.5f}, {0, 50}, {300, 72},
            Call(&GameController::Resume));
  ButtonBox(pause, "Retry", "hunt_retry", {0.5f, 0.5f}, {0, -40}, {300, 72},
            Call(&GameController::Refresh));
  ButtonBox(pause, "Home", "hunt_home", {0.5f, 0.5f}, {0, -130}, {300, 72},
            Call(&GameController::LoadHome));
  pause.set_active(false);
  return pause;
}

// The player's health under the clock: a red cross and a bar in the game's
// slider style, without a handle. A cover keeps fingers off it: a press
// there lands on the HUD, never on the slider.
ui::Slider& BuildHealthBar(GameObject& canvas) {
  auto& group = Box(canvas, "PlayerHealth", {0.5f, 1.0f}, {0, -92}, {200, 28});
  const Color red{0.85f, 0.12f, 0.1f, 1.0f};
  auto& cross = Box(group, "Cross", {0.0f, 0.5f}, {0, 0}, {22, 22});
  Panel(Box(cross, "Across", {0.5f, 0.5f}, {0, 0}, {22, 8}), red).raycast_target = false;
  Panel(Box(cross, "Down", {0.5f, 0.5f}, {0, 0}, {8, 22}), red).raycast_target = false;
  auto& bar = Box(group, "Bar", {1.0f, 0.5f}, {0, 0}, {170, 28});
  auto& slider = bar.add_component<ui::Slider>();
  slider.show_handle = false;
  // The maximum is set before the value, so that 100 is already in range when it is assigned.
  slider.set_max_value(100.0f);
  slider.set_value(100.0f);
  // The cover is made last and so lies over the bar. It is fully transparent but, unlike the
  // cross, keeps its raycast target, which is what lets it catch the press.
  auto& cover = Fill(group, "TouchGuard").add_component<ui::Image>();
  cover.color = Color{0.0f, 0.0f, 0.0f, 0.0f};
  return slider;
}

QuestManager& BuildQuestPanel(GameObject& canvas) {
  auto& panel = Box(canvas, "QuestPanel", {0.0f, 1.0f}, {20, -20}, {240, 80});
  Panel(panel);
  auto& quest = panel.add_component<QuestManager>();
  quest.questBackground = panel.get_component<ui::RectTransform>();
  Localize(Label(Box(panel, "Heading", {0.5f, 1.0f}, {0, -8}, {220, 34}), "", 22), "hunt_targets");
  for (const Kind& k : kRoster) {
    // Children: 0 kills so far, 1 "/ total", 2 the kind.
    auto& row =
        Box(panel, std::string(to_string(k.name)) + "Quest", {0.0f, 1.0f}, {14, -60}, {212, 40});
    row.get_component<ui::RectTransform>()->pivot = {0.0f,
                                                     0.5f};  // rows are placed by their middle
    Label(Box(row, "Killed", {1.0f, 0.5f}, {-64, 0}, {44, 40}), "0", 28,
          ui::TextAnchor::MiddleRight, Color{1.0f, 0.8f, 0.35f, 1.0f});
    Label(Box(row, "Total", {1.0f, 0.5f}, {0, 0}, {62, 40}), "/ 0", 28, ui::TextAnchor::MiddleLeft);
    auto& name = Box(row, "Name", {0.0f, 0.5f}, {0, 0}, {130, 40});
    Localize(Label(name, "", 22, ui::TextAnchor::MiddleLeft), NameKey(k.name));
    row.set_active(false);
    quest.animalQuestObjects.push_back({k.name, &row});
  }
  return quest;
}

// What every hunt scene shares, for the builders of its modes.
struct Shell {
  Players p;
  const SavannaMap* map = nullptr;
  GameObject* flow = nullptr;
  GameObject* mainCanvas = nullptr;
  GameObject* generalCanvas = nullptr;
  GameObject* mapCanvas = nullptr;
  GameObject* objective = nullptr;
};

Shell BuildShell(eng::Scene& scene, const GameplayOptions& options) {
  eng::Engine& engine = *scene.engine();
  static const SavannaMap map = SavannaMap::generate();
  engine.add_service<eng::PhysicsWorld>(engine);
  // The navigation mesh bakes from the map's geometry (once per map: the
  // cache keeps it) when the scene has loaded.
  eng::NavigationOptions nav_options;
  nav_options.bake = SavannaMap::nav_settings();
  engine.add_service<eng::Navigation>(engine, nav_options);

  SavannaMap::BuildOptions ground;
  ground.grass = options.grass;
  ground.scenery = options.scenery;
  map.build(scene, ground);
  add_savanna_environment(scene);

  scene.create("EventSystem").add_component<ui::EventSystem>();
  // Loads the player's language when the scene wakes.
  scene.create("LocalizationManager").add_component<LocalizationManager>();
  auto& flow = scene.create("GameManager");

  auto& mainCanvas = MakeCanvas(scene, "MAinCanvas", 0);  // touch controls
  auto& generalCanvas = MakeCanvas(scene, "GeneralCanvas", 1);
  auto& mapCanvas = MakeCanvas(scene, "MiniMapCanvas", 2);
  auto& dialogs = MakeCanvas(scene, "DialogCanvas", 10);
  // Fits every canvas of the hunt to the screen's shape as the scene wakes
  // (all of them built by then), wherever the hunt is built.
  scene.create("ScreenResolutionHandler").add_component<ScreenResolutionHandler>();

  Players p = BuildPlayers(scene, mainCanvas, dialogs, options.weapons_file);

  ui::Button* ok = nullptr;
  auto& objective = BuildObjectiveDialog(dialogs, ok);
  auto& tutorial = BuildTutorial(dialogs);
  auto& pause = BuildPause(dialogs);
  auto& fail = BuildFailDialog(dialogs);
  auto& loading = Fill(dialogs, "Loading");
  Panel(loading, Color{0.0f, 0.0f, 0.0f, 0.85f});
  Localize(Label(Box(loading, "Text", {0.5f, 0.5f}, {0, 0}, {400, 60}), "", 36), "loading");
  loading.set_active(false);
  auto& fade = add_fade(Fill(dialogs, "FadeBg"), 1.0f);
  // A dialog must be answered: the controls under it take no touches.
  for (GameObject* dialog : {&objective, &tutorial, &pause, &fail})
    dialog->get_component<ui::RectTransform>()->modal = true;

  // HUD: the switch and pause buttons, the quest panel, the clock, the map.
  auto& switchObject = Box(mainCanvas, "SwitchControl", {1.0f, 0.5f}, {-24, 150}, {110, 110});
  auto& switchImage = Panel(switchObject, Color{0.23f, 0.33f, 0.2f, 0.92f});
  switchObject.add_component<ui::Button>().on_click.subscribe(
      Call(&GameController::SwitchControls));
  Localize(Label(Fill(switchObject, "Text"), "", 22), "hunt_switch");
  auto& pauseButton = ButtonBox(mainCanvas, "Pause", nullptr, {1.0f, 1.0f}, {-24, -24}, {84, 84},
                                Call(&GameController::PauseAction));
  Label(Fill(pauseButton.game_object(), "Text"), "II");  // a sign, the same in every language
  auto& characterControls = scene.create("CharacterControls", &mainCanvas);
  characterControls.add_component<ui::RectTransform>();

  BuildQuestPanel(generalCanvas);
  auto& clock = Box(generalCanvas, "Timer", {0.5f, 1.0f}, {0, -20}, {200, 64});
  Panel(clock);
  Label(clock, "", 40);
  auto& timer = clock.add_component<Timer>();
  ui::Slider& healthBar = BuildHealthBar(generalCanvas);
  auto& caption = Box(generalCanvas, "Caption", {0.5f, 0.0f}, {0, 160}, {900, 60});
  Label(caption, "", 32, ui::TextAnchor::MiddleCenter, Color{1.0f, 0.95f, 0.8f, 1.0f});
  caption.add_component<FadeAnimScript>().text = caption.get_component<ui::Text>();

  generalCanvas.set_active(false);  // shown when the objective is accepted

  // The map at the top right. Its canvas stays up (the kill shot's flight
  // switches it off and on); the level controller shows the map with the
  // controls.
  auto& minimap = kit::Minimap::create(mapCanvas, kit::MinimapCorner::TopRight, kMapSize, 16.0f);
  minimap.game_object().get_component<ui::RectTransform>()->anchored_position = kMapAt;
  minimap.playerTransform_fps = p.fpsPlayer;
  minimap.playerTransform_Character = p.character;
  minimap.playerTransform = p.character;
  minimap.redraw_interval = 4;  // fifteen pictures a second, the markers every frame
  minimap.game_object().set_active(false);

  // The flow's controllers.
  auto& switcher = flow.add_component<CharacterSwitcher>();
  switcher.firstPerson = p.fpsPlayer;
  switcher.thirdPerson = p.character;
  switcher.firstPersonCamera = p.fpsCamera->get_component<eng::Camera>();
  switcher.thirdPersonCamera = p.characterCamera->get_component<eng::Camera>();
  auto& health = flow.add_component<PlayerHealthManager>();
  health.Player_Health_Dec_Val = 10.0f;  // ten blows kill him, on foot as in the character
  health.Fps_Player = p.fpsPlayer;
  health.Character_Player = p.character;
  flow.add_component<eng::AudioSource>();  // the death sound's voice

  auto& game = flow.add_component<GameController>();
  game.PauseDialogue = &pause;
  game.MAinCanvas = &mainCanvas;
  game.GeneralCanvas = &generalCanvas;
  game.ObjectiveDialogue = &objective;
  game.ObjectiveDialogue_Ok_Btn = ok;
  game.FailDialogue = &fail;
  game.Tutorial = &tutorial;
  game.GeneralCanvas_Objects = {&generalCanvas};
  game.Fps_Objects = {p.fpsMain, p.fpsHud, p.weaponButtons};
  game.Character_Objects = {p.character, p.characterCamera, p.characterCamera, &characterControls};
  game.fade_Bg = &fade;
  game.Fps_Player = p.fpsPlayer;
  game.ThirdpersonPlayer_ = p.character;
  game.Fps_Main = p.fpsMain;
  game.SwitchControl_Btn = &switchImage;
  game.mini_map = &minimap;
  game.All_Levels = &flow;
  game.loading = &loading;
  game.cameraAfterObjective = {p.fpsCamera->get_component<eng::Camera>(),
                               p.characterCamera->get_component<eng::Camera>()};
  timer.game_contr = &game;
  auto& bar = flow.add_component<FPS_Player_Health>();
  bar.Hslider = &healthBar;
  bar.fps_ = p.fpsPlayer->get_component<kit::FirstPersonPlayer>();
  bar.Red_bg = p.painFlash;
  bar.game_controler = &game;
  health.fps_health_for_Simple_Chrt = &bar;

  auto& typer = objective.child(3)->add_component<Typer>();
  typer.UIText = objective.child(3)->get_component<ui::Text>();
  typer.gameController_ = &game;
  objective.add_component<TypeObjectiveOnShow>().typer = &typer;

  // Animals to spawn, one template per kind, and their voices.
  auto& voices = scene.create("AnimalSoundManager").add_component<AnimalSoundManager>();
  std::vector<AnimalName> voiced;
  for (const Kind& k : kRoster) voiced.push_back(k.name);
  voices.animalSoundClipsArray = content::audio::animal_sound_clips(voiced);
  voices.playerSoundClips = content::audio::player_sound_clips();
  // The hunter's one voice, for both bodies: every loss the health bar
  // shows cries out through it, the fatal one with the death cry (the
  // controller and the level controller are left without clips of their own).
  auto& voice = scene.create("PlayerVoice")
                    .add_component<eng::Animator>(content::audio::voiced_player_controller());
  bar.playerAnimator = &voice;
  health.playerAnimator = &voice;
  return {p, &map, &flow, &mainCanvas, &generalCanvas, &mapCanvas, &objective};
}

}  // namespace

HuntScene build_hunt(eng::Scene& scene, const GameplayOptions& options) {
  Shell shell = BuildShell(scene, options);
  return {shell.map,       shell.flow,        shell.mainCanvas, shell.generalCanvas,
          shell.objective, shell.p.fpsPlayer, shell.p.character};
}

void build_gameplay(eng::Scene& scene, const GameplayOptions& options) {
  Shell shell = BuildShell(scene, options);
  Players& p = shell.p;
  const SavannaMap& map = *shell.map;
  GameObject& flow = *shell.flow;
  GameObject& mainCanvas = *shell.mainCanvas;
  GameObject& generalCanvas = *shell.generalCanvas;
  GameObject& mapCanvas = *shell.mapCanvas;
  auto& switcher = *flow.get_component<CharacterSwitcher>();
  auto& safari = flow.add_component<SafariController>();
  safari.player = p.character;  // a hunt opens on the character
  AddFleePoints(scene, map);
  auto& templates = scene.create("AnimalTemplates");
  templates.set_active(false);
  uint32_t seed = 11;
  for (const Kind& k : kRoster)
    if (GameObject* t = MakeAnimalTemplate(templates, k, seed++))
      safari.opponentAnimalsArray.push_back({k.name, t});
  // The sniper's kill shot, shown from behind the bullet: the controls,
  // the targets, the clock and the map make way for it while it flies.
  BulletCameraSetup killShot;
  killShot.normalCamera = p.fpsCamera;
  killShot.fpsPlayer = p.fpsPlayer;
  killShot.weapons = FindWeaponHolder(*p.fpsMain);
  killShot.animalTemplates = &templates;
  killShot.hud = {&mainCanvas, &generalCanvas, &mapCanvas};
  AddBulletCamera(scene, killShot);

  // The vehicles, in showroom order: the jeep and the quad bike, each
  // drivable with its tuning from vehicles.json; the dashboard shows the
  // chosen one while driving.
  for (VehicleKind kind : {VehicleKind::Jeep, VehicleKind::QuadBike}) {
    BuiltVehicle built = build_vehicle(scene, kind, shipped_tuning(kind));
    safari.playerVehicles.push_back(built.root);
    // The jeep's driver, his hands on the wheel, shown while it is driven.
    if (DriverSeat driver = seat_driver(scene, built); driver.driver) {
      switcher.ikDriver = driver.driver;
      switcher.objectsToEnableWhenDriving.push_back(driver.driver);
      driver.driver->set_active(false);
      if (auto* outfit = p.character->get_component<ChangeSkin>())
        skins::dress_along(*outfit, *driver.driver);  // he wears the character's outfit
    }
    // The skins and the paint picked in the garage: one colour for both.
    skins::skin_vehicle(built);
    auto& paint = built.root->add_component<Temporary_Change_Color>();
    for (const char* part : {"Body", "Door"})
      if (GameObject* o = built.root->find_child(part))
        if (auto* r = o->get_component<eng::MeshRenderer>()) paint.renderer_.emplace_back(r);
  }
  switcher.objectsToEnableWhenDriving.push_back(&build_dashboard(mainCanvas, {}).game_object());
  switcher.objectsToEnableWhenDriving.push_back(
      &kit::VehiclePedals::create(mainCanvas).game_object());

  // The twenty levels, from the levels file.
  auto file = options.levels_file.empty() ? levels::default_levels_file() : options.levels_file;
  levels::LoadResult loaded = levels::load(file);
  for (const auto& e : loaded.errors) eng::log::error("levels: {}", e);
  auto place = [&](GameObject& parent, const std::string& name,
                   const levels::Placement& at) -> GameObject& {
    auto& o = scene.create(name, &parent);
    o.transform().set_position(map.ground(at.x, at.z));
    o.transform().set_euler_angles({0.0f, at.yaw, 0.0f});
    return o;
  };
  auto& levelsRoot = scene.create("Levels");
  for (int n = 1; n <= levels::kLevelCount; ++n) {
    LevelInfo info;
    auto& root = scene.create("Level" + std::to_string(n), &levelsRoot);
    root.set_active(false);
    info.levelObject = &root;
    const std::optional<levels::LevelRecord> none;
    const auto& record =
        static_cast<size_t>(n) <= loaded.levels.size() ? loaded.levels[n - 1] : none;
    if (!record) {
      // Refused by the loader (the reason is in the log): open ground with
      // nothing to hunt, so the game still runs.
      info.levelDetail = "not loaded";
      info.available = false;
      info.objectiveLocalizedText = "level_unavailable";
      info.playerTransform = &place(root, "PlayerStart", {});
      info.playerVehicleTransform = &place(root, "VehicleStart", {6.0f, 0.0f, 0.0f});
      safari.levelInfo.push_back(std::move(info));
      continue;
    }
    info.levelDetail = record->detail;
    info.timeInMinutes = static_cast<float>(record->time_minutes);
    info.objectiveLocalizedText = record->objective_key;
    // A start inside a trunk or a boulder moves to the nearest free ground.
    info.playerTransform =
        &place(root, "PlayerStart", levels::clear_start(map, record->player_start));
    info.playerVehicleTransform = &place(root, "VehicleStart", record->vehicle_start);
    auto& targets = scene.create("AnimalsToKill", &root);
    targets.set_tag("AnimalsToKill");
    for (const auto& t : record->target_spawns)
      place(targets, "Spawn", t.at).add_component<AnimalSpawnTransformPoint>().animalName =
          t.animal;
    auto& traffic = scene.create("TrafficAnimals", &root);
    traffic.set_tag("TrafficAnimals");
    for (const auto& t : record->traffic_spawns)
      place(traffic, "Spawn", t).add_component<AnimalSpawnTransformPoint>().animalName =
          AnimalName::RandomAnimal;
    for (const auto& k : record->animals_to_kill)
      info.animalsToKill.push_back({k.animal, k.count, 0});
    for (const auto& name : record->objects_to_enable) {
      GameObject* found = nullptr;
      for (const auto& o : scene.objects())
        if (o->name() == name) found = o.get();
      if (found)
        info.objectsToEnable.emplace_back(found);
      else
        eng::log::warn("levels: level {} enables '{}', which the scene lacks", n, name);
    }
    safari.levelInfo.push_back(std::move(info));
  }

  // The route to the level's hunt and its bar, shown while driving.
  RouteHud route = add_route_hud(scene, generalCanvas, map, safari);
  switcher.objectsToEnableWhenDriving.push_back(route.bar);

  auto& anim = flow.add_component<AnimController>();
  anim.thirdPersonCamera = p.characterCamera->get_component<eng::Camera>();

  // The level's opening sequence, the first time it is started in this run.
  OpeningSetup opening;
  opening.map = &map;
  const int stored =
      std::clamp(scene.engine()->prefs().get_int(PrefsKeys::Level, 1), 1, levels::kLevelCount);
  if (static_cast<size_t>(stored) <= loaded.levels.size() && loaded.levels[stored - 1])
    opening.level = &*loaded.levels[stored - 1];
  opening.mainCamera = anim.thirdPersonCamera.get();
  opening.hideWhilePlaying = {&mainCanvas};
  add_opening_sequences(scene, anim, opening);
  // Getting in and out of the vehicle, its camera, fuel cans on the road.
  DrivingScene driving;
  driving.mainCanvas = &mainCanvas;
  driving.generalCanvas = &generalCanvas;
  driving.flow = &flow;
  driving.character = p.character;
  driving.characterCamera = p.characterCamera;
  driving.switchButton = mainCanvas.find_child("SwitchControl");
  if (auto* walker = p.character->get_component<kit::ThirdPersonCharacter>();
      walker && walker->input)
    if (auto* touch = walker->input->touch.get()) driving.onFootControls = &touch->game_object();
  driving.minimap = mapCanvas.get_component_in_children<kit::Minimap>(true);
  driving.switcher = &switcher;
  driving.safari = &safari;
  driving.map = &map;
  build_driving(scene, driving);
  // Each vehicle tells the route bar whether it is on the road and which
  // checkpoint it met.
  for (const auto& v : safari.playerVehicles)
    if (auto* drive = v ? v->get_component<VehicleEnterExit>() : nullptr) drive->map = route.map;
}

}  // namespace content
