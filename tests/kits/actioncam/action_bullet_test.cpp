// The action camera's bullet: it waits until enabled, flies at its muzzle
// velocity, tells the presets what it sees and strikes, ends at the first
// collider or at the end of its lifetime (its end hook running while its
// children still stand), flies through its shooter; the smooth-follow
// camera settles behind its target.
#include "kits/actioncam/action_bullet.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "kits/actioncam/action_camera.h"
#include "kits/actioncam/hit_receiver.h"
#include "kits/actioncam/smooth_follow.h"
#include "support/engine_fixture.h"

namespace {

// Flies real bullets through a small physics scene and compares what the presets were told with
// what happened to the bullet. The fixture builds the physics world, the camera and a journal that
// notes each preset call in order. A test places boxes, makes a bullet, enables it and steps
// frames until its object is gone. Because the bullet destroys itself, results are read from the
// journal, the camera, the receiver and a record held by the fixture, not from the bullet. The
// last test leaves bullets aside and lets a follow camera settle.
class Journal : public kit::ActionPreset {
 public:
  std::vector<std::string> calls;
  void OnShoot(eng::GameObject& b) override {
    calls.push_back("shoot");
    // The note is made first and the base class then does its normal work, so the journal watches
    // the preset without changing it.
    ActionPreset::OnShoot(b);
  }
  void OnFirstDetected(eng::GameObject& b, eng::GameObject& t, glm::vec3 p) override {
    // The event and the target's name form one string, so a single comparison checks the order of
    // the calls and whom they concern.
    calls.push_back("first:" + t.name());
    ActionPreset::OnFirstDetected(b, t, p);
  }
  void OnTargetDetected(eng::GameObject& b, eng::GameObject& t, glm::vec3 p) override {
    calls.push_back("detected:" + t.name());
    ActionPreset::OnTargetDetected(b, t, p);
  }
  void OnTargetHit(eng::GameObject& b, eng::GameObject& t, glm::vec3 p) override {
    calls.push_back("hit:" + t.name());
    ActionPreset::OnTargetHit(b, t, p);
  }
};

// What the bullet's end hook saw: how often it ran, and whether the
// bullet's child still stood then.
struct EndRecord {
  int ends = 0;
  bool child_alive = false;
};

class Watched : public kit::ActionBullet {
 public:
  // Points outside the bullet, because the record is read after the bullet has been destroyed. It
  // must outlive the flight; null means nothing is recorded.
  EndRecord* record = nullptr;

 protected:
  void OnFlightEnd() override {
    if (!record) return;
    ++record->ends;
    // Checks both that the child is still attached and that it is not already marked as destroyed.
    record->child_alive = game_object().child(0) && !game_object().child(0)->destroyed();
  }
};

class ActionBulletTest : public test::EngineTest {
 protected:
  // The world is added before any object is made, so the colliders and bullets of a test find it
  // in place.
  ActionBulletTest() : world(engine.add_service<eng::PhysicsWorld>(engine)) {
    auto& cam = make("ActionCam");
    camera = &cam.add_component<kit::ActionCamera>();
    // The journal has its initialiser in the class, so it already exists when the constructor body
    // runs.
    journal->Initialize(camera, camera);  // any component stands for the detector
  }

  eng::GameObject& box(const std::string& name, glm::vec3 at, glm::vec3 size) {
    auto& o = make(name);
    o.transform().set_position(at);
    o.add_component<eng::BoxCollider>().set_size(size);
    return o;
  }

  // The bullet comes back still waiting; a test sets its lifetime or the object to ignore and then
  // calls set_enabled(true).
  Watched& bullet(glm::vec3 at = {0, 1, 0}) {
    auto& o = make("Bullet");
    o.transform().set_position(at);
    // This child is the one the end hook looks for.
    make("Tip").set_parent(&o);
    auto& b = o.add_component<Watched>();
    b.muzzleVelocity = 300.0f;
    b.record = &record;
    return b;
  }

  // Frames until the bullet's object is gone (at most `limit`).
  int fly(eng::Ref<eng::GameObject> o, int limit = 600) {
    // The reference turns false once the object is destroyed, which ends the loop. The limit ends
    // it for a bullet that never goes, and the caller's check on the reference then fails.
    int n = 0;
    while (o && n < limit) frames(1), ++n;
    return n;
  }

  eng::PhysicsWorld& world;
  kit::ActionCamera* camera = nullptr;
  std::shared_ptr<Journal> journal = std::make_shared<Journal>();
  EndRecord record;
};

TEST_F(ActionBulletTest, StrikesAReceiverAheadAndEndsBeforeItsObjectGoes) {
  auto& deer = box("Deer", {0, 1, 60}, {1, 1, 1});
  auto& receiver = deer.add_component<kit::BulletHitReceiver>();
  receiver.bleed = false;
  Watched& b = bullet();
  // Taken before the flight, since `b` must not be used once the object has been destroyed.
  eng::Ref<eng::GameObject> obj = &b.game_object();

  frames(10);
  EXPECT_EQ(obj->transform().position(), glm::vec3(0, 1, 0)) << "a disabled bullet waits";
  EXPECT_TRUE(journal->calls.empty());

  b.set_enabled(true);
  EXPECT_TRUE(b.flying());
  int n = fly(obj);
  EXPECT_FALSE(obj) << "destroyed at the impact";
  // 59.5 m at 300 m/s: about 12 frames of 1/60 s.
  EXPECT_NEAR(n, 12, 1);
  EXPECT_EQ(receiver.hits(), 1);
  EXPECT_NEAR(receiver.lastHitPoint().z, 59.5f, 0.01f);
  EXPECT_EQ(journal->calls,
            (std::vector<std::string>{"shoot", "first:Deer", "detected:Deer", "hit:Deer"}));
  EXPECT_TRUE(camera->targetDetected);
  EXPECT_TRUE(camera->targetHit);
  EXPECT_EQ(camera->target.get(), &deer);
  EXPECT_EQ(record.ends, 1);
  EXPECT_TRUE(record.child_alive) << "the end runs before the object and its children go";
}

TEST_F(ActionBulletTest, AColliderWithoutReceiverStopsItUnseen) {
  box("Wall", {0, 1, 10}, {5, 5, 0.5f});
  Watched& b = bullet();
  eng::Ref<eng::GameObject> obj = &b.game_object();
  b.set_enabled(true);
  fly(obj);
  EXPECT_FALSE(obj);
  EXPECT_EQ(record.ends, 1);
  EXPECT_EQ(journal->calls, std::vector<std::string>{"shoot"}) << "no target seen or hit";
  EXPECT_FALSE(camera->targetHit);
}

TEST_F(ActionBulletTest, ExpiresAtTheEndOfItsLifetime) {
  Watched& b = bullet();
  b.lifetime = 0.1f;
  eng::Ref<eng::GameObject> obj = &b.game_object();
  b.set_enabled(true);
  frames(5);
  ASSERT_TRUE(obj);
  // Five frames of 1/60 s at 300 m/s make 25 m.
  EXPECT_NEAR(obj->transform().position().z, 300.0f * 5.0f / 60.0f, 0.01f);
  int n = fly(obj);
  EXPECT_FALSE(obj);
  EXPECT_NEAR(n, 1, 1) << "0.1 s is six frames";
  EXPECT_EQ(record.ends, 1);
}

TEST_F(ActionBulletTest, SlowsWithTheTimeScale) {
  engine.time().set_time_scale(0.01f);
  Watched& b = bullet();
  b.set_enabled(true);
  frames(60);
  // 60 frames are one real second but 0.01 s of game time, which gives 3 m of flight.
  EXPECT_NEAR(b.travelled(), 300.0f * 0.01f, 0.01f) << "one real second at a hundredth";
}

TEST_F(ActionBulletTest, FliesThroughItsShooterAndAReceiverHigherUp) {
  auto& shooter = box("Shooter", {0, 1, 0}, {1, 2, 1});
  auto& limb = box("Leg", {0, 1, 20}, {0.3f, 0.3f, 0.3f});
  auto& body = make("Body");
  body.add_component<kit::BulletHitReceiver>().bleed = false;
  limb.set_parent(&body);
  // The shooter's box reaches from -0.5 to 0.5 along Z, so the bullet starts inside it and would
  // strike it at once if it were not ignored.
  Watched& b = bullet({0, 1, 0.1f});
  b.ignore = &shooter;
  eng::Ref<eng::GameObject> obj = &b.game_object();
  b.set_enabled(true);
  fly(obj);
  EXPECT_EQ(body.get_component<kit::BulletHitReceiver>()->hits(), 1)
      << "the receiver on the collider's parent takes the hit";
  // The camera is given the object that owns the receiver, not the leg whose collider was struck.
  EXPECT_EQ(camera->target.get(), &body);
}

TEST_F(ActionBulletTest, SmoothFollowSettlesBehindAndAboveItsTarget) {
  auto& target = make("Target");
  target.transform().set_pose({5, 2, 5}, eng::angle_axis(90.0f, {0, 1, 0}));  // facing +X
  auto& cam = make("Cam");
  auto& follow = cam.add_component<kit::SmoothFollow>();
  follow.target = &target;
  follow.distance = 0.4f;
  follow.height = 0.1f;
  // 180 frames are three real seconds but only 3 ms of game time. A camera damped by game time
  // would hardly have moved by then.
  engine.time().set_time_scale(0.001f);  // damping runs on real time
  frames(180);
  glm::vec3 p = cam.transform().position();
  // Behind a target that faces +X means lower X: 5 - 0.4 = 4.6. The height adds 0.1 to the
  // target's 2.
  EXPECT_NEAR(p.x, 4.6f, 0.01f);
  EXPECT_NEAR(p.y, 2.1f, 0.01f);
  EXPECT_NEAR(p.z, 5.0f, 0.01f);
  // From 0.4 m behind and 0.1 m above, looking straight at the target tilts the view down and
  // gives about 0.97, so 1 cannot be expected.
  EXPECT_GT(glm::dot(cam.transform().forward(), glm::vec3(1, 0, 0)), 0.95f) << "looking at it";
}

}  // namespace
