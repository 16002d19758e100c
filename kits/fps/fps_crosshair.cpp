/*
 * Builds the crosshair out of UI images and drives it each frame. create() makes four bars, a dot
 * and a hit marker under one root and hands them to the component. update() reads the player's
 * movement and weapon, decides whether the crosshair shows and how wide it should open, then eases
 * the gap toward that width and places the bars. The hit marker runs on its own timer, apart from
 * the crosshair's visibility.
 */
#include "kits/fps/fps_crosshair.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/math/math.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "kits/fps/fps_movement.h"
#include "kits/fps/fps_weapon.h"
#include "kits/fps/fps_weapon_switcher.h"
#include "kits/player/first_person_player.h"

namespace kit {

namespace {

eng::GameObject& bar(eng::GameObject& parent, const char* name, glm::vec2 size, eng::Color color) {
  eng::GameObject& o = parent.scene().create(name, &parent);
  auto& rt = o.add_component<eng::ui::RectTransform>();
  // With anchors and pivot all at the centre, anchored_position is an offset from the middle of
  // the parent, which place() and the hit marker ticks rely on.
  rt.anchor_min = rt.anchor_max = rt.pivot = {0.5f, 0.5f};
  rt.size_delta = size;
  auto& img = o.add_component<eng::ui::Image>();
  img.color = color;
  // Keeps the bars from catching pointer input meant for other UI.
  img.raycast_target = false;
  return o;
}

void place(const eng::Ref<eng::GameObject>& o, glm::vec2 at) {
  if (!o) return;
  if (auto* rt = o->get_component<eng::ui::RectTransform>()) rt->anchored_position = at;
}

}  // namespace

FpsCrosshair& FpsCrosshair::create(eng::GameObject& parent, const std::string& name) {
  eng::GameObject& root = parent.scene().create(name, &parent);
  auto& rt = root.add_component<eng::ui::RectTransform>();
  rt.anchor_min = rt.anchor_max = rt.pivot = {0.5f, 0.5f};
  rt.size_delta = {120.0f, 120.0f};
  auto& c = root.add_component<FpsCrosshair>();
  // White bars with a dark edge read on sky and on grass alike.
  const eng::Color edge{0.0f, 0.0f, 0.0f, 0.55f}, fill{1.0f, 1.0f, 1.0f, 0.9f};
  auto outlined = [&](const char* name, glm::vec2 size) -> eng::GameObject& {
    // The edge is one unit wider on each side, so a 3 x 12 bar gets a 5 x 14 outline. The fill is
    // its child, so moving or hiding the outline takes both.
    eng::GameObject& outline = bar(root, name, size + glm::vec2(2.0f), edge);
    bar(outline, "Fill", size, fill);
    return outline;
  };
  c.top = &outlined("Top", {3, 12});
  c.bottom = &outlined("Bottom", {3, 12});
  c.left = &outlined("Left", {12, 3});
  c.right = &outlined("Right", {12, 3});
  c.dot = &outlined("Dot", {3, 3});
  eng::GameObject& marker = root.scene().create("Hit Marker", &root);
  marker.add_component<eng::ui::RectTransform>().size_delta = {28, 28};
  for (int i = 0; i < 4; ++i) {
    eng::GameObject& tick = bar(marker, "Tick", {10, 3}, eng::Color{1.0f, 0.35f, 0.25f, 1.0f});
    auto* trt = tick.get_component<eng::ui::RectTransform>();
    float a = 45.0f + 90.0f * static_cast<float>(i);
    float rad = glm::radians(a);
    // Ticks sit 11 units out on the diagonals and are turned to point outward; i = 1 gives 135
    // degrees, about (-7.8, 7.8).
    trt->anchored_position = glm::vec2(std::cos(rad), std::sin(rad)) * 11.0f;
    trt->set_rotation_z(a);
  }
  marker.set_active(false);
  c.hitMarker = &marker;
  return c;
}

void FpsCrosshair::show(bool on) {
  if (on == shown_) return;
  shown_ = on;
  for (const auto* o : {&top, &bottom, &left, &right, &dot})
    if (*o) (*o)->set_active(on);
}

void FpsCrosshair::update() {
  if (!player) player = engine().find_object_of_type<FirstPersonPlayer>();
  float dt = engine().time().unscaled_delta_time();
  float want = restGap;
  bool visible = false;
  if (player && !player->dead) {
    FpsMovement* m = player->movement.get();
    FpsWeaponSwitcher* s = player->weapons.get();
    FpsWeapon* w = s ? s->CurrentWeapon() : nullptr;
    bool sprinting = m && m->sprintActive;
    // Needs a real weapon in hand, no switch under way, no sprint and no hidden weapon; then the
    // weapon's own flag for zoomed or unzoomed aim decides.
    visible = w && !w->unarmed && !(s && s->switching) && !sprinting && !(m && m->hideWeapon) &&
              (player->zoomed ? w->showZoomedCrosshair : w->showAimingCrosshair);
    if (m) {
      // The first match wins, so moving while crouched uses moveGap, and crouchGap applies only
      // when still and grounded.
      if (sprinting)
        want = sprintGap;
      else if (m->moving || !m->grounded)
        want = moveGap;
      else if (m->crouched || m->prone)
        want = crouchGap;
    }
    if (hitMarker) {
      // Measured in game time, unlike the gap, which eases on unscaled time.
      float since = static_cast<float>(engine().time().time()) - player->lastHitTime;
      hitMarker->set_active(since >= 0.0f && since < hitMarkerTime);
    }
  }
  show(visible);
  // The step is capped per frame: a gapSpeed of 10 at dt 0.02 moves the gap by at most 2 units.
  // The dot is not placed and stays in the centre.
  gap_ = eng::move_towards(gap_, want, std::max(0.0f, gapSpeed) * std::max(dt, 0.0f) * 10.0f);
  place(top, {0, gap_});
  place(bottom, {0, -gap_});
  place(left, {-gap_, 0});
  place(right, {gap_, 0});
}

}  // namespace kit
