// survival.json as any bytes: the loader may refuse them, never crash, hang
// or hand the hunt a level it cannot play.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string_view>

#include "content/levels/survival_table.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/json_mutator.h"

namespace {

// The edges count as on the map: x = 250 passes, x = 250.5 does not.
bool on_map(const content::survival::SpawnAt& p) {
  return std::isfinite(p.x) && std::isfinite(p.z) && std::abs(p.x) <= 250.0f &&
         std::abs(p.z) <= 250.0f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::quiet_log();
  using namespace content::survival;
  LoadResult out = parse(std::string_view(reinterpret_cast<const char*>(data), size));
  if (out.levels.size() > static_cast<std::size_t>(kMaxLevels)) fuzz::fail("too many levels");
  for (const auto& level : out.levels) {
    // An empty slot holds no level, so there is nothing to check in it.
    if (!level) continue;
    // A level the loader accepts is one the hunt can start and win.
    if (level->time_minutes < 1 || level->time_minutes > kMaxMinutes)
      fuzz::fail("time out of range");
    if (level->objectives.empty() || level->objectives.size() > kMaxObjectives)
      fuzz::fail("a chain of no objective or too many");
    if (!on_map(level->player_start)) fuzz::fail("a start off the map");
    // Highest count that earlier objectives of this level asked for, by kind; a kind not seen yet
    // reads as 0.
    std::map<SurvivalKind, int> asked;
    for (const auto& o : level->objectives) {
      if (o.msg.empty()) fuzz::fail("an objective without a text");
      if (o.targets.empty() || o.targets.size() > kMaxKinds) fuzz::fail("no room in the panel");
      for (const auto& a : o.animals)
        if (!on_map(a.at)) fuzz::fail("an animal off the map");
      for (const auto& t : o.targets) {
        if (t.count < 1 || t.count > kMaxTarget) fuzz::fail("a target out of range");
        const auto own = std::count_if(o.animals.begin(), o.animals.end(),
                                       [&](const FleshAnimal& a) { return a.kind == t.kind; });
        // The objective's own animals plus the highest earlier target of that kind must cover the
        // count. After a target of 3, a target of 5 passes with 2 animals of its own (2 + 3) and
        // fails with 1.
        if (own + asked[t.kind] < t.count) fuzz::fail("a target that cannot be met");
      }
      // Runs after the checks above, so two targets of one kind in the same objective cannot count
      // towards each other. It keeps the maximum, not the sum: 3 and then 5 leaves 5.
      for (const auto& t : o.targets) asked[t.kind] = std::max(asked[t.kind], t.count);
    }
    for (const auto& s : level->shared)
      if (!on_map(s.at)) fuzz::fail("a shared-panel animal off the map");
  }
  if (!out.ok() && out.errors.front().empty()) fuzz::fail("an empty error");
  return 0;
}
