// The language screen as the player uses it: pick a language, see every
// label change, come back to it later, switch the sound, go back home.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/scenes/build_list.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/prefs/prefs_store.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/flow/PrefsKeys.h"
#include "support/engine_fixture.h"

namespace {

// Each test gets a fresh fixture, so it begins with the screen already open and one frame run.
class LanguageSelectionScene : public ::testing::Test {
 protected:
  // The engine must exist before the audio service is added to it, so `engine` has to stay
  // declared above `audio`.
  LanguageSelectionScene() : audio(engine.add_service<eng::AudioSystem>(engine)) {
    content::register_build_scenes(engine);
    Open();
  }
  // Returns void because ASSERT_TRUE leaves the function with a bare return; a failed load ends
  // Open() but not the test that called it.
  void Open() {
    ASSERT_TRUE(engine.load_scene_now("LanguageSelection"));
    engine.step(test::kFrame);
  }
  // Paths start below the canvas's "Panel", so "Back/Text" is the Text child of Back.
  eng::GameObject& Find(const std::string& path) {
    eng::GameObject* panel = engine.find("LanguageCanvas")->find_child("Panel");
    eng::GameObject* o = panel->find_child(path);
    EXPECT_NE(o, nullptr) << path;
    return *o;
  }
  std::string Text(const std::string& path) {
    return Find(path).get_component<eng::ui::Text>()->text();
  }
  // The frame after the click lets its effects show before the caller checks them.
  void Press(const std::string& button) {
    EXPECT_TRUE(Find(button).get_component<eng::ui::Button>()->click()) << button;
    engine.step(test::kFrame);
  }
  // Gathers every language whose Chosen image is enabled, in the order listed here. Comparing the
  // result with a one-name vector therefore also proves that the other three marks are off.
  std::vector<std::string> Marked() {
    std::vector<std::string> marked;
    for (const char* name : {"English", "Deutsch", "Français", "Español"})
      if (Find(std::string("Language_") + name + "/Chosen")
              .get_component<eng::ui::Image>()
              ->enabled())
        marked.push_back(name);
    return marked;
  }

  eng::Engine engine;
  eng::AudioSystem& audio;
};

TEST_F(LanguageSelectionScene, PickingALanguageTurnsTheWholeScreenAndStaysChosen) {
  EXPECT_EQ(Text("Title"), "Language");
  EXPECT_EQ(Text("Back/Text"), "Back");
  EXPECT_EQ(Marked(), std::vector<std::string>{"English"});

  Press("Language_Français");
  EXPECT_EQ(Text("Title"), "Langue");
  EXPECT_EQ(Text("Hint"), "Choisissez la langue du jeu");
  EXPECT_EQ(Text("Back/Text"), "Retour");
  EXPECT_EQ(Text("SoundOn/Text"), "Son : activé");
  EXPECT_EQ(Text("SoundOff/Text"), "Son : coupé");  // the hidden face too
  EXPECT_EQ(Marked(), std::vector<std::string>{"Français"});
  // Français is at 2 counting from 0 in Marked()'s list; the fallback -1 makes a missing key fail.
  EXPECT_EQ(engine.prefs().get_int(PrefsKeys::language, -1), 2);
  EXPECT_EQ(engine.prefs().get_string(PrefsKeys::localaizedFileName), "localizedText_fr");

  Open();  // another visit, later
  EXPECT_EQ(Text("Title"), "Langue");
  EXPECT_EQ(Marked(), std::vector<std::string>{"Français"});

  // Picked from French after a reload, so the mark has to move again, not just leave English.
  Press("Language_Deutsch");
  EXPECT_EQ(Text("Title"), "Sprache");
  EXPECT_EQ(Marked(), std::vector<std::string>{"Deutsch"});
}

TEST_F(LanguageSelectionScene, TheSoundSwitchAndTheWayBackHome) {
  EXPECT_TRUE(Find("SoundOn").active_self());
  EXPECT_FALSE(Find("SoundOff").active_self());
  // The button showing is the current state: pressing SoundOn stores 0, mutes the audio and swaps
  // SoundOff in.
  Press("SoundOn");
  EXPECT_EQ(engine.prefs().get_int(PrefsKeys::IsSoundOn, -1), 0);
  EXPECT_EQ(audio.volume(), 0.0f);
  EXPECT_FALSE(Find("SoundOn").active_self());
  EXPECT_TRUE(Find("SoundOff").active_self());

  Open();  // still off on the next visit
  EXPECT_TRUE(Find("SoundOff").active_self());
  Press("SoundOff");
  EXPECT_EQ(engine.prefs().get_int(PrefsKeys::IsSoundOn, -1), 1);
  EXPECT_EQ(audio.volume(), 1.0f);

  Press("Back");
  // Press() has already run one frame; this second one comes before the active scene is read.
  engine.step(test::kFrame);
  EXPECT_EQ(engine.active_scene().name(), "Home");
}

}  // namespace
