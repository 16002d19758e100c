/*
 * Turns weapon JSON into checked records and writes records into weapon components. load() reads
 * the file and passes its text to parse(), which gives each named entry its own WeaponReader. The
 * reader collects settings and sounds, tries them on a default-built WeaponBehavior through
 * WeaponRecord::apply(), and yields no record if anything failed. One table of names and member
 * pointers serves reading, checking, applying and listing, so a new row there opens a field of a
 * supported kind to all four. Errors gather in the result's list, and a refused entry does not
 * stop the ones after it.
 */
#include "content/weapons/weapon_table.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "content/audio/sounds.h"
#include "content/weapons/weapon_sounds.h"
#include "engine/core/data_files.h"
#include "game/weapons/WeaponBehavior.h"

namespace content::weapons {

namespace {

using nlohmann::json;
using W = WeaponBehavior;

// A weapon file is a few kilobytes; anything this big is not one.
constexpr std::uintmax_t kMaxFileBytes = 1u << 20;

using Member = std::variant<bool W::*, int W::*, float W::*, double W::*, std::vector<float> W::*,
                            glm::vec3 W::*>;

struct FieldDef {
  std::string_view name;
  // The pointer's type decides which JSON kind value() accepts and which Value alternative apply()
  // looks for.
  Member member;
};

// Every tunable a weapon file may set. Working state (timers, counters,
// flags the weapon keeps while it runs) is left out on purpose.
const std::vector<FieldDef>& fields() {
  // Built on the first call and never changed after, so the FieldDef pointers that field() returns
  // stay good for the rest of the run.
  static const std::vector<FieldDef> table = {
      {"weaponNumber", &W::weaponNumber},
      {"haveWeapon", static_cast<bool W::*>(&W::haveWeapon)},
      {"cycleSelect", static_cast<bool W::*>(&W::cycleSelect)},
      {"droppable", static_cast<bool W::*>(&W::droppable)},
      {"addsToTotalWeaps", static_cast<bool W::*>(&W::addsToTotalWeaps)},
      {"dropWillDupe", static_cast<bool W::*>(&W::dropWillDupe)},
      {"unarmed", static_cast<bool W::*>(&W::unarmed)},
      {"isSniper", static_cast<bool W::*>(&W::isSniper)},
      {"bulletsLeft", &W::bulletsLeft},
      {"bulletsPerClip", &W::bulletsPerClip},
      {"ammo", &W::ammo},
      {"maxAmmo", &W::maxAmmo},
      {"bulletsToReload", &W::bulletsToReload},
      {"doReload", &W::doReload},
      {"nonReloadWeapon", &W::nonReloadWeapon},
      {"damage", &W::damage},
      {"force", &W::force},
      {"range", &W::range},
      {"fireRate", &W::fireRate},
      {"projectileCount", &W::projectileCount},
      {"projectilePoolIndex", &W::projectilePoolIndex},
      {"projSpawnForward", &W::projSpawnForward},
      {"projectileForce", &W::projectileForce},
      {"pullProjectileForce", &W::pullProjectileForce},
      {"minimumProjForce", &W::minimumProjForce},
      {"projRotUp", &W::projRotUp},
      {"projRotSide", &W::projRotSide},
      {"fuseTime", &W::fuseTime},
      {"semiAuto", &W::semiAuto},
      {"fireModeSelectable", &W::fireModeSelectable},
      {"burstFire", &W::burstFire},
      {"burstAndAuto", &W::burstAndAuto},
      {"burstShots", &W::burstShots},
      {"silentShots", &W::silentShots},
      {"fireableUnderwater", &W::fireableUnderwater},
      {"shotSpread", &W::shotSpread},
      {"useRecoilIncrease", &W::useRecoilIncrease},
      {"shotsBeforeRecoil", &W::shotsBeforeRecoil},
      {"aimDirRecoilIncrease", &W::aimDirRecoilIncrease},
      {"viewKickIncrease", &W::viewKickIncrease},
      {"useWeaponKick", &W::useWeaponKick},
      {"fireAnimSpeed", &W::fireAnimSpeed},
      {"fireAnimFadeSpeed", &W::fireAnimFadeSpeed},
      {"readyTime", &W::readyTime},
      {"readyAnimSpeed", &W::readyAnimSpeed},
      {"offhandThrowReadyMod", &W::offhandThrowReadyMod},
      {"schedulingTime", &W::schedulingTime},
      {"fireOnRelease", &W::fireOnRelease},
      {"pullTime", &W::pullTime},
      {"releaseTime", &W::releaseTime},
      {"maxHoldTime", &W::maxHoldTime},
      {"PullAnimSpeed", &W::PullAnimSpeed},
      {"doCamPullAnim1", &W::doCamPullAnim1},
      {"doCamPullAnim2", &W::doCamPullAnim2},
      {"doCamReleaseAnim1", &W::doCamReleaseAnim1},
      {"doCamReleaseAnim2", &W::doCamReleaseAnim2},
      {"smokeForward", &W::smokeForward},
      {"useTracers", &W::useTracers},
      {"tracerOffset", &W::tracerOffset},
      {"tracerDist", &W::tracerDist},
      {"tracerSwimDist", &W::tracerSwimDist},
      {"tracerDistTp", &W::tracerDistTp},
      {"fireVol", &W::fireVol},
      {"ZoomFOVLists", &W::ZoomFOVLists},
      {"PistolSprintAnim", static_cast<bool W::*>(&W::PistolSprintAnim)},
      {"meleeSwingDelay", static_cast<float W::*>(&W::meleeSwingDelay)},
      {"offhandMeleeAttack", &W::offhandMeleeAttack},
      {"meleeAttackTime", &W::meleeAttackTime},
      {"offhandMeleeDelay", &W::offhandMeleeDelay},
      {"offhandMeleeRange", &W::offhandMeleeRange},
      {"offhandMeleeDamage", &W::offhandMeleeDamage},
      {"allowDownwardMelee", &W::allowDownwardMelee},
      {"meleeIfNoAmmo", &W::meleeIfNoAmmo},
      {"meleeAnimSpeed", &W::meleeAnimSpeed},
      {"kickUp", &W::kickUp},
      {"kickSide", &W::kickSide},
      {"kickRoll", &W::kickRoll},
      {"useViewClimb", &W::useViewClimb},
      {"viewClimbUp", &W::viewClimbUp},
      {"viewClimbSide", &W::viewClimbSide},
      {"viewClimbRight", &W::viewClimbRight},
      {"doWeaponRoll", &W::doWeaponRoll},
      {"rollSmoothSpeed", &W::rollSmoothSpeed},
      {"rollSwayAmt", &W::rollSwayAmt},
      {"zoomRollBob", &W::zoomRollBob},
      {"walkRollBob", &W::walkRollBob},
      {"sprintRollBob", &W::sprintRollBob},
      {"strafeRoll", &W::strafeRoll},
      {"blockRoll", &W::blockRoll},
      {"backstabRoll", &W::backstabRoll},
      {"shadeWeapon", &W::shadeWeapon},
      {"sunTestInterval", &W::sunTestInterval},
      {"useLight", &W::useLight},
      {"useZoomSwitch", &W::useZoomSwitch},
      {"flipLightFacing", &W::flipLightFacing},
      {"muzzleLightDelay", &W::muzzleLightDelay},
      {"muzzleLightReduction", &W::muzzleLightReduction},
      {"useMuzzleSmoke", &W::useMuzzleSmoke},
      {"muzzleSmokeOffset", &W::muzzleSmokeOffset},
      {"muzzleSmokeAlpha", &W::muzzleSmokeAlpha},
      {"useBarrelSmoke", &W::useBarrelSmoke},
      {"barrelSmokeOffset", &W::barrelSmokeOffset},
      {"barrelSmokeShots", &W::barrelSmokeShots},
      {"spawnShell", &W::spawnShell},
      {"shellEjectDelay", &W::shellEjectDelay},
      {"shellScale", &W::shellScale},
      {"shellForce", &W::shellForce},
      {"shellUp", &W::shellUp},
      {"shellSide", &W::shellSide},
      {"shellForward", &W::shellForward},
      {"shellRotateUp", &W::shellRotateUp},
      {"shellRotateSide", &W::shellRotateSide},
      {"shellDuration", &W::shellDuration},
      {"reloadTime", &W::reloadTime},
      {"reloadLastTime", &W::reloadLastTime},
      {"reloadAnimSpeed", &W::reloadAnimSpeed},
      {"shellRldAnimSpeed", &W::shellRldAnimSpeed},
      {"canZoom", static_cast<bool W::*>(&W::canZoom)},
      {"zoomFOV", static_cast<float W::*>(&W::zoomFOV)},
      {"zoomSensitivity", static_cast<float W::*>(&W::zoomSensitivity)},
      {"swayAmountUnzoomed", static_cast<float W::*>(&W::swayAmountUnzoomed)},
      {"swayAmountZoomed", static_cast<float W::*>(&W::swayAmountZoomed)},
      {"showAimingCrosshair", static_cast<bool W::*>(&W::showAimingCrosshair)},
      {"showZoomedCrosshair", static_cast<bool W::*>(&W::showZoomedCrosshair)},
  };
  return table;
}

// A linear search by exact, case-sensitive name. Null means unknown: read() reports that as an
// error, while apply() skips the setting.
const FieldDef* field(std::string_view name) {
  for (const auto& f : fields())
    if (f.name == name) return &f;
  return nullptr;
}

// Only field_names() reads this list; sound_member() decides what a file may set. A new sound
// field has to go into both.
const char* const kSoundFields[] = {"fireSnd",   "meleeSnd", "reloadSnd", "reloadLastSnd",
                                    "noammoSnd", "readySnd", "pullSnd",   "blockSound"};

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

// The limits a weapon must keep to work at all.
struct Rule {
  std::string_view name;
  double min;
  bool exclusive;  // min itself is refused
};
// Each name must be in fields() with an int, float or double member, because check_rules() uses
// the lookup without a null test. A rule on another kind of field would read as 0.
const Rule kRules[] = {
    {"fireRate", 0.0, true},        {"bulletsPerClip", 0.0, true},
    {"projectileCount", 0.0, true}, {"burstShots", 0.0, true},
    {"maxHoldTime", 0.0, true},     {"range", 0.0, true},
    {"ammo", 0.0, false},           {"maxAmmo", 0.0, false},
    {"bulletsLeft", 0.0, false},    {"bulletsToReload", 0.0, false},
    {"reloadTime", 0.0, false},     {"readyTime", 0.0, false},
    {"damage", 0.0, false},         {"meleeSwingDelay", 0.0, false},
    {"fireVol", 0.0, false},
};

// Reads one entry of the list. Use a new reader for each entry: the failure flag is never cleared,
// and the name goes into each message.
class WeaponReader {
 public:
  WeaponReader(std::string name, std::vector<std::string>& errors)
      : name_(std::move(name)), errors_(errors) {}

  // Goes on after a bad field, so one load reports all the entry's bad fields together.
  // nlohmann::json keeps object keys sorted, so settings and errors come in key order, not file
  // order. An entry without "model" keeps the record's default model.
  std::optional<WeaponRecord> read(const json& entry) {
    WeaponRecord r;
    r.name = name_;
    for (const auto& item : entry.items()) {
      const std::string& key = item.key();
      // parse() has already checked the name and passed it to the constructor.
      if (key == "name") continue;
      if (key == "model") {
        model(item.value(), r);
      } else if (key == "sounds") {
        sounds(item.value(), r);
      } else if (const FieldDef* f = field(key)) {
        // An empty result needs no message here, since value() has already called fail().
        if (auto v = value(*f, item.value())) r.settings.push_back({std::string(key), *v});
      } else {
        fail(key, "is not a weapon field");
      }
    }
    // Runs even after a field has failed. The failed field is not in the record, so its default is
    // what gets tested.
    check_rules(r);
    if (failed_) return std::nullopt;
    return r;
  }

  // Records the message and marks the entry as refused. It is public because parse() also uses it,
  // for a name listed twice.
  void fail(std::string_view field, std::string_view what) {
    errors_.push_back(fmt::format("weapon '{}': {} {}", name_, field, what));
    failed_ = true;
  }

 private:
  void model(const json& v, WeaponRecord& r) {
    // A value that is not a string skips the search and gets the same error as an unknown name.
    // The type test must come first, as get_ref() throws on another type.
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

  void sounds(const json& v, WeaponRecord& r) {
    if (!v.is_object()) return fail("sounds", "must be an object of sound fields");
    for (const auto& s : v.items()) {
      const std::string path = "sounds." + s.key();
      if (!sound_member(s.key())) {
        fail(path, "is not a sound field");
      } else if (!s.value().is_string()) {
        fail(path, "must be a sound name");
      } else if (!weapon_sound(s.value().get_ref<const std::string&>())) {
        fail(path, fmt::format("names no sound ('{}')", s.value().get<std::string>()));
      } else {
        r.sounds.push_back({s.key(), s.value().get<std::string>()});
      }
    }
  }

  std::optional<float> number(std::string_view key, const json& v) {
    // Anything but a JSON number becomes NAN, so the one test below refuses wrong types,
    // infinities and huge values alike. The limit of 1e9 also keeps value()'s cast to int in
    // range, an int reaching about 2.1e9.
    double d = v.is_number() ? v.get<double>() : NAN;
    if (!std::isfinite(d) || std::abs(d) > 1e9) {
      fail(key, "must be a number");
      return std::nullopt;
    }
    return static_cast<float>(d);
  }

  // Picks the check by the member's type and returns nothing once fail() has been called. A bool
  // needs a JSON true or false, so 1 is refused.
  std::optional<Value> value(const FieldDef& f, const json& v) {
    const std::string_view key = f.name;
    return std::visit(
        [&](auto member) -> std::optional<Value> {
          using M = decltype(member);
          if constexpr (std::is_same_v<M, bool W::*>) {
            if (v.is_boolean()) return Value(v.get<bool>());
            fail(key, "must be true or false");
          } else if constexpr (std::is_same_v<M, int W::*>) {
            auto d = number(key, v);
            if (!d) return std::nullopt;
            // 30 and 30.0 both pass as the int 30; 2.5 is refused because its floor is 2.
            if (*d != std::floor(*d)) {
              fail(key, "must be a whole number");
              return std::nullopt;
            }
            return Value(static_cast<int>(*d));
          } else if constexpr (std::is_same_v<M, float W::*> || std::is_same_v<M, double W::*>) {
            // Double members are held as float too, as Value has no double. A whole number such as
            // 100 is stored as the float 100, which is the kind apply() expects for these members.
            if (auto d = number(key, v)) return Value(*d);
          } else {  // a list of numbers, or a glm::vec3 (exactly three of them)
            // A vec3 also travels as a vector of floats, and apply() turns it back. Only the vec3
            // has a fixed length, so an empty list is valid for a plain list field.
            constexpr bool vec3 = !std::is_same_v<M, std::vector<float> W::*>;
            if (!v.is_array() || (vec3 && v.size() != 3)) {
              fail(key, vec3 ? "must be a list of three numbers" : "must be a list of numbers");
              return std::nullopt;
            }
            std::vector<float> out;
            for (const auto& e : v) {
              auto d = number(key, e);
              if (!d) return std::nullopt;
              out.push_back(*d);
            }
            return Value(std::move(out));
          }
          return std::nullopt;
        },
        f.member);
  }

  void check_rules(const WeaponRecord& r) {
    // The defaults hold for what the record leaves out.
    WeaponBehavior defaults;
    // From here on "defaults" holds the finished weapon: the record's values over the component's
    // own. The rules below therefore see the same numbers a new weapon would get.
    r.apply(defaults);
    auto numeric = [&](std::string_view name) -> double {
      const FieldDef* f = field(name);
      return std::visit(
          [&](auto member) -> double {
            using M = decltype(member);
            if constexpr (std::is_same_v<M, int W::*> || std::is_same_v<M, float W::*> ||
                          std::is_same_v<M, double W::*>)
              return static_cast<double>(defaults.*member);
            return 0.0;
          },
          f->member);
    };
    for (const Rule& rule : kRules) {
      const double v = numeric(rule.name);
      // With a minimum of 0, a fireRate of 0 is refused because its rule is exclusive, while an
      // ammo of 0 passes and -1 does not.
      if (rule.exclusive ? v <= rule.min : v < rule.min)
        fail(rule.name, fmt::format("must be {} {} (found {})",
                                    rule.exclusive ? "above" : "at least", rule.min, v));
    }
    // A new component's batch (50) is cut to its magazine at start; a batch
    // the file names must fit the magazine it names.
    if (r.find("bulletsToReload") && defaults.bulletsToReload > defaults.bulletsPerClip)
      fail("bulletsToReload", fmt::format("must not exceed bulletsPerClip ({} > {})",
                                          defaults.bulletsToReload, defaults.bulletsPerClip));
    // Tested even when the file leaves bulletsLeft out, so an entry that cuts bulletsPerClip below
    // the default bulletsLeft must set bulletsLeft as well. A magazine of 30 takes 30 rounds; 31
    // is refused.
    if (defaults.bulletsLeft > defaults.bulletsPerClip)
      fail("bulletsLeft", fmt::format("must not exceed bulletsPerClip ({} > {})",
                                      defaults.bulletsLeft, defaults.bulletsPerClip));
    // Both ends are excluded, and the first bad entry ends the loop so that a long list gives one
    // error. An empty list passes.
    for (float fov : defaults.ZoomFOVLists)
      if (!(fov > 0.0f && fov < 180.0f)) {
        fail("ZoomFOVLists", "entries must be fields of view between 0 and 180 degrees");
        break;
      }
  }

  std::string name_;
  // The LoadResult's own list, held by reference, so the reader must not outlive it.
  std::vector<std::string>& errors_;
  bool failed_ = false;
};

}  // namespace

// Members the record does not name keep what they hold, so applying a second record to the same
// weapon leaves behind settings that only the first one made.
void WeaponRecord::apply(WeaponBehavior& weapon) const {
  weapon.weaponName = name;
  for (const Setting& s : settings) {
    const FieldDef* f = field(s.field);
    if (!f) continue;
    std::visit(
        [&](auto member) {
          using M = decltype(member);
          if constexpr (std::is_same_v<M, bool W::*>) {
            // Here and below, get_if gives null when the Value holds another kind, and the member
            // is then left alone. Nothing is converted: an int in a hand-built record would not
            // reach a float member.
            if (auto* b = std::get_if<bool>(&s.value)) weapon.*member = *b;
          } else if constexpr (std::is_same_v<M, int W::*>) {
            if (auto* i = std::get_if<int>(&s.value)) weapon.*member = *i;
          } else if constexpr (std::is_same_v<M, float W::*> || std::is_same_v<M, double W::*>) {
            if (auto* x = std::get_if<float>(&s.value)) weapon.*member = *x;
          } else if constexpr (std::is_same_v<M, std::vector<float> W::*>) {
            if (auto* l = std::get_if<std::vector<float>>(&s.value)) weapon.*member = *l;
          } else {
            if (auto* l = std::get_if<std::vector<float>>(&s.value); l && l->size() == 3)
              weapon.*member = glm::vec3((*l)[0], (*l)[1], (*l)[2]);
          }
        },
        f->member);
  }
  for (const SoundSetting& s : sounds)
    if (auto member = sound_member(s.field)) weapon.*member = weapon_sound(s.sound);
}

// The pointer leads into the settings vector and goes bad when that vector changes. check_rules()
// uses it to tell a value the file set from a default.
const Value* WeaponRecord::find(std::string_view f) const {
  for (const Setting& s : settings)
    if (s.field == f) return &s.value;
  return nullptr;
}

// The pointer leads into the weapons vector, so adding a weapon can invalidate it.
const WeaponRecord* LoadResult::find(std::string_view name) const {
  for (const auto& w : weapons)
    if (w.name == name) return &w;
  return nullptr;
}

// The views refer to string literals and stay valid. Sound fields come last; "name", "model" and
// "sounds" are not listed.
std::vector<std::string_view> field_names() {
  std::vector<std::string_view> out;
  for (const auto& f : fields()) out.push_back(f.name);
  for (const char* s : kSoundFields) out.push_back(s);
  return out;
}

LoadResult parse(std::string_view text, std::string_view source) {
  LoadResult out;
  // The last argument turns exceptions off, so bad text comes back as a discarded value.
  json doc = json::parse(text.begin(), text.end(), nullptr, false);
  if (doc.is_discarded()) {
    out.errors.push_back(fmt::format("{}: not valid JSON", source));
    return out;
  }
  // Testing contains() first matters, as operator[] on a non-const object would insert a missing
  // key.
  const json* list = doc.is_object() && doc.contains("weapons") ? &doc["weapons"] : nullptr;
  if (!list || !list->is_array()) {
    out.errors.push_back(fmt::format("{}: needs a list \"weapons\"", source));
    return out;
  }
  for (size_t i = 0; i < list->size(); ++i) {
    const json& entry = (*list)[i];
    // The order of these tests matters: operator[] on a const object needs the key to exist, and
    // get_ref() needs a string.
    if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string() ||
        entry["name"].get_ref<const std::string&>().empty()) {
      out.errors.push_back(fmt::format("{}: weapons[{}] needs a \"name\"", source, i));
      continue;
    }
    const std::string name = entry["name"].get<std::string>();
    WeaponReader reader(name, out.errors);
    // Looks among accepted entries only, so a name whose earlier entry was refused can still be
    // loaded from a later one.
    if (out.find(name)) {
      reader.fail("name", "is listed twice: the first entry is kept");
      continue;
    }
    if (auto r = reader.read(entry)) out.weapons.push_back(std::move(*r));
  }
  return out;
}

LoadResult load(const std::filesystem::path& file) {
  std::error_code ec;
  // The error_code overload reports a missing file here instead of throwing.
  const auto size = std::filesystem::file_size(file, ec);
  if (ec) return {{}, {fmt::format("{}: cannot be read ({})", file.string(), ec.message())}};
  if (size > kMaxFileBytes)
    return {{}, {fmt::format("{}: too large for a weapon file ({} bytes)", file.string(), size)}};
  std::ifstream in(file, std::ios::binary);
  // The extra parentheses keep this from being parsed as a function declaration.
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The iterators read the stream's buffer directly and leave its flags alone, so this catches a
  // file that did not open.
  if (!in && !in.eof()) return {{}, {fmt::format("{}: cannot be read", file.string())}};
  return parse(text, file.filename().string());
}

std::filesystem::path default_weapons_file() {
  return eng::find_data_file("weapons", "weapons.json",
                             std::filesystem::path(LONGSHOT_SOURCE_DIR) / "content" / "weapons");
}

// The extra sounds are tried first, so one of them would hide a shared sound of the same name.
// Callers asking for the same name share one clip.
std::shared_ptr<const eng::AudioClip> weapon_sound(std::string_view name) {
  if (auto extra = extra_weapon_sound(name)) return extra;
  // The shared set is fetched once, at the first name that is not an extra sound.
  static const auto all = audio::all_sounds();
  for (const auto& [n, clip] : all)
    if (n == name) return clip;
  return nullptr;
}

}  // namespace content::weapons
