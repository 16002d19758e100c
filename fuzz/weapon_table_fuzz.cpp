// weapons.json as any bytes: the loader may refuse them, never crash or
// hang, and every weapon it accepts goes into a WeaponBehavior as the rig
// does it, and shows in the weapon selection with its bars and price.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "content/weapons/weapon_table.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/json_mutator.h"
#include "game/weapons/WeaponBehavior.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::quiet_log();
  using namespace content::weapons;
  LoadResult out = parse(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const WeaponRecord& record : out.weapons) {
    if (record.name.empty()) fuzz::fail("a weapon without a name");
    if (out.find(record.name) == nullptr) fuzz::fail("a loaded weapon cannot be found by name");
    WeaponBehavior weapon;
    record.apply(weapon);
    // Zero here stops the weapon's timing or its magazine for good.
    if (!(weapon.fireRate > 0.0f) || weapon.bulletsPerClip < 1 || weapon.projectileCount < 1)
      fuzz::fail("a weapon that cannot fire");
    // The weapon selection shows these as they are: bars on 0..100 and a
    // price a wallet can hold.
    const Bars b = bars(record);
    for (float bar : {b.power, b.range, b.damage})
      if (!(bar >= 0.0f && bar <= 100.0f)) fuzz::fail("a bar off its scale");
    if (!(record.price >= 0.0f && record.price <= 1e6f) ||
        (record.unlock == Unlock::Coins) != (record.price > 0.0f))
      fuzz::fail("a price the selection cannot show");
    for (const Setting& s : record.settings)
      if (const float* f = std::get_if<float>(&s.value); f && !std::isfinite(*f))
        fuzz::fail("a setting that is not a number");
  }
  for (const auto& error : out.errors)
    if (error.empty()) fuzz::fail("an empty error");
  return 0;
}
