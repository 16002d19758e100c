/*
 * Tests the object pool's spawning, reuse and limits, and the shell that returns itself to the
 * pool. The fixture registers a shell with a limit of 3 and an arrow with a limit of 2, and keeps
 * the returned indices for later calls. A spawn prefers an object that came back, makes a new one
 * while under the limit, and otherwise takes the oldest in use.
 */
#include "kits/fps/tarn_object_pool.h"

#include <gtest/gtest.h>

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "kits/fps/pooled_objects.h"
#include "kits/player/player_fixture.h"

namespace {

class PoolTest : public test::PlayerKitTest {
 protected:
  PoolTest() : pool(make("Object Pool").add_component<kit::TarnObjectPool>()) {
    floor();
    eng::GameObject& shell = make("Shell");
    shell.add_component<eng::BoxCollider>().set_size({0.02f, 0.02f, 0.05f});
    shell.add_component<eng::Rigidbody>().set_mass(0.01f);
    // The short lifetime is set on the template before it is registered, so that spawned shells
    // have it too.
    shell.add_component<kit::ShellEjection>().duration = 0.5f;
    shells = pool.Register(shell, 3);
    eng::GameObject& arrow = make("Arrow");
    arrow.add_component<kit::ArrowObject>();
    arrows = pool.Register(arrow, 2);
  }
  kit::TarnObjectPool& pool;
  int shells = 0, arrows = 0;
};

TEST_F(PoolTest, SpawnsAtThePoseAndReusesWhatCameBack) {
  EXPECT_EQ(shells, 1);  // entry 0 stays the hit-scan "none"
  EXPECT_EQ(arrows, 2);
  glm::quat turned = glm::angleAxis(1.0f, glm::vec3(0, 1, 0));
  eng::GameObject* a = pool.SpawnPooledObj(shells, {1, 2, 3}, turned);
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->active_in_hierarchy());
  EXPECT_EQ(a->transform().position(), glm::vec3(1, 2, 3));
  // For unit quaternions a dot product of 1 means the same rotation.
  EXPECT_NEAR(glm::dot(a->transform().rotation(), turned), 1.0f, 1e-5f);
  eng::GameObject* b = pool.SpawnPooledObj(shells, {0, 1, 0}, {1, 0, 0, 0});
  EXPECT_NE(a, b);
  EXPECT_EQ(pool.active_count(shells), 2);

  pool.RecycleObj(shells, *a);
  EXPECT_FALSE(a->active_self());
  EXPECT_EQ(pool.SpawnPooledObj(shells, {0, 1, 0}, {1, 0, 0, 0}),
            a);  // the free one, not a new one
  // Three spawns but two objects made: the limit of 3 left room for another, yet the recycled one
  // was taken first.
  EXPECT_EQ(pool.made_count(shells), 2);
}

TEST_F(PoolTest, AFullEntryTakesItsOldestAgain) {
  eng::GameObject* first = pool.SpawnPooledObj(arrows, {0, 1, 0}, {1, 0, 0, 0});
  pool.SpawnPooledObj(arrows, {0, 1, 0}, {1, 0, 0, 0});
  // Both arrows are in use and the limit is 2, so the third spawn moves the first arrow to the new
  // place.
  EXPECT_EQ(pool.SpawnPooledObj(arrows, {5, 1, 0}, {1, 0, 0, 0}), first);
  EXPECT_EQ(pool.made_count(arrows), 2);
  EXPECT_EQ(first->transform().position(), glm::vec3(5, 1, 0));
}

TEST_F(PoolTest, UnknownEntriesGiveNothing) {
  // 0 is the reserved entry, -1 lies below the range, and 3 is the first index past the two
  // registered entries.
  for (int index : {0, -1, 3, 99})
    EXPECT_EQ(pool.SpawnPooledObj(index, {}, {1, 0, 0, 0}), nullptr) << index;
}

TEST_F(PoolTest, AShellSpinsLandsAndGoesBackAfterItsLifetime) {
  eng::GameObject* s = pool.SpawnPooledObj(shells, {0, 0.3f, 0}, {1, 0, 0, 0});
  auto* shell = s->get_component<kit::ShellEjection>();
  // Set before the shell starts, as it names the entry the shell goes back to when its time is up.
  shell->objectPoolIndex = shells;
  shell->InitializeShell();
  EXPECT_GT(glm::length(s->get_component<eng::Rigidbody>()->angular_velocity()), 0.0f);
  frames(20);  // 1/3 s: a 0.3 m drop takes 0.25 s
  EXPECT_TRUE(shell->landed());
  EXPECT_TRUE(s->active_self());
  // 20 + 12 = 32 frames, about 0.53 s.
  frames(12);  // past 0.5 s
  EXPECT_FALSE(s->active_self());
  EXPECT_EQ(pool.active_count(shells), 0);
  // Back in use it starts over.
  EXPECT_EQ(pool.SpawnPooledObj(shells, {0, 1.5f, 0}, {1, 0, 0, 0}), s);
  // The spawn alone clears the landed state; InitializeShell has not been called again.
  EXPECT_FALSE(shell->landed());
}

}  // namespace
