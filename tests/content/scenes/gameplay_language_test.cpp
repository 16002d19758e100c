// The hunt's interface in the player's language: every label of the real
// "GamePlay" scene has its text in each shipped language, and a change of
// language relabels the dialogs at once, the texts chosen in play too.
#include <gtest/gtest.h>

#include <string>

#include "content/scenes/gameplay.h"
#include "content/scenes/opening_sequences.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/prefs/prefs_store.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/flow/GameController.h"
#include "game/flow/PrefsKeys.h"
#include "game/presentation/LocalizationManager.h"
#include "game/presentation/LocalizedText.h"
#include "support/hunt_scene.h"

namespace {

class GamePlayLanguage : public ::testing::Test {
 protected:
  GamePlayLanguage() {
    test::register_hunt(engine);
    engine.prefs().set_int(PrefsKeys::Level, 20);  // the longest target list
    engine.prefs().set_int(PrefsKeys::tutorial1, 1);
  }

  void Open(std::string_view language) {
    engine.prefs().set_string(PrefsKeys::localaizedFileName, language);
    ASSERT_TRUE(engine.load_scene_now("GamePlay"));
    engine.run_frames(3, 1.0 / 60.0);
  }
  // What the player would see after choosing another language.
  void Switch(std::string_view language) {
    ASSERT_TRUE(LocalizationManager::instance->LoadLocalizedText(language));
    LocalizationManager::instance->updateLocalizedTexts();
  }
  std::string Text(const std::string& root, const std::string& path) {
    eng::GameObject* o = engine.active_scene().find(root);
    if (o && !path.empty()) o = o->find_child(path);
    auto* label = o ? o->get_component<eng::ui::Text>() : nullptr;
    return label ? label->text() : "<no label at " + root + "/" + path + ">";
  }

  eng::Engine engine;
};

TEST_F(GamePlayLanguage, EveryLabelOfTheHuntHasItsTextInEveryLanguage) {
  for (std::string_view language : LocalizationManager::kLanguageFiles) {
    SCOPED_TRACE(std::string(language));
    Open(language);
    ASSERT_EQ(LocalizationManager::instance->loadedFileName(), language);
    auto labels = engine.find_objects_of_type<LocalizedText>(true);  // hidden dialogs too
    EXPECT_GT(labels.size(), 20u);
    for (LocalizedText* label : labels)
      EXPECT_NE(LocalizationManager::instance->GetLocalizedValue(label->key),
                "Localized text not found")
          << label->game_object().name() << ": '" << label->key << "'";
  }
}

TEST_F(GamePlayLanguage, ChangingTheLanguageRelabelsTheDialogsAndTheTextsOfPlay) {
  content::mark_opening_shown(engine, 20);  // straight to the objective
  Open("localizedText_fr");
  ASSERT_TRUE(engine.active_scene().find("ObjectiveDialogue")->active_self());
  GameController::Instance->TimesUp();  // an ending's text, chosen in play

  struct Case {
    const char* root;
    const char* path;
    const char* english;
    const char* german;
  };
  const Case cases[] = {
      {"ObjectiveDialogue", "Header/Title", "OBJECTIVE", "AUFTRAG"},
      {"PauseDialogue", "Title", "PAUSED", "PAUSE"},
      {"PauseDialogue", "Resume/Text", "Resume", "Weiter"},
      {"PauseDialogue", "Home/Text", "Home", "Start"},
      {"Tutorial", "Title", "HOW TO HUNT", "SO JAGST DU"},
      {"QuestPanel", "Heading", "TARGETS", "ZIELE"},
      {"RhinoQuest", "Name", "Rhino", "Nashorn"},
      {"SwitchControl", "Text", "Switch", "Wechseln"},
      {"Weapon Buttons", "Reload/Label", "RELOAD", "LADEN"},
      {"Touch Controls", "Buttons/Jump/Label", "JUMP", "SPRINGEN"},
      {"Loading", "Text", "Loading...", "Wird geladen..."},
      {"FailDialogue", "EndingText", "Time's Up", "Die Zeit ist um"},
  };
  Switch("localizedText_de");
  for (const Case& c : cases) EXPECT_EQ(Text(c.root, c.path), c.german) << c.root << "/" << c.path;
  Switch("localizedText_en");
  for (const Case& c : cases) EXPECT_EQ(Text(c.root, c.path), c.english) << c.root << "/" << c.path;
}

// The objective is typed out a letter a frame; a change of language while
// it types shows the whole new text, which the typewriter then leaves be.
TEST_F(GamePlayLanguage, TheObjectiveBeingTypedTurnsWholeIntoTheNewLanguage) {
  content::mark_opening_shown(engine, 20);  // straight to the objective
  Open("localizedText_fr");
  const std::string french = LocalizationManager::instance->GetLocalizedValue("objective_level_20");
  const std::string typed = Text("ObjectiveText", "");
  ASSERT_FALSE(typed.empty());
  ASSERT_LT(typed.size(), french.size());  // still typing
  EXPECT_EQ(french.rfind(typed, 0), 0u);

  Switch("localizedText_es");
  const std::string spanish =
      LocalizationManager::instance->GetLocalizedValue("objective_level_20");
  EXPECT_EQ(Text("ObjectiveText", ""), spanish);
  engine.run_frames(150, 1.0 / 60.0);
  EXPECT_EQ(Text("ObjectiveText", ""), spanish);
  EXPECT_TRUE(GameController::Instance->ObjectiveDialogue_Ok_Btn->interactable);
}

}  // namespace
