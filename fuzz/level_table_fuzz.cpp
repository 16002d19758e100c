// levels.json as any bytes: the loader may refuse them, never crash, hang
// or hand the game a level it cannot play.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "content/levels/level_table.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/json_mutator.h"

namespace {

bool finite(const content::levels::Placement& p) {
  return std::isfinite(p.x) && std::isfinite(p.z) && std::isfinite(p.yaw);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::quiet_log();
  using namespace content::levels;
  LoadResult out = parse(std::string_view(reinterpret_cast<const char*>(data), size));
  if (out.levels.size() != static_cast<std::size_t>(kLevelCount))
    fuzz::fail("not one slot per level");
  for (const auto& level : out.levels) {
    if (!level) continue;
    // A level the loader accepts is one the hunt can start.
    if (level->time_minutes < 1 || level->time_minutes > kMaxMinutes)
      fuzz::fail("time out of range");
    if (level->animals_to_kill.empty()) fuzz::fail("a level with nothing to hunt");
    if (!finite(level->player_start) || !finite(level->vehicle_start))
      fuzz::fail("a start off the map");
    for (const auto& s : level->target_spawns)
      if (!finite(s.at)) fuzz::fail("a target spawn off the map");
    for (const auto& p : level->traffic_spawns)
      if (!finite(p)) fuzz::fail("a roaming spawn off the map");
    for (const auto& k : level->animals_to_kill)
      if (k.count < 1) fuzz::fail("a kill count below one");
  }
  if (!out.ok() && out.errors.front().empty()) fuzz::fail("an empty error");
  return 0;
}
