#include "content/scenes/route_hud.h"

#include <cmath>
#include <string>
#include <vector>

#include "content/maps/savanna.h"
#include "content/scenes/screen_ui.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "engine/render/texture.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "game/common/UtilityFunctions.h"
#include "game/flow/SafariController.h"
#include "game/vehicles/Map.h"

namespace content {

namespace {

using eng::GameObject;
namespace ui = eng::ui;

// Road samples (about 2 m apart) between checkpoints.
constexpr size_t kCheckpointEvery = 12;
// A goal nearer the vehicle's start than this is no drive.
constexpr float kShortestDrive = 100.0f;
constexpr float kBarLength = 200.0f;  // canvas units; Map lays the goal's flag out on it
constexpr float kBarWidth = 16.0f;
constexpr const char* kArrowSprite = "route.arrow";
constexpr const char* kFlagSprite = "route.flag";
constexpr int kArrowTexture = 32;

// An arrow head pointing left (-X): turned -90 degrees it points up the bar.
std::shared_ptr<eng::Texture> arrow_texture() {
  return eng::Texture::generate(
      kArrowTexture, kArrowTexture,
      [](int x, int y) {
        float u = (x + 0.5f) / kArrowTexture;         // 0 left .. 1 right
        float v = (y + 0.5f) / kArrowTexture - 0.5f;  // -0.5..0.5
        bool inside = std::fabs(v) <= u * 0.5f && u <= 0.95f;
        return inside ? eng::Color::white : eng::Color::clear;
      },
      kArrowSprite);
}

// A pennant on a pole, flying right.
std::shared_ptr<eng::Texture> flag_texture() {
  return eng::Texture::generate(
      kArrowTexture, kArrowTexture,
      [](int x, int y) {
        float u = (x + 0.5f) / kArrowTexture, v = (y + 0.5f) / kArrowTexture;
        bool pole = u > 0.1f && u < 0.2f;
        bool cloth = u >= 0.2f && v > 0.08f && v < 0.55f && (v - 0.08f) > (u - 0.2f) * 0.3f &&
                     (0.55f - v) > (u - 0.2f) * 0.3f && u < 0.95f;
        if (pole) return eng::Color::from_rgba8(60, 40, 24, 255);
        return cloth ? eng::Color::white : eng::Color::clear;
      },
      kFlagSprite);
}

// Where the road lies nearest `p` (world x, z), as a road sample's index.
size_t nearest_road_sample(const std::vector<glm::vec2>& road, glm::vec2 p) {
  size_t best = 0;
  for (size_t i = 1; i < road.size(); ++i)
    if (glm::distance(road[i], p) < glm::distance(road[best], p)) best = i;
  return best;
}

// Takes the chosen vehicle, the level's goal and the chain's direction when
// the bar is first shown (the level is set up by then), before the map
// measures the route.
class RouteHudLink : public eng::Component {
 public:
  eng::Ref<Map> map;

 protected:
  void awake() override {
    SafariController* safari = SafariController::Instance;
    if (!map || !safari) return;
    if (safari->currentSelectedVehicle) map->vehiclePoint = safari->currentSelectedVehicle;
    if (safari->selectedLevelInfo && safari->selectedLevelInfo->levelObject)
      if (GameObject* goal = safari->selectedLevelInfo->levelObject->find_child("RouteEnd"))
        map->endPoint = goal;
    // The chain runs south to north; a goal south of the start is driven to
    // against its order.
    if (!map->checkPoints || !map->vehiclePoint || !map->endPoint) return;
    map->findNearestCheckPoint(*map->vehiclePoint);
    const int first = map->nearest_index();
    map->findNearestCheckPoint(*map->endPoint);
    map->reverse = map->nearest_index() < first;
  }
};

// Keeps the arrow at the foot of the fill: where the vehicle is on the bar.
class RouteBarPointer : public eng::Component {
 public:
  eng::Ref<ui::Slider> bar;
  eng::Ref<ui::RectTransform> arrow;

 protected:
  void late_update() override {
    if (!bar || !arrow) return;
    arrow->anchored_position.y = -kBarLength * bar->normalized_value();
  }
};

}  // namespace

RouteHud add_route_hud(eng::Scene& scene, GameObject& canvas, const SavannaMap& map,
                       SafariController& safari) {
  RouteHud hud;
  const std::vector<glm::vec2>& road = map.road();

  // The checkpoints along the road, south to north.
  GameObject& chain = scene.create("CheckPoints");
  hud.checkpoints = &chain;
  int n = 0;
  for (size_t i = kCheckpointEvery / 2; i + 1 < road.size(); i += kCheckpointEvery) {
    glm::vec2 along = road[std::min(i + 1, road.size() - 1)] - road[i - 1];
    GameObject& cp = scene.create("CheckPoint" + std::to_string(++n), &chain);
    cp.set_tag("Point");
    cp.transform().set_position(map.ground(road[i].x, road[i].y) + eng::Vec3(0, 1.5f, 0));
    cp.transform().set_forward({along.x, 0.0f, along.y});
    auto& trigger = cp.add_component<eng::BoxCollider>();
    trigger.set_size({SavannaMap::kRoadHalfWidth * 2.0f + 2.0f, 4.0f, 2.0f});
    trigger.set_is_trigger(true);
  }

  // Each level's goal: the road nearest its first target; for a hunt that
  // starts beside it, the end of the road the vehicle faces.
  for (LevelInfo& level : safari.levelInfo) {
    if (!level.levelObject || road.empty()) continue;
    size_t goal = road.size() - 1;
    if (GameObject* targets =
            UtilityFunctions::FindChildWithTag(*level.levelObject, safari.animalsToKillTag))
      if (GameObject* first = targets->child(0)) {
        eng::Vec3 at = first->transform().position();
        goal = nearest_road_sample(road, {at.x, at.z});
      }
    if (level.playerVehicleTransform) {
      const eng::Transform& start = level.playerVehicleTransform->transform();
      const glm::vec2 from{start.position().x, start.position().z};
      if (glm::distance(road[goal], from) < kShortestDrive) {
        const size_t at = nearest_road_sample(road, from);
        const glm::vec2 along = road[std::min(at + 1, road.size() - 1)] - road[at > 0 ? at - 1 : 0];
        const glm::vec2 facing{start.forward().x, start.forward().z};
        goal = glm::dot(along, facing) >= 0.0f ? road.size() - 1 : 0;
      }
    }
    glm::vec2 p = road[goal];
    scene.create("RouteEnd", level.levelObject.get())
        .transform()
        .set_position(map.ground(p.x, p.y));
  }

  // The bar: a slider turned upright, its low end at the top.
  eng::Engine& engine = *scene.engine();
  GameObject& root = screens::box(canvas, "RouteBar", {0.0f, 0.5f}, {34, 60}, {40, kBarLength});
  hud.bar = &root;
  GameObject& barObject = screens::box(root, "Bar", {0.5f, 0.5f}, {0, 0}, {kBarLength, kBarWidth});
  barObject.get_component<ui::RectTransform>()->set_rotation_z(-90.0f);
  auto& slider = barObject.add_component<ui::Slider>();
  slider.show_handle = false;
  auto& guard = screens::fill(root, "TouchGuard").add_component<ui::Image>();
  guard.color = eng::Color::clear;  // the bar is to read, not to drag

  GameObject& flag = screens::box(root, "Goal", {0.5f, 1.0f}, {14, 0}, {30, 30});
  flag.get_component<ui::RectTransform>()->pivot = {0.5f, 0.5f};
  auto& flagImage = flag.add_component<ui::Image>();
  flagImage.sprite = screens::use_texture(engine, kFlagSprite, flag_texture());
  flagImage.color = screens::kGold;
  flagImage.raycast_target = false;

  GameObject& arrow = screens::box(root, "Vehicle", {0.5f, 1.0f}, {0, -kBarLength}, {30, 30});
  arrow.get_component<ui::RectTransform>()->pivot = {0.5f, 0.5f};
  auto& arrowImage = arrow.add_component<ui::Image>();
  arrowImage.sprite = screens::use_texture(engine, kArrowSprite, arrow_texture());
  arrowImage.color = eng::Color::from_rgba8(80, 190, 255, 255);
  arrowImage.raycast_target = false;
  arrow.get_component<ui::RectTransform>()->set_rotation_z(-90.0f);

  root.add_component<RouteHudLink>();
  auto& pointer = root.add_component<RouteBarPointer>();
  pointer.bar = &slider;
  pointer.arrow = arrow.get_component<ui::RectTransform>();
  Map& route = root.add_component<Map>();
  route.checkPoints = &chain;
  route.vehicleMapPoint = &arrowImage;
  route.mapPoints = {&flagImage};
  root.get_component<RouteHudLink>()->map = &route;
  hud.map = &route;
  root.set_active(false);
  return hud;
}

}  // namespace content
