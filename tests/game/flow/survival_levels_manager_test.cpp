// The survival hunt's counters: which kind a dead animal's name counts for,
// the grazers' cap at the objective's target, the kill event, the panel the
// manager fills and sizes, and the level it switches on.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/prefs/prefs_store.h"
#include "support/engine_fixture.h"
#include "tests/game/flow/survival_fixture.h"

namespace {

using K = SurvivalKind;

// Names that hold two words show which is tried first: "Tiger_Gorilla" gives Tiger and
// "Gorilla_lioness" gives Gorilla, so Tiger comes before Gorilla and Gorilla before lioness.
// "Gazelle (3)" shows that the word may be followed by other text, as in numbered copies.
// "Lioness" with a capital matches neither "LionSV" nor "lioness".
TEST(SurvivalKindWords, TheFirstWordFoundInTheirOrderDecides) {
  const std::pair<const char*, std::optional<K>> cases[] = {
      {"Gazelle", K::Deer},
      {"Gazelle (3)", K::Deer},
      {"LionSV_lioness", K::Lion},  // "LionSV" is tried before "lioness"
      {"lioness", K::Lioness},
      {"cheetah_Tiger", K::Cheetah},
      {"Hyena_Tiger", K::Hyena},
      {"Tiger_Gorilla", K::Tiger},
      {"Gorilla_lioness", K::Gorilla},
      {"lioness_Elephant", K::Lioness},
      {"Elephant_Hippo", K::Elephant},
      {"Hippo_Buffalo", K::Hippo},
      {"Buffalo_Giraffe", K::Buffalo},
      {"Giraffe_Zebra", K::Giraffe},
      {"Zebra_Dino", K::Zebra},
      {"Dino_stego", K::Dino},
      {"stego", K::Stego},
      // No kind word: the words are case-sensitive and whole.
      {"Deer", std::nullopt},
      {"Lion", std::nullopt},
      {"Lioness", std::nullopt},
      {"Cheetah", std::nullopt},
      {"gazelle", std::nullopt},
      {"Rhino", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [name, kind] : cases)
    EXPECT_EQ(SurvivalLevelsManager::KindOfName(name), kind) << name;
}

// Records the kill events as name and count, in the order they arrive, so a test can compare the
// whole sequence and not just the final counters.
class SurvivalCounters : public test::SurvivalTest {
 protected:
  SurvivalCounters() {
    events = SurvivalLevelsManager::ObjectiveType_Name_Event.subscribe(
        [this](const std::string& name, int count) { heard.emplace_back(name, count); });
  }
  // The event is static and outlives the fixture, while the handler holds `this`. Left subscribed,
  // it would write into a destroyed object at the next test's first kill.
  ~SurvivalCounters() override {
    SurvivalLevelsManager::ObjectiveType_Name_Event.unsubscribe(events);
  }

  // The subscription's id, kept because unsubscribe needs it.
  eng::SubscriptionId events{};
  std::vector<std::pair<std::string, int>> heard;
};

// Both kinds have a target of 3 and are killed four times. The zebra counter stays at 3 and the
// fourth kill is announced as 3 again; the lion counter goes on to 4.
TEST_F(SurvivalCounters, GrazersStopAtTheTargetOthersCountOnAndEveryKillIsAnnounced) {
  auto& level = Level(1);
  auto& objective = Objective(level, "Objective", {{K::Zebra, 3}, {K::Lion, 3}});
  // Hands the objective over directly, without running frames, which is enough to set the targets
  // the counters are held against.
  manager->Level_wise_Targets(objective);
  for (int i = 0; i < 4; ++i) Kill("Zebra");
  for (int i = 0; i < 4; ++i) Kill("LionSV");
  EXPECT_EQ(manager->total_zebra_Hunt, 3);
  EXPECT_EQ(manager->total_lion_Hunt, 4);
  const std::vector<std::pair<std::string, int>> expected = {
      {"Zebra", 1}, {"Zebra", 2}, {"Zebra", 3}, {"Zebra", 3},
      {"Lion", 1},  {"Lion", 2},  {"Lion", 3},  {"Lion", 4}};
  EXPECT_EQ(heard, expected);
}

TEST_F(SurvivalCounters, AGrazerWithoutATargetIsNotCountedAndANameWithoutAKindIsNotHeard) {
  auto& objective = Objective(Level(1), "Objective", {{K::Lion, 1}});
  manager->Level_wise_Targets(objective);
  Kill("Gazelle");  // no deer target (-1): not counted, still announced
  Kill("Rhino");    // no kind word: nothing at all
  // With a target of -1 the deer counter never moves, so the kill is announced with a count of 0.
  EXPECT_EQ(manager->total_Deer_Hunt, 0);
  const std::vector<std::pair<std::string, int>> expected = {{"Deers", 0}};
  EXPECT_EQ(heard, expected);
}

TEST_F(SurvivalCounters, EachKindHasItsOwnCounterAndEventName) {
  // Left is the word in the animal's name, right the name the event carries. They differ for some
  // kinds, such as "Hippo" and "Hipo" or "Hyena" and "Heyna", and listeners go by the right-hand
  // one.
  const std::pair<const char*, const char*> kinds[] = {
      {"Gazelle", "Deers"},   {"Giraffe", "Giraffe"},   {"Zebra", "Zebra"}, {"LionSV", "Lion"},
      {"lioness", "Lioness"}, {"cheetah", "Cheetah"},   {"Tiger", "Tiger"}, {"Buffalo", "Buffalo"},
      {"Hippo", "Hipo"},      {"Elephant", "Elephant"}, {"Hyena", "Heyna"}, {"Gorilla", "Gorilla"},
      {"stego", "Stego"},     {"Dino", "Dino"}};
  auto& objective = Objective(Level(1), "Objective", {});
  // Each kind needs a target here, because a grazer without one is not counted. At 5, a single
  // kill stays well below the cap.
  for (int i = 0; i < kSurvivalKindCount; ++i) objective.SetTarget(static_cast<K>(i), 5);
  manager->Level_wise_Targets(objective);
  for (const auto& [word, event] : kinds) Kill(word);
  // Stops the test on a wrong number of events, since the loop below uses the index into `heard`
  // for `kinds` as well.
  ASSERT_EQ(heard.size(), std::size(kinds));
  for (size_t i = 0; i < heard.size(); ++i) {
    EXPECT_EQ(heard[i].first, kinds[i].second) << kinds[i].first;
    EXPECT_EQ(heard[i].second, 1) << kinds[i].first;  // nobody else's counter moved
  }
  // Read from the fields themselves, as the events alone would not show a count that was announced
  // but stored in the wrong place.
  const int counters[] = {
      manager->total_Deer_Hunt,     manager->total_giraffe_Hunt, manager->total_zebra_Hunt,
      manager->total_lion_Hunt,     manager->total_lioness_Hunt, manager->total_cheetah_Hunt,
      manager->total_tiger_Hunt,    manager->total_buffalo_Hunt, manager->total_hipo_Hunt,
      manager->total_elephant_Hunt, manager->total_heyna_Hunt,   manager->total_gorilla_Hunt,
      manager->total_stego_Hunt,    manager->total_dino_Hunt};
  for (int c : counters) EXPECT_EQ(c, 1);
}

// Three objectives are handed over in turn. The deer killed under the first is still counted under
// the second, which shows 1 of 3, while the tiger row starts at 0 of 1. With the third, which
// wants a lion, the deer row goes away again.
TEST_F(SurvivalCounters, ThePanelShowsTheObjectivesRowsTargetsCountsAndText) {
  auto& first = Objective(Level(1), "First", {{K::Deer, 2}});
  manager->Level_wise_Targets(first);
  Kill("Gazelle");
  auto& second = Objective(*manager->AllLevels[0], "Second", {{K::Deer, 3}, {K::Tiger, 1}});
  manager->Level_wise_Targets(second);
  EXPECT_TRUE(Row(K::Deer)->active_self());
  EXPECT_TRUE(Row(K::Tiger)->active_self());
  EXPECT_FALSE(Row(K::Zebra)->active_self());
  EXPECT_EQ(TargetOf(K::Deer), "3");
  EXPECT_EQ(TotalOf(K::Deer), "1");  // the kills so far carry over
  EXPECT_EQ(TargetOf(K::Tiger), "1");
  EXPECT_EQ(TotalOf(K::Tiger), "0");
  EXPECT_EQ(manager->levels_objectives(), &second);
  // Without a language manager the label shows the key.
  EXPECT_EQ(manager->ObjectiveDialogue_text->text(), "survival_objective_test");

  // The next objective's rows replace the last one's, never pile up.
  auto& third = Objective(*manager->AllLevels[0], "Third", {{K::Lion, 1}});
  manager->Level_wise_Targets(third);
  EXPECT_FALSE(Row(K::Deer)->active_self());
  EXPECT_TRUE(Row(K::Lion)->active_self());
}

// One to four slots in use give heights of 100, 130, 170 and 215, with the centre moving down to
// match; the width and x stay the same. Counting stops at the first empty slot, so {deer, none,
// tiger} is sized as one slot. Five in use leave the panel as it was.
TEST_F(SurvivalCounters, ThePanelIsSizedByTheSlotsItUses) {
  struct Case {
    std::initializer_list<P> slots;
    glm::vec2 size, at;
  };
  const Case cases[] = {
      {{P::deer}, {115, 100}, {-51.9f, -47.8f}},
      {{P::deer, P::lion}, {115, 130}, {-51.9f, -63}},
      {{P::deer, P::lion, P::tiger}, {115, 170}, {-51.9f, -81}},
      {{P::deer, P::lion, P::tiger, P::zebra}, {115, 215}, {-51.9f, -104}},
      // A gap leaves what follows out of the size: only slot 2 is looked at first.
      {{P::deer, P::none, P::tiger}, {115, 100}, {-51.9f, -47.8f}},
      {{P::deer, P::lion, P::tiger, P::zebra, P::buffalo}, {1, 2}, {3, 4}},  // unchanged
  };
  auto& level = Level(1);
  int n = 0;
  for (const Case& c : cases) {
    // Put back before each case, so that the five-slot case can show that nothing was written and
    // no case passes on the values of the one before.
    manager->Quest_Bg->size_delta = {1, 2};
    manager->Quest_Bg->anchored_position = {3, 4};
    // The deer target is there to give the objective a row; without a kind the panel is hidden, as
    // the last check shows. `n` has already gone up when the messages below use it, so they count
    // the cases from 1.
    auto& objective = Objective(level, "Objective" + std::to_string(n++), {{K::Deer, 1}}, c.slots);
    manager->Level_wise_Targets(objective);
    EXPECT_EQ(manager->Quest_Bg->size_delta, c.size) << "case " << n;
    EXPECT_EQ(manager->Quest_Bg->anchored_position, c.at) << "case " << n;
    EXPECT_TRUE(manager->Quest_Bg->game_object().active_self());
  }
  // An objective that names no kind has no rows: no panel either.
  manager->Level_wise_Targets(Objective(level, "Empty", {}, {P::deer}));
  // The objective does name a slot, but without a target that isn't enough to show the panel.
  EXPECT_FALSE(manager->Quest_Bg->game_object().active_self());
}

TEST_F(SurvivalCounters, TheStoredLevelIsTheOneSwitchedOnAndAStrayOneIsClamped) {
  for (int n = 1; n <= 3; ++n) Level(n);
  // Pairs of stored level and the index switched on: stored - 1, held between 0 and 2 for three
  // levels. So 2 gives 1, 9 gives 8 and is cut to 2, and both 0 and -4 end at 0.
  const std::pair<int, int> cases[] = {{2, 1}, {3, 2}, {0, 0}, {9, 2}, {-4, 0}};
  for (auto [stored, shown] : cases) {
    engine.prefs().set_int(manager->levelKey, stored);
    // Clears the choice of the round before; otherwise its level would still be on beside the new
    // one.
    for (auto& l : manager->AllLevels) l->set_active(false);
    // A manager chooses when it starts: a fresh one for each stored value.
    auto& other = engine.create("Other").add_component<SurvivalLevelsManager>();
    // The fresh manager works on the same level objects and the same key, so its choice can be
    // read from the fixture's list.
    other.AllLevels = manager->AllLevels;
    other.levelKey = manager->levelKey;
    frames(1);
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(manager->AllLevels[i]->active_self(), i == shown) << stored << " level " << i + 1;
    engine.destroy(other.game_object());
    // Lets the destruction finish, so that the next round starts without this manager.
    frames(1);
  }
}

}  // namespace
