// The level selection screen: locks and markers from the unlocked count,
// choosing a level, paging through twenty levels eight at a time, and its
// ways out.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/prefs/prefs_store.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "game/flow/MissionSelection.h"
#include "game/flow/PrefsKeys.h"
#include "game/presentation/LocalizationManager.h"
#include "support/engine_fixture.h"

namespace {

// Twenty cards at eight to a page give two full pages and a last one of four. The counts expected
// below rest on it: with five levels unlocked, 20 - 5 = 15 are locked.
constexpr int kLevels = 20;

// The constructor only registers scenes; the screen itself exists once Open has loaded
// LevelSelection2. Each load runs Build again and points `selection` and `texts` at the new
// scene's objects, so a reference taken before a second Open must not be used after it.
class LevelSelection : public ::testing::Test {
 public:
  LevelSelection() {
    // Seven scenes so that "next" has a build index 6 to load.
    for (const char* name :
         {"StartUp", "Home", "MAinMenu", "LevelSelection2", "Levels", "CarChooseScene"})
      engine.register_scene(name, [this, name](eng::Scene& s) {
        // The string_view compares the characters; comparing the two pointers would not be
        // reliable. Capturing `name` by value is enough, since it points at a string literal.
        if (std::string_view(name) == "LevelSelection2")
          Build(s);
        else
          s.create(name);
      });
    // Registered last on purpose: counted from 0, the six scenes above take 0 to 5 and this one
    // takes 6, the index that nextButtonPressed loads.
    engine.register_scene("Garage", [](eng::Scene& s) { s.create("Garage"); });
  }

  // Sets up the screen in code, in place of a scene file. The component's fields are filled here,
  // during the load, before Open runs the first frame.
  void Build(eng::Scene& s) {
    texts = &s.create("Texts").add_component<LocalizationManager>();
    auto& ms = s.create("Selection").add_component<MissionSelection>();
    for (int i = 0; i < kLevels; ++i) {
      auto& button = s.create("Level" + std::to_string(i + 1));
      auto& toggle = button.add_component<eng::ui::Toggle>();
      toggle.set_is_on_without_notify(false);
      // The order matters, because Locked and Marked find their objects by position: "Lock" is
      // child 3 and "Marker" is child 4.
      for (const char* child : {"Face", "Number", "Chosen", "Lock", "Marker"})
        s.create(child, &button);
      // The handler holds a checked reference, so a toggle that changes after the component is
      // gone does nothing.
      eng::Ref<MissionSelection> ref = &ms;
      // The new on/off value is ignored, so switching a card off reaches myBtnUpFunctions just as
      // switching it on does. The component has to look at the toggle itself to tell them apart.
      toggle.on_value_changed.subscribe([ref, i](bool) {
        if (ref) ref->myBtnUpFunctions(i);
      });
      MissionSelection::LevelObject level;
      level.levelBtn = &button;
      level.levelImage =
          std::make_shared<eng::ui::Sprite>(eng::ui::Sprite{"level" + std::to_string(i + 1), 4, 4});
      // Differs from the texts of the table in Open, so a description read back as "About level 3"
      // can only have come through the localized key.
      level.levelDescription = "unlocalized";
      level.localizedLevelDescription = "desc_" + std::to_string(i + 1);
      ms.levelObjects.push_back(level);
    }
    ms.levelImage = &s.create("Picture").add_component<eng::ui::Image>();
    ms.levelDescriptionText = &s.create("Description").add_component<eng::ui::Text>();
    ms.upButton = &s.create("Up").add_component<eng::ui::Button>();
    ms.bottomButton = &s.create("Down").add_component<eng::ui::Button>();
    ms.loadingImage = &s.create("Loading");
    // Starts hidden, so that WaysOut can see a press turn it on.
    ms.loadingImage->set_active(false);
    selection = &ms;
  }

  // Stores the unlocked count, or removes it to imitate a fresh install, and then loads the
  // screen. The count has to be in place before the load, since the screen takes its locks from it
  // as it opens.
  void Open(std::optional<int> unlocked) {
    if (unlocked)
      engine.prefs().set_int(PrefsKeys::unlocking_no_pref, *unlocked);
    else
      engine.prefs().delete_key(PrefsKeys::unlocking_no_pref);
    engine.load_scene_now("LevelSelection2");
    // The descriptions of this test, in place of the loaded language file.
    std::unordered_map<std::string, std::string> table;
    for (int i = 1; i <= kLevels; ++i)
      table["desc_" + std::to_string(i)] = "About level " + std::to_string(i);
    // `texts` belongs to the scene just loaded, so the table can't be handed over any earlier. It
    // goes in before the frame below, ahead of the descriptions being checked.
    texts->SetTexts(std::move(table));
    engine.run_frames(1, test::kFrame);
  }

  // Takes an index from 0, while level numbers start at 1: Button(2) is the card of level 3. The
  // same holds for the helpers below that take `i`.
  eng::GameObject& Button(int i) const {
    return *selection->levelObjects[static_cast<size_t>(i)].levelBtn;
  }
  eng::ui::Toggle& ToggleOf(int i) const { return *Button(i).get_component<eng::ui::Toggle>(); }
  bool Locked(int i) const { return Button(i).child(3)->active_self(); }
  bool Marked(int i) const { return Button(i).child(4)->active_self(); }
  // Runs one of the checks above over the cards and returns level numbers, not indices. With five
  // levels unlocked, Where(&LevelSelection::Locked) gives 6 to 20.
  std::vector<int> Where(bool (LevelSelection::*test)(int) const) const {
    std::vector<int> out;
    for (int i = 0; i < kLevels; ++i)
      if ((this->*test)(i)) out.push_back(i + 1);
    return out;
  }
  bool Visible(int i) const { return Button(i).active_self(); }
  // Reads the stored choice, which is what the rest of the game would play, and not the state of
  // the toggles.
  int Level() { return engine.prefs().get_int(PrefsKeys::Level); }

  eng::Engine engine;
  // Null until the first Open; Build sets both this and `texts`.
  MissionSelection* selection = nullptr;
  LocalizationManager* texts = nullptr;
};

TEST_F(LevelSelection, AFreshInstallOpensOnlyTheFirstLevel) {
  // Nothing is stored yet, so the 1 found after Open was written by the opening screen.
  EXPECT_EQ(Level(), 0);
  Open(std::nullopt);
  EXPECT_EQ(engine.prefs().get_int(PrefsKeys::unlocking_no_pref), 1);
  EXPECT_EQ(Level(), 1);
  EXPECT_EQ(Where(&LevelSelection::Locked).size(), 19u);
  EXPECT_FALSE(Locked(0));
  // Level 1 is open and chosen, yet it carries no marker.
  EXPECT_TRUE(Where(&LevelSelection::Marked).empty());
  EXPECT_TRUE(ToggleOf(0).interactable);
  EXPECT_FALSE(ToggleOf(1).interactable);
  EXPECT_EQ(selection->levelDescriptionText->text(), "About level 1");
}

// With five unlocked, level 1 is the choice on opening, levels 2 to 5 carry markers and levels 6
// to 20 carry locks. The 7 stored beforehand must not survive the opening.
TEST_F(LevelSelection, LocksAndMarkersFollowTheUnlockedCount) {
  engine.prefs().set_int(PrefsKeys::Level, 7);  // whatever was played before
  Open(5);
  EXPECT_EQ(Level(), 1);  // leaving now plays level 1
  EXPECT_EQ(Where(&LevelSelection::Marked), (std::vector<int>{2, 3, 4, 5}));
  auto locked = Where(&LevelSelection::Locked);
  EXPECT_EQ(locked.front(), 6);
  EXPECT_EQ(locked.size(), 15u);
  for (int i = 0; i < kLevels; ++i) EXPECT_EQ(ToggleOf(i).interactable, i < 5) << i;
}

// The click travels the whole way: toggle 2 changes, its handler calls myBtnUpFunctions(2), and
// level 2 + 1 = 3 is stored. The markers shrink from 2 to 5 down to the chosen level alone.
TEST_F(LevelSelection, ChoosingAnOpenLevelStoresItAndShowsIt) {
  Open(5);
  ASSERT_TRUE(ToggleOf(2).click());  // level 3
  EXPECT_EQ(Level(), 3);
  EXPECT_EQ(selection->levelImage->sprite->name, "level3");
  EXPECT_EQ(selection->levelDescriptionText->text(), "About level 3");
  EXPECT_EQ(Where(&LevelSelection::Marked), std::vector<int>{3});
  for (int i = 0; i < kLevels; ++i) EXPECT_EQ(ToggleOf(i).is_on(), i == 2) << i;

  // Switching it off again (a second press) changes nothing else.
  ASSERT_TRUE(ToggleOf(2).click());
  EXPECT_EQ(Level(), 3);
  EXPECT_EQ(Where(&LevelSelection::Marked), std::vector<int>{3});
}

// Pressing a locked card still takes the marker and the on state away from level 4, but the stored
// level, the picture and the description stay with it.
TEST_F(LevelSelection, ALockedLevelClearsTheChoiceButIsNotChosen) {
  Open(5);
  ASSERT_TRUE(ToggleOf(3).click());  // level 4
  // set_is_on runs the handler even on a toggle that isn't interactable, whereas click() refuses
  // one, as the last line checks.
  ToggleOf(9).set_is_on(true);       // level 10, locked: only code can press it
  EXPECT_EQ(Level(), 4);
  EXPECT_EQ(selection->levelImage->sprite->name, "level4");
  EXPECT_TRUE(Where(&LevelSelection::Marked).empty());
  EXPECT_FALSE(ToggleOf(3).is_on());
  EXPECT_FALSE(ToggleOf(9).click());  // not pressable by the player
}

// The pages are 1 to 8, 9 to 16 and 17 to 20. Each end switches off the button that would leave
// the range, and calling the method directly there must leave the page as it is.
TEST_F(LevelSelection, PagesOfEightThroughTwentyLevels) {
  Open(20);
  // Reduces the visible cards to the first and last level number. front() and back() need at least
  // one card to be visible.
  auto shown = [&] {
    std::vector<int> out;
    for (int i = 0; i < kLevels; ++i)
      if (Visible(i)) out.push_back(i + 1);
    return std::make_pair(out.front(), out.back());
  };
  EXPECT_EQ(shown(), std::make_pair(1, 8));
  EXPECT_FALSE(selection->upButton->interactable);
  EXPECT_TRUE(selection->bottomButton->interactable);
  selection->bottomBtnPressed();
  EXPECT_EQ(shown(), std::make_pair(9, 16));
  EXPECT_TRUE(selection->upButton->interactable);
  EXPECT_TRUE(selection->bottomButton->interactable);
  selection->bottomBtnPressed();
  EXPECT_EQ(shown(), std::make_pair(17, 20));
  EXPECT_FALSE(selection->bottomButton->interactable);
  selection->bottomBtnPressed();  // a stray call past the end keeps the page
  EXPECT_EQ(shown(), std::make_pair(17, 20));
  selection->upButtonPressed();
  EXPECT_EQ(shown(), std::make_pair(9, 16));
  EXPECT_TRUE(selection->bottomButton->interactable);
  selection->upButtonPressed();
  EXPECT_EQ(shown(), std::make_pair(1, 8));
  EXPECT_FALSE(selection->upButton->interactable);
  selection->upButtonPressed();
  EXPECT_EQ(shown(), std::make_pair(1, 8));
}

TEST_F(LevelSelection, WaysOut) {
  // By name, as the buttons are bound.
  const std::pair<const char*, const char*> buttons[] = {
      {"Back_Butten", "Home"},
      {"BackButton_OnClickListener", "MAinMenu"},
      {"nextButtonPressed", "Garage"},  // build index 6, in the background
  };
  // Each round opens the screen afresh, because the one before has left it and the loading image
  // must start hidden again.
  for (auto [press, scene] : buttons) {
    SCOPED_TRACE(scene);
    Open(3);
    ASSERT_TRUE(selection->call(press));
    // Checked before a frame has run: the loading image comes up with the press itself, ahead of
    // the scene change.
    EXPECT_TRUE(selection->loadingImage->active_self());
    // Several frames, because a load in the background need not be finished after one.
    engine.run_frames(3, test::kFrame);
    EXPECT_EQ(engine.active_scene().name(), scene);
  }
}

// A screen set up with fewer parts than the shipped one: no cards at all,
// or a card whose object is gone or has no lock and marker. Each missing
// part skips its own step; the rest of the screen still works.
TEST(LevelSelectionWithMissingParts, OpensAndLeavesWithoutTheMissingParts) {
  eng::Engine engine;
  MissionSelection* selection = nullptr;
  engine.register_scene("Home", [](eng::Scene& s) { s.create("Home"); });
  engine.register_scene("LevelSelection2", [&](eng::Scene& s) {
    auto& ms = s.create("Selection").add_component<MissionSelection>();
    ms.levelDescriptionText = &s.create("Description").add_component<eng::ui::Text>();
    ms.levelTitleText = &s.create("Title").add_component<eng::ui::Text>();
    selection = &ms;
  });
  engine.prefs().set_int(PrefsKeys::unlocking_no_pref, 2);
  engine.load_scene_now("LevelSelection2");
  engine.run_frames(1, test::kFrame);
  EXPECT_EQ(engine.prefs().get_int(PrefsKeys::Level), 1);
  // There are no cards at this point, so index 0 is already out of range; the press and both
  // paging calls must return without touching the list.
  selection->myBtnUpFunctions(0);
  selection->bottomBtnPressed();
  selection->upButtonPressed();
  EXPECT_EQ(selection->currentPage(), 0);

  // A card whose object was destroyed, and a bare card (a toggle, no
  // children): the bare one can still be chosen.
  eng::GameObject& gone = engine.create("Gone");
  eng::GameObject& bare = engine.create("Bare");
  bare.add_component<eng::ui::Toggle>().set_is_on_without_notify(false);
  selection->levelObjects.push_back({&gone, nullptr, "", "desc_1"});
  selection->levelObjects.push_back({&bare, nullptr, "", "desc_2"});
  // Destroyed after it was put in the list, so the first card holds a reference to an object that
  // has gone. The frame that follows lets the destruction finish.
  engine.destroy(gone);
  engine.run_frames(1, test::kFrame);
  // The cards were added after the screen had opened, so the unlocked count is applied to them by
  // hand.
  selection->unlockLevels(2);
  selection->myBtnUpFunctions(0);
  // The bare card has no handler wired to it. The toggle is switched on first and the press is
  // then called directly, which stores index 1 + 1 = 2.
  bare.get_component<eng::ui::Toggle>()->set_is_on_without_notify(true);
  selection->myBtnUpFunctions(1);
  EXPECT_EQ(engine.prefs().get_int(PrefsKeys::Level), 2);

  selection->Back_Butten();
  engine.run_frames(1, test::kFrame);
  EXPECT_EQ(engine.active_scene().name(), "Home");
}

}  // namespace
