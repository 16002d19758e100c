// The weapon selection "CarChooseScene": the weapons of the weapon file one
// at a time, each turning slowly on a stand, with its name, its power,
// range and damage bars (weapon_table's bars()), previous and next arrows
// (the showroom carousel, CarSelectionScript: next wraps round to the
// first), back to "Garage", "Levels", and play into "GamePlay" after an
// interstitial. Weaponselection reads out the weapon the carousel shows.
// A weapon the player does not
// own yet shows a lock and its price; its store item (an object named
// weapon_item_name(), so its stored unlock keys never change) unlocks it
// for coins or a rewarded video.
//
// The hunt reads the stored choice back with held_weapon().
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "content/weapons/weapon_table.h"

namespace eng {
class PrefsStore;
class Scene;
}  // namespace eng

namespace content {

struct WeaponSelectionOptions {
  // Weapons file; the shipped one when empty.
  std::filesystem::path weapons_file;
};

void build_weapon_selection(eng::Scene& scene, const WeaponSelectionOptions& options = {});

// The object name of a weapon's store item: "Weapon_" and the weapon's name.
std::string weapon_item_name(const weapons::WeaponRecord& weapon);

// Whether the store says the player owns the weapon: a free one always, one
// for coins or a video once its item's unlock key is 1.
bool weapon_unlocked(const weapons::WeaponRecord& weapon, const eng::PrefsStore& prefs);

// The weapons the player owns (weapon_unlocked()), by name, in the weapon
// file's order: what the hunt puts in his rack.
std::vector<std::string> owned_weapons(const weapons::LoadResult& table,
                                       const eng::PrefsStore& prefs);

// The weapon the hunter holds when a level starts: the stored
// "SelectedCArsIndex" (an index into `table`, the weapon file's order)
// while it names a weapon the player owns; otherwise `fallback`, with a log
// line saying why.
std::string held_weapon(const weapons::LoadResult& table, const eng::PrefsStore& prefs,
                        const std::string& fallback = "sniper");

}  // namespace content
