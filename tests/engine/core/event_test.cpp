/*
 * Raises events and checks which handlers were called. Plain handlers are removed by object and
 * method or by subscription id, while a component's handler goes when the component is destroyed.
 */
#include <gmock/gmock.h>

#include "engine/core/event.h"
#include "support/engine_fixture.h"

using ::testing::ElementsAre;

namespace {

struct Listener {
  std::vector<std::string> heard;
  void on_info(const std::string& s) { heard.push_back(s); }
  void other(const std::string& s) { heard.push_back("other " + s); }
};

TEST(Event, RaiseWithNoListenersIsHarmless) {
  eng::Event<const std::string&, int> e;
  e.raise("Gazelle", 1);
  EXPECT_TRUE(e.empty());
}

TEST(Event, MemberHandlersAddAndRemoveByObjectAndMethod) {
  eng::Event<const std::string&> e;
  Listener a, b;
  e.add(&a, &Listener::on_info);
  e.add(&a, &Listener::other);
  e.add(&b, &Listener::on_info);
  e.raise("fps");
  // Removal matches object and method together, so a's other() and b's on_info() both still hear
  // "chrt".
  e.remove(&a, &Listener::on_info);
  e.raise("chrt");
  EXPECT_THAT(a.heard, ElementsAre("fps", "other fps", "other chrt"));
  EXPECT_THAT(b.heard, ElementsAre("fps", "chrt"));
  e.remove(&a, &Listener::on_info);  // not there any more: nothing happens
  EXPECT_EQ(e.count(), 2u);
}

TEST(Event, HandlersRemovedWhileRaisingAreNotCalledAgain) {
  eng::Event<> e;
  std::vector<int> order;
  // Captured by reference because the first handler is subscribed before the second one's id
  // exists.
  eng::SubscriptionId second = 0;
  e.subscribe([&] {
    order.push_back(1);
    e.unsubscribe(second);
    e.subscribe([&] { order.push_back(3); });  // from the next raise
  });
  second = e.subscribe([&] { order.push_back(2); });
  e.raise();
  EXPECT_THAT(order, ElementsAre(1));
  e.raise();
  // The 3 comes from the handler added in the first raise; the one added in this raise has to wait
  // in turn.
  EXPECT_THAT(order, ElementsAre(1, 1, 3));
}

struct Hearer : eng::Component {
  int count = 0;
  void hear(int) { ++count; }
};

class EventOnComponents : public test::EngineTest {};

TEST_F(EventOnComponents, ADestroyedComponentIsDropped) {
  eng::Event<int> e;
  auto& h = make("h").add_component<Hearer>();
  e.add(&h, &Hearer::hear);
  e.raise(1);
  EXPECT_EQ(h.count, 1);
  engine.destroy(h.game_object());
  frames(1);  // its memory is gone now
  // This raise finds the dead target and drops its entry instead of calling into freed memory.
  e.raise(2);
  EXPECT_TRUE(e.empty());
}

}  // namespace
