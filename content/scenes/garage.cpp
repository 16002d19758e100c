#include "content/scenes/garage.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "content/audio/sounds.h"
#include "content/scenes/garage_dressing.h"
#include "content/scenes/screen_pictures.h"
#include "content/scenes/screen_ui.h"
#include "content/scenes/wallet_dialog.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/prefs/prefs_store.h"
#include "engine/render/camera.h"
#include "engine/render/environment.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"
#include "engine/render/shapes.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/economy/CurrentCash.h"
#include "game/economy/Items_.h"
#include "game/flow/PrefsKeys.h"
#include "game/presentation/LocalizedText.h"
#include "game/vehicles/CarSelectionScript.h"
#include "game/vehicles/SitInVehicleGarage.h"

namespace content {

namespace {

using eng::Color;
using eng::GameObject;
namespace ui = eng::ui;
using namespace screens;

// The door side faces the camera, three-quarters from the front: the
// driver's walk to the handle and in is in full view.
constexpr glm::vec3 kViewDirection{-0.78f, 0.3f, 0.55f};
constexpr float kFieldOfView = 34.0f;
// How tall a standing driver is, for the picture to take his head in.
constexpr float kDriverHeight = 1.85f;
// The share of the picture the vehicle may fill: the texts and buttons
// keep the top and bottom rows, the arrows the sides.
constexpr float kHeightShare = 0.6f, kWidthShare = 0.78f;

// What the camera keeps in frame for one slot, on the camera's own axes
// (right, up, back along the view): the middle of it all, how far it
// reaches either way, and how far its nearest point stands out in front.
struct Framing {
  glm::vec3 focus{0.0f};
  float halfWidth = 1.0f, halfHeight = 1.0f, nearest = 0.0f;
};

glm::vec3 ViewDirection() {
  return glm::normalize(kViewDirection);
}

// The vehicle in a slot (every model under it) and the driver standing
// where he starts, seen along the view.
Framing FrameSlot(const GameObject& slot) {
  const glm::vec3 back = ViewDirection();
  const glm::vec3 right = glm::normalize(glm::cross(glm::vec3(0.0f, 1.0f, 0.0f), back));
  const glm::vec3 up = glm::cross(back, right);
  std::vector<glm::vec3> points;
  for (const eng::MeshRenderer* r : slot.get_components_in_children<eng::MeshRenderer>(true)) {
    if (!r->mesh) continue;
    const glm::mat4& m = r->transform().local_to_world();
    const glm::vec3 lo = r->mesh->bounds_min(), hi = r->mesh->bounds_max();
    for (int c = 0; c < 8; ++c)
      points.emplace_back(
          m * glm::vec4(c & 1 ? hi.x : lo.x, c & 2 ? hi.y : lo.y, c & 4 ? hi.z : lo.z, 1.0f));
  }
  if (const auto* driver = slot.get_component_in_children<SitInVehicleGarage>(true)) {
    const glm::vec3 feet = driver->transform().position();
    points.push_back(feet);
    points.push_back(feet + glm::vec3(0.0f, kDriverHeight, 0.0f));
  }
  Framing f;
  if (points.empty()) return f;
  glm::vec3 lo(1e9f), hi(-1e9f);
  for (const glm::vec3& p : points) {
    const glm::vec3 q{glm::dot(p, right), glm::dot(p, up), glm::dot(p, back)};
    lo = glm::min(lo, q);
    hi = glm::max(hi, q);
  }
  const glm::vec3 mid = (lo + hi) * 0.5f;
  f.focus = mid.x * right + mid.y * up + mid.z * back;
  f.halfWidth = (hi.x - lo.x) * 0.5f;
  f.halfHeight = (hi.y - lo.y) * 0.5f;
  f.nearest = hi.z - mid.z;
  return f;
}

// Follows the carousel: the shown vehicle's name, and the camera easing
// round to frame it and its driver on the screen's shape.
class GarageView : public eng::Component {
 public:
  eng::Ref<CarSelectionScript> showroom;
  eng::Ref<GameObject> camera;
  eng::Ref<ui::Text> nameText;
  std::vector<std::string> nameKeys;
  std::vector<eng::Ref<GameObject>> slots;

 protected:
  // Framed once every slot is built and every driver stands at his start.
  void start() override {
    framings_.clear();
    for (const auto& slot : slots) framings_.push_back(slot ? FrameSlot(*slot) : Framing{});
  }

  void late_update() override {
    if (!showroom) return;
    const int index = showroom->Current_Item_Index();
    if (index < 0 || index >= static_cast<int>(framings_.size())) return;
    if (index != shown_ && nameText && index < static_cast<int>(nameKeys.size()))
      ShowLocalized(*nameText, nameKeys[static_cast<size_t>(index)]);
    const bool snap = shown_ < 0;
    shown_ = index;
    if (!camera) return;
    const Framing& f = framings_[static_cast<size_t>(index)];
    auto* cam = camera->get_component<eng::Camera>();
    const float vfov = glm::radians(cam ? cam->field_of_view : kFieldOfView);
    const glm::vec2 screen = ScreenSize();
    const float aspect = screen.y > 0.0f ? screen.x / screen.y : 16.0f / 9.0f;
    const float tanV = std::tan(vfov * 0.5f) * kHeightShare;
    const float tanH = std::tan(vfov * 0.5f) * aspect * kWidthShare;
    const float distance = std::max(f.halfWidth / tanH, f.halfHeight / tanV) + f.nearest;
    const glm::vec3 target = f.focus + ViewDirection() * distance;
    glm::vec3 at = camera->transform().position();
    const float dt = static_cast<float>(engine().time().unscaled_delta_time());
    at = snap ? target : glm::mix(at, target, 1.0f - std::exp(-6.0f * dt));
    camera->transform().set_position(at);
    camera->transform().look_at(f.focus);
  }

 private:
  glm::vec2 ScreenSize() const {
    if (auto* renderer = engine().find_service<eng::Renderer>())
      return glm::vec2(renderer->frame_size());
    if (auto* events = engine().find_object_of_type<ui::EventSystem>()) return events->screen_size;
    return {1280.0f, 720.0f};
  }

  std::vector<Framing> framings_;
  int shown_ = -1;
};

// The showroom floor: a wide dark floor, a lighter turntable under the
// vehicle, a back wall of panels, a warm key light, a cool rim light and
// a spot from above.
void Stage(eng::Scene& s, GameObject& camera) {
  auto& look = s.create("Environment").add_component<eng::Environment>();
  look.sky.top = Color::from_rgba8(18, 22, 30);
  look.sky.horizon = Color::from_rgba8(52, 50, 48);
  look.sky.ground = Color::from_rgba8(20, 19, 18);
  look.sky.sun_glow = 0.0f;
  look.ambient_sky = Color::from_rgba8(110, 116, 128);
  look.ambient_ground = Color::from_rgba8(64, 58, 50);

  auto& key = s.create("KeyLight");
  key.transform().set_local_euler_angles({42.0f, 125.0f, 0.0f});
  auto& sun = key.add_component<eng::Light>(eng::LightType::Directional);
  sun.color = Color::from_rgba8(255, 238, 214);
  sun.intensity = 1.15f;

  auto& spot = s.create("TopSpot");
  spot.transform().set_position({-1.5f, 6.5f, 2.5f});
  spot.transform().look_at({0.0f, 0.0f, 0.0f});
  auto& cone = spot.add_component<eng::Light>(eng::LightType::Spot);
  cone.color = Color::from_rgba8(255, 246, 230);
  cone.intensity = 1.4f;
  cone.range = 14.0f;
  cone.spot_angle = 55.0f;

  auto& rim = s.create("RimLight");
  rim.transform().set_position({3.0f, 2.5f, -3.5f});
  auto& glow = rim.add_component<eng::Light>(eng::LightType::Point);
  glow.color = Color::from_rgba8(150, 180, 255);
  glow.intensity = 0.8f;
  glow.range = 9.0f;

  // The floor, a ring of the menus' orange and the turntable the vehicle
  // stands on; the wheels' suspension finds the turntable's top (y = 0).
  auto& floor = s.create("Floor");
  floor.transform().set_position({0.0f, -0.11f, 0.0f});
  floor.add_component<eng::MeshRenderer>(
      eng::Mesh::create(eng::shapes::box({40.0f, 0.1f, 40.0f})),
      eng::Material::create("Floor", Color::from_rgba8(44, 44, 48)));
  auto& ring = s.create("TurntableRing");
  ring.transform().set_position({0.0f, -0.06f, 0.0f});
  ring.add_component<eng::MeshRenderer>(eng::Mesh::create(eng::shapes::cylinder(3.6f, 0.04f, 72)),
                                        eng::Material::create("TurntableRing", kAccent));
  auto& turntable = s.create("Turntable");
  turntable.transform().set_position({0.0f, -0.06f, 0.0f});
  turntable.add_component<eng::MeshRenderer>(
      eng::Mesh::create(eng::shapes::cylinder(3.45f, 0.06f, 72)),
      eng::Material::create("Turntable", Color::from_rgba8(86, 84, 80)));
  auto& ground = s.create("Ground");
  ground.transform().set_position({0.0f, -0.05f, 0.0f});
  ground.add_component<eng::BoxCollider>().set_size({40.0f, 0.1f, 40.0f});

  // Behind the vehicle, as the camera sees it: a curved wall of tall
  // panels with a band of light along it.
  auto wall = eng::Material::create("Wall", Color::from_rgba8(62, 64, 70));
  auto wallDark = eng::Material::create("WallDark", Color::from_rgba8(48, 50, 56));
  auto band = eng::Material::create("WallLight", Color::from_rgba8(255, 226, 170));
  constexpr float kWallRadius = 12.0f, kStepDegrees = 14.0f;
  const float back = glm::degrees(std::atan2(-kViewDirection.x, -kViewDirection.z));
  const float width = 2.0f * kWallRadius * std::tan(glm::radians(kStepDegrees * 0.5f)) + 0.05f;
  for (int i = -6; i <= 6; ++i) {
    const float a = back + static_cast<float>(i) * kStepDegrees;
    const glm::vec3 at{kWallRadius * std::sin(glm::radians(a)), 0.0f,
                       kWallRadius * std::cos(glm::radians(a))};
    auto& panel = s.create("WallPanel");
    panel.transform().set_position(at + glm::vec3(0.0f, 3.5f, 0.0f));
    panel.transform().set_euler_angles({0.0f, a, 0.0f});
    panel.add_component<eng::MeshRenderer>(eng::Mesh::create(eng::shapes::box({width, 7.0f, 0.3f})),
                                           i % 2 == 0 ? wall : wallDark);
    auto& light = s.create("WallLight", &panel);
    light.transform().set_local_position({0.0f, -3.4f, -0.2f});
    light.add_component<eng::MeshRenderer>(
        eng::Mesh::create(eng::shapes::box({width, 0.12f, 0.1f})), band);
  }

  auto& cam = *camera.get_component<eng::Camera>();
  cam.field_of_view = kFieldOfView;
  cam.clear = eng::ClearMode::Sky;
}

// The price button of a vehicle not yet owned: the lock, "Unlock" and the
// price; its Items_ opens the wallet's dialog. It hides itself once owned.
Items_& ShopItem(eng::Engine& engine, GameObject& canvas, VehicleKind kind,
                 const VehicleShop& shop) {
  auto& group =
      box(canvas, "Shop_" + std::string(to_string(kind)), {0.5f, 0.0f}, {0, 20}, {300, 110});
  // Its click reaches the item made below, through a ref set once it is.
  auto target = std::make_shared<eng::Ref<Items_>>();
  auto& price = button(
      group, vehicle_item_name(kind), "", {0.5f, 0.5f}, {0, 0}, {300, 110},
      [target] {
        if (*target) (*target)->Button_Click();
      },
      30, kDanger);
  auto& lock =
      box(price.game_object(), "Lock", {0.0f, 0.5f}, {16, 0}, {64, 64}).add_component<ui::Image>();
  lock.sprite = use_texture(engine, lock_picture()->name(), lock_picture());
  lock.raycast_target = false;
  // "Unlock" over the price, or "Watch a video" (two lines if it must)
  // for a vehicle a video unlocks; a free one never shows this button.
  if (shop.unlock == vehicles::Unlock::Coins) {
    key_label(box(price.game_object(), "UnlockCaption", {0.5f, 0.5f}, {36, 24}, {200, 44}),
              "weapon_unlock", 28);
    label(box(price.game_object(), "Cost", {0.5f, 0.5f}, {36, -24}, {200, 50}),
          wallet::Format(shop.price), 36, ui::TextAnchor::MiddleCenter, kGold);
  } else if (shop.unlock == vehicles::Unlock::Video) {
    key_label(box(price.game_object(), "VideoCaption", {0.5f, 0.5f}, {36, 0}, {200, 96}),
              "weapon_watch_video", 28);
  }

  auto& item = price.game_object().add_component<Items_>();
  item.Items_Value = shop.unlock == vehicles::Unlock::Coins   ? Item_to_Pick::coins
                     : shop.unlock == vehicles::Unlock::Video ? Item_to_Pick::rewarded
                                                              : Item_to_Pick::simple;
  item.cost_ = shop.price;
  item.LockingChild_Images.push_back(&price.game_object());
  *target = &item;
  return item;
}

bool IsUnder(const GameObject& object, const GameObject& ancestor) {
  for (const GameObject* o = object.parent(); o; o = o->parent())
    if (o == &ancestor) return true;
  return false;
}

}  // namespace

const std::vector<VehicleKind>& player_vehicle_kinds() {
  static const std::vector<VehicleKind> kinds{VehicleKind::Jeep, VehicleKind::QuadBike};
  return kinds;
}

std::string vehicle_item_name(VehicleKind kind) {
  return "Vehicle_" + std::string(to_string(kind));
}

VehicleShop shipped_shop(VehicleKind kind) {
  static const vehicles::LoadResult table = [] {
    auto t = vehicles::load(vehicles::default_vehicles_file());
    for (const auto& e : t.errors) eng::log::error("vehicles: {}", e);
    return t;
  }();
  if (const auto* r = table.find(to_string(kind))) return {r->unlock, r->price};
  return {};
}

bool vehicle_unlocked(VehicleKind kind, const eng::PrefsStore& prefs) {
  switch (shipped_shop(kind).unlock) {
    case vehicles::Unlock::Free:
      return true;
    case vehicles::Unlock::Coins:
      return prefs.get_int(PrefsKeys::ItemCash(vehicle_item_name(kind))) == 1;
    case vehicles::Unlock::Video:
      return prefs.get_int(PrefsKeys::ItemVideo(vehicle_item_name(kind))) == 1;
  }
  return false;
}

void build_garage(eng::Scene& scene) {
  eng::Engine& engine = *scene.engine();
  // The vehicles stand on their wheels, as in the hunt.
  engine.add_service<eng::PhysicsWorld>(engine);
  GameObject& camera = start_screen(scene);
  Stage(scene, camera);

  // The vehicles, each on the turntable in a slot of its own that holds it
  // (and its driver): the carousel shows one slot at a time.
  auto& showroomRoot = scene.create("Showroom");
  std::vector<GarageShow> shows;
  std::vector<GameObject*> slots;
  for (VehicleKind kind : player_vehicle_kinds()) {
    auto& slot = scene.create("Show_" + std::string(to_string(kind)), &showroomRoot);
    BuiltVehicle built = build_vehicle(scene, kind, shipped_tuning(kind), &slot);
    shows.push_back({built.root, kind == VehicleKind::QuadBike});
    slots.push_back(&slot);
  }

  auto& canvas = make_canvas(scene, "Canvas", 0);
  key_label(box(canvas, "Title", {0.5f, 1.0f}, {0, -24}, {600, 60}), "garage_title", 40,
            ui::TextAnchor::MiddleCenter, kGold);
  auto& name = label(box(canvas, "VehicleName", {0.5f, 1.0f}, {0, -88}, {600, 60}), "", 44);

  auto& balance = coins_badge(canvas, "Coins", {1.0f, 1.0f}, {-24, -24});
  std::vector<Items_*> items;
  for (VehicleKind kind : player_vehicle_kinds())
    items.push_back(&ShopItem(engine, canvas, kind, shipped_shop(kind)));

  // The carousel, made after the store items so that they have read their
  // unlocks before it first shows one.
  auto& script = scene.create("CarSelectionScript").add_component<CarSelectionScript>();
  eng::Ref<CarSelectionScript> s = &script;
  script.isWeaponSelection = false;
  script.ClickSound = audio::sound(audio::Sound::ButtonClick);
  for (GameObject* slot : slots) script.All_Items.push_back(slot);
  for (Items_* item : items) script.Item_Buttons.push_back(item);

  button(canvas, "BackButton", "button_back", {0.0f, 1.0f}, {24, -24}, {180, 72},
         call(s, &CarSelectionScript::Back_Btn));
  auto& previous = icon_button(canvas, "PreviousButton", play_picture(), {0.0f, 0.5f}, {24, 20},
                               {96, 120}, call(s, &CarSelectionScript::SelectPrev), 56);
  previous.game_object().child(0)->transform().set_local_scale({-1.0f, 1.0f, 1.0f});
  auto& next = icon_button(canvas, "NextButton", play_picture(), {1.0f, 0.5f}, {-24, 20}, {96, 120},
                           call(s, &CarSelectionScript::SelectNext), 56);
  script.Reverse_Btn = &previous.game_object();
  script.Forward_Btn = &next.game_object();

  button(canvas, "FreeModeButton", "showroom_free_mode", {0.0f, 0.0f}, {24, 20}, {200, 84},
         call(s, &CarSelectionScript::Goes_Free_Mode), 28);
  button(canvas, "CareerModeButton", "showroom_career_mode", {0.0f, 0.0f}, {236, 20}, {200, 84},
         call(s, &CarSelectionScript::Goes_Career_Mode), 28);
  auto& play = button(canvas, "PlayButton", "menu_play", {1.0f, 0.0f}, {-24, 20}, {300, 110},
                      call(s, &CarSelectionScript::PlayBtn), 40, kAccent);

  CurrentCash& cash = build_wallet_dialog(canvas, balance);
  cash.selectButton = &play.game_object();
  for (Items_* item : items) item->Current_Cash_Instance = &cash;
  script.currentcash = &cash;
  script.UnlockDialogue = cash.UnlockDialogue;
  script.WatchVideo_Dialogue = cash.WatchVideoDialogue;
  script.NoVideo_Dialogue = cash.NoVideoDialogue;

  GarageDressing dressing = dress_garage(scene, canvas, shows, script);
  if (dressing.colorHelp) script.colorHelpDialog = dressing.colorHelp;
  // The carousel seats the driver it finds in the shown slot: one the
  // dressing stood elsewhere is brought into his vehicle's slot, and stands
  // back there when reset.
  for (size_t i = 0; i < dressing.drivers.size() && i < slots.size(); ++i) {
    SitInVehicleGarage* driver = dressing.drivers[i];
    if (!driver || IsUnder(driver->game_object(), *slots[i])) continue;
    GameObject* standing = driver->game_object().parent();
    driver->game_object().set_parent(slots[i], true);
    if (driver->characterParentTransform.get() == standing)
      driver->characterParentTransform = slots[i];
  }

  auto& view = scene.create("GarageView").add_component<GarageView>();
  view.showroom = s;
  view.camera = &camera;
  view.nameText = &name;
  for (VehicleKind kind : player_vehicle_kinds())
    view.nameKeys.push_back("vehicle_name_" + std::string(to_string(kind)));
  for (GameObject* slot : slots) view.slots.push_back(slot);

  script.Loading_image = &loading_overlay(canvas);
}

}  // namespace content
