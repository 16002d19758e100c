/*
 * Turns the level file into kLevelCount optional records and a list of error lines. load() checks
 * that the file exists and is not too big, then hands its text to parse(), which gives each place
 * in the list a LevelReader of its own. The reader fetches fields through helpers that check type
 * and range and call fail() on a fault. It carries on after most faults, so one run reports many
 * of them, and yields a record only when there were none. Kill counts are compared with the spawns
 * last, once both lists are in.
 */
#include "content/levels/level_table.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

#include "content/art/animals.h"
#include "content/maps/savanna.h"
#include "engine/core/data_files.h"

namespace content::levels {

namespace {

using nlohmann::json;

// A level file is a few tens of kilobytes; anything this big is not one.
constexpr std::uintmax_t kMaxFileBytes = 4u << 20;

// The numbers a level may hold, bounds included, each checked as the type
// the game keeps it in. The lists are bounded too: every spawn becomes a
// crowd agent, and the crowd holds 512 agents and obstacles together.
struct Range {
  std::string_view name;
  double min;
  double max;
  std::string_view meaning;
};
const Range kRanges[] = {
    {"level", 1, kLevelCount, "the level's number, its place in the list"},
    {"time_minutes", 1, kMaxMinutes, "whole minutes the hunt lasts"},
    {"x", -SavannaMap::kHalfSize, SavannaMap::kHalfSize, "metres east of the map's middle"},
    {"z", -SavannaMap::kHalfSize, SavannaMap::kHalfSize, "metres north of the map's middle"},
    {"yaw", -360, 360, "degrees about the vertical"},
    {"count", 1, kMaxSpawns, "animals of a kind to kill"},
    {"animals_to_kill", 1, 16, "kinds of animal to kill (entries)"},
    {"target_spawns", 0, kMaxSpawns, "animals to hunt (entries)"},
    {"traffic_spawns", 0, kMaxSpawns, "roaming animals (entries)"},
    {"objects_to_enable", 0, 64, "scene objects the level shows (entries)"},
};

// array() and coordinate() pass the JSON key itself as the name, so a new list or coordinate field
// needs a row in kRanges, or reading it ends the program.
const Range& range(std::string_view name) {
  for (const Range& r : kRanges)
    if (r.name == name) return r;
  std::abort();  // every caller names a row above
}

// The keys an entry may have. A field that read() learns to handle must be added here too, or
// every level using it is refused as having an unknown field.
const char* const kFields[] = {
    "level",         "detail",          "player_start",  "vehicle_start",  "time_minutes",
    "objective_key", "animals_to_kill", "target_spawns", "traffic_spawns", "objects_to_enable"};

// Reads one level entry, noting every fault under the level's number.
class LevelReader {
 public:
  // Make a new reader for each entry: failed_ is never cleared. The source is kept as a view and
  // the errors as a reference, so both must outlive the reader.
  LevelReader(std::string_view source, int level, std::vector<std::string>& errors)
      : source_(source), level_(level), errors_(errors) {}

  bool failed() const { return failed_; }

  std::optional<LevelRecord> read(const json& entry) {
    if (!entry.is_object()) {
      fail("", "the entry must be an object");
      return std::nullopt;
    }
    // An unknown key is a fault, not something to pass over. A misspelt optional field, such as
    // objects_to_enable, would otherwise go unnoticed and leave its list empty.
    for (const auto& item : entry.items()) {
      bool known = false;
      for (const char* f : kFields) known = known || item.key() == f;
      if (!known) fail(item.key(), "is not a level field");
    }
    LevelRecord r;
    if (auto n = whole(entry, "level", "level")) {
      // The number must agree with the entry's place, so the third entry has to say 3. An entry
      // inserted or moved without renumbering is caught here.
      if (*n != level_) fail("level", fmt::format("must be {} (found {})", level_, *n));
      r.level = level_;
    }
    r.detail = text(entry, "detail", "detail", true);
    r.player_start = placement(entry, "player_start", "player_start");
    r.vehicle_start = placement(entry, "vehicle_start", "vehicle_start");
    if (auto m = whole(entry, "time_minutes", "time_minutes")) {
      if (*m < 1 || *m > kMaxMinutes)
        fail("time_minutes",
             fmt::format("must be a whole number of minutes from 1 to {}", kMaxMinutes));
      // Stored even when refused just above: whole() has already held it within a billion either
      // way, so the cast fits an int, and fail() keeps the record from being returned.
      r.time_minutes = static_cast<int>(*m);
    }
    r.objective_key = text(entry, "objective_key", "objective_key", false);

    if (const json* list = array(entry, "animals_to_kill", true)) {
      if (list->empty()) fail("animals_to_kill", "must list at least one animal");
      for (size_t i = 0; i < list->size(); ++i) {
        std::string path = fmt::format("animals_to_kill[{}]", i);
        const json& e = (*list)[i];
        if (!object(e, path)) continue;
        KillTarget k;
        // The animal is read before the count is checked, but a bad one is acted on only
        // afterwards, so an entry with both wrong gets both messages.
        auto animal = animal_name(e, path);
        if (auto n = whole(e, "count", path + ".count")) {
          if (*n < 1)
            fail(path + ".count", "must be a positive whole number");
          else if (*n > range("count").max)
            out_of_range(path + ".count", "count", static_cast<double>(*n));
          k.count = static_cast<int>(*n);
        }
        if (!animal) continue;
        k.animal = *animal;
        bool repeated = false;
        for (const auto& earlier : r.animals_to_kill)
          repeated = repeated || earlier.animal == k.animal;
        // Kills count down the first entry of a kind only: a second would never be met.
        if (repeated)
          fail(path + ".animal",
               fmt::format("repeats {}: list each kind once", to_string(k.animal)));
        r.animals_to_kill.push_back(k);
      }
    }
    const json* targets = array(entry, "target_spawns", true);
    if (const json* list = targets) {
      for (size_t i = 0; i < list->size(); ++i) {
        std::string path = fmt::format("target_spawns[{}]", i);
        const json& e = (*list)[i];
        if (!object(e, path)) continue;
        auto animal = animal_name(e, path);
        // Read even when the animal was refused, so that faults in the position are reported in
        // the same run. A spawn without a usable animal is then left out and does not count toward
        // the kills below.
        Placement at = placement_fields(e, path);
        if (animal) r.target_spawns.push_back({*animal, at});
      }
    }
    if (const json* list = array(entry, "traffic_spawns", true)) {
      for (size_t i = 0; i < list->size(); ++i) {
        std::string path = fmt::format("traffic_spawns[{}]", i);
        if (object((*list)[i], path))
          r.traffic_spawns.push_back(placement_fields((*list)[i], path));
      }
    }
    if (const json* list = array(entry, "objects_to_enable", false)) {
      for (size_t i = 0; i < list->size(); ++i) {
        const json& e = (*list)[i];
        if (!e.is_string() || e.get_ref<const std::string&>().empty())
          fail(fmt::format("objects_to_enable[{}]", i), "must be an object's name");
        else
          r.objects_to_enable.push_back(e.get<std::string>());
      }
    }
    // Every kill needs an animal to be there (a refused spawn list already said why not).
    for (size_t i = 0; targets && i < r.animals_to_kill.size(); ++i) {
      const KillTarget& k = r.animals_to_kill[i];
      if (k.count > range("count").max) continue;  // refused already
      int spawns = 0;
      // Counts the spawns of this kind. A count of 3 with two matching spawns is a fault; with
      // three or more it passes, since spare animals do no harm to the goal.
      for (const auto& s : r.target_spawns) spawns += s.animal == k.animal ? 1 : 0;
      if (spawns < k.count)
        fail(fmt::format("animals_to_kill[{}].count", i),
             fmt::format("needs {} {} but target_spawns places {}", k.count, to_string(k.animal),
                         spawns));
    }
    if (failed_) return std::nullopt;
    return r;
  }

 private:
  // Every fault goes through here: it adds the line and marks the whole level as refused. Field
  // and text are joined by a space, so `what` must read on from the field's name, as in
  // "time_minutes must be ...". An empty field is for faults of the entry itself.
  void fail(const std::string& field, const std::string& what) {
    errors_.push_back(field.empty()
                          ? fmt::format("{}: level {}: {}", source_, level_, what)
                          : fmt::format("{}: level {}: {} {}", source_, level_, field, what));
    failed_ = true;
  }

  // Looks up `key` but reports under `path`, which also says where a nested field sits, as in
  // animals_to_kill[2].count. The pointer leads into the parsed document and lasts only as long as
  // it does. Null for a required field means the fault is already noted, so callers just return.
  const json* member(const json& obj, const char* key, const std::string& path, bool required) {
    auto it = obj.find(key);
    if (it == obj.end()) {
      if (required) fail(path, "is missing");
      return nullptr;
    }
    return &*it;
  }

  bool object(const json& e, const std::string& path) {
    if (e.is_object()) return true;
    fail(path, "must be an object");
    return false;
  }

  // A list no longer than its row allows: a longer one is refused unread.
  const json* array(const json& obj, const char* key, bool required) {
    const json* v = member(obj, key, key, required);
    if (v && !v->is_array()) {
      fail(key, "must be a list");
      return nullptr;
    }
    if (v && static_cast<double>(v->size()) > range(key).max) {
      fail(key, fmt::format("must list at most {} entries: {} (found {})", range(key).max,
                            range(key).meaning, v->size()));
      return nullptr;
    }
    return v;
  }

  void out_of_range(const std::string& path, std::string_view name, double found) {
    const Range& r = range(name);
    fail(path, fmt::format("must be from {} to {}: {} (found {})", r.min, r.max, r.meaning, found));
  }

  // A whole number, written as 3 or 3.0.
  std::optional<long long> whole(const json& obj, const char* key, const std::string& path) {
    const json* v = member(obj, key, path, true);
    if (!v) return std::nullopt;
    if (v->is_number_integer()) {
      // Tested while still unsigned: a number above the signed range, such as
      // 18446744073709551615, would turn into -1 in the conversion below and slip past the limits
      // there.
      if (v->is_number_unsigned() && v->get<unsigned long long>() > 1000000000ull) {
        fail(path, "is out of range");
        return std::nullopt;
      }
      long long n = v->get<long long>();
      if (n < -1000000000ll || n > 1000000000ll) {
        fail(path, "is out of range");
        return std::nullopt;
      }
      // Zero and negative numbers come back as well. The caller holds each field to its own
      // minimum, so a count of -5 is refused in read(), not here.
      return n;
    }
    if (v->is_number_float()) {
      double d = v->get<double>();
      // 3.0 passes and 2.5 does not. The limit also keeps the cast in range, as converting a
      // double too big for the integer type is undefined.
      if (std::isfinite(d) && d == std::floor(d) && std::abs(d) <= 1e9)
        return static_cast<long long>(d);
    }
    fail(path, path == "level" ? "must be a whole number" : "must be a positive whole number");
    return std::nullopt;
  }

  std::string text(const json& obj, const char* key, const std::string& path, bool may_be_empty) {
    const json* v = member(obj, key, path, true);
    if (!v) return {};
    if (!v->is_string() || (!may_be_empty && v->get_ref<const std::string&>().empty())) {
      fail(path, may_be_empty ? "must be a string" : "must be a non-empty string");
      return {};
    }
    return v->get<std::string>();
  }

  // A position or a heading, checked as the float the scene keeps: 1e300
  // is a finite double and an infinite float.
  float coordinate(const json& obj, const char* key, const std::string& path) {
    const std::string field = path + "." + key;
    const json* v = member(obj, key, field, true);
    if (!v) return 0.0f;
    const Range& r = range(key);
    // Anything but a number becomes NAN, so a wrong type and a wrong value meet the same test and
    // message below.
    const double d = v->is_number() ? v->get<double>() : NAN;
    // The bound comes before the cast because converting a double beyond the float's range is
    // undefined; 1e30 still fits a float, and the range test then refuses it.
    const float f = std::isfinite(d) && std::abs(d) <= 1e30 ? static_cast<float>(d) : NAN;
    // The limits are compared as floats, like the value. A yaw of 360.000001 rounds to 360 and is
    // accepted.
    if (!std::isfinite(f) || f < static_cast<float>(r.min) || f > static_cast<float>(r.max)) {
      if (r.name == "yaw")
        fail(field, fmt::format("must be a number from {} to {}: {} (found {})", r.min, r.max,
                                r.meaning, v->dump()));
      else
        fail(field, fmt::format("must be a number within the map ({} to {}): {} (found {})", r.min,
                                r.max, r.meaning, v->dump()));
      return 0.0f;
    }
    return f;
  }

  Placement placement_fields(const json& obj, const std::string& path) {
    Placement p;
    p.x = coordinate(obj, "x", path);
    p.z = coordinate(obj, "z", path);
    p.yaw = coordinate(obj, "yaw", path);
    // fmod keeps the sign, so negative headings need the turn added after it: -90 becomes 270, 450
    // becomes 90 and 360 becomes 0.
    p.yaw = std::fmod(p.yaw, 360.0f);
    if (p.yaw < 0.0f) p.yaw += 360.0f;
    return p;
  }

  // A missing or malformed placement comes back as a default one. It never reaches the game,
  // because the fault noted on the way refuses the level.
  Placement placement(const json& entry, const char* key, const std::string& path) {
    const json* v = member(entry, key, path, true);
    if (!v || !object(*v, path)) return {};
    return placement_fields(*v, path);
  }

  std::optional<AnimalName> animal_name(const json& e, const std::string& path) {
    const std::string field = path + ".animal";
    const json* v = member(e, "animal", field, true);
    if (!v) return std::nullopt;
    std::optional<AnimalName> name;
    if (v->is_string()) name = animal_name_from_string(v->get_ref<const std::string&>());
    // A name has to be known and also have art to show it. The order matters: the second test
    // reads `name`, which is empty when the first fails.
    if (!name || !art::art_kind_for(*name)) {
      fail(field, fmt::format("must name an animal the game can show (found {})", v->dump()));
      return std::nullopt;
    }
    return name;
  }

  std::string_view source_;
  int level_;
  std::vector<std::string>& errors_;
  bool failed_ = false;
};

}  // namespace

// The list of levels has kLevelCount slots whatever happens, with level n in slot n - 1, and a
// slot stays empty when its level is missing or faulty. Callers can index it without checking its
// length, but must check the slot. One bad level does not affect the others.
LoadResult parse(std::string_view text, std::string_view source) {
  LoadResult out;
  out.levels.resize(kLevelCount);
  json doc;
  try {
    // The throwing form of parse is used for the sake of e.what(), which tells where in the text
    // the JSON breaks.
    doc = json::parse(text.begin(), text.end());
  } catch (const json::exception& e) {
    out.errors.push_back(fmt::format("{}: not valid JSON ({})", source, e.what()));
    return out;
  }
  auto it = doc.is_object() ? doc.find("levels") : doc.end();
  if (!doc.is_object() || it == doc.end() || !it->is_array()) {
    out.errors.push_back(fmt::format("{}: expected an object with a \"levels\" list", source));
    return out;
  }
  const json& list = *it;
  // Too many levels is noted but does not stop the reading: the first kLevelCount are still read
  // below.
  if (list.size() > static_cast<size_t>(kLevelCount))
    out.errors.push_back(fmt::format("{}: {} levels listed; the game has {}, the rest are ignored",
                                     source, list.size(), kLevelCount));
  for (int n = 1; n <= kLevelCount; ++n) {
    if (static_cast<size_t>(n) > list.size()) {
      out.errors.push_back(fmt::format("level {}: missing from {}", n, source));
      continue;
    }
    LevelReader reader(source, n, out.errors);
    out.levels[static_cast<size_t>(n - 1)] = reader.read(list[static_cast<size_t>(n - 1)]);
  }
  return out;
}

LoadResult load(const std::filesystem::path& file) {
  // Gives a failed load the same shape as a failed parse, all slots present and empty, so callers
  // handle both alike.
  auto fail = [&](std::string what) {
    LoadResult out;
    out.levels.resize(kLevelCount);
    out.errors.push_back(fmt::format("{}: {}", file.string(), what));
    return out;
  };
  std::error_code ec;
  // With an error code passed in, a path that cannot be examined answers false here instead of
  // throwing. A directory is refused too.
  if (!std::filesystem::is_regular_file(file, ec))
    return fail("cannot read the level file (no such file)");
  auto size = std::filesystem::file_size(file, ec);
  if (ec) return fail("cannot read the level file (" + ec.message() + ")");
  // Checked before the file is opened, so an oversized one is never pulled into memory.
  if (size > kMaxFileBytes)
    return fail(fmt::format("{} bytes is too large for a level file", size));
  std::ifstream in(file, std::ios::binary);
  if (!in) return fail("cannot read the level file");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return fail("cannot read the level file");
  return parse(text, file.string());
}

std::filesystem::path default_levels_file() {
  return eng::find_data_file("levels", "levels.json",
                             std::filesystem::path(LONGSHOT_SOURCE_DIR) / "content" / "levels");
}

}  // namespace content::levels
