// Puts the weapon set into a first-person rig: one object per weapon under
// the rig's weapon holder, in the file's order (the slot is the order), each
// with its model held in view, a muzzle flash and light, smoke, a shell
// ejection point, and its settings and sounds from the weapon file; the
// pool entries for shells, arrows and grenades; the ammo HUD.
//
//   auto table = content::weapons::load(content::weapons::default_weapons_file());
//   content::weapons::arm_rig(rig, table, hud_canvas);
#pragma once

#include <string>
#include <vector>

#include "content/weapons/weapon_table.h"
#include "engine/core/game_object.h"
#include "kits/fps/fps_rig.h"

class WeaponBehavior;

namespace content::weapons {

struct ArmOptions {
  // Slot drawn first; by name, so a level or a menu can pick one.
  std::string first_weapon = "sniper";
  int shells = 16, arrows = 8, grenades = 4;  // pool sizes
};

struct ArmedRig {
  std::vector<WeaponBehavior*> weapons;  // by slot
  int shell_pool = 0, arrow_pool = 0, grenade_pool = 0;
  WeaponBehavior* find(std::string_view name) const;
};

// `hud` is the canvas object the ammo counter goes on (null: no counter).
ArmedRig arm_rig(const kit::FpsRig& rig, const LoadResult& table, eng::GameObject* hud,
                 const ArmOptions& options = {});

}  // namespace content::weapons
