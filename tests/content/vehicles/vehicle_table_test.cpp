// Reading vehicles.json: the shipped jeep and quad load whole; a broken
// vehicle is refused with a message naming it and its field while the others
// load; a hand-edited fuel past either end of the tank is clamped with a log
// line; a file that cannot be read or parsed gives one error and nothing.
#include "content/vehicles/vehicle_table.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/log.h"

namespace {

namespace vt = content::vehicles;

std::filesystem::path shipped_file() {
  return std::filesystem::path(__FILE__).parent_path() / "../../../content/vehicles/vehicles.json";
}

std::string one(std::string_view fields) {
  return fmt::format(R"({{"vehicles": [{{"name": "Jeep"{}}}, {{"name": "QuadBike"}}]}})", fields);
}

TEST(VehicleTable, ShippedJeepAndQuadLoadWhole) {
  vt::LoadResult r = vt::load(shipped_file());
  for (const auto& e : r.errors) ADD_FAILURE() << e;
  const vt::VehicleRecord* jeep = r.find("Jeep");
  const vt::VehicleRecord* quad = r.find("QuadBike");
  ASSERT_TRUE(jeep && quad);
  EXPECT_GT(jeep->tuning.mass, 3.0f * quad->tuning.mass) << "the jeep is the heavy one";
  EXPECT_TRUE(jeep->tuning.awd) << "four-wheel drive for the hills";
  EXPECT_GT(quad->tuning.leanAngle, 0.0f);
  EXPECT_EQ(jeep->tuning.leanAngle, 0.0f);
  EXPECT_EQ(jeep->tuning.fuel, 100.0f);
  // The garage gives the jeep and sells the quad bike.
  EXPECT_EQ(jeep->unlock, vt::Unlock::Free);
  EXPECT_EQ(quad->unlock, vt::Unlock::Coins);
  EXPECT_GT(quad->price, 0.0f);
  EXPECT_EQ(vt::default_vehicles_file().filename(), "vehicles.json");
}

TEST(VehicleTable, SettingsReachTheTuning) {
  vt::LoadResult r = vt::parse(one(R"(, "mass": 1700, "centerOfMass": [0, 0.5, 0.2], "awd": false,
      "torqueCurve": [[900, 250], [4000, 330]], "gearRatios": [3.0, 1.9, 1.2], "flipResetSeconds": 5,
      "unlock": "coins", "price": 750)"));
  ASSERT_TRUE(r.ok()) << r.errors.front();
  const kit::VehicleTuning& t = r.find("Jeep")->tuning;
  EXPECT_EQ(t.mass, 1700.0f);
  EXPECT_EQ(t.centerOfMass, glm::vec3(0.0f, 0.5f, 0.2f));
  EXPECT_FALSE(t.awd);
  ASSERT_EQ(t.torqueCurve.size(), 2u);
  EXPECT_EQ(t.torqueCurve[1], glm::vec2(4000.0f, 330.0f));
  EXPECT_EQ(t.gearRatios, (std::vector<float>{3.0f, 1.9f, 1.2f}));
  EXPECT_EQ(t.flipResetSeconds, 5.0f);
  EXPECT_EQ(r.find("Jeep")->unlock, vt::Unlock::Coins);
  EXPECT_EQ(r.find("Jeep")->price, 750.0f);
  EXPECT_EQ(r.find("QuadBike")->tuning.mass, kit::VehicleTuning{}.mass)
      << "unset fields keep the defaults";
  EXPECT_EQ(r.find("QuadBike")->unlock, vt::Unlock::Free) << "free when left out";
}

// Each broken jeep is refused alone, its error naming the file, the vehicle
// and the field; the quad beside it still loads.
TEST(VehicleTable, RefusesABrokenVehicleAndNamesTheField) {
  const struct {
    const char* fields;
    const char* field;
  } cases[] = {
      {R"(, "horsepower": 300)", "horsepower"},
      {R"(, "mass": "heavy")", "mass"},
      {R"(, "mass": -5)", "mass"},
      {R"(, "grip": 1e9)", "grip"},
      {R"(, "awd": 1)", "awd"},
      {R"(, "centerOfMass": [0, 1])", "centerOfMass"},
      {R"(, "gearRatios": [])", "gearRatios"},
      {R"(, "gearRatios": [1.0, 2.0])", "gearRatios"},  // a taller gear first
      {R"(, "torqueCurve": [[3000, 200], [1000, 250]])", "torqueCurve"},
      {R"(, "torqueCurve": [[1000, 200, 5], [3000, 250]])", "torqueCurve"},
      {R"(, "idleRpm": 4000, "maxRpm": 3000, "shiftUpRpm": 2900, "shiftDownRpm": 1000)", "idleRpm"},
      {R"(, "shiftUpRpm": 9000, "maxRpm": 6000)", "shiftUpRpm"},
      {R"(, "fuel": "full")", "fuel"},
      {R"(, "unlock": "gift")", "unlock"},
      {R"(, "unlock": "coins")", "price"},  // sold with no price
      {R"(, "price": 300)", "price"},       // a price on a free vehicle
      {R"(, "unlock": "coins", "price": 12.5)", "price"},
      {R"(, "unlock": "coins", "price": 0)", "price"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fields);
    vt::LoadResult r = vt::parse(one(c.fields), "hand.json");
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_NE(r.errors[0].find("hand.json"), std::string::npos) << r.errors[0];
    EXPECT_NE(r.errors[0].find("\"Jeep\""), std::string::npos) << r.errors[0];
    EXPECT_NE(r.errors[0].find(fmt::format("\"{}\"", c.field)), std::string::npos) << r.errors[0];
    EXPECT_EQ(r.find("Jeep"), nullptr);
    EXPECT_NE(r.find("QuadBike"), nullptr);
  }
}

// A hand-edited tank past either end: clamped, logged, and the vehicle loads.
TEST(VehicleTable, FuelOutsideTheTankIsClampedWithALogLine) {
  const struct {
    const char* fuel;
    float kept;
  } cases[] = {{"-20", 0.0f}, {"250", 100.0f}, {"100.5", 100.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fuel);
    eng::LogCapture log;
    vt::LoadResult r = vt::parse(one(fmt::format(R"(, "fuel": {})", c.fuel)));
    ASSERT_TRUE(r.ok()) << r.errors.front();
    EXPECT_EQ(r.find("Jeep")->tuning.fuel, c.kept);
    EXPECT_TRUE(log.contains("\"fuel\"", eng::LogLevel::Warning));
  }
  eng::LogCapture log;
  EXPECT_EQ(vt::parse(one(R"(, "fuel": 37.5)")).find("Jeep")->tuning.fuel, 37.5f);
  EXPECT_EQ(log.count(eng::LogLevel::Warning), 0);
}

TEST(VehicleTable, UnreadableFilesGiveOneErrorAndNothing) {
  const std::string cases[] = {"{ not json", R"({"cars": []})", R"({"vehicles": {}})"};
  for (const auto& text : cases) {
    vt::LoadResult r = vt::parse(text);
    EXPECT_EQ(r.errors.size(), 1u) << text;
    EXPECT_TRUE(r.vehicles.empty()) << text;
  }
  vt::LoadResult twice =
      vt::parse(R"({"vehicles": [{"name": "Jeep"}, {"name": "Jeep", "mass": 9}, {}]})");
  EXPECT_EQ(twice.vehicles.size(), 1u);
  EXPECT_EQ(twice.errors.size(), 2u) << "the second Jeep and the nameless one";
  EXPECT_EQ(twice.vehicles[0].tuning.mass, kit::VehicleTuning{}.mass) << "the first entry is kept";

  vt::LoadResult missing = vt::load("/nonexistent/vehicles.json");
  EXPECT_EQ(missing.errors.size(), 1u);
  EXPECT_TRUE(missing.vehicles.empty());
}

}  // namespace
