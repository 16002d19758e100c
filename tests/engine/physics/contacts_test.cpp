#include <gmock/gmock.h>

#include "physics_fixture.h"

namespace {

using eng::Vec3;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A kinematic "animal" with a log, and a trigger zone with a log.
class Contacts : public test::PhysicsTest {
 public:
  Contacts() {
    zone = &box("Zone", {0, 0, 0}, {4, 4, 4}, false, true);
    zone->add_component<test::ContactLog>(journal, "zone");
    mover = &box("Deer", {10, 0, 0}, {1, 1, 1});
    mover->add_component<eng::Rigidbody>().set_is_kinematic(true);
    mover->add_component<test::ContactLog>(journal, "deer");
  }
  std::vector<std::string> take() { return std::exchange(*journal, {}); }

  test::Journal journal = std::make_shared<std::vector<std::string>>();
  eng::GameObject* zone;
  eng::GameObject* mover;
};

TEST_F(Contacts, TriggerEnterStayExitOnBothSides) {
  steps(2);
  EXPECT_THAT(take(), IsEmpty());
  mover->transform().set_position({1, 0, 0});
  steps(1);
  EXPECT_THAT(take(), ElementsAre("zone.trigger_enter:Deer", "deer.trigger_enter:Zone"));
  steps(2);
  EXPECT_THAT(take(), ElementsAre("zone.trigger_stay:Deer", "deer.trigger_stay:Zone",
                                  "zone.trigger_stay:Deer", "deer.trigger_stay:Zone"));
  mover->transform().set_position({10, 0, 0});
  steps(1);
  EXPECT_THAT(take(), ElementsAre("zone.trigger_exit:Deer", "deer.trigger_exit:Zone"));
  steps(1);
  EXPECT_THAT(take(), IsEmpty());
}

// A ball and a turned zone: inside exactly when they overlap (not when only
// their bounds do), whichever joined the world first.
TEST_F(Contacts, BallsAreInZonesExactlyWhenTheyOverlap) {
  for (bool ball_first : {false, true}) {
    for (auto* o : engine.active_scene().root_objects()) engine.destroy(*o);
    frames(1);
    take();
    eng::GameObject* ball = nullptr;
    auto make_ball = [&] {
      ball = &make("Ball");
      ball->transform().set_position({10, 0, 0});
      ball->add_component<eng::SphereCollider>().set_radius(0.5f);
      ball->add_component<eng::Rigidbody>().set_is_kinematic(true);
    };
    if (ball_first) make_ball();
    auto& turned = box("Turned", {0, 0, 0}, {4, 4, 4}, false, true);
    turned.transform().set_rotation(glm::angleAxis(45.0f * eng::kDeg2Rad, Vec3(0, 1, 0)));
    turned.add_component<test::ContactLog>(journal, "zone");
    if (!ball_first) make_ball();
    // The zone's corner points along +X, 2.83 m out; its faces are 2 m
    // from its centre along the diagonals.
    struct Step {
      Vec3 at;
      const char* expect;  // what the zone hears
    };
    for (Step st : {Step{{3.4f, 0, 0}, nullptr}, Step{{3.25f, 0, 0}, "zone.trigger_enter:Ball"},
                    Step{{0, 0, 0}, "zone.trigger_stay:Ball"},
                    Step{{2.0f, 0, 2.0f}, "zone.trigger_exit:Ball"},
                    Step{{1.7f, 0, 1.7f}, "zone.trigger_enter:Ball"}}) {
      ball->transform().set_position(st.at);
      steps(1);
      auto heard = take();
      std::string what = std::string(ball_first ? "ball first, " : "zone first, ") + "at " +
                         std::to_string(st.at.x) + ", " + std::to_string(st.at.z);
      if (st.expect)
        EXPECT_THAT(heard, ElementsAre(st.expect)) << what;
      else
        EXPECT_THAT(heard, IsEmpty()) << what;
    }
  }
}

TEST_F(Contacts, LeavingMidContactSendsExitToTheOtherSide) {
  struct Case {
    const char* how;
    std::function<void(Contacts&)> leave;
    std::function<void(Contacts&)> come_back;
    std::vector<std::string> exits;
  };
  std::vector<Case> cases = {
      {"deactivated",
       [](Contacts& t) { t.mover->set_active(false); },
       [](Contacts& t) { t.mover->set_active(true); },
       {"zone.trigger_exit:Deer"}},
      {"collider disabled",
       [](Contacts& t) { t.mover->get_component<eng::BoxCollider>()->set_enabled(false); },
       [](Contacts& t) { t.mover->get_component<eng::BoxCollider>()->set_enabled(true); },
       {"zone.trigger_exit:Deer", "deer.trigger_exit:Zone"}},
      {"body disabled",  // its collider stands alone and static: no trigger with a static zone
       [](Contacts& t) { t.mover->get_component<eng::Rigidbody>()->set_enabled(false); },
       [](Contacts& t) { t.mover->get_component<eng::Rigidbody>()->set_enabled(true); },
       {"zone.trigger_exit:Deer", "deer.trigger_exit:Zone"}},
      {"zone deactivated",
       [](Contacts& t) { t.zone->set_active(false); },
       [](Contacts& t) { t.zone->set_active(true); },
       {"deer.trigger_exit:Zone"}},
  };
  for (auto& c : cases) {
    mover->transform().set_position({1, 0, 0});
    steps(1);
    take();
    c.leave(*this);
    EXPECT_EQ(take(), c.exits) << c.how;  // at once, not on the next step
    steps(2);
    EXPECT_THAT(take(), IsEmpty()) << c.how;
    c.come_back(*this);
    steps(1);
    EXPECT_THAT(take(), ElementsAre("zone.trigger_enter:Deer", "deer.trigger_enter:Zone")) << c.how;
    mover->transform().set_position({10, 0, 0});
    steps(1);
    take();
  }
}

TEST_F(Contacts, DestroyedMidContactLeavesNothingDangling) {
  // The zone destroys whatever walks in; the deer's exit still names it.
  struct Trap : eng::Component {
    void on_trigger_enter(eng::Collider& c) override { engine().destroy(c.game_object()); }
  };
  zone->add_component<Trap>();
  eng::Ref<eng::GameObject> deer = mover;
  mover->transform().set_position({1, 0, 0});
  steps(1);
  // The deer is gone before its own enter; the zone hears it leave.
  EXPECT_THAT(take(), ElementsAre("zone.trigger_enter:Deer", "zone.trigger_exit:Deer"));
  EXPECT_FALSE(deer);
  steps(3);
  EXPECT_THAT(take(), IsEmpty());

  // Destroying the zone itself while a body sits in it.
  engine.destroy(*zone->get_component<Trap>());
  auto& calf = box("Calf", {0, 0, 0}, {1, 1, 1});
  calf.add_component<eng::Rigidbody>().set_is_kinematic(true);
  calf.add_component<test::ContactLog>(journal, "calf");
  steps(1);
  take();
  engine.destroy(*zone);
  EXPECT_THAT(take(), ElementsAre("calf.trigger_exit:Zone"));
  steps(2);
  EXPECT_THAT(take(), IsEmpty());
}

TEST_F(Contacts, CollisionsCarryContactsAndRespectLayersAndIgnores) {
  ground();
  auto& crate = box("Crate", {0, 3, 20}, {1, 1, 1}, true);
  crate.add_component<test::ContactLog>(journal, "crate");
  steps(60);
  auto log = take();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front(), "crate.collision_enter:Ground");
  EXPECT_EQ(log.back(), "crate.collision_stay:Ground");
  auto& hit = crate.get_component<test::ContactLog>()->last;
  ASSERT_FALSE(hit.contacts.empty());
  EXPECT_NEAR(hit.contacts[0].normal.y, 1.0f, 1e-3f);  // toward the crate
  EXPECT_GT(hit.relative_velocity.y, 1.0f);            // the ground came up at it
  EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.05f);

  // A crate on a layer that does not meet the ground's falls through.
  world.set_layer_collision(0, 8, false);
  auto& ghost = box("Ghost", {5, 1, 20}, {1, 1, 1}, true);
  ghost.set_layer(8);
  // And one told to ignore the ground.
  auto& ignored = box("Ignored", {-5, 1, 20}, {1, 1, 1}, true);
  world.ignore_collision(*ignored.get_component<eng::Collider>(),
                         *engine.find("Ground")->get_component<eng::Collider>());
  steps(60);
  EXPECT_LT(ghost.transform().position().y, -5.0f);
  EXPECT_LT(ignored.transform().position().y, -5.0f);
  EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.05f);
  EXPECT_TRUE(world.layers_collide(8, 8));
  EXPECT_FALSE(world.layers_collide(8, 0));
}

// Two boxes stacked on one body; the lower one (on a child object) may be
// told to ignore the floor. Ignored, it sinks into the floor and the upper
// box lands instead: the pair neither pushes nor reports.
TEST_F(Contacts, IgnoringOneColliderOfABodyLetsItPassThrough) {
  auto& floor = ground();
  floor.add_component<test::ContactLog>(journal, "floor");
  struct Case {
    float x;
    bool ignore;
    float rest_y;  // the body's height at rest
  };
  std::vector<eng::GameObject*> bodies;
  for (Case c : {Case{-5, false, 1.25f}, Case{5, true, 0.25f}}) {
    auto& b = box(c.ignore ? "Ghost" : "Solid", {c.x, 3, 0}, {0.5f, 0.5f, 0.5f}, true);
    auto& foot = engine.create(c.ignore ? "GhostFoot" : "SolidFoot", &b);
    foot.transform().set_local_position({0, -1, 0});
    foot.add_component<eng::BoxCollider>().set_size({0.5f, 0.5f, 0.5f});
    if (c.ignore)
      world.ignore_collision(*foot.get_component<eng::Collider>(),
                             *floor.get_component<eng::Collider>());
    bodies.push_back(&b);
  }
  steps(120);
  EXPECT_NEAR(bodies[0]->transform().position().y, 1.25f, 0.03f);
  EXPECT_NEAR(bodies[1]->transform().position().y, 0.25f, 0.03f);
  auto log = take();
  auto seen = [&](const std::string& line) { return std::count(log.begin(), log.end(), line); };
  EXPECT_GT(seen("floor.collision_enter:SolidFoot"), 0);
  EXPECT_GT(seen("floor.collision_enter:Ghost"), 0);
  for (const auto& line : log) EXPECT_EQ(line.find("GhostFoot"), std::string::npos) << line;
}

}  // namespace
