// Builds a drivable jeep or quad bike into a scene: the art split into its
// moving parts, the chassis' rigid body on the engine's ray-cast vehicle, the
// wheels, the car-controller package's drive with the vehicle kit's car (or
// bike) controller on top, its sounds, and the named places the door
// sequence, the cameras and the driver's hands look for.
//
//   auto& jeep = content::build_vehicle(scene, content::VehicleKind::Jeep,
//                                       content::shipped_tuning(content::VehicleKind::Jeep));
//   jeep.root->transform().set_pose(start, facing);
//
// The vehicle stands parked: its rigid body kinematic, control off, engine
// stopped. Getting in makes the body dynamic, sets controlEnabled and sends
// "StartEngine" (the door sequence does all three); getting out undoes them.
//
// What it holds, by name (children of the root unless said otherwise; the
// root's origin is on the ground under the middle of the vehicle, facing +Z):
//
//   "Jeep" / "QuadBike"   the root, tagged "Vehicle": Rigidbody, VehicleBody,
//                         the chassis' BoxCollider, kit::CarController (jeep)
//                         or kit::BikeController (quad, also a CarController),
//                         VehicleSounds with the engine's AudioSource,
//                         GUIController-readable read-outs, a MinimapMarker
//   "Body"                the body's model (on the quad it leans into turns):
//                         its paintwork on the vehicle's own material
//                         "Jeep_body" / "QuadBike_body" (what a paint job or
//                         a skin changes), the rest in its child "Trim"
//   "Wheel_FL", "Wheel_FR", "Wheel_RL", "Wheel_RR"
//                         WheelColliders at the suspension's mounts; each has
//                         a child "Tyre", the wheel's model, which the car
//                         puts where its collider says every frame
//   "Door"                jeep only: the driver's door (left; its paintwork on
//                         the body's material, its handle in "Trim"), its origin on
//                         the front hinge; a local turn about Y opens it
//                         (positive swings it out, 45 degrees is open)
//   "DoorHandle"          a trigger (BoxCollider) tagged "HandleTrigger" on
//                         the ground beside the driver's door (the quad's left
//                         side), facing the vehicle: where the character
//                         stands to open the door or mount the bike
//   "DoorHelper"          tagged "DoorHelper", above the handle, with a
//                         MinimapMarker: the door marker of the map
//   "Seat"                the driver's seat (sit point): the character is
//                         parented here, facing +Z
//   "SteeringWheel"       jeep: the wheel, origin at its hub, turning about
//                         its column as the car steers (the hands hold it)
//   "Handlebar"           quad: the bar, origin on the steering head, turning
//                         about Y as the bike steers
//   "Dashboard"           the gauges in front of the driver; its child
//                         "RpmNeedle" turns about its local Z with the revs
//                         (GUIController's needle)
//   "RearLights"          children "RearLeft" and "RearRight": red point
//                         lights the car's Lighting record drives
//   "ExitPoint"           where the character stands after getting out
//   "HoodCamera", "WheelCamera"   the package's hood and wheel camera markers
//   "InnerView"           the driver's eye inside the cab (interior view)
//   "ThirdView"           a second interior view, over the driver's shoulder
//   "ChaseView"           behind and above: where the chase camera sits
#pragma once

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "kits/vehicle/car_controller.h"

class GUIController;
class VehicleSounds;

namespace content {

enum class VehicleKind { Jeep, QuadBike };

const char* to_string(VehicleKind kind);

struct BuiltVehicle {
  eng::GameObject* root = nullptr;
  kit::CarController* controller = nullptr;  // a kit::BikeController on the quad
  VehicleSounds* sounds = nullptr;
};

// `parent` may be null (a root object).
BuiltVehicle build_vehicle(eng::Scene& scene, VehicleKind kind, const kit::VehicleTuning& tuning,
                           eng::GameObject* parent = nullptr);

// The tuning of `kind` from the shipped vehicles.json (content/vehicles); the
// kit's defaults, with the reason in the log, when the file cannot give it.
kit::VehicleTuning shipped_tuning(VehicleKind kind);

// The on-screen dashboard for the hunt's driving HUD: speed, unit and gear
// labels (and the vehicle's own needle), under `canvas`, hidden. Show it
// while driving and point its GUIController's `vehicle` at the root.
GUIController& build_dashboard(eng::GameObject& canvas, const BuiltVehicle& vehicle);

}  // namespace content
