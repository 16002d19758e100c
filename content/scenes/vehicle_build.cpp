#include "content/scenes/vehicle_build.h"

#include <string>

#include "content/art/props.h"
#include "content/art/vehicles.h"
#include "content/audio/sounds.h"
#include "content/audio/vehicle_sounds.h"
#include "content/scenes/screen_ui.h"
#include "content/vehicles/vehicle_table.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/vehicle.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/style.h"
#include "engine/ui/text.h"
#include "game/vehicles/CarRecords.h"
#include "game/vehicles/GUIController.h"
#include "game/vehicles/VehicleSounds.h"
#include "kits/minimap/minimap.h"

namespace content {

namespace {

using eng::GameObject;
using eng::Vec3;

constexpr float kGravity = 9.81f;
const eng::Color kVehicleMarker{0.3f, 0.75f, 1.0f, 1.0f};
// The art's black, which its darker shades of paint are mixed toward.
const eng::Vec4 kDark{0.1f, 0.1f, 0.1f, 1.0f};

// Where each kind keeps the places that are not parts of its art.
struct Layout {
  const char* name;
  uint32_t seed;                    // the art's
  Vec3 chassisCentre, chassisSize;  // the chassis box
  Vec3 handle;                      // where the character stands to get in
  float handleYaw;                  // which way he faces there
  Vec3 seat, exitPoint;
  Vec3 dashboard;  // the gauge's centre
  float gaugeRadius;
  Vec3 rearLight;  // the left one; the right mirrors it
  // The wheel camera hangs outside the front wheel, over its top, so that
  // it looks past the tyre along the side instead of into it.
  Vec3 hoodCamera, wheelCamera, innerView, thirdView, chaseView;
  const char* steeringPart;  // the art's part that steers
  const char* steeringName;
};

const Layout kJeep{"Jeep",
                   21,
                   {0.0f, 0.95f, 0.0f},
                   {1.7f, 0.7f, 4.0f},
                   {-1.55f, 0.0f, -0.1f},
                   90.0f,
                   {-0.4f, 1.08f, 0.0f},
                   {-1.8f, 0.0f, -0.4f},
                   {-0.12f, 1.2f, 0.55f},
                   0.07f,
                   {-0.6f, 0.82f, -2.07f},
                   {0.0f, 1.55f, 1.1f},
                   {-1.4f, 1.1f, 1.1f},
                   {-0.4f, 1.72f, -0.02f},
                   {0.35f, 1.9f, -0.9f},
                   {0.0f, 2.8f, -6.5f},
                   "steering_wheel",
                   "SteeringWheel"};

const Layout kQuad{"QuadBike",
                   22,
                   {0.0f, 0.58f, 0.0f},
                   {1.0f, 0.42f, 1.9f},
                   {-1.1f, 0.0f, -0.2f},
                   90.0f,
                   {0.0f, 0.88f, -0.25f},
                   {-1.3f, 0.0f, -0.3f},
                   {0.0f, 1.08f, 0.27f},
                   0.05f,
                   {-0.25f, 0.62f, -0.98f},
                   {0.0f, 1.2f, 0.5f},
                   {-0.95f, 0.8f, 0.42f},
                   {0.0f, 1.55f, -0.3f},
                   {0.3f, 1.7f, -1.0f},
                   {0.0f, 2.2f, -4.5f},
                   "handlebar",
                   "Handlebar"};

const Layout& LayoutOf(VehicleKind kind) {
  return kind == VehicleKind::Jeep ? kJeep : kQuad;
}

std::shared_ptr<eng::Material> Paint() {
  static auto m = eng::Material::create("Vehicle", eng::Color::white);
  return m;
}

GameObject& Place(eng::Scene& s, const char* name, GameObject& parent, Vec3 at, float yaw = 0.0f) {
  auto& o = s.create(name, &parent);
  o.transform().set_local_pose(at, eng::quat_from_euler({0.0f, yaw, 0.0f}));
  return o;
}

void Model(GameObject& o, eng::MeshData mesh) {
  o.add_component<eng::MeshRenderer>(eng::Mesh::create(std::move(mesh)), Paint());
}

}  // namespace

const char* to_string(VehicleKind kind) {
  return LayoutOf(kind).name;
}

kit::VehicleTuning shipped_tuning(VehicleKind kind) {
  static const vehicles::LoadResult table = [] {
    auto t = vehicles::load(vehicles::default_vehicles_file());
    for (const auto& e : t.errors) eng::log::error("vehicles: {}", e);
    return t;
  }();
  if (const auto* r = table.find(to_string(kind))) return r->tuning;
  eng::log::warn("vehicles: no tuning for '{}'; it drives on the kit's defaults", to_string(kind));
  return {};
}

BuiltVehicle build_vehicle(eng::Scene& s, VehicleKind kind, const kit::VehicleTuning& tuning,
                           GameObject* parent) {
  const Layout& L = LayoutOf(kind);
  const bool jeep = kind == VehicleKind::Jeep;
  const eng::MeshData art = jeep ? art::make_jeep(L.seed) : art::make_quad_bike(L.seed);

  auto& root = s.create(L.name, parent);
  root.set_tag("Vehicle");
  BuiltVehicle out;
  out.root = &root;

  // The body: the art's root part, its origin where the art has its pivot.
  // Its paintwork is a model of its own on a material of this vehicle's
  // ("Jeep_body"), which a paint job or a skin changes; the rest ("Trim":
  // bumpers, seats, lamps) keeps the art's colours.
  const eng::Vec4 paint = jeep ? art::jeep_paint(L.seed) : art::quad_bike_paint(L.seed);
  auto paintwork = eng::Material::create(std::string(L.name) + "_body",
                                         eng::Color{paint.x, paint.y, paint.z, 1.0f});
  auto& body = Place(s, "Body", root, art::part_pivot(art, "body"));
  const eng::MeshData solid = art::part_mesh(art, "body", art::Faces::Solid);
  body.add_component<eng::MeshRenderer>(
      eng::Mesh::create(art::paint_faces(solid, paint, kDark, true)), paintwork);
  Model(Place(s, "Trim", body, {0.0f, 0.0f, 0.0f}), art::paint_faces(solid, paint, kDark, false));
  if (auto glass = art::part_mesh(art, "body", art::Faces::SeeThrough); !glass.vertices.empty()) {
    // The windscreen, see-through from the driver's seat.
    static auto clear =
        eng::Material::create("VehicleGlass", eng::Color::white, eng::Shading::Transparent);
    Place(s, "Glass", body, {0.0f, 0.0f, 0.0f})
        .add_component<eng::MeshRenderer>(eng::Mesh::create(std::move(glass)), clear);
  }

  auto& shell = root.add_component<eng::BoxCollider>();
  shell.set_center(L.chassisCentre);
  shell.set_size(L.chassisSize);
  auto& rb = root.add_component<eng::Rigidbody>();
  rb.set_is_kinematic(true);  // parked until someone gets in

  kit::CarController* car =
      jeep ? &root.add_component<kit::CarController>() : &root.add_component<kit::BikeController>();
  car->tuning = tuning;
  UseCarRecords(*car);
  if (auto* bike = dynamic_cast<kit::BikeController*>(car)) bike->leanBody = &body;
  out.controller = car;

  // Wheels: the collider's mount sits above the hub by the suspension's
  // length less what the vehicle's weight presses it in, so that at rest
  // the wheel turns where the art drew it.
  const float sag = kGravity / (4.0f * std::max(tuning.suspensionStiffness, 1.0f));
  const float lift = std::max(0.0f, tuning.suspensionDistance - sag);
  const std::pair<const char*, const char*> wheels[] = {{"wheel_fl", "Wheel_FL"},
                                                        {"wheel_fr", "Wheel_FR"},
                                                        {"wheel_rl", "Wheel_RL"},
                                                        {"wheel_rr", "Wheel_RR"}};
  eng::WheelCollider* colliders[4] = {};
  for (int i = 0; i < 4; ++i) {
    const Vec3 hub = art::part_pivot(art, wheels[i].first);
    auto& mount = Place(s, wheels[i].second, root, hub + Vec3(0.0f, lift, 0.0f));
    colliders[i] = &mount.add_component<eng::WheelCollider>();
    auto& tyre = Place(s, "Tyre", mount, Vec3(0.0f, -lift, 0.0f));
    Model(tyre, art::part_mesh(art, wheels[i].first));
    car->wheels.push_back({colliders[i], &tyre});
  }
  car->axleInfos = {{colliders[0], colliders[1], false, true},
                    {colliders[2], colliders[3], true, false}};
  root.add_component<eng::VehicleBody>();

  // Steering wheel or handlebar, with its own model.
  const Vec3 steerPivot = art::part_pivot(art, L.steeringPart);
  auto& steering = Place(s, L.steeringName, root, steerPivot);
  Model(steering, art::part_mesh(art, L.steeringPart));
  car->steeringWheel = &steering;
  car->steeringWheelLock = jeep ? 540.0f : 35.0f;
  // The handlebar turns with the front wheels, the wheel three turns lock to lock.
  car->steeringAxis = jeep ? glm::normalize(Vec3(0.0f, 0.55f, -1.0f)) : Vec3(0.0f, -1.0f, 0.0f);

  if (jeep) {
    auto& door = Place(s, "Door", root, art::part_pivot(art, "door_l"));
    const eng::MeshData panel = art::part_mesh(art, "door_l");
    door.add_component<eng::MeshRenderer>(
        eng::Mesh::create(art::paint_faces(panel, paint, kDark, true)), paintwork);
    Model(Place(s, "Trim", door, {0.0f, 0.0f, 0.0f}), art::paint_faces(panel, paint, kDark, false));
  }
  auto& handle = Place(s, "DoorHandle", root, L.handle, L.handleYaw);
  handle.set_tag("HandleTrigger");
  auto& reach = handle.add_component<eng::BoxCollider>();
  reach.set_is_trigger(true);
  reach.set_center({0.0f, 0.9f, 0.0f});
  reach.set_size({1.2f, 1.8f, 1.2f});
  auto& helper = Place(s, "DoorHelper", root, L.handle + Vec3(0.0f, 1.0f, 0.0f));
  helper.set_tag("DoorHelper");
  auto& doorMark = helper.add_component<kit::MinimapMarker>();
  doorMark.color = eng::Color{1.0f, 0.85f, 0.2f, 1.0f};
  doorMark.size = 8.0f;

  Place(s, "Seat", root, L.seat);
  Place(s, "ExitPoint", root, L.exitPoint, L.handleYaw + 180.0f);

  // The dash: one gauge, the rev counter, facing the driver.
  auto& dash = Place(s, "Dashboard", root, L.dashboard);
  Model(dash, art::make_gauge_face(L.gaugeRadius));
  auto& needle = Place(s, "RpmNeedle", dash, {0.0f, 0.0f, 0.0f});
  Model(needle, art::make_gauge_needle(L.gaugeRadius * 0.85f));
  needle.transform().set_local_euler_angles({0.0f, 0.0f, 225.0f});

  // Rear lights, dark until the car is driven.
  auto& rear = Place(s, "RearLights", root, {0.0f, 0.0f, 0.0f});
  eng::Light* lamps[2] = {};
  for (int side = 0; side < 2; ++side) {
    const float sx = side == 0 ? 1.0f : -1.0f;
    auto& lamp = Place(s, side == 0 ? "RearLeft" : "RearRight", rear,
                       {L.rearLight.x * sx, L.rearLight.y, L.rearLight.z});
    Model(lamp, art::make_rear_lamp(jeep ? 0.16f : 0.1f, jeep ? 0.1f : 0.06f));
    auto& light = lamp.add_component<eng::Light>(eng::LightType::Point);
    light.color = eng::Color{1.0f, 0.08f, 0.04f, 1.0f};
    light.range = 0.9f;  // a glow on the bumper, not a patch of road
    light.intensity = 0.0f;
    lamps[side] = &light;
  }
  car->lights.rearLeft = lamps[0];
  car->lights.rearRight = lamps[1];

  Place(s, "HoodCamera", root, L.hoodCamera);
  Place(s, "WheelCamera", root, L.wheelCamera);
  Place(s, "InnerView", root, L.innerView);
  Place(s, "ThirdView", root, L.thirdView);
  Place(s, "ChaseView", root, L.chaseView);

  // Sounds: the engine's note (pitched by speed), the doors, the tyres.
  auto& note = root.add_component<eng::AudioSource>();
  note.clip = audio::sound(audio::Sound::EngineLoop);
  note.loop = true;
  note.volume = 0.25f;
  note.spatial_blend = 1.0f;
  note.max_distance = 60.0f;
  auto& sounds = root.add_component<VehicleSounds>();
  sounds.source = &note;
  sounds.doorOpenSound = audio::sound(audio::Sound::DoorOpen);
  sounds.doorCloseSound = audio::sound(audio::Sound::DoorClose);
  sounds.maxSpeed = jeep ? 16.0f : 12.0f;
  auto& tyres = s.create("TyreNoise", &root);
  auto& skid = tyres.add_component<eng::AudioSource>();
  skid.clip = audio::tyre_skid_loop();
  skid.loop = true;
  skid.volume = 0.35f;
  skid.spatial_blend = 1.0f;
  skid.max_distance = 40.0f;
  sounds.skidSource = &skid;
  out.sounds = &sounds;

  auto& marker = root.add_component<kit::MinimapMarker>();  // the inactive one hides its own
  marker.color = kVehicleMarker;
  marker.size = 14.0f;
  return out;
}

GUIController& build_dashboard(GameObject& canvas, const BuiltVehicle& vehicle) {
  // Bottom middle, between the thumbs: the speed large, its unit under it,
  // the gear in a box of its own.
  auto& panel = screens::box(canvas, "Dashboard", {0.5f, 0.0f}, {0, 20}, {300, 104});
  screens::rounded_panel(panel, {300, 104}, eng::ui::style::kPanel).raycast_target = false;
  auto& gui = panel.add_component<GUIController>();
  gui.vehicle = vehicle.root;
  gui.speedUI = &screens::label(screens::box(panel, "Speed", {0.5f, 0.5f}, {-50, 12}, {170, 70}),
                                "0", 64, eng::ui::TextAnchor::MiddleRight);
  gui.unitUI =
      &screens::label(screens::box(panel, "Unit", {0.5f, 0.5f}, {-50, -34}, {170, 26}), "km/h", 20,
                      eng::ui::TextAnchor::MiddleRight, eng::Color{0.85f, 0.85f, 0.8f, 1.0f});
  auto& gearBox = screens::box(panel, "GearBox", {0.5f, 0.5f}, {90, 0}, {80, 80});
  screens::rounded_panel(gearBox, {80, 80}, eng::ui::style::kButton).raycast_target = false;
  gui.gearUI =
      &screens::label(screens::fill(gearBox, "Gear"), "N", 46, eng::ui::TextAnchor::MiddleCenter,
                      eng::Color{1.0f, 0.8f, 0.35f, 1.0f});
  if (vehicle.root)
    if (GameObject* dash = vehicle.root->find_child("Dashboard"))
      gui.rpmNeedle = dash->find_child("RpmNeedle");
  panel.set_active(false);
  return gui;
}

}  // namespace content
