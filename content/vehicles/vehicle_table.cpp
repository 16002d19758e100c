/*
 * Turns the text of a vehicle tuning file into VehicleRecords, refusing a faulty vehicle as a
 * whole and collecting what is wrong with it. One static table ties a JSON key to a member of the
 * tuning, a range and a short meaning; the reader looks keys up there, and field_ranges()
 * publishes the same rows. A record starts from the tuning's defaults, is overwritten key by key
 * and is then checked across fields. Problems go as text into the error list of the LoadResult
 * that also carries the vehicles that passed.
 */
#include "content/vehicles/vehicle_table.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <variant>

#include "content/data/json_table.h"
#include "engine/core/data_files.h"
#include "engine/core/log.h"

namespace content::vehicles {

namespace {

using kit::VehicleTuning;
using nlohmann::json;

using FloatField = float VehicleTuning::*;
using BoolField = bool VehicleTuning::*;
using Vec3Field = glm::vec3 VehicleTuning::*;
using ListField = std::vector<float> VehicleTuning::*;
using CurveField = std::vector<glm::vec2> VehicleTuning::*;
using Member = std::variant<FloatField, BoolField, Vec3Field, ListField, CurveField>;

// A new setting needs just a row of this kind, as long as its type is one of Member's; reading,
// error texts and field_ranges() pick it up from there.
struct FieldDef {
  std::string_view name;
  Member member;
  // Both bounds are allowed values. They are not consulted when a bool is read, and for fuel they
  // are only published, since fuel() clamps by itself.
  double min, max;  // for every number of the field
  std::string_view meaning;
};

// The tuning's fields in its own order. Ranges keep a hand edit from making
// a vehicle that explodes, sinks or never moves.
const std::vector<FieldDef>& Fields() {
  // Built on the first call and kept for the program's life. The search in read() calls Fields()
  // twice and relies on both calls giving the same vector.
  static const std::vector<FieldDef> fields{
      {"mass", &VehicleTuning::mass, 50, 20000, "kg"},
      {"centerOfMass", &VehicleTuning::centerOfMass, -3, 3,
       "metres from the vehicle's origin, x y z"},
      {"drag", &VehicleTuning::drag, 0, 5, "linear drag per second"},
      {"angularDrag", &VehicleTuning::angularDrag, 0, 20, "angular drag per second"},
      {"downforce", &VehicleTuning::downforce, 0, 50, "N per (m/s)^2 while on its wheels"},
      {"idleRpm", &VehicleTuning::idleRpm, 200, 5000, "engine revs at idle"},
      {"maxRpm", &VehicleTuning::maxRpm, 1000, 20000, "the rev limit"},
      {"torqueCurve", &VehicleTuning::torqueCurve, 0, 20000, "[rpm, N·m] points, rpm rising"},
      {"gearRatios", &VehicleTuning::gearRatios, 0.1, 20, "forward gears, first to top, falling"},
      {"reverseRatio", &VehicleTuning::reverseRatio, 0.1, 20, "the reverse gear"},
      {"finalDrive", &VehicleTuning::finalDrive, 0.5, 20, "the axle's ratio"},
      {"shiftUpRpm", &VehicleTuning::shiftUpRpm, 500, 20000, "revs where the next gear goes in"},
      {"shiftDownRpm", &VehicleTuning::shiftDownRpm, 100, 20000,
       "revs where the gear below goes in"},
      {"shiftSeconds", &VehicleTuning::shiftSeconds, 0, 2, "no drive while a gear changes"},
      {"maxSpeed", &VehicleTuning::maxSpeed, 1, 100, "m/s, the governor"},
      {"maxReverseSpeed", &VehicleTuning::maxReverseSpeed, 0.5, 30, "m/s backward"},
      {"wheelRadius", &VehicleTuning::wheelRadius, 0.1, 1.5, "metres"},
      {"suspensionDistance", &VehicleTuning::suspensionDistance, 0.02, 1, "rest length, metres"},
      {"suspensionStiffness", &VehicleTuning::suspensionStiffness, 5, 200, "N/m per kg of chassis"},
      {"dampingCompression", &VehicleTuning::dampingCompression, 0, 20,
       "damping as the spring closes"},
      {"dampingRelaxation", &VehicleTuning::dampingRelaxation, 0, 20, "damping as it opens"},
      {"grip", &VehicleTuning::grip, 0.1, 10, "tyre friction slip"},
      {"rollInfluence", &VehicleTuning::rollInfluence, 0, 1, "0 keeps the body from rolling"},
      {"maxSteerAngle", &VehicleTuning::maxSteerAngle, 5, 60, "degrees of lock at a standstill"},
      {"highSpeedSteer", &VehicleTuning::highSpeedSteer, 0.05, 1, "share of the lock at top speed"},
      {"steerSpeed", &VehicleTuning::steerSpeed, 10, 1000, "degrees per second the wheels turn"},
      {"maxBrakeTorque", &VehicleTuning::maxBrakeTorque, 0, 50000, "N·m per wheel"},
      {"engineBraking", &VehicleTuning::engineBraking, 0, 5000, "N·m per driven wheel, pedal up"},
      {"awd", &VehicleTuning::awd, 0, 1, "all wheels driven"},
      {"abs", &VehicleTuning::abs, 0, 1, "anti-lock brakes"},
      {"fuel", &VehicleTuning::fuel, 0, 100, "the tank at the start, 0..100 (clamped)"},
      {"fuelPerSecondIdle", &VehicleTuning::fuelPerSecondIdle, 0, 10,
       "tank per second while running"},
      {"fuelPerSecondFullThrottle", &VehicleTuning::fuelPerSecondFullThrottle, 0, 20,
       "more per second at full throttle"},
      {"flipResetSeconds", &VehicleTuning::flipResetSeconds, 0.5, 60,
       "seconds on its roof before it is put back"},
      {"leanAngle", &VehicleTuning::leanAngle, 0, 45, "degrees a bike leans into a turn"},
  };
  return fields;
}

// Reads one vehicle entry. The flags are not reset, so a reader must not be used for a second
// entry: one failure would refuse that one too.
class Reader {
 public:
  Reader(std::string_view source, std::string name, std::vector<std::string>& errors)
      : source_(source), name_(std::move(name)), errors_(errors) {}

  // Marks the vehicle as refused but does not stop the reading, so one pass can report several
  // fields. It returns void, which lets the helpers report and leave with a single return.
  void fail(std::string_view field, const std::string& what) {
    errors_.push_back(fmt::format("{}: vehicle \"{}\": \"{}\" {}", source_, name_, field, what));
    failed_ = true;
  }

  std::optional<VehicleRecord> read(const json& entry) {
    VehicleRecord r;
    r.name = name_;
    for (const auto& item : entry.items()) {
      const std::string& key = item.key();
      const json& value = item.value();
      if (key == "name") continue;
      if (key == "unlock") {
        unlock(value, r);
        continue;
      }
      if (key == "price") {
        shop_price(value, r);
        continue;
      }
      auto it = std::find_if(Fields().begin(), Fields().end(),
                             [&](const FieldDef& f) { return f.name == key; });
      // An unknown key is an error and not skipped, or a misspelt setting would quietly leave the
      // default in force.
      if (it == Fields().end()) {
        fail(key, "is not a vehicle setting");
        continue;
      }
      set(*it, value, r.tuning);
    }
    // Runs even when a key was refused; such a field still holds its default and is compared with
    // that.
    check(r.tuning);
    // Judged after the loop because nlohmann's json hands out its keys sorted, "price" ahead of
    // "unlock". A coin vehicle with a malformed price gets the price error alone, as priced_ only
    // says the key was there.
    if (r.unlock == Unlock::Coins && !priced_) fail("price", "is needed to sell for coins");
    if (r.unlock != Unlock::Coins && priced_)
      fail("price", "is only for a vehicle sold for coins (\"unlock\": \"coins\")");
    if (failed_) return std::nullopt;
    return r;
  }

 private:
  void unlock(const json& v, VehicleRecord& r) {
    if (auto u = data::unlock_from(v))
      r.unlock = *u;
    else
      fail("unlock", data::kUnlockChoices);
  }

  void shop_price(const json& v, VehicleRecord& r) {
    priced_ = true;
    if (auto p = data::price_from(v))
      r.price = *p;
    else
      fail("price", data::price_problem(v));
  }

  std::optional<float> number(const FieldDef& f, const json& v, std::string_view what = "") {
    if (!v.is_number()) {
      fail(f.name, fmt::format("{}must be a number", what));
      return std::nullopt;
    }
    const double d = v.get<double>();
    // Compared as double, before the narrowing to float, so a bound typed in the file, such as 0.1
    // for grip, equals the table's 0.1 and passes. A wheelRadius of 1.6 is above 1.5 and is
    // refused.
    if (!std::isfinite(d) || d < f.min || d > f.max) {
      fail(f.name, fmt::format("{}is {}, outside {}..{} ({})", what, d, f.min, f.max, f.meaning));
      return std::nullopt;
    }
    return static_cast<float>(d);
  }

  void set(const FieldDef& f, const json& v, VehicleTuning& t) {
    // The member's type picks the parsing at compile time. Vectors and lists are built aside and
    // stored once complete, so a bad entry leaves the default whole.
    std::visit(
        [&](auto member) {
          using M = decltype(member);
          if constexpr (std::is_same_v<M, FloatField>) {
            // Has to come before number(), which would refuse 130 where fuel() keeps 100.
            if (f.name == "fuel") return fuel(v, t);
            if (auto n = number(f, v)) t.*member = *n;
          } else if constexpr (std::is_same_v<M, BoolField>) {
            if (!v.is_boolean()) return fail(f.name, "must be true or false");
            t.*member = v.get<bool>();
          } else if constexpr (std::is_same_v<M, Vec3Field>) {
            if (!v.is_array() || v.size() != 3)
              return fail(f.name, "must be a list of three numbers");
            glm::vec3 out;
            for (int i = 0; i < 3; ++i) {
              auto n = number(f, v[static_cast<size_t>(i)], "each of ");
              if (!n) return;
              out[i] = *n;
            }
            t.*member = out;
          } else if constexpr (std::is_same_v<M, ListField>) {
            if (!v.is_array() || v.empty() || v.size() > 20)
              return fail(f.name, "must be a list of 1 to 20 numbers");
            std::vector<float> out;
            for (const json& e : v) {
              auto n = number(f, e, "each of ");
              if (!n) return;
              out.push_back(*n);
            }
            t.*member = std::move(out);
          } else {
            if (!v.is_array() || v.size() < 2 || v.size() > 32)
              return fail(f.name, "must be a list of 2 to 32 [rpm, N·m] points");
            std::vector<glm::vec2> out;
            for (const json& e : v) {
              if (!e.is_array() || e.size() != 2) return fail(f.name, "must hold [rpm, N·m] pairs");
              auto rpm = number(f, e[0], "an rpm ");
              auto nm = number(f, e[1], "a torque ");
              // Both halves are read before this test, so a pair that is wrong twice gives two
              // errors. They share the field's one range, 0..20000.
              if (!rpm || !nm) return;
              out.emplace_back(*rpm, *nm);
            }
            t.*member = std::move(out);
          }
        },
        f.member);
  }

  // A full or an empty tank is what a hand edit past either end meant.
  void fuel(const json& v, VehicleTuning& t) {
    if (!v.is_number()) return fail("fuel", "must be a number");
    const double d = v.get<double>();
    // Tested before the clamp, which would turn infinity into a full tank.
    if (!std::isfinite(d)) return fail("fuel", "must be a finite number");
    const double kept = std::clamp(d, 0.0, 100.0);
    // Speaks up only when the clamp moved the value: 130 becomes 100 and -5 becomes 0, while 100
    // passes silently. The vehicle still loads.
    if (kept != d)
      eng::log::warn("{}: vehicle \"{}\": \"fuel\" {} is outside the tank's 0..100; {} is used",
                     source_, name_, d, kept);
    t.fuel = static_cast<float>(kept);
  }

  // What only makes sense across fields.
  void check(const VehicleTuning& t) {
    // The tuning is complete here, so a value from the file is also held against defaults the file
    // left alone. Equal revs are refused.
    if (!(t.idleRpm < t.maxRpm))
      fail("idleRpm", fmt::format("{} must be below maxRpm {}", t.idleRpm, t.maxRpm));
    if (!(t.shiftDownRpm < t.shiftUpRpm))
      fail("shiftDownRpm",
           fmt::format("{} must be below shiftUpRpm {}", t.shiftDownRpm, t.shiftUpRpm));
    // Unlike the two tests above, equality passes: the next gear may go in exactly at the rev
    // limit.
    if (t.shiftUpRpm > t.maxRpm)
      fail("shiftUpRpm", fmt::format("{} is past the rev limit maxRpm {}", t.shiftUpRpm, t.maxRpm));
    // Equal does not count as rising: 1000, 3000, 5500 passes and 1000, 3000, 3000 fails. The
    // first bad step ends the search, so a curve gives one error here.
    for (size_t i = 1; i < t.torqueCurve.size(); ++i)
      if (!(t.torqueCurve[i].x > t.torqueCurve[i - 1].x)) {
        fail("torqueCurve", "needs its rpm rising from point to point");
        break;
      }
    // Strictly falling: 3.8, 2.2, 1.5 passes and 3.8, 2.2, 2.2 does not. A single gear has nothing
    // to be compared with.
    for (size_t i = 1; i < t.gearRatios.size(); ++i)
      if (!(t.gearRatios[i] < t.gearRatios[i - 1])) {
        fail("gearRatios", "needs each gear taller (a smaller ratio) than the one before");
        break;
      }
  }

  // A view and not a copy: the text behind it must outlive the reader.
  std::string_view source_;
  std::string name_;
  std::vector<std::string>& errors_;
  bool failed_ = false;
  bool priced_ = false;
};

}  // namespace

// The pointer leads into `vehicles`, so it holds only while this result lives and the vector is
// unchanged. A refused vehicle is null here, like an unknown one.
const VehicleRecord* LoadResult::find(std::string_view name) const {
  for (const auto& v : vehicles)
    if (v.name == name) return &v;
  return nullptr;
}

std::vector<FieldRange> field_ranges() {
  std::vector<FieldRange> out;
  for (const FieldDef& f : Fields()) out.push_back({f.name, f.min, f.max, f.meaning});
  return out;
}

LoadResult parse(std::string_view text, std::string_view source) {
  LoadResult out;
  data::read_named<Reader>(text, source, "vehicles", out.errors, out.vehicles);
  return out;
}

// Errors carry the bare file name without its folder. The temporary string lives until parse() has
// returned, which the reader's view of it needs.
LoadResult load(const std::filesystem::path& file) {
  LoadResult out;
  if (auto text = data::read_file(file, "vehicle", out.errors))
    return parse(*text, file.filename().string());
  return out;
}

std::filesystem::path default_vehicles_file() {
  return eng::find_data_file("vehicles", "vehicles.json",
                             std::filesystem::path(LONGSHOT_SOURCE_DIR) / "content" / "vehicles");
}

}  // namespace content::vehicles
