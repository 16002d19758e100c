// The route of the hunt's drive and its bar on the driving screen.
//
// The route is the savanna's dirt road: checkpoints ("CheckPoint1"...,
// tagged "Point", triggers across the road, facing north) stand along it
// from the south edge to the north edge, about 24 m apart. "On the road"
// means over the road's own collider (tagged "Road", its 7 m width): the
// vehicle's downward ray tells the map, and the map's tracks and the
// checkpoints' corridor are one and the same. Each level's goal
// ("RouteEnd" under the level's object) is the point of the road nearest
// the level's first target: the drive brings the hunter to the hunt. Where
// that is less than 100 m from the vehicle's start (a hunt beside it), the
// goal is the end of the road the vehicle faces.
//
// The bar stands on the left of the screen, shown while driving: its top
// is the north end of the road, its foot the place the vehicle set off
// from, the flag the goal. The fill is the route still ahead; the arrow at
// its foot is the vehicle, climbing toward the flag, pointing up while it
// heads for the goal and down while it heads away.
#pragma once

namespace eng {
class GameObject;
class Scene;
}  // namespace eng

class Map;
class SafariController;

namespace content {

class SavannaMap;

struct RouteHud {
  eng::GameObject* bar = nullptr;          // the bar's object ("RouteBar"), hidden
  Map* map = nullptr;                      // on `bar`
  eng::GameObject* checkpoints = nullptr;  // "CheckPoints"
};

// Builds the checkpoints, a goal for every level of `safari` (its levels
// already built) and the bar under `canvas`. The bar takes the chosen
// vehicle and the level's goal when it is first shown.
RouteHud add_route_hud(eng::Scene& scene, eng::GameObject& canvas, const SavannaMap& map,
                       SafariController& safari);

}  // namespace content
