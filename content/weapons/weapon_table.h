// The hunter's weapons as data: weapons.json lists each weapon by name with
// its model, its sounds and the WeaponBehavior settings that differ from a
// new component's defaults, under the component's own field names.
//
//   {"weapons": [
//     {"name": "m4", "model": "AssaultRifle",
//      "sounds": {"fireSnd": "gunshot_rifle", "reloadSnd": "reload_clicks"},
//      "fireRate": 0.085, "bulletsPerClip": 30, "fireModeSelectable": true}
//   ]}
//
// What the weapon selection needs rides along: how the weapon is unlocked
// ("unlock": "free", "coins" or "video"; free when left out) and, for one
// sold for coins, its "price" (a whole number of coins, 1 to 1000000). A
// price on a weapon not sold for coins, or a coin weapon without one, is
// refused like any other fault.
//
// A weapon with an unknown field, a value of the wrong kind, an unknown
// model or sound, or a number outside its field's range (field_ranges())
// is refused with an error naming the file, the weapon and the field; the
// others load. A file that cannot be read or parsed gives one error and no
// weapons.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "content/art/props.h"
#include "content/data/unlock.h"
#include "engine/audio/audio_clip.h"

class WeaponBehavior;

namespace content::weapons {

using Value = std::variant<bool, int, float, std::vector<float>>;

struct Setting {
  std::string field;  // a WeaponBehavior field name
  Value value;
};

struct SoundSetting {
  std::string field;  // fireSnd, reloadSnd, ...
  std::string sound;  // a sound name (weapon_sound())
};

// How a player comes to own a weapon.
using Unlock = content::Unlock;

struct WeaponRecord {
  std::string name;
  art::WeaponModel model = art::WeaponModel::AssaultRifle;
  Unlock unlock = Unlock::Free;
  float price = 0.0f;  // coins, for Unlock::Coins
  std::vector<Setting> settings;
  std::vector<SoundSetting> sounds;

  // Writes the settings and sounds into a weapon (weaponName too).
  void apply(WeaponBehavior& weapon) const;
  // The setting's value, when the record sets it.
  const Value* find(std::string_view field) const;
};

struct LoadResult {
  std::vector<WeaponRecord> weapons;  // in file order, refused ones left out
  std::vector<std::string> errors;
  bool ok() const { return errors.empty(); }
  const WeaponRecord* find(std::string_view name) const;
};

LoadResult load(const std::filesystem::path& file);
// The same from a file's text; `source` names it in errors.
LoadResult parse(std::string_view text, std::string_view source = "weapons.json");

// Where the shipped weapons are: $LONGSHOT_DATA_DIR/weapons/weapons.json,
// then <executable dir>/../share/longshot/weapons/weapons.json, then the
// source tree; the first that exists.
std::filesystem::path default_weapons_file();

// The three bars of the weapon selection, each 0..100, from the weapon's
// own tuning (what the file sets over a new component's defaults), where a
// hit is `damage` times `projectileCount` (every pellet of a shotgun):
//
//   damage = 100 * hit / 200               a grenade's 200 fills it
//   power  = 100 * (hit / fireRate) / 250  damage a second; an ak47 holding
//                                          the trigger comes near the top
//   range  = 100 * range / 600             the sniper's 600 m fills it
//
// each clamped to 0..100.
struct Bars {
  float power = 0.0f, range = 0.0f, damage = 0.0f;
};
Bars bars(const WeaponRecord& record);
inline constexpr float kFullHit = 200.0f;
inline constexpr float kFullPowerPerSecond = 250.0f;
inline constexpr float kFullRange = 600.0f;

// The fields a weapon file may set, in WeaponBehavior's order.
std::vector<std::string_view> field_names();

// The values a numeric field takes (each entry, for a list), bounds
// included; whole numbers only where `whole`.
struct FieldRange {
  std::string_view name;
  double min;
  double max;
  bool whole;
  bool list;  // a list of numbers (three for an offset or a scale)
  std::string_view meaning;
};
std::vector<FieldRange> field_ranges();

// A sound by the name the files use: any of content::audio::all_sounds()
// and the weapon sounds made here ("weapon_ready", "shell_insert",
// "pump_action", "grenade_pin", "bow_release_thump"); null when unknown.
std::shared_ptr<const eng::AudioClip> weapon_sound(std::string_view name);

}  // namespace content::weapons
