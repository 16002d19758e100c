// The pieces round the driving: the dashboard (speed, gear, rev needle, the
// axle/ABS/AWD buttons), the car's input and rear-light records as the car
// runs them each physics step, the engine note's pitch, tyres copying a
// reference wheel, and the scrolling texture.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/text.h"
#include "game/vehicles/CarRecords.h"
#include "game/vehicles/GUIController.h"
#include "game/vehicles/GameControl.h"
#include "game/vehicles/TextureOffset.h"
#include "game/vehicles/Tyre_RelateMove.h"
#include "game/vehicles/VehicleSounds.h"
#include "kits/vehicle/car_controller.h"
#include "support/engine_fixture.h"

namespace {

class VehiclePieces : public test::EngineTest {
 protected:
  VehiclePieces() {
    engine.add_service<eng::PhysicsWorld>(engine);
    engine.add_service<eng::AudioSystem>(engine);
    engine.time().set_physics_step(static_cast<float>(test::kFrame));
  }
  // Frames of exactly one physics step each.
  void steps(int n) { frames(n, static_cast<double>(engine.time().physics_step())); }
  // A car with its records hooked in, driven by the player.
  kit::CarController& car() {
    auto& o = make("Car");
    auto& c = o.add_component<kit::CarController>();
    UseCarRecords(c);
    c.controlEnabled = true;
    return c;
  }
  eng::ui::Text& text(const char* name) { return make(name).add_component<eng::ui::Text>(); }
  eng::ScriptedInput& keys() { return engine.input().script(); }
};

TEST_F(VehiclePieces, DashboardShowsSpeedGearAndRevs) {
  kit::CarController& c = car();
  auto& gui = make("Dashboard").add_component<GUIController>();
  gui.vehicle = &c.game_object();
  auto& needle = make("Needle");
  gui.rpmNeedle = &needle;
  gui.speedUI = &text("Speed");
  gui.unitUI = &text("Unit");
  gui.gearUI = &text("Gear");

  const struct {
    int gear;
    const char* label;
  } gears[] = {{0, "R"}, {1, "N"}, {2, "1"}, {6, "5"}, {21, "20"}};
  for (const auto& g : gears) {
    gui.SetGear(g.gear);
    EXPECT_EQ(gui.shownGearText(), g.label) << g.gear;
  }
  gui.SetGear(22);  // past the labels: keeps the last one
  EXPECT_EQ(gui.shownGearText(), "20");

  // The needle sweeps from 225 degrees at rest to 315 at 10000 revs.
  EXPECT_FLOAT_EQ(gui.NeedleAngle(0.0f), 225.0f);
  EXPECT_FLOAT_EQ(gui.NeedleAngle(10000.0f), 315.0f);
  EXPECT_FLOAT_EQ(gui.NeedleAngle(5000.0f), 90.0f);

  // The car's read-outs reach the labels; the revs ease in.
  c.speed = 20.0f;  // x3: 60 km/h
  c.transmission.gear = 3;
  c.engine.currentRpm = 4000.0f;
  c.set_enabled(false);  // the drive would rewrite them
  steps(2);
  EXPECT_EQ(gui.shownSpeed(), 60);
  EXPECT_EQ(gui.shownGearText(), "2");
  EXPECT_GT(gui.shownRpm(), 0.0f);
  EXPECT_LT(gui.shownRpm(), 4000.0f);
  EXPECT_EQ(gui.unitUI->text(), "km/h");
  EXPECT_EQ(gui.gearUI->text(), "2");
  steps(120);
  EXPECT_NEAR(gui.shownRpm(), 4000.0f, 1.0f);
  EXPECT_NEAR(needle.transform().local_euler_angles().z, gui.NeedleAngle(4000.0f), 0.5f);
  EXPECT_EQ(gui.speedUI->text(), "60");

  gui.isMetric = false;
  steps(2);
  EXPECT_EQ(gui.shownSpeed(), 37);  // 60 km/h
  EXPECT_EQ(gui.unitUI->text(), "mph");
  gui.SetSpeed(100.0f);
  EXPECT_EQ(gui.shownSpeed(), 62);
}

// One powered axle stays powered when toggled; with two, it lets go.
TEST_F(VehiclePieces, AxleButtonsKeepAtLeastOneAxlePowered) {
  kit::CarController& c = car();
  c.axleInfos = {{nullptr, nullptr, false, true}, {nullptr, nullptr, true, false}};
  auto& gui = make("Dashboard").add_component<GUIController>();
  gui.vehicle = &c.game_object();
  for (const char* name : {"Axle1", "Axle2"}) {
    auto& b = make(name);
    b.add_component<eng::ui::Text>();
    gui.transaxleButtons.push_back(&b);
  }
  auto label = [&](int i) {
    return gui.transaxleButtons[i]->get_component<eng::ui::Text>()->text();
  };
  gui.ToggleAxle(1);
  EXPECT_TRUE(c.axleInfos[1].motor);
  EXPECT_EQ(label(1), "Axle 2 [powered]");
  gui.ToggleAxle(0);
  EXPECT_TRUE(c.axleInfos[0].motor);
  EXPECT_EQ(label(0), "Axle 1 [powered]");
  gui.ToggleAxle(0);
  EXPECT_FALSE(c.axleInfos[0].motor);
  EXPECT_EQ(label(0), "Axle 1 [passive]");
  gui.ToggleAxle(7);  // no such axle
  gui.ToggleAbs(false);
  gui.ToggleAwd(false);
  EXPECT_EQ(c.abs, !kit::VehicleTuning{}.abs);
  EXPECT_EQ(c.awd, !kit::VehicleTuning{}.awd);
  steps(1);
  EXPECT_TRUE(gui.transaxleButtons.empty()) << "the buttons go when the dashboard starts";
}

// Every physics step the car runs its input record: keys into the axes,
// Q and E flip AWD and ABS once per step held, Space is the brake; and its
// lights record: bright while reversing or braking.
TEST_F(VehiclePieces, CarRunsItsInputAndLightRecordsEveryStep) {
  kit::CarController& c = car();
  auto& left = make("RearLeft").add_component<eng::Light>(eng::LightType::Point);
  auto& right = make("RearRight").add_component<eng::Light>(eng::LightType::Point);
  c.lights = {&left, &right};
  steps(1);
  const bool awd = c.awd, abs = c.abs;
  keys().press(eng::Key::Q);
  steps(3);
  keys().release(eng::Key::Q);
  steps(1);
  EXPECT_EQ(c.awd, !awd) << "three steps held: flipped three times";
  keys().press(eng::Key::E);
  steps(2);
  keys().release(eng::Key::E);
  steps(1);
  EXPECT_EQ(c.abs, abs);

  keys().press(eng::Key::D);
  keys().press(eng::Key::W);
  steps(60);
  EXPECT_FLOAT_EQ(c.inputs.xAxis, 1.0f);
  EXPECT_FLOAT_EQ(c.Steer_Val, 1.0f);
  EXPECT_FLOAT_EQ(c.inputs.direction, 1.0f);
  EXPECT_FALSE(c.brake);
  EXPECT_EQ(c.brakeTorque, 0.0f);
  EXPECT_FLOAT_EQ(left.intensity, kRearLightDim) << "in a forward gear, no brake";

  keys().press(eng::Key::Space);
  steps(1);
  EXPECT_TRUE(c.brake);
  EXPECT_EQ(c.brakeTorque, c.maxBrakeTorque);
  EXPECT_FLOAT_EQ(left.intensity, kRearLightBright);
  EXPECT_FLOAT_EQ(right.intensity, kRearLightBright);
  keys().release(eng::Key::Space);
  keys().release(eng::Key::W);
  keys().release(eng::Key::D);
  keys().press(eng::Key::S);
  steps(60);
  EXPECT_EQ(c.transmission.gear, kit::VehicleController::kReverse);
  EXPECT_FLOAT_EQ(c.inputs.direction, -1.0f);
  EXPECT_FLOAT_EQ(left.intensity, kRearLightBright) << "reversing";

  // Touch mode: the keys no longer steer; the buttons' values, clamped, do.
  keys().release(eng::Key::S);
  keys().press(eng::Key::A);
  c.InputMode_val = kit::InputMode::mobile;
  GameControl::steerAmount = 3.0f;
  GameControl::accelFwd = 1.0f;
  steps(1);
  EXPECT_FLOAT_EQ(c.inputs.xAxis, 1.0f);
  EXPECT_FLOAT_EQ(c.inputs.yAxis, 1.0f);
  GameControl::Reset();
}

// Pitch: 0.5 standing, +0.5 for every 8 m/s, past 1 without a cap; a stopped
// engine is silent.
TEST_F(VehiclePieces, EngineNoteRisesWithSpeed) {
  auto& o = make("Quad");
  auto& rb = o.add_component<eng::Rigidbody>();
  rb.set_use_gravity(false);
  auto& c = o.add_component<kit::CarController>();
  auto& child = engine.create("Engine", &o);
  auto& source = child.add_component<eng::AudioSource>();
  source.clip = eng::AudioClip::make("hum", 1, 48000, std::vector<float>(4800, 0.1f));
  source.loop = true;
  auto& sound = child.add_component<VehicleSounds>();
  c.StartEngine();
  const struct { float speed, pitch; } cases[] = {{0.0f, 0.5f}, {8.0f, 1.0f}, {16.0f, 1.5f}};
  for (const auto& k : cases) {
    rb.set_velocity({0.0f, 0.0f, k.speed});
    steps(1);
    EXPECT_NEAR(source.pitch, k.pitch, 0.02f) << k.speed;
    EXPECT_NEAR(sound.currentSpeed, k.speed, 0.05f);
  }
  EXPECT_TRUE(source.is_playing());
  c.StopEngine();
  steps(1);
  EXPECT_FALSE(source.is_playing());
}

TEST_F(VehiclePieces, TyresCopyTheirReferenceWheels) {
  auto& host = make("Trailer").add_component<Tyre_RelateMove>();
  auto& f = make("RefFront");
  auto& r = make("RefRear");
  host.Rotation_tyre_F = &f;
  host.Rotation_tyre_R = &r;
  auto& a = make("A");
  auto& b = make("B");
  auto& back = make("Back");
  host.FrontTyres = {&a, &b, nullptr};
  host.BackTyres = {&back};
  f.transform().set_euler_angles({40.0f, 10.0f, 0.0f});
  r.transform().set_euler_angles({-75.0f, 0.0f, 0.0f});
  steps(1);
  for (auto* t : {&a, &b})
    EXPECT_LT(glm::angle(t->transform().rotation() * glm::inverse(f.transform().rotation())),
              1e-3f);
  EXPECT_LT(glm::angle(back.transform().rotation() * glm::inverse(r.transform().rotation())),
            1e-3f);
}

// The offset follows the clock while below 0.4, then starts over.
TEST_F(VehiclePieces, TextureScrollsAndStartsOver) {
  auto& o = make("River");
  auto& rend = o.add_component<eng::MeshRenderer>(
      nullptr, eng::Material::create("Water", eng::Color::white));
  auto& scroll = o.add_component<TextureOffset>();
  steps(60);
  const float t = static_cast<float>(engine.time().time());
  EXPECT_NEAR(scroll.Offset(), t * 0.1f, 0.01f);
  EXPECT_NEAR(rend.material().get_texture_offset("_MainTex").y, scroll.Offset(), 1e-5f);
  steps(5 * 60);  // past 4 s
  bool reset = false;
  for (int i = 0; i < 2; ++i) {
    steps(1);
    reset = reset || scroll.Offset() == 0.0f;
  }
  EXPECT_TRUE(reset) << "every second frame past 0.4";
}

}  // namespace
