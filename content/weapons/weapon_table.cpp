/*
 * Reads a weapon file into WeaponRecords and lays them over WeaponBehavior components. A record
 * holds no weapon, only the names and values the file gave, so whatever the file leaves out stays
 * at the component's own default. One static table links a field name to a member pointer and a
 * range: the reader checks values with it, apply() writes through it and field_ranges() publishes
 * it. Rules between fields are tested by applying the record to a scratch component, and bars()
 * rates a weapon the same way. Sounds travel by name and become clips in apply().
 */
#include "content/weapons/weapon_table.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "content/audio/sounds.h"
#include "content/data/json_table.h"
#include "content/weapons/weapon_sounds.h"
#include "engine/core/data_files.h"
#include "game/weapons/WeaponBehavior.h"

namespace content::weapons {

namespace {

using nlohmann::json;
using W = WeaponBehavior;

// A weapon file is a few kilobytes; anything this big is not one.

using Member = std::variant<bool W::*, int W::*, float W::*, double W::*, std::vector<float> W::*,
                            glm::vec3 W::*>;

// A field a file may set, with the values that make sense for the game:
// a number (each entry of a list) is refused below `min` or above `max`,
// checked as the type the weapon stores it in. True or false needs no range.
struct FieldDef {
  std::string_view name;
  // The pointer type held here decides which JSON value is accepted in value() and how apply()
  // writes it, so a new tunable of a listed type needs only its row.
  Member member;
  // Both bounds are allowed values. Rows for true or false carry 0, 0, which is not consulted:
  // value() ignores the range for them and field_ranges() leaves them out.
  double min;
  double max;
  std::string_view meaning;
};

// Coins a weapon may cost: a float holds every whole number up to here.

// Lists (zoom steps, offsets) are short; a zoom list this long is a typo.
constexpr size_t kMaxListEntries = 16;

// Every tunable a weapon file may set. Working state (timers, counters,
// flags the weapon keeps while it runs) is left out on purpose. The ranges
// are wide enough for any real weapon and narrow enough that no value can
// make the game spin, run out of memory or turn a number into infinity.
const std::vector<FieldDef>& fields() {
  // Built on the first call and then unchanged, which the pointers from field() and the views from
  // field_names() rely on. The casts give a row the exact pointer type Member holds; a pointer to
  // a member that a base class declares would otherwise have the base's type.
  static const std::vector<FieldDef> table = {
      {"weaponNumber", &W::weaponNumber, 0, 31, "the switcher slot the weapon sits in"},
      {"haveWeapon", static_cast<bool W::*>(&W::haveWeapon), 0, 0, "carried from the start"},
      {"cycleSelect", static_cast<bool W::*>(&W::cycleSelect), 0, 0,
       "offered when cycling weapons"},
      {"droppable", static_cast<bool W::*>(&W::droppable), 0, 0, "can be dropped"},
      {"addsToTotalWeaps", static_cast<bool W::*>(&W::addsToTotalWeaps), 0, 0,
       "counts towards the weapons carried"},
      {"dropWillDupe", static_cast<bool W::*>(&W::dropWillDupe), 0, 0, "dropping leaves a copy"},
      {"unarmed", static_cast<bool W::*>(&W::unarmed), 0, 0, "the empty hands"},
      {"isSniper", static_cast<bool W::*>(&W::isSniper), 0, 0,
       "has the sniper scope and bullet camera"},
      {"bulletsLeft", &W::bulletsLeft, 0, 1000, "cartridges in the magazine at start"},
      {"bulletsPerClip", &W::bulletsPerClip, 1, 1000, "magazine size"},
      {"ammo", &W::ammo, 0, 10000, "spare cartridges at start"},
      {"maxAmmo", &W::maxAmmo, 0, 10000, "most spare cartridges carried"},
      {"bulletsToReload", &W::bulletsToReload, 1, 1000,
       "cartridges per reload step (a whole magazine or a batch of shells)"},
      {"doReload", &W::doReload, 0, 0, "fires from the magazine"},
      {"nonReloadWeapon", &W::nonReloadWeapon, 0, 0, "never reloads"},
      {"damage", &W::damage, 0, 10000, "hit points a hit takes"},
      {"force", &W::force, 0, 10000, "push a hit gives a body"},
      {"range", &W::range, 0.1, 1000, "metres a shot reaches (the map is 500 m across)"},
      {"fireRate", &W::fireRate, 0.01, 10, "seconds between shots"},
      {"projectileCount", &W::projectileCount, 1, 64, "pellets or projectiles per shot"},
      {"projectilePoolIndex", &W::projectilePoolIndex, 0, 31,
       "0 for hit-scan, else the projectile pool entry"},
      {"projSpawnForward", &W::projSpawnForward, 0, 5,
       "metres ahead of the camera a projectile appears"},
      {"projectileForce", &W::projectileForce, 0, 500, "launch speed of a projectile"},
      {"pullProjectileForce", &W::pullProjectileForce, 0, 0,
       "the launch speed grows with the pull"},
      {"minimumProjForce", &W::minimumProjForce, 0, 500, "launch speed of an unpulled projectile"},
      {"projRotUp", &W::projRotUp, -360, 360, "degrees a projectile spins up"},
      {"projRotSide", &W::projRotSide, -360, 360, "degrees a projectile spins sideways"},
      {"fuseTime", &W::fuseTime, 0, 60, "seconds before a thrown charge goes off"},
      {"semiAuto", &W::semiAuto, 0, 0, "one shot per press"},
      {"fireModeSelectable", &W::fireModeSelectable, 0, 0, "the fire mode can be switched"},
      {"burstFire", &W::burstFire, 0, 0, "fires bursts"},
      {"burstAndAuto", &W::burstAndAuto, 0, 0, "bursts and full auto"},
      {"burstShots", &W::burstShots, 1, 30, "shots per burst"},
      {"silentShots", &W::silentShots, 0, 0, "shots make no noise for the animals"},
      {"fireableUnderwater", &W::fireableUnderwater, 0, 0, "fires under water"},
      {"shotSpread", &W::shotSpread, 0, 0.5, "spread of the shots around the aim"},
      {"useRecoilIncrease", &W::useRecoilIncrease, 0, 0, "recoil grows with a long burst"},
      {"shotsBeforeRecoil", &W::shotsBeforeRecoil, 0, 1000, "shots before recoil grows"},
      {"aimDirRecoilIncrease", &W::aimDirRecoilIncrease, 0, 10, "growth of the aim's recoil"},
      {"viewKickIncrease", &W::viewKickIncrease, 0, 10, "growth of the view's kick"},
      {"useWeaponKick", &W::useWeaponKick, 0, 0, "the weapon kicks back"},
      {"fireAnimSpeed", &W::fireAnimSpeed, 0.01, 10, "speed of the firing clip"},
      {"fireAnimFadeSpeed", &W::fireAnimFadeSpeed, 0, 5, "seconds the firing clip fades in"},
      {"readyTime", &W::readyTime, 0, 10, "seconds to draw the weapon"},
      {"readyAnimSpeed", &W::readyAnimSpeed, 0.01, 10, "speed of the drawing clip"},
      {"offhandThrowReadyMod", &W::offhandThrowReadyMod, 0, 5,
       "share of readyTime after an offhand throw"},
      {"schedulingTime", &W::schedulingTime, 0, 1,
       "seconds a shot is scheduled ahead on the audio clock"},
      {"fireOnRelease", &W::fireOnRelease, 0, 0, "fires when the trigger is let go"},
      {"pullTime", &W::pullTime, 0, 10, "seconds to pull a bow or a pin"},
      {"releaseTime", &W::releaseTime, 0, 10, "seconds of the release"},
      {"maxHoldTime", &W::maxHoldTime, 0.01, 60, "most seconds a pull is held"},
      {"PullAnimSpeed", &W::PullAnimSpeed, 0.01, 10, "speed of the pulling clip"},
      {"doCamPullAnim1", &W::doCamPullAnim1, 0, 0, "camera clip 1 on pulling"},
      {"doCamPullAnim2", &W::doCamPullAnim2, 0, 0, "camera clip 2 on pulling"},
      {"doCamReleaseAnim1", &W::doCamReleaseAnim1, 0, 0, "camera clip 1 on releasing"},
      {"doCamReleaseAnim2", &W::doCamReleaseAnim2, 0, 0, "camera clip 2 on releasing"},
      {"smokeForward", &W::smokeForward, -2, 2, "metres ahead of the muzzle the smoke starts"},
      {"useTracers", &W::useTracers, 0, 0, "shots draw tracers"},
      {"tracerOffset", &W::tracerOffset, -2, 2, "metres from the camera a tracer starts"},
      {"tracerDist", &W::tracerDist, 0, 2000, "metres a tracer flies"},
      {"tracerSwimDist", &W::tracerSwimDist, 0, 2000, "metres a tracer flies under water"},
      {"tracerDistTp", &W::tracerDistTp, 0, 2000, "metres a tracer flies in third person"},
      {"fireVol", &W::fireVol, 0, 1, "loudness of a shot"},
      {"ZoomFOVLists", &W::ZoomFOVLists, 1, 170,
       "degrees of view of each zoom step (entry 0 is no zoom)"},
      {"PistolSprintAnim", static_cast<bool W::*>(&W::PistolSprintAnim), 0, 0,
       "held like a pistol when sprinting"},
      {"meleeSwingDelay", static_cast<float W::*>(&W::meleeSwingDelay), 0, 5,
       "seconds from a melee press to the hit"},
      {"offhandMeleeAttack", &W::offhandMeleeAttack, 0, 0, "strikes with the off hand"},
      {"meleeAttackTime", &W::meleeAttackTime, 0, 5, "seconds a melee strike takes"},
      {"offhandMeleeDelay", &W::offhandMeleeDelay, 0, 5,
       "seconds from an offhand strike to the hit"},
      {"offhandMeleeRange", &W::offhandMeleeRange, 0, 10, "metres an offhand strike reaches"},
      {"offhandMeleeDamage", &W::offhandMeleeDamage, 0, 10000,
       "hit points an offhand strike takes"},
      {"allowDownwardMelee", &W::allowDownwardMelee, 0, 0, "strikes down at the ground"},
      {"meleeIfNoAmmo", &W::meleeIfNoAmmo, 0, 0, "strikes when out of ammunition"},
      {"meleeAnimSpeed", &W::meleeAnimSpeed, 0.01, 10, "speed of the melee clip"},
      {"kickUp", &W::kickUp, -45, 45, "degrees a shot kicks the weapon up"},
      {"kickSide", &W::kickSide, -45, 45, "degrees a shot kicks the weapon sideways"},
      {"kickRoll", &W::kickRoll, -90, 90, "degrees a shot rolls the weapon"},
      {"useViewClimb", &W::useViewClimb, 0, 0, "the view climbs while firing"},
      {"viewClimbUp", &W::viewClimbUp, -10, 10, "view climb up per shot"},
      {"viewClimbSide", &W::viewClimbSide, -10, 10, "view climb sideways per shot"},
      {"viewClimbRight", &W::viewClimbRight, -10, 10, "view climb to the right per shot"},
      {"doWeaponRoll", &W::doWeaponRoll, 0, 0, "the weapon rolls with movement"},
      {"rollSmoothSpeed", &W::rollSmoothSpeed, 0, 10, "smoothing of the roll"},
      {"rollSwayAmt", &W::rollSwayAmt, -90, 90, "degrees of roll from sway"},
      {"zoomRollBob", &W::zoomRollBob, -45, 45, "degrees of roll bobbing while zoomed"},
      {"walkRollBob", &W::walkRollBob, -45, 45, "degrees of roll bobbing while walking"},
      {"sprintRollBob", &W::sprintRollBob, -45, 45, "degrees of roll bobbing while sprinting"},
      {"strafeRoll", &W::strafeRoll, -45, 45, "degrees of roll while strafing"},
      {"blockRoll", &W::blockRoll, -90, 90, "degrees of roll while blocking"},
      {"backstabRoll", &W::backstabRoll, -90, 90, "degrees of roll on a backstab"},
      {"shadeWeapon", &W::shadeWeapon, 0, 0, "the weapon darkens in shade"},
      {"sunTestInterval", &W::sunTestInterval, 0.01, 10, "seconds between tests for shade"},
      {"useLight", &W::useLight, 0, 0, "carries a light"},
      {"useZoomSwitch", &W::useZoomSwitch, 0, 0, "the light switches with the zoom"},
      {"flipLightFacing", &W::flipLightFacing, 0, 0, "the light faces the other way"},
      {"muzzleLightDelay", &W::muzzleLightDelay, 0, 5, "seconds the muzzle light stays"},
      {"muzzleLightReduction", &W::muzzleLightReduction, 0, 1000,
       "how fast the muzzle light fades"},
      {"useMuzzleSmoke", &W::useMuzzleSmoke, 0, 0, "smoke at the muzzle"},
      {"muzzleSmokeOffset", &W::muzzleSmokeOffset, -2, 2,
       "metres from the muzzle the smoke starts"},
      {"muzzleSmokeAlpha", &W::muzzleSmokeAlpha, 0, 1, "opacity of the muzzle smoke"},
      {"useBarrelSmoke", &W::useBarrelSmoke, 0, 0, "smoke from the barrel after a string of shots"},
      {"barrelSmokeOffset", &W::barrelSmokeOffset, -2, 2,
       "metres from the muzzle the barrel smoke starts"},
      {"barrelSmokeShots", &W::barrelSmokeShots, 0, 1000, "shots before the barrel smokes"},
      {"spawnShell", &W::spawnShell, 0, 0, "ejects shells"},
      {"shellEjectDelay", &W::shellEjectDelay, 0, 5, "seconds from a shot to its shell"},
      {"shellScale", &W::shellScale, 0.01, 10, "size of a shell"},
      {"shellForce", &W::shellForce, 0, 50, "push on an ejected shell"},
      {"shellUp", &W::shellUp, -10, 10, "upward push on a shell"},
      {"shellSide", &W::shellSide, -10, 10, "sideways push on a shell"},
      {"shellForward", &W::shellForward, -10, 10, "forward push on a shell"},
      {"shellRotateUp", &W::shellRotateUp, -10, 10, "spin of a shell about its side"},
      {"shellRotateSide", &W::shellRotateSide, -10, 10, "spin of a shell about its top"},
      {"shellDuration", &W::shellDuration, 0, 60, "seconds a shell lies on the ground"},
      {"reloadTime", &W::reloadTime, 0, 10, "seconds of a reload step"},
      {"reloadLastTime", &W::reloadLastTime, 0, 10, "seconds of the last shell's step"},
      {"reloadAnimSpeed", &W::reloadAnimSpeed, 0.01, 10, "speed of the reload clip"},
      {"shellRldAnimSpeed", &W::shellRldAnimSpeed, 0.01, 10, "speed of the shell reload clip"},
      {"canZoom", static_cast<bool W::*>(&W::canZoom), 0, 0, "can aim down the sights"},
      {"zoomFOV", static_cast<float W::*>(&W::zoomFOV), 1, 170, "degrees of view when aiming"},
      {"zoomSensitivity", static_cast<float W::*>(&W::zoomSensitivity), 0.01, 5,
       "share of the look speed when aiming"},
      {"swayAmountUnzoomed", static_cast<float W::*>(&W::swayAmountUnzoomed), 0, 10,
       "sway from the hip"},
      {"swayAmountZoomed", static_cast<float W::*>(&W::swayAmountZoomed), 0, 10,
       "sway when aiming"},
      {"showAimingCrosshair", static_cast<bool W::*>(&W::showAimingCrosshair), 0, 0,
       "crosshair from the hip"},
      {"showZoomedCrosshair", static_cast<bool W::*>(&W::showZoomedCrosshair), 0, 0,
       "crosshair when aiming"},
  };
  return table;
}

// Null for a name outside the table. The reader turns that into an error, while apply() skips the
// setting. Sound fields are not found here; they go through sound_member().
const FieldDef* field(std::string_view name) {
  for (const auto& f : fields())
    if (f.name == name) return &f;
  return nullptr;
}

// Listed for field_names() only. The names must stay in step with sound_member(), which is what
// decides whether a sound field is accepted.
const char* const kSoundFields[] = {"fireSnd",   "meleeSnd", "reloadSnd", "reloadLastSnd",
                                    "noammoSnd", "readySnd", "pullSnd",   "blockSound"};

// Maps a sound field's name to the clip member of the weapon. The null member pointer for other
// names doubles as the validity test in sounds(), and apply() writes the clip through the result.
std::shared_ptr<const eng::AudioClip> W::*sound_member(std::string_view name) {
  if (name == "fireSnd") return &W::fireSnd;
  if (name == "meleeSnd") return &W::meleeSnd;
  if (name == "reloadSnd") return &W::reloadSnd;
  if (name == "reloadLastSnd") return &W::reloadLastSnd;
  if (name == "noammoSnd") return &W::noammoSnd;
  if (name == "readySnd") return &W::readySnd;
  if (name == "pullSnd") return &W::pullSnd;
  if (name == "blockSound") return &W::blockSound;
  return nullptr;
}

// Reads one weapon entry. failed_ and priced_ are not reset, so each entry needs a reader of its
// own.
class WeaponReader {
 public:
  WeaponReader(std::string_view source, std::string name, std::vector<std::string>& errors)
      : source_(source), name_(std::move(name)), errors_(errors) {}

  // Goes through all the keys before deciding, so a weapon with several bad fields reports them
  // together. The keys with a handler of their own are tried first, and the rest must be in the
  // table.
  std::optional<WeaponRecord> read(const json& entry) {
    WeaponRecord r;
    r.name = name_;
    for (const auto& item : entry.items()) {
      const std::string& key = item.key();
      // The name already came in through the constructor.
      if (key == "name") continue;
      if (key == "model") {
        model(item.value(), r);
      } else if (key == "unlock") {
        unlock(item.value(), r);
      } else if (key == "price") {
        // Set before the value is looked at: a coin weapon with a malformed price then gets the
        // price error alone, and not also the one for a missing price.
        priced_ = true;
        shop_price(item.value(), r);
      } else if (key == "sounds") {
        sounds(item.value(), r);
      } else if (const FieldDef* f = field(key)) {
        // An empty result means value() has recorded the error, so nothing more is reported and
        // nothing is stored.
        if (auto v = value(*f, item.value())) r.settings.push_back({std::string(key), *v});
      } else {
        fail(key, "is not a weapon field");
      }
    }
    // Comes after the loop because it needs the whole record, in whatever order the keys arrived.
    // It also runs after a failure; a refused field is absent from the settings then, and the
    // component's default stands in for it.
    check_rules(r);
    if (failed_) return std::nullopt;
    return r;
  }

  // Reports and marks the weapon as refused, but lets the reading go on. The message is copied
  // into the shared list, so it outlasts the reader and the views it was given.
  void fail(std::string_view field, std::string_view what) {
    errors_.push_back(fmt::format("{}: weapon '{}': {} {}", source_, name_, field, what));
    failed_ = true;
  }

 private:
  // A value that is no string and a string that names no model end in the same error, which lists
  // the names that would do. The list comes from art::all_weapon_models(), so a new model shows up
  // in it without a change here.
  void model(const json& v, WeaponRecord& r) {
    if (v.is_string())
      for (auto m : art::all_weapon_models())
        if (art::to_string(m) == v.get_ref<const std::string&>()) {
          r.model = m;
          return;
        }
    std::string names;
    for (auto m : art::all_weapon_models()) names += fmt::format(" {}", art::to_string(m));
    fail("model", fmt::format("must be one of:{}", names));
  }

  void unlock(const json& v, WeaponRecord& r) {
    if (auto u = data::unlock_from(v))
      r.unlock = *u;
    else
      fail("unlock", data::kUnlockChoices);
  }

  void shop_price(const json& v, WeaponRecord& r) {
    if (auto p = data::price_from(v))
      r.price = *p;
    else
      fail("price", data::price_problem(v));
  }

  // Checks each entry by itself, so one bad sound does not hide the next. An entry has to pass
  // three tests in this order: a known field, a string, and a sound that exists.
  void sounds(const json& v, WeaponRecord& r) {
    if (!v.is_object()) return fail("sounds", "must be an object of sound fields");
    for (const auto& s : v.items()) {
      // The prefix shows where in the file the key sits: a bad fireSnd is reported as
      // sounds.fireSnd.
      const std::string path = "sounds." + s.key();
      if (!sound_member(s.key())) {
        fail(path, "is not a sound field");
      } else if (!s.value().is_string()) {
        // Must be tested before the branch below, as get_ref throws when the value is not a
        // string.
        fail(path, "must be a sound name");
      } else if (!weapon_sound(s.value().get_ref<const std::string&>())) {
        // The lookup is a real one: checking a name may already synthesize the clip, which is kept
        // and found again by apply().
        fail(path, fmt::format("names no sound ('{}')", s.value().get<std::string>()));
      } else {
        // Only the name is stored; the clip is looked up again when the record is applied.
        r.sounds.push_back({s.key(), s.value().get<std::string>()});
      }
    }
  }

  // A number within the field's range, checked after the conversion to the
  // type the weapon keeps it in (a double of 1e300 is an infinite float).
  template <typename T>
  std::optional<T> number(const FieldDef& f, const json& v) {
    // NAN stands in for anything that is not a number, so the one test for a finite value refuses
    // both cases.
    const double d = v.is_number() ? v.get<double>() : NAN;
    if (!std::isfinite(d)) {
      fail(f.name, "must be a number");
      return std::nullopt;
    }
    if constexpr (std::is_same_v<T, int>) {
      // Judged by value and not by how it is written: 2.0 is accepted for an int field and 2.5 is
      // refused.
      if (d != std::floor(d)) {
        fail(f.name, "must be a whole number");
        return std::nullopt;
      }
    }
    // Out of the range before the conversion: nothing of that size converts safely.
    const bool inside = d >= f.min && d <= f.max;
    // Casting a double that does not fit an int is undefined, so the cast happens only inside the
    // range. The T{} used otherwise is not returned, since the next test refuses it.
    const T stored = inside ? static_cast<T>(d) : T{};
    // The bounds are converted to T as well. 0.01 as a float lies slightly below 0.01 as a double,
    // so a fireRate of exactly 0.01 would be refused if the stored float were held against the
    // double bound.
    if (!inside || !std::isfinite(static_cast<double>(stored)) || stored < static_cast<T>(f.min) ||
        stored > static_cast<T>(f.max)) {
      fail(f.name,
           fmt::format("must be from {} to {}: {} (found {})", f.min, f.max, f.meaning, v.dump()));
      return std::nullopt;
    }
    return stored;
  }

  // Turns a JSON value into the Value kind that apply() expects for the same member type; the two
  // must be changed together. Every empty result has been preceded by a fail().
  std::optional<Value> value(const FieldDef& f, const json& v) {
    const std::string_view key = f.name;
    return std::visit(
        [&](auto member) -> std::optional<Value> {
          using M = decltype(member);
          if constexpr (std::is_same_v<M, bool W::*>) {
            if (v.is_boolean()) return Value(v.get<bool>());
            fail(key, "must be true or false");
          } else if constexpr (std::is_same_v<M, int W::*>) {
            if (auto n = number<int>(f, v)) return Value(*n);
          } else if constexpr (std::is_same_v<M, float W::*> || std::is_same_v<M, double W::*>) {
            // A double member is read as a float too, because apply() looks for a float in the
            // Value of both kinds. Such a field therefore gets float precision.
            if (auto x = number<float>(f, v)) return Value(*x);
          } else {  // a list of numbers, or a glm::vec3 (exactly three of them)
            // The other kinds were handled above, so what is not a plain list here is a glm::vec3.
            // A type added to Member without a branch of its own would land here as well.
            constexpr bool vec3 = !std::is_same_v<M, std::vector<float> W::*>;
            // Only a vec3 has a fixed length; a plain list may be empty.
            if (!v.is_array() || (vec3 && v.size() != 3)) {
              fail(key, vec3 ? "must be a list of three numbers" : "must be a list of numbers");
              return std::nullopt;
            }
            // Tested before the loop, so an overlong list gives this one error and its entries are
            // not looked at.
            if (v.size() > kMaxListEntries) {
              fail(key, fmt::format("must list at most {} numbers", kMaxListEntries));
              return std::nullopt;
            }
            std::vector<float> out;
            for (const auto& e : v) {
              // The field's range applies to each entry: zoom steps of 60, 40 and 200 fail at 200,
              // which is above 170. The first bad entry ends the list with one error.
              auto d = number<float>(f, e);
              if (!d) return std::nullopt;
              out.push_back(*d);
            }
            // A vec3 leaves here as three floats in a vector; apply() puts them back together.
            return Value(std::move(out));
          }
          return std::nullopt;
        },
        f.member);
  }

  // Holds the rules that need more than one field. They judge the weapon as it would run, with the
  // record laid over the component's defaults, and not just the fields the file names.
  void check_rules(const WeaponRecord& r) {
    // A price and a sale for coins must come together: one without the other is refused in either
    // direction.
    if (r.unlock == Unlock::Coins && !priced_) fail("price", "is needed to sell for coins");
    if (r.unlock != Unlock::Coins && priced_)
      fail("price", "is only for a weapon sold for coins (\"unlock\": \"coins\")");
    // The defaults hold for what the record leaves out.
    WeaponBehavior defaults;
    // From here on `defaults` is the finished weapon: the file's values where it gave them and the
    // component's own elsewhere.
    r.apply(defaults);
    // A new component's batch (50) is cut to its magazine at start; a batch
    // the file names must fit the magazine it names.
    if (r.find("bulletsToReload") && defaults.bulletsToReload > defaults.bulletsPerClip)
      fail("bulletsToReload", fmt::format("must not exceed bulletsPerClip ({} > {})",
                                          defaults.bulletsToReload, defaults.bulletsPerClip));
    // Has no find() in front, unlike the rule above, so it also holds for a default: a file that
    // names only a smaller magazine is tested against the component's own bulletsLeft. A magazine
    // of 5 with 6 cartridges in it is refused; 5 of 5 passes.
    if (defaults.bulletsLeft > defaults.bulletsPerClip)
      fail("bulletsLeft", fmt::format("must not exceed bulletsPerClip ({} > {})",
                                      defaults.bulletsLeft, defaults.bulletsPerClip));
  }

  // A view of the caller's text, which must outlive the reader; the name is a copy of its own.
  std::string_view source_;
  std::string name_;
  // The caller's list, appended to and not cleared, so errors of several weapons gather in one
  // place.
  std::vector<std::string>& errors_;
  bool failed_ = false;
  // Says that the key was present, not that its value was good.
  bool priced_ = false;
};

}  // namespace

// Writes the name, the listed settings and the listed sounds, and leaves every other member as it
// finds it. On a fresh component that means the defaults; on one already changed, the earlier
// values stay. Settings go on in their stored order, so the last one wins if a field is listed
// twice.
void WeaponRecord::apply(WeaponBehavior& weapon) const {
  weapon.weaponName = name;
  for (const Setting& s : settings) {
    const FieldDef* f = field(s.field);
    // Records from WeaponReader hold only known fields with matching kinds. In a record filled in
    // another way, an unknown field or a value of the wrong kind is passed over without an error.
    if (!f) continue;
    std::visit(
        [&](auto member) {
          using M = decltype(member);
          if constexpr (std::is_same_v<M, bool W::*>) {
            if (auto* b = std::get_if<bool>(&s.value)) weapon.*member = *b;
          } else if constexpr (std::is_same_v<M, int W::*>) {
            // get_if matches the exact kind and does not convert: a float stored for an int field
            // is left out, not rounded.
            if (auto* i = std::get_if<int>(&s.value)) weapon.*member = *i;
          } else if constexpr (std::is_same_v<M, float W::*> || std::is_same_v<M, double W::*>) {
            if (auto* x = std::get_if<float>(&s.value)) weapon.*member = *x;
          } else if constexpr (std::is_same_v<M, std::vector<float> W::*>) {
            if (auto* l = std::get_if<std::vector<float>>(&s.value)) weapon.*member = *l;
          } else {
            // The length is tested before the three entries are indexed, and a missing list before
            // its length.
            if (auto* l = std::get_if<std::vector<float>>(&s.value); l && l->size() == 3)
              weapon.*member = glm::vec3((*l)[0], (*l)[1], (*l)[2]);
          }
        },
        f->member);
  }
  // Both sources behind weapon_sound() keep their clips, so weapons that name the same sound share
  // one clip. A name that matches no sound would set the member to null, which WeaponReader rules
  // out beforehand.
  for (const SoundSetting& s : sounds)
    if (auto member = sound_member(s.field)) weapon.*member = weapon_sound(s.sound);
}

// Null means the file did not set the field, which is how check_rules() tells a batch the file
// chose from the component's default. The pointer leads into `settings` and ends with any change
// to it. Sounds are not searched.
const Value* WeaponRecord::find(std::string_view f) const {
  for (const Setting& s : settings)
    if (s.field == f) return &s.value;
  return nullptr;
}

// Refused weapons are not in the list and give null like unknown names. The pointer holds while
// this result lives and its vector is unchanged.
const WeaponRecord* LoadResult::find(std::string_view name) const {
  for (const auto& w : weapons)
    if (w.name == name) return &w;
  return nullptr;
}

// Rates the weapon as it would run: the record is applied to a scratch component first, so fields
// the file leaves out count with their defaults.
Bars bars(const WeaponRecord& record) {
  WeaponBehavior w;
  record.apply(w);
  // A share of the full mark in percent, held to 0..100: half the mark gives 50, and a weapon at
  // twice the mark still shows 100.
  auto scale = [](double value, double full) {
    return static_cast<float>(std::clamp(100.0 * value / full, 0.0, 100.0));
  };
  // Counts a shot with all its projectiles hitting: 8 pellets of 15 make 120.
  const double hit = static_cast<double>(w.damage) * w.projectileCount;
  Bars b;
  b.damage = scale(hit, kFullHit);
  // Damage per second: a hit of 120 every 0.5 seconds is 240. The floor of 0.01 keeps a fireRate
  // of 0 from dividing by zero; a file cannot set less than that, but the record or the
  // component's default may come from elsewhere.
  b.power = scale(hit / std::max(w.fireRate, 0.01f), kFullPowerPerSecond);
  b.range = scale(w.range, kFullRange);
  return b;
}

// Table fields first, then the sound fields under their bare names, although a file puts those
// inside "sounds". The views point at static text and stay valid. Keys with their own handler,
// such as "model" and "price", are not included.
std::vector<std::string_view> field_names() {
  std::vector<std::string_view> out;
  for (const auto& f : fields()) out.push_back(f.name);
  for (const char* s : kSoundFields) out.push_back(s);
  return out;
}

std::vector<FieldRange> field_ranges() {
  std::vector<FieldRange> out;
  for (const auto& f : fields())
    std::visit(
        [&](auto member) {
          using M = decltype(member);
          // A true or false field has no range to show. Of the two flags, the first marks whole
          // numbers and the second marks lists, found by ruling out the single numbers:
          // ZoomFOVLists gives false and true. A further number type in Member would have to be
          // ruled out here too.
          if constexpr (!std::is_same_v<M, bool W::*>)
            out.push_back({f.name, f.min, f.max, std::is_same_v<M, int W::*>,
                           !std::is_same_v<M, int W::*> && !std::is_same_v<M, float W::*> &&
                               !std::is_same_v<M, double W::*>,
                           f.meaning});
        },
        f.member);
  return out;
}

LoadResult parse(std::string_view text, std::string_view source) {
  LoadResult out;
  data::read_named<WeaponReader>(text, source, "weapons", out.errors, out.weapons);
  return out;
}

// A file that cannot be read gives no weapons and whatever read_file() put into the errors.
// parse() gets the bare file name for its messages; that temporary string lives until parse()
// returns, as the reader's view of it requires.
LoadResult load(const std::filesystem::path& file) {
  LoadResult out;
  if (auto text = data::read_file(file, "weapon", out.errors))
    return parse(*text, file.filename().string());
  return out;
}

std::filesystem::path default_weapons_file() {
  return eng::find_data_file("weapons", "weapons.json",
                             std::filesystem::path(LONGSHOT_SOURCE_DIR) / "content" / "weapons");
}

// Finds a clip by name, or null, which the reader uses to refuse a misspelt sound.
std::shared_ptr<const eng::AudioClip> weapon_sound(std::string_view name) {
  // Asked first, so a name in both sets gives the weapon's own sound.
  if (auto extra = extra_weapon_sound(name)) return extra;
  // Fetched once, on the first name the weapon sounds do not know, and kept. Later calls search
  // the same list and hand out the same clips.
  static const auto all = audio::all_sounds();
  for (const auto& [n, clip] : all)
    if (n == name) return clip;
  return nullptr;
}

}  // namespace content::weapons
