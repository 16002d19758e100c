/*
 * Exercises game objects, their transforms, the searches over them and the references that point
 * at them. Objects are made in the fixture's engine, changed through the public calls and read
 * back, mostly without running a frame, because destruction, deactivation and reparenting show at
 * once. Frames are run where released memory or a delayed destroy matters. Health serves as the
 * sample component, with reference fields that let the cloning test see which pointers are
 * redirected.
 */
#include <gmock/gmock.h>

#include <glm/gtc/epsilon.hpp>

#include "support/engine_fixture.h"

namespace {

using test::EngineTest;

// Compares each axis on its own against eps, so it is not a distance check. The default absorbs
// rounding in rotated positions; angles in degrees need the wider value passed by the caller.
bool near(glm::vec3 a, glm::vec3 b, float eps = 1e-4f) {
  return glm::all(glm::epsilonEqual(a, b, eps));
}

class ObjectModel : public EngineTest {};

// Its life field shows that plain values are copied by a clone; the three references cover an
// object inside the template, a component inside it, and a target elsewhere.
struct Health : eng::Component {
  float life = 100;
  eng::Ref<eng::GameObject> bar;          // points into the same template
  eng::Ref<Health> partner;               // a component of the same template
  eng::Ref<eng::GameObject> outside;      // something outside the template
};

TEST_F(ObjectModel, RefsReadAsNoneOnceTheTargetIsDestroyed) {
  auto& o = make("deer");
  auto& h = o.add_component<Health>();
  eng::Ref<eng::GameObject> obj_ref(o);
  eng::Ref<Health> comp_ref(h);
  // Converting to the base type keeps the same target, so this handle must go null along with the
  // other two.
  eng::Ref<eng::Component> base_ref = comp_ref;
  EXPECT_TRUE(obj_ref && comp_ref && base_ref);

  engine.destroy(o);
  // Checked before a frame has run: the references go null on the destroy call itself, ahead of
  // the memory being released.
  EXPECT_FALSE(obj_ref);
  EXPECT_FALSE(comp_ref);
  EXPECT_FALSE(base_ref);
  frames(1);  // memory released; the handles stay safely null
  EXPECT_EQ(obj_ref.get(), nullptr);
  EXPECT_EQ(comp_ref, nullptr);
}

TEST_F(ObjectModel, HierarchyChildrenInOrderAndWorldPoses) {
  auto& root = make("root");
  root.transform().set_position({10, 0, 0});
  // A quarter turn about Y carries forward from +Z to +X.
  root.transform().set_euler_angles({0, 90, 0});
  auto& a = engine.create("a", &root);
  auto& b = engine.create("b", &root);
  a.transform().set_local_position({0, 0, 1});  // one forward of a root facing +X
  EXPECT_EQ(root.child_count(), 2);
  EXPECT_EQ(root.child(0), &a);
  EXPECT_EQ(root.child(1), &b);
  // An index past the last child gives null.
  EXPECT_EQ(root.child(2), nullptr);
  EXPECT_EQ(&a.root(), &root);
  // The child's local (0, 0, 1) turns into (1, 0, 0) under the root's rotation; adding the root's
  // (10, 0, 0) gives (11, 0, 0).
  EXPECT_TRUE(near(a.transform().position(), {11, 0, 0}));
  EXPECT_TRUE(near(a.transform().forward(), {1, 0, 0}));

  // Moving the parent moves the cached child.
  root.transform().set_position({0, 5, 0});
  EXPECT_TRUE(near(a.transform().position(), {1, 5, 0}));

  // Reparenting keeps the world pose.
  a.set_parent(&b);
  EXPECT_TRUE(near(a.transform().position(), {1, 5, 0}));
  a.set_parent(nullptr);
  EXPECT_TRUE(near(a.transform().position(), {1, 5, 0}));
  // Only b is left directly under root, since a first moved below b and then out to the top level.
  EXPECT_EQ(root.child_count(), 1);

  // No cycles.
  eng::LogCapture log;
  // b is a child of root, so this would close a loop. The call is refused with a warning and root
  // stays without a parent.
  root.set_parent(&b);
  EXPECT_EQ(root.parent(), nullptr);
  EXPECT_TRUE(log.contains("descendant", eng::LogLevel::Warning));
}

TEST_F(ObjectModel, TransformHelpers) {
  auto& o = make("o");
  o.transform().set_position({0, 0, 0});
  o.transform().look_at({0, 0, -5});
  EXPECT_TRUE(near(o.transform().forward(), {0, 0, -1}));

  // glm::quat takes w first, so this is the identity rotation and clears what look_at set.
  o.transform().set_rotation(glm::quat(1, 0, 0, 0));
  o.transform().set_position({1, 0, 0});
  // Turns both the position and the facing about the origin: (1, 0, 0) goes to (0, 0, -1), and the
  // object's own yaw becomes 90.
  o.transform().rotate_around({0, 0, 0}, {0, 1, 0}, 90);
  EXPECT_TRUE(near(o.transform().position(), {0, 0, -1}));
  EXPECT_TRUE(near(o.transform().euler_angles(), {0, 90, 0}, 1e-3f));

  o.transform().translate({0, 0, 2});  // along its own forward (+X now)
  EXPECT_TRUE(near(o.transform().position(), {2, 0, -1}));

  auto& child = engine.create("child", &o);
  child.transform().set_local_position({0, 0, 1});
  // The child's world position is (3, 0, -1); taking it back into the parent's space must give the
  // local offset again.
  EXPECT_TRUE(near(o.transform().inverse_transform_point(child.transform().position()), {0, 0, 1}));
}

TEST_F(ObjectModel, FindsSkipInactiveAndDeadAndTypeFindsAreInCreationOrder) {
  auto& first = make("Animal1");
  first.set_tag("Animal");
  auto& h1 = first.add_component<Health>();
  auto& second = make("Animal2");
  second.set_tag("Animal");
  auto& h2 = second.add_component<Health>();
  auto& hidden = make("Hidden");
  auto& h3 = hidden.add_component<Health>();
  hidden.set_active(false);

  EXPECT_EQ(engine.find("Animal2"), &second);
  EXPECT_EQ(engine.find("Hidden"), nullptr);
  EXPECT_EQ(engine.find_with_tag("Animal"), &first);
  EXPECT_EQ(engine.find_all_with_tag("Animal").size(), 2u);
  EXPECT_EQ(engine.find_object_of_type<Health>(), &h1);
  EXPECT_THAT(engine.find_objects_of_type<Health>(), ::testing::ElementsAre(&h1, &h2));
  // Passing true includes components on inactive objects, still in creation order.
  EXPECT_THAT(engine.find_objects_of_type<Health>(true), ::testing::ElementsAre(&h1, &h2, &h3));

  engine.destroy(first);
  EXPECT_EQ(engine.find_object_of_type<Health>(), &h2);
  EXPECT_EQ(engine.find_with_tag("Animal"), &second);
}

TEST_F(ObjectModel, ComponentLookupsUpAndDown) {
  auto& root = make("root");
  auto& mid = engine.create("mid", &root);
  auto& leaf = engine.create("leaf", &mid);
  auto& h = leaf.add_component<Health>();
  EXPECT_EQ(root.get_component_in_children<Health>(), &h);
  // The upward search begins at the object itself, so a component on leaf is found from leaf.
  EXPECT_EQ(leaf.get_component_in_parent<Health>(), &h);
  EXPECT_EQ(root.get_component<Health>(), nullptr);
  mid.set_active(false);
  // The leaf's own flag is still on; an inactive object between it and root is enough to hide it.
  EXPECT_EQ(root.get_component_in_children<Health>(), nullptr);
  EXPECT_EQ(root.get_component_in_children<Health>(true), &h);
  // Slashes separate the levels of the path, and the inactive mid does not stop this lookup.
  EXPECT_EQ(root.find_child("mid/leaf"), &leaf);
  EXPECT_EQ(root.find_child("mid/nope"), nullptr);
}

TEST_F(ObjectModel, InstantiateCopiesATemplateAndPointsInnerReferencesAtTheCopy) {
  eng::Scene prefabs("prefabs");  // not running: a plain container
  auto& outside = make("Player");
  auto& tmpl = prefabs.create("Deer");
  tmpl.set_tag("Animal");
  tmpl.set_layer(9);
  auto& bar = prefabs.create("HealthBar", &tmpl);
  bar.transform().set_local_position({0, 2, 0});
  auto& h = tmpl.add_component<Health>();
  h.life = 42;
  h.bar = &bar;
  // A component that refers to itself: the clone must refer to itself too and not back to the
  // template.
  h.partner = &h;
  h.outside = &outside;

  auto& copy = engine.instantiate(tmpl, {5, 0, 0}, glm::quat(1, 0, 0, 0));
  EXPECT_EQ(copy.name(), "Deer(Clone)");
  EXPECT_EQ(copy.tag(), "Animal");
  EXPECT_EQ(copy.layer(), 9);
  ASSERT_EQ(copy.child_count(), 1);
  EXPECT_EQ(copy.child(0)->name(), "HealthBar");
  // The template's local offset (0, 2, 0) is kept under the copy placed at (5, 0, 0).
  EXPECT_TRUE(near(copy.child(0)->transform().position(), {5, 2, 0}));
  auto* hc = copy.get_component<Health>();
  ASSERT_NE(hc, nullptr);
  EXPECT_NE(hc, &h);
  EXPECT_EQ(hc->life, 42);
  EXPECT_EQ(hc->bar.get(), copy.child(0));
  EXPECT_EQ(hc->partner.get(), hc);
  // The target lies outside the copied tree, so this reference still points at the same object.
  EXPECT_EQ(hc->outside.get(), &outside);
  // The template is untouched.
  EXPECT_EQ(h.bar.get(), &bar);
  // The template's own Health is not found, because its scene is not one the engine is running.
  EXPECT_EQ(engine.find_object_of_type<Health>(), hc);
}

TEST_F(ObjectModel, DelayedDestroyFollowsGameTime) {
  auto& o = make("corpse");
  eng::Ref<eng::GameObject> ref(o);
  engine.destroy(o, 10.0);
  // 599 frames of 1/60 s come to about 9.98 s. Two more reach 10.02 s, which keeps the check clear
  // of rounding at exactly 10 s.
  frames(599);
  EXPECT_TRUE(ref);
  frames(2);
  EXPECT_FALSE(ref);
}

TEST_F(ObjectModel, DestroyingAComponentLeavesTheObject) {
  auto& o = make("o");
  auto& h = o.add_component<Health>();
  eng::Ref<Health> ref(h);
  engine.destroy(h);
  EXPECT_FALSE(ref);
  // Lookups miss the component at once; the component list itself is checked after a frame has
  // passed.
  EXPECT_EQ(o.get_component<Health>(), nullptr);
  frames(1);
  EXPECT_TRUE(o.components().empty());
}

TEST_F(ObjectModel, LayersOutsideTheRangeAreRefused) {
  eng::LogCapture log;
  auto& o = make("o");
  o.set_layer(13);
  o.set_layer(32);
  o.set_layer(-1);
  EXPECT_EQ(o.layer(), 13);
  // One warning each for 32 and -1; both leave the earlier 13 in place.
  EXPECT_EQ(log.count(eng::LogLevel::Warning), 2);
}

}  // namespace
