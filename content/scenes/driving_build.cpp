/*
 * Adds driving to a hunt scene that already stands: a chase camera, the touch buttons, the
 * character's way in and out, and on each vehicle the markers, views and components these use.
 * build_driving makes the shared pieces first, because FitVehicle is handed the camera and its
 * button for every vehicle. Parts a vehicle already has are reused and the rest are made. The
 * cameras and driving controls start switched off until they are needed. Fuel cans come last and
 * need both the safari controller and the map.
 */
#include "content/scenes/driving_build.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "content/audio/sounds.h"
#include "content/maps/savanna.h"
#include "content/scenes/screen_ui.h"
#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/math/math.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/shapes.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/flow/SafariController.h"
#include "game/presentation/LocalizedText.h"
#include "game/vehicles/CharacterSwitcher.h"
#include "game/vehicles/DriveVehicle.h"
#include "game/vehicles/DrivingCamera.h"
#include "game/vehicles/GameControl.h"
#include "game/vehicles/VehicleEnterExit.h"
#include "game/vehicles/VehicleParts.h"
#include "kits/minimap/minimap.h"

namespace content {
// --- The character ------------------------------------------------------------

std::shared_ptr<const eng::AnimatorController> character_controller() {
  // Built on the first call and shared from then on; it is handed out as const, so one character
  // cannot change it for another.
  static const auto controller = [] {
    auto c = std::make_shared<eng::AnimatorController>("ThirdPersonCharacter");
    c->add_parameter("Forward", eng::ParamType::Float);
    c->add_parameter("Turn", eng::ParamType::Float);
    // Starts true, so the character counts as standing before anything has set it.
    c->add_parameter("Grounded", eng::ParamType::Bool, 1.0f);
    c->add_parameter("die", eng::ParamType::Trigger);
    c->add_parameter("CarStatus", eng::ParamType::Float);
    c->add_parameter("DriveCar", eng::ParamType::Bool);
    c->add_parameter("BikeStatus", eng::ParamType::Float);
    c->add_parameter("DriveBike", eng::ParamType::Bool);
    auto& base = c->layer(0);
    base.add_state("Grounded", 1.0f);
    base.add_state("Drive Car", 1.0f, false);
    base.add_state("Drive Bike", 1.0f, false);
    return c;
  }();
  return controller;
}

namespace {

using eng::Color;
using eng::GameObject;
namespace ui = eng::ui;

// --- Vehicles -----------------------------------------------------------------

GameObject* FindBelow(GameObject& root, std::string_view name) {
  // Depth first: a child's whole subtree is searched before its next sibling, and the first match
  // wins. The root itself is not tested.
  for (GameObject* c : root.children()) {
    if (c->name() == name) return c;
    if (GameObject* deeper = FindBelow(*c, name)) return deeper;
  }
  return nullptr;
}

// The named part, or a new child at `at` (vehicle frame) when there is none.
GameObject& Part(GameObject& vehicle, const char* name, glm::vec3 at, float yaw = 0.0f) {
  // A part that is found keeps its own pose; the position and yaw count only for one made here.
  if (GameObject* found = FindBelow(vehicle, name)) return *found;
  auto& o = vehicle.scene().create(name, &vehicle);
  o.transform().set_local_pose(at, eng::angle_axis(yaw, eng::kVecUp));
  return o;
}

// Half the vehicle's size and its middle, in its own frame.
struct Extent {
  // These defaults stand in for a vehicle without a box: 2 m wide, 1.6 m high and 4 m long, with
  // its underside at height 0.
  glm::vec3 half{1.0f, 0.8f, 2.0f};
  glm::vec3 centre{0.0f, 0.8f, 0.0f};
};

Extent Measure(GameObject& vehicle) {
  Extent e;
  if (auto* box = vehicle.get_component_in_children<eng::BoxCollider>(true)) {
    e.half = box->size() * 0.5f;
    // The box may sit on a child, so that child's offset from the vehicle is added to the box's
    // own centre.
    e.centre = box->center() + (box->transform().position() - vehicle.transform().position());
  }
  return e;
}

// The outside model: "Body", or a child made to carry the root's mesh (so
// the inside views can hide it and nothing else).
GameObject& OutsideModel(GameObject& vehicle) {
  // With neither a "Body" nor a mesh on the root the result is an empty object, which the views
  // can still switch.
  if (GameObject* body = FindBelow(vehicle, "Body")) return *body;
  auto& body = vehicle.scene().create("Body", &vehicle);
  if (auto* mesh = vehicle.get_component<eng::MeshRenderer>()) {
    body.add_component<eng::MeshRenderer>(mesh->mesh, nullptr)
        .set_shared_materials(mesh->shared_materials());
    // The root's renderer goes off, or the mesh would be drawn twice and hiding "Body" would still
    // leave it in sight.
    mesh->set_enabled(false);
  }
  return body;
}

// An interior view: a camera at the eye (the vehicle's own marker when it
// has one) with the windscreen's frame round it, off until its view is chosen.
GameObject& InteriorRig(GameObject& vehicle, const char* name, glm::vec3 eye, float yaw) {
  GameObject& rig = Part(vehicle, name, eye, yaw);
  auto& cam = rig.add_component<eng::Camera>();
  cam.field_of_view = 65.0f;
  cam.near_clip = 0.05f;
  cam.far_clip = 900.0f;
  cam.depth = 1.0f;
  // The windscreen's frame, the body's colour, at arm's length.
  auto frame = eng::Material::create("Interior", Color{0.33f, 0.4f, 0.25f, 1.0f});
  eng::MeshData pillars;
  // One mesh of three bars. The pillars are 0.8 m high and centred at 0.02, so their tops reach
  // 0.42, the middle of the top bar, and their outer faces at 0.8 are flush with its ends.
  eng::shapes::append(pillars, eng::shapes::box({1.6f, 0.04f, 0.04f}), {0.0f, 0.42f, 0.0f});
  for (float x : {-0.78f, 0.78f})
    eng::shapes::append(pillars, eng::shapes::box({0.04f, 0.8f, 0.04f}), {x, 0.02f, 0.0f});
  auto& shell = vehicle.scene().create("Windscreen", &rig);
  // Set to the right because the driver sits on the left: from an eye at x = -0.4 the frame lands
  // at -0.05, close to the vehicle's middle.
  shell.transform().set_local_position({0.35f, 0.05f, 1.05f});
  shell.add_component<eng::MeshRenderer>(eng::Mesh::create(pillars), frame);
  rig.set_active(false);
  return rig;
}

// Order matters here: the handle and the seat come first, since the door marker, the eye and the
// car or bike components are placed from them or point at them. With jeep false there are no
// interior views and no door, and the cameras sit closer.
void FitVehicle(GameObject& vehicle, bool jeep, DrivingCamera& camera, ui::Button& cameraButton) {
  eng::Scene& s = vehicle.scene();
  const Extent e = Measure(vehicle);
  // For a half width of 1 m this is x = -1.55, so the handle's point stands 0.55 m outside the
  // body, where a character can walk.
  const float side = -(e.half.x + 0.55f);  // the driver's side, the left
  // The yaw of 90 makes the handle's forward point at the vehicle from its left. The scripted walk
  // to the door relies on it, stepping back from the handle against that direction.
  auto& handle = Part(vehicle, "DoorHandle", {side, 0.0f, jeep ? 0.1f : -0.1f}, 90.0f);
  handle.set_tag("HandleTrigger");
  // A handle that brings its own collider keeps it. The box made here is 2 m high with its centre
  // at 1 m, so it rises from the handle's own height, and as a trigger it does not block the
  // walker.
  if (!handle.get_component<eng::Collider>()) {
    auto& trigger = handle.add_component<eng::BoxCollider>();
    trigger.set_size({1.2f, 2.0f, 1.4f});
    trigger.set_center({0.0f, 1.0f, 0.0f});
    trigger.set_is_trigger(true);
  }
  if (!handle.get_component<DrivingVehicle>())
    handle.add_component<DrivingVehicle>().vehicle =
        jeep ? DrivingVehicle::Vehicle::Jeep : DrivingVehicle::Vehicle::QuadBike;
  auto& seat =
      Part(vehicle, "Seat", {jeep ? -0.4f : 0.0f, jeep ? 0.45f : 0.55f, jeep ? -0.2f : -0.25f});
  // The door marker on the map, above the handle.
  auto& helper = Part(vehicle, "DoorHelper",
                      handle.transform().local_position() + glm::vec3(0.0f, 1.0f, 0.0f));
  helper.set_tag("DoorHelper");
  if (!helper.get_component<kit::MinimapMarker>()) {
    auto& mark = helper.add_component<kit::MinimapMarker>();
    mark.color = Color{1.0f, 0.85f, 0.3f, 1.0f};
    mark.size = 8.0f;
  }
  // The chase camera's markers.
  Part(vehicle, "HoodCamera", {0.0f, e.centre.y + e.half.y + 0.25f, e.half.z * 0.35f});
  // For a half width of 1 m this gives x = -1.3, which is 0.3 m outside the left side, looking
  // along the front wheel.
  Part(vehicle, "WheelCamera", {side + 0.25f, 0.45f, e.half.z * 0.55f});
  GameObject& body = OutsideModel(vehicle);
  // Taken from the seat as it is, made here or not: a jeep seat made at 0.45 puts the eye at 1.2
  // m.
  const glm::vec3 eye = seat.transform().local_position() + glm::vec3(0.0f, 0.75f, 0.0f);
  // Both interior views share the one outside model but have a rig each, the second one higher and
  // further back.
  if (jeep) {
    auto& inner = vehicle.add_component<VehicleCameraInner>();
    inner.playerCar = &body;
    inner.innerCar = &InteriorRig(vehicle, "InnerView", eye, 0.0f);
    auto& third = vehicle.add_component<VehicleCameraThird>();
    third.playerCar = &body;
    third.innerCar = &InteriorRig(vehicle, "ThirdView", eye + glm::vec3(0.3f, 0.25f, -0.9f), 0.0f);
  }
  vehicle.add_component<VehicleCameraTPS>().distance = jeep ? 3.0f : 2.0f;

  kit::CameraViewSetting views;
  views.distance = jeep ? 6.5f : 4.6f;
  views.height = jeep ? 2.4f : 1.9f;
  if (jeep) {
    auto& car = vehicle.add_component<CarComponents>();
    car.handleTrigger = &handle;
    car.sitPoint = &seat;
    car.door = FindBelow(vehicle, "Door");
    if (!car.door) {
      // A door on its front hinge, a panel reaching back from it.
      auto& door = Part(vehicle, "Door", {-e.half.x, 0.35f, 0.45f});
      auto& panel = s.create("Panel", &door);
      // The panel is 1 m long and centred half a metre behind its parent, so its front edge lies
      // on the hinge and turning "Door" swings it open rather than spinning it about its middle.
      panel.transform().set_local_position({-0.03f, 0.3f, -0.5f});
      panel.add_component<eng::MeshRenderer>(
          eng::Mesh::create(eng::shapes::box({0.06f, 0.6f, 1.0f})),
          eng::Material::create("Door", Color{0.55f, 0.5f, 0.32f, 1.0f}));
      car.door = &door;
    }
    car.cameraViewSetting = views;
    car.driving = true;  // nobody at the wheel but the player: no figure to throw out
  } else {
    auto& bike = vehicle.add_component<BikeComponents>();
    bike.handleTrigger = &handle;
    bike.sitPoint = &seat;
    bike.cameraViewSetting = views;
    bike.driving = true;
  }
  auto& jeepPart = vehicle.add_component<VehicleEnterExit>();
  jeepPart.carCamera = &camera;
  jeepPart.cameraButton = &cameraButton;
  jeepPart.fuelSound = audio::sound(audio::Sound::FuelPickup);
  // Off until the player takes the wheel: on from the start it would hand
  // him the controls at once, and the W that walks him drives the jeep.
  jeepPart.set_enabled(false);
  if (!vehicle.get_component<eng::AudioSource>()) vehicle.add_component<eng::AudioSource>();
}

// --- Fuel cans ----------------------------------------------------------------

// Two cans on the road ahead of each level's vehicle, 35 m and 80 m on.
void PlaceFuelCans(eng::Scene& s, const SafariController& safari, const SavannaMap& map) {
  const auto& road = map.road();
  // Without two points the road has no direction, and no cans are placed.
  if (road.size() < 2) return;
  // One mesh and one material serve all the cans.
  auto can_mesh = eng::Mesh::create(eng::shapes::box({0.4f, 0.5f, 0.22f}));
  auto red = eng::Material::create("FuelCan", Color{0.78f, 0.1f, 0.06f, 1.0f});
  for (const LevelInfo& level : safari.levelInfo) {
    // A level without its object or its vehicle's starting place gets no cans.
    if (!level.levelObject || !level.playerVehicleTransform) continue;
    const glm::vec3 start = level.playerVehicleTransform->transform().position();
    // Find the road point nearest to the start on the ground plane, a road point's y being the
    // world's z.
    size_t nearest = 0;
    float best = 1e30f;
    for (size_t i = 0; i < road.size(); ++i) {
      const float d = glm::distance(road[i], glm::vec2(start.x, start.z));
      if (d < best) best = d, nearest = i;
    }
    // Ahead: the way along the road the vehicle faces.
    const glm::vec3 facing = level.playerVehicleTransform->transform().forward();
    // The neighbours are clamped to the list, so the first point uses the pair 0 and 1, and the
    // last point uses itself and the one before.
    const size_t next = std::min(nearest + 1, road.size() - 1),
                 prev = nearest > 0 ? nearest - 1 : 0;
    const glm::vec2 along = road[next] - road[prev];
    // The sign of the dot product picks the way: on a road running toward +z a vehicle facing +z
    // gives 1, and one facing -z gives -1.
    const int dir = along.x * facing.x + along.y * facing.z >= 0.0f ? 1 : -1;
    // Hung under the level's own object, so the cans belong to that level alone.
    auto& holder = s.create("FuelCans", level.levelObject.get());
    for (float metres : {35.0f, 80.0f}) {
      // Each can is counted from the vehicle's point, not from the can before it. It lands on a
      // whole road point: with points 20 m apart, 35 m becomes 40 m and 80 m stays 80 m. On a road
      // that ends sooner it stands at the end.
      long i = static_cast<long>(nearest);
      float walked = 0.0f;
      while (walked < metres && i + dir >= 0 && i + dir < static_cast<long>(road.size())) {
        walked += glm::distance(road[static_cast<size_t>(i)], road[static_cast<size_t>(i + dir)]);
        i += dir;
      }
      const glm::vec2 at = road[static_cast<size_t>(i)];
      auto& can = s.create("FuelCan", &holder);
      can.set_tag("Fuel");
      // The tag above is what the scripted driver searches for. The position is set in the world,
      // after parenting, so the holder's own place does not shift it.
      can.transform().set_position(map.ground(at.x, at.y));
      auto& model = s.create("Can", &can);
      // Half the can's height of 0.5 m, so that it stands on the ground instead of sinking in to
      // its middle.
      model.transform().set_local_position({0.0f, 0.25f, 0.0f});
      model.add_component<eng::MeshRenderer>(can_mesh, red);
      auto& trigger = can.add_component<eng::BoxCollider>();
      // Far wider than the can itself, so driving close by is enough to touch it; the centre at
      // 0.7 is half its height and keeps its base on the ground.
      trigger.set_size({1.6f, 1.4f, 1.6f});
      trigger.set_center({0.0f, 0.7f, 0.0f});
      trigger.set_is_trigger(true);
      can.add_component<FuelPickUp>();
      auto& marker = can.add_component<kit::MinimapMarker>();
      marker.color = red->color();
      marker.size = 8.0f;
    }
  }
}

// --- The interface ----------------------------------------------------------------

ui::Button& Button(GameObject& parent, const char* name, const char* key, glm::vec2 anchor,
                   glm::vec2 pos, glm::vec2 size, std::function<void()> click) {
  return screens::button(parent, name, key, anchor, pos, size, std::move(click), 24,
                         Color::from_rgba8(46, 70, 96, 235));
}

// A dark band with a line of text under the clock and the health bar.
GameObject& NoticeLabel(GameObject& canvas, const char* name, glm::vec2 size, int text) {
  auto& o = screens::box(canvas, name, {0.5f, 1.0f}, {0.0f, -134.0f}, size);
  auto& back = o.add_component<ui::Image>();
  back.color = Color{0.0f, 0.0f, 0.0f, 0.6f};
  // The band is only to be read, so it must not catch touches meant for what lies beneath it.
  back.raycast_target = false;
  // The child has to keep the name "Text": build_driving looks it up by that name to reach the
  // label.
  screens::label(screens::fill(o, "Text", 12.0f), "", text);
  o.set_active(false);
  return o;
}

}  // namespace

// The flow object and both canvases must be set, as they are used unchecked. The switcher,
// character, map and safari controller may be null, and each then drops only the part that depends
// on it.
void build_driving(eng::Scene& scene, const DrivingScene& d) {
  // The chase camera, off until the player drives.
  auto& cameraObject = scene.create("VehicleCamera");
  auto& lens = cameraObject.add_component<eng::Camera>();
  lens.field_of_view = 60.0f;
  lens.near_clip = 0.1f;
  lens.far_clip = 900.0f;
  auto& chase = cameraObject.add_component<DrivingCamera>();
  // The listener sits on the camera's object, so it goes on and off together with the chase view.
  cameraObject.add_component<eng::AudioListener>();
  cameraObject.set_active(false);

  // The buttons: get in at a handle, get out and change the view while driving.
  auto& control = d.flow->add_component<GameControl>();
  control.controlMode = ControlMode::touch;
  // Turns a GameControl method into a click handler. The manager is looked up at the click and not
  // captured here, so a click while there is none does nothing.
  auto call = [](void (GameControl::*fn)()) {
    return [fn] {
      if (GameControl::manager) (GameControl::manager->*fn)();
    };
  };
  // On the left, above the stick: the right has the map, the weapons and the pedals.
  auto& getIn = Button(*d.mainCanvas, "GetInVehicle", "hunt_get_in", {0.0f, 0.5f}, {24, 60},
                       {200, 96}, call(&GameControl::GetInVehicle));
  getIn.game_object().set_active(false);
  auto& drivingControls = screens::fill(*d.mainCanvas, "DrivingControls");
  Button(drivingControls, "GetOutVehicle", "hunt_get_out", {0.0f, 0.5f}, {24, 60}, {200, 96},
         call(&GameControl::GetOutVehicle));
  // The handler holds the chase camera by reference, so the camera must live as long as the
  // button.
  auto& cameraButton = Button(drivingControls, "ChangeCamera", "hunt_camera", {0.0f, 0.5f},
                              {24, -50}, {200, 80}, [&chase] { chase.ChangeCamera(); });
  // Switched off as a group: the get-out and camera buttons are its children, and the switcher is
  // given this one object to enable.
  drivingControls.set_active(false);
  control.getInVehicle = &getIn.game_object();
  control.Fps_Switching_On_Off = d.switchButton;
  control.minimap = d.minimap;
  control.vehicleCamera = &chase;

  auto& notice = NoticeLabel(*d.generalCanvas, "DrivingNotice", {760, 56}, 26);
  auto& help = NoticeLabel(*d.generalCanvas, "DrivingHelp", {640, 100}, 20);
  help.find_child("Text")->add_component<LocalizedText>().key = "driving_help";

  // The switcher's driving set.
  if (d.switcher) {
    d.switcher->drivingCamera = &chase;
    d.switcher->objectsToEnableWhenDriving.emplace_back(&drivingControls);
    // The on-foot controls are the reverse case, handed over to be hidden while driving.
    if (d.onFootControls) d.switcher->objectsToDisableWhenDriving.emplace_back(d.onFootControls);
  }

  // The character walks to the door and climbs in.
  if (d.character) {
    if (auto* animator = d.character->get_component<eng::Animator>())
      animator->set_controller(character_controller());
    auto& walker = d.character->add_component<DriveVehicle>();
    // Without a character camera the walker's playerCamera is left as it was.
    if (d.characterCamera) walker.playerCamera = d.characterCamera->get_component<eng::Camera>();
    walker.followCamera = &chase;
    walker.noticeText = notice.find_child("Text")->get_component<ui::Text>();
    walker.noticePanel = &notice;
    walker.drivingHelp = &help;
    walker.doorOpenSound = audio::sound(audio::Sound::DoorOpen);
    walker.doorCloseSound = audio::sound(audio::Sound::DoorClose);
    if (d.map) {
      // The bare pointer is captured, not a copy of the map, so the map must outlive the
      // character.
      const SavannaMap* map = d.map;
      // No standing in a bush: nothing collides there, but nobody gets out into one.
      walker.groundBlocked = [map](glm::vec3 at) {
        // Only bushes are tested, with a radius that grows with their scale: at scale 1.5 a spot
        // closer than 1.95 m is blocked. Heights play no part.
        for (const SavannaTree& t : map->trees())
          if (t.kind == SavannaTreeKind::Bush &&
              glm::distance(t.position, glm::vec2(at.x, at.z)) < 1.3f * t.scale)
            return true;
        return false;
      };
    }
  }

  if (!d.safari) return;
  // The name alone decides the fitting: anything not called "QuadBike" is fitted as a jeep. Empty
  // entries are passed over.
  for (const auto& ref : d.safari->playerVehicles)
    if (GameObject* v = ref.get()) FitVehicle(*v, v->name() != "QuadBike", chase, cameraButton);
  if (d.map) PlaceFuelCans(scene, *d.safari, *d.map);
}

}  // namespace content
