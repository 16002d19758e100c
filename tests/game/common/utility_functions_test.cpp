/*
 * Checks two helpers that look through an object's children, one finding a child by tag and the
 * other listing them with or without the inactive ones.
 */
#include <gmock/gmock.h>

#include "game/common/UtilityFunctions.h"
#include "support/engine_fixture.h"

using ::testing::ElementsAre;

namespace {

// Members are built in the order they are declared, so the child order is a, b, c, which the
// expected lists depend on.
class Utility : public test::EngineTest {
 protected:
  eng::GameObject& parent = make("Jeep");
  eng::GameObject& a = engine.create("a", &parent);
  eng::GameObject& b = engine.create("b", &parent);
  eng::GameObject& c = engine.create("c", &parent);
};

TEST_F(Utility, FindChildWithTagTakesTheFirstDirectChildOnly) {
  // The tagged grandchild is not found. Once b and c both carry the tag, b wins as the earlier
  // child.
  auto& grandchild = engine.create("deep", &a);
  grandchild.set_tag("DoorHelper");
  EXPECT_EQ(UtilityFunctions::FindChildWithTag(parent, "DoorHelper"), nullptr);
  b.set_tag("DoorHelper");
  c.set_tag("DoorHelper");
  EXPECT_EQ(UtilityFunctions::FindChildWithTag(parent, "DoorHelper"), &b);
}

TEST_F(Utility, GetAllChildrenPadsWithNullForInactiveChildren) {
  b.set_active(false);
  EXPECT_THAT(UtilityFunctions::GetAllChildren(parent, false), ElementsAre(&a, &c, nullptr));
  EXPECT_THAT(UtilityFunctions::GetAllChildren(parent, true), ElementsAre(&a, &b, &c));
  // "Active itself": a child of an inactive parent still counts.
  parent.set_active(false);
  EXPECT_THAT(UtilityFunctions::GetAllChildren(parent, false), ElementsAre(&a, &c, nullptr));
}

}  // namespace
