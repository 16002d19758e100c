// Shared helpers for tests that run an engine headless.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace test {

inline constexpr double kFrame = 1.0 / 60.0;

// An engine with an in-memory store and one empty running scene.
class EngineTest : public ::testing::Test {
 protected:
  EngineTest() {
    engine.register_scene("Empty", [](eng::Scene&) {});
    engine.load_scene_now("Empty");
  }
  void frames(int n = 1, double dt = kFrame) { engine.run_frames(n, dt); }
  eng::GameObject& make(std::string name) { return engine.create(std::move(name)); }

  eng::Engine engine;
};

// Writes each lifecycle call it gets to a shared journal as "<label>.<hook>".
class Recorder : public eng::Component {
 public:
  Recorder(std::vector<std::string>* journal, std::string label)
      : journal_(journal), label_(std::move(label)) {}

  bool record_updates = true;

 protected:
  void awake() override { note("awake"); }
  void on_enable() override { note("enable"); }
  void start() override { note("start"); }
  void update() override {
    if (record_updates) note("update");
  }
  void late_update() override {
    if (record_updates) note("late");
  }
  void fixed_update() override {
    if (record_updates) note("fixed");
  }
  void on_disable() override { note("disable"); }
  void on_destroy() override { note("destroy"); }

 private:
  void note(const char* what) { journal_->push_back(label_ + "." + what); }
  std::vector<std::string>* journal_;
  std::string label_;
};

}  // namespace test
