// Reading weapons.json: the shipped set loads whole and each weapon is what
// its players expect of it; a broken weapon is refused with a message naming
// it and its field while the others load; a file that cannot be read or
// parsed gives one error and no weapons.
#include "content/weapons/weapon_table.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

#include "game/weapons/WeaponBehavior.h"

namespace {

namespace wp = content::weapons;
using nlohmann::json;

// Built from this source file's own path, three folders up to the root, so the test reads the JSON
// in the source tree and needs that tree present when it runs.
std::filesystem::path shipped_file() {
  return std::filesystem::path(__FILE__).parent_path() / "../../../content/weapons/weapons.json";
}

// A weapon loaded into a fresh component.
WeaponBehavior loaded(const wp::LoadResult& r, std::string_view name) {
  // A name that is not found records a failure but does not stop the test; the caller then gets a
  // component with its defaults, and its later checks may fail as well.
  WeaponBehavior w;
  const wp::WeaponRecord* rec = r.find(name);
  EXPECT_NE(rec, nullptr) << name;
  if (rec) rec->apply(w);
  return w;
}

TEST(WeaponTable, ShippedSetLoadsWholeAndIsTunedAsPlayersExpect) {
  wp::LoadResult r = wp::load(shipped_file());
  for (const auto& e : r.errors) ADD_FAILURE() << e;
  const char* const names[] = {"knife", "pistol", "shotgun", "mp5",    "m19",    "ak47",
                               "m4",    "sniper", "bow",     "katana", "grenade"};
  // Must hold before the loop, which ties each index to a name. A weapon added to the file needs
  // its name added here at the same position.
  ASSERT_EQ(r.weapons.size(), std::size(names));
  for (size_t i = 0; i < std::size(names); ++i) {
    SCOPED_TRACE(names[i]);
    WeaponBehavior w = loaded(r, names[i]);
    EXPECT_EQ(w.weaponName, names[i]);
    // weaponNumber comes from the position in the file, so reordering the entries in weapons.json
    // renumbers the slots.
    EXPECT_EQ(w.weaponNumber, static_cast<int>(i)) << "slots follow the file's order";
    EXPECT_TRUE(w.fireSnd) << "every weapon makes a sound";
    EXPECT_GT(w.fireRate, 0.0f);
  }

  WeaponBehavior sniper = loaded(r, "sniper");
  EXPECT_TRUE(sniper.isSniper);
  EXPECT_TRUE(sniper.semiAuto);
  EXPECT_GE(sniper.ZoomFOVLists.size(), 3u) << "several zoom levels";
  EXPECT_TRUE(sniper.magazineWeapon());
  EXPECT_GE(sniper.damage, 100);

  WeaponBehavior shotgun = loaded(r, "shotgun");
  EXPECT_GT(shotgun.projectileCount, 1);
  EXPECT_FALSE(shotgun.magazineWeapon()) << "shell by shell";
  EXPECT_TRUE(shotgun.reloadLastSnd);

  for (const char* gun : {"mp5", "m19", "ak47", "m4"}) {
    SCOPED_TRACE(gun);
    WeaponBehavior w = loaded(r, gun);
    EXPECT_FALSE(w.semiAuto) << "automatic out of the box";
    EXPECT_TRUE(w.fireModeSelectable);
    EXPECT_TRUE(w.magazineWeapon());
    // fireRate is the time between shots in seconds, so a smaller number is faster: below 0.12
    // means more than eight shots a second.
    EXPECT_LT(w.fireRate, 0.12f);
  }
  EXPECT_TRUE(loaded(r, "m4").burstAndAuto);
  EXPECT_TRUE(loaded(r, "mp5").burstAndAuto);
  EXPECT_TRUE(loaded(r, "pistol").PistolSprintAnim);

  // The bow and the grenade both fire when the trigger is let go; the bow also takes its force
  // from the draw and has no reload.
  WeaponBehavior bow = loaded(r, "bow");
  EXPECT_TRUE(bow.fireOnRelease);
  EXPECT_TRUE(bow.pullProjectileForce) << "the draw sets the strength";
  EXPECT_FALSE(bow.doReload);
  for (const char* blade : {"knife", "katana"}) {
    WeaponBehavior w = loaded(r, blade);
    EXPECT_TRUE(w.meleeWeapon()) << blade;
    EXPECT_TRUE(w.nonReloadWeapon) << blade;
  }
  WeaponBehavior grenade = loaded(r, "grenade");
  EXPECT_TRUE(grenade.fireOnRelease);
  EXPECT_GT(grenade.fuseTime, 0.0f);
}

TEST(WeaponTable, FieldsTheFileLeavesOutKeepTheComponentDefaults) {
  wp::LoadResult r = wp::parse(R"({"weapons": [{"name": "plain", "fireRate": 0.2}]})");
  ASSERT_TRUE(r.ok());
  // A fresh component, so whatever apply leaves alone still shows WeaponBehavior's own defaults:
  // 30 rounds, one projectile and a kick of 7.
  WeaponBehavior w;
  r.weapons[0].apply(w);
  EXPECT_FLOAT_EQ(w.fireRate, 0.2f);
  EXPECT_EQ(w.bulletsPerClip, 30);
  EXPECT_EQ(w.projectileCount, 1);
  EXPECT_FLOAT_EQ(w.kickUp, 7.0f);
}

// One broken weapon beside a good one: the broken one is refused with a
// message naming it and the field, the good one loads.
struct Refusal {
  // Becomes the suffix of the generated test's name, so it must be unique in the list and made of
  // letters, digits or underscores.
  const char* name;
  // Spliced in after the name member, so it is written without braces or a leading comma.
  const char* fields;   // JSON members of the broken weapon
  const char* message;  // part of the expected error
};

// Holds no state of its own; it only hands each Refusal to the test body through GetParam().
class WeaponTableRefuses : public ::testing::TestWithParam<Refusal> {};

TEST_P(WeaponTableRefuses, TheBrokenWeaponNamingItsField) {
  const Refusal& c = GetParam();
  // For ZeroFireRate this gives {"weapons": [{"name": "broken", "fireRate": 0}, {"name": "good",
  // "fireRate": 0.1}]}.
  const std::string text = std::string(R"({"weapons": [{"name": "broken", )") + c.fields +
                           R"(}, {"name": "good", "fireRate": 0.1}]})";
  wp::LoadResult r = wp::parse(text);
  ASSERT_FALSE(r.errors.empty());
  // The weapon and the expected text must appear in the same error. Other errors may stand beside
  // it, since the number of errors is not checked.
  bool named = false;
  for (const auto& e : r.errors)
    named = named || (e.find("weapon 'broken'") != std::string::npos &&
                      e.find(c.message) != std::string::npos);
  EXPECT_TRUE(named) << r.errors[0];
  EXPECT_EQ(r.find("broken"), nullptr);
  EXPECT_NE(r.find("good"), nullptr) << "the others still load";
}

// Several cases pin down the order or scope of the checks. A batch of 8 is within its own range
// and fails only against a magazine of 6. 1e300 and 1e12 must be judged before they are narrowed
// to float or int, or the range message could not be relied on. The long zoom list has 17 entries,
// each within 1 to 170, so only its length is at fault.
INSTANTIATE_TEST_SUITE_P(
    Cases, WeaponTableRefuses,
    ::testing::Values(
        Refusal{"ZeroFireRate", R"("fireRate": 0)", "fireRate must be from 0.01 to 10"},
        Refusal{"NegativeFireRate", R"("fireRate": -0.1)", "fireRate must be from 0.01 to 10"},
        Refusal{"ZeroMagazine", R"("bulletsPerClip": 0)", "bulletsPerClip must be from 1 to 1000"},
        Refusal{"NegativeMagazine", R"("bulletsPerClip": -5)",
                "bulletsPerClip must be from 1 to 1000"},
        Refusal{"ZeroPellets", R"("projectileCount": 0)", "projectileCount must be from 1 to 64"},
        Refusal{"NegativePellets", R"("projectileCount": -3)",
                "projectileCount must be from 1 to 64"},
        Refusal{"BatchBeyondMagazine", R"("bulletsPerClip": 6, "bulletsToReload": 8)",
                "bulletsToReload must not exceed bulletsPerClip"},
        // What a hand-edited file did to the game: a tube that never fills
        // in one frame, 21 GB of pellets, shots across a continent.
        Refusal{"NoShellsPerReload", R"("bulletsPerClip": 6, "bulletsToReload": 0)",
                "bulletsToReload must be from 1 to 1000"},
        Refusal{"TenMillionPellets", R"("projectileCount": 1e7)",
                "projectileCount must be from 1 to 64"},
        Refusal{"RangeOfABillionMetres", R"("range": 1e9)", "range must be from 0.1 to 1000"},
        Refusal{"NegativeZoom", R"("zoomFOV": -30)", "zoomFOV must be from 1 to 170"},
        Refusal{"NegativeSpread", R"("shotSpread": -0.1)", "shotSpread must be from 0 to 0.5"},
        Refusal{"BeyondAnyFloat", R"("fireVol": 1e300)", "fireVol must be from 0 to 1"},
        Refusal{"BeyondAnyInt", R"("burstShots": 1e12)", "burstShots must be from 1 to 30"},
        Refusal{"OffsetEntryOutOfRange", R"("tracerOffset": [0, 5, 0])",
                "tracerOffset must be from -2 to 2"},
        Refusal{"EndlessZoomList", R"("ZoomFOVLists": [60,50,40,30,20,15,10,9,8,7,6,5,4,3,2,1,1])",
                "ZoomFOVLists must list at most 16 numbers"},
        Refusal{"UnknownField", R"("fireRat": 0.1)", "fireRat is not a weapon field"},
        Refusal{"WorkingStateIsNotTuning", R"("nextFireTime": 3)",
                "nextFireTime is not a weapon field"},
        Refusal{"WrongKind", R"("semiAuto": 1)", "semiAuto must be true or false"},
        Refusal{"FractionalCount", R"("bulletsPerClip": 7.5)",
                "bulletsPerClip must be a whole number"},
        Refusal{"TextForNumber", R"("damage": "lots")", "damage must be a number"},
        Refusal{"BadZoomList", R"("ZoomFOVLists": [60, 0])", "ZoomFOVLists must be from 1 to 170"},
        Refusal{"UnknownModel", R"("model": "Railgun")", "model must be one of"},
        Refusal{"UnknownSound", R"("sounds": {"fireSnd": "kaboom"})", "names no sound ('kaboom')"},
        Refusal{"UnknownSoundField", R"("sounds": {"bangSnd": "dry_click"})",
                "sounds.bangSnd is not a sound field"},
        // What the weapon selection sells it for.
        Refusal{"UnknownUnlock", R"("unlock": "gift")", "unlock must be one of: free coins video"},
        Refusal{"CoinsWithoutPrice", R"("unlock": "coins")", "price is needed to sell for coins"},
        Refusal{"PriceOnAFreeWeapon", R"("price": 500)", "price is only for a weapon sold for coins"},
        Refusal{"PriceOnAVideoWeapon", R"("unlock": "video", "price": 500)",
                "price is only for a weapon sold for coins"},
        Refusal{"FreeForCoins", R"("unlock": "coins", "price": 0)",
                "price must be a whole number of coins from 1 to 1000000"},
        Refusal{"NegativePrice", R"("unlock": "coins", "price": -5)",
                "price must be a whole number of coins from 1 to 1000000"},
        Refusal{"FractionalPrice", R"("unlock": "coins", "price": 9.99)",
                "price must be a whole number of coins from 1 to 1000000"},
        Refusal{"PriceBeyondAnyWallet", R"("unlock": "coins", "price": 1e30)",
                "price must be a whole number of coins from 1 to 1000000"},
        Refusal{"PriceAsText", R"("unlock": "coins", "price": "500")",
                "price must be a whole number of coins from 1 to 1000000"}),
    [](const auto& info) { return std::string(info.param.name); });

// Every numeric field at its bounds loads; just past either is refused with
// the file, the weapon and the field named, and the weapon beside it loads.
TEST(WeaponTable, EveryNumericFieldKeepsToItsRange) {
  // The ranges come from the loader's own table, so a numeric field added there is tested without
  // a change here.
  const auto ranges = wp::field_ranges();
  // An empty table would make the loop below pass with nothing tested.
  ASSERT_FALSE(ranges.empty());
  for (const wp::FieldRange& f : ranges) {
    SCOPED_TRACE(std::string(f.name));
    EXPECT_LT(f.min, f.max);
    EXPECT_FALSE(f.meaning.empty());
    // How far past a bound to probe: one for whole numbers, otherwise a thousandth of the bound
    // but at least 0.001. For fireRate, from 0.01 to 10, the probes are 0.009 and 10.01. The floor
    // matters for a bound of 0, where a purely relative step would probe the bound itself.
    auto margin = [&](double bound) {
      return f.whole ? 1.0 : std::max(1.0, std::abs(bound)) * 1e-3;
    };
    // Builds a two-weapon file with the field set to v and parses it as text, so the number takes
    // the same path as one read from disk.
    auto attempt = [&](double v) {
      json weapon = {{"name", "probe"}};
      // A magazine big enough for any batch or load the range allows.
      if (f.name == "bulletsLeft" || f.name == "bulletsToReload") weapon["bulletsPerClip"] = 1000;
      if (f.list)
        weapon[std::string(f.name)] = json::array({v, v, v});
      else
        weapon[std::string(f.name)] = v;
      // The JSON library makes an object of a braced list only when every element is a pair led by
      // a string. The inner list holds objects, so it becomes the array that "weapons" needs.
      json doc = {{"weapons", {weapon, {{"name", "bystander"}}}}};
      return wp::parse(doc.dump(), "armoury.json");
    };
    // The bounds themselves are allowed values, so both ends must load.
    for (double at : {f.min, f.max}) {
      wp::LoadResult r = attempt(at);
      EXPECT_NE(r.find("probe"), nullptr) << "at " << at << ": " << (r.ok() ? "" : r.errors[0]);
    }
    for (double out : {f.min - margin(f.min), f.max + margin(f.max)}) {
      wp::LoadResult r = attempt(out);
      EXPECT_EQ(r.find("probe"), nullptr) << "at " << out;
      EXPECT_NE(r.find("bystander"), nullptr);
      // Exactly one error shows that the bad number set off no second complaint, and makes
      // errors[0] valid to read.
      ASSERT_EQ(r.errors.size(), 1u) << "at " << out;
      EXPECT_NE(
          r.errors[0].find(fmt::format("armoury.json: weapon 'probe': {} must be from", f.name)),
          std::string::npos)
          << r.errors[0];
    }
  }
}

// The sniper is the weapon every player owns; the others are earned.
TEST(WeaponTable, ShippedWeaponsAreSoldOrUnlockedByAVideoButTheSniper) {
  wp::LoadResult r = wp::load(shipped_file());
  ASSERT_TRUE(r.ok());
  for (const wp::WeaponRecord& w : r.weapons) {
    SCOPED_TRACE(w.name);
    if (w.name == "sniper") {
      EXPECT_EQ(w.unlock, wp::Unlock::Free);
    } else {
      EXPECT_NE(w.unlock, wp::Unlock::Free);
      // Ties price and unlock together in both directions: a coin weapon needs a price above zero,
      // and a video weapon must have none.
      EXPECT_EQ(w.price > 0.0f, w.unlock == wp::Unlock::Coins);
    }
  }
  EXPECT_FLOAT_EQ(r.find("pistol")->price, 500.0f);
}

// The bars follow what the file sets and the defaults of what it leaves
// out (one pellet, a shot every 0.097 s, 100 m), and never leave 0..100.
TEST(WeaponTable, BarsComeFromTheTuningAndStayOnTheirScale) {
  // The expected bars follow from damage per shot, which is damage times pellets. Power is full at
  // 250 damage a second, range at 600 m and damage at 200 a shot. For "pellets", 5 x 8 = 40 a
  // shot, once a second, gives 16 power and 20 damage. For "huge", 5000 every 10 s is 500 a
  // second, or 200 before the cap brings it to 100.
  struct Case {
    const char* weapon;
    float power, range, damage;
  } cases[] = {
      {R"({"name": "plain", "damage": 20})", 100.0f * 20 / 0.097f / 250, 100.0f / 6, 10.0f},
      {R"({"name": "pellets", "damage": 5, "projectileCount": 8, "fireRate": 1})", 16.0f,
       100.0f / 6, 20.0f},
      {R"({"name": "huge", "damage": 5000, "range": 1000, "fireRate": 10})", 100.0f, 100.0f,
       100.0f},
      {R"({"name": "harmless", "damage": 0, "range": 0.1})", 0.0f, 0.1f / 6, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.weapon);
    wp::LoadResult r = wp::parse(std::string(R"({"weapons": [)") + c.weapon + "]}");
    ASSERT_TRUE(r.ok()) << r.errors[0];
    const wp::Bars b = wp::bars(r.weapons[0]);
    EXPECT_NEAR(b.power, c.power, 1e-3f);
    EXPECT_NEAR(b.range, c.range, 1e-3f);
    EXPECT_NEAR(b.damage, c.damage, 1e-3f);
  }
}

TEST(WeaponTable, ANameTwiceKeepsTheFirst) {
  wp::LoadResult r =
      wp::parse(R"({"weapons": [{"name": "m4", "damage": 18}, {"name": "m4", "damage": 99}]})");
  ASSERT_EQ(r.weapons.size(), 1u);
  // The record keeps damage as an int; std::get would throw if the variant held another type.
  EXPECT_EQ(std::get<int>(*r.weapons[0].find("damage")), 18);
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_NE(r.errors[0].find("weapon 'm4': name is listed twice"), std::string::npos);
}

TEST(WeaponTable, UnreadableOrMalformedFilesGiveOneErrorAndNoWeapons) {
  // In turn: no text, an unclosed object, a root that is not an object, "weapons" that is not an
  // array, and no "weapons" at all.
  for (const char* text : {"", "{", "[]", R"({"weapons": 3})", R"({"guns": []})"}) {
    SCOPED_TRACE(text);
    wp::LoadResult r = wp::parse(text);
    EXPECT_EQ(r.errors.size(), 1u);
    EXPECT_TRUE(r.weapons.empty());
  }
  // With no name to quote, the message gives the entry's index in the array.
  wp::LoadResult nameless = wp::parse(R"({"weapons": [{"fireRate": 0.1}]})");
  ASSERT_EQ(nameless.errors.size(), 1u);
  EXPECT_NE(nameless.errors[0].find("weapons[0] needs a \"name\""), std::string::npos);

  wp::LoadResult missing = wp::load("/nonexistent/weapons.json");
  ASSERT_EQ(missing.errors.size(), 1u);
  EXPECT_NE(missing.errors[0].find("cannot be read"), std::string::npos);
}

TEST(WeaponTable, SoundsResolveByTheirFileNames) {
  for (const char* name :
       {"gunshot_sniper", "dry_click", "reload_clicks", "bow_pull", "weapon_ready", "shell_insert",
        "pump_action", "grenade_pin", "blade_block"}) {
    auto clip = wp::weapon_sound(name);
    // Stops here when a name does not resolve, because the clip is dereferenced next.
    ASSERT_TRUE(clip) << name;
    // A clip that resolves but holds next to nothing fails here.
    EXPECT_GT(clip->length(), 0.01) << name;
  }
  EXPECT_FALSE(wp::weapon_sound("no_such_sound"));
  // Two lookups of one name must compare equal, so the second may not hand out a separate clip.
  EXPECT_EQ(wp::weapon_sound("pump_action"), wp::weapon_sound("pump_action")) << "shared";
}

}  // namespace
