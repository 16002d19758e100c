// Loading the language files: the stored choice, the names allowed, broken
// files, the "~" line break, labels and the language screen's logic.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/prefs/prefs_store.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/flow/PrefsKeys.h"
#include "game/presentation/Language_Selection.h"
#include "game/presentation/LocalizationData.h"
#include "game/presentation/LocalizationManager.h"
#include "game/presentation/LocalizedText.h"
#include "support/engine_fixture.h"

namespace fs = std::filesystem;

namespace {

// Runs the localization code against JSON files that each test writes into a temporary folder. A
// test first puts files and the stored name in place, then adds a LocalizationManager, which loads
// its language while it is being added. Lookups, labels and the on-screen notice are then compared
// with what those files hold. Three pieces of state outlive a single call: the list of language
// folders, the manager's static instance and the prefs. Tests that need another load therefore
// destroy the old manager before making the next.
constexpr const char* kMissing = "Localized text not found";

// An engine whose language files come from a folder of the test's own.
class Localization : public test::EngineTest {
 protected:
  Localization() {
    // The process id and the test's name keep test programs running side by side out of each
    // other's folders.
    folder = fs::temp_directory_path() /
             ("longshot-lang-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that crashed may have left a folder under the same process id, and its files would be
    // read as this test's.
    fs::remove_all(folder);
    fs::create_directories(folder / "lang");
    // The folder list has to be set before any manager exists, because adding one already opens a
    // file.
    SetLanguageFileFolders({folder / "lang"});
    // Only English has the key "two"; its two tildes must come out as three lines.
    Write("localizedText_en", R"({"items":[{"key":"hello","value":"Hello"},
                                           {"key":"two","value":"first~second~third"}]})");
    Write("localizedText_de", R"({"items":[{"key":"hello","value":"Hallo"}]})");
    Write("localizedText_fr", R"({"items":[{"key":"hello","value":"Bonjour"}]})");
    Write("localizedText_es", R"({"items":[{"key":"hello","value":"Hola"}]})");
  }
  // The folder list is not part of the fixture, so it is emptied here; otherwise the next user
  // would search a folder that is gone.
  ~Localization() override {
    SetLanguageFileFolders({});
    fs::remove_all(folder);
  }

  // A given path replaces the whole target and the name is then ignored. The stream is a
  // temporary, closed at the end of the statement, so a manager made on the next line reads the
  // complete text. Writing a name again replaces the earlier file.
  void Write(const std::string& name, const std::string& text, const fs::path& where = {}) {
    std::ofstream(where.empty() ? folder / "lang" / (name + ".json") : where) << text;
  }
  void Store(std::string_view name) {
    engine.prefs().set_string(PrefsKeys::localaizedFileName, name);
  }
  // The default "(none)" tells a name that was not stored from one stored as empty text.
  std::string Stored() const {
    return const_cast<eng::Engine&>(engine).prefs().get_string(PrefsKeys::localaizedFileName,
                                                               "(none)");
  }
  // The load is over when this returns, so no frame is needed before asking for texts. With
  // another manager alive, the new one would be destroyed instead.
  LocalizationManager& Manager() {
    return make("LocalizationManager").add_component<LocalizationManager>();
  }
  bool Said(eng::LogLevel level, const std::string& part) const {
    return log.contains(part, level);
  }
  // The key is set after the component is added, so the label can take its text from it at the
  // next frame at the earliest. The placeholder shows whether that text was replaced.
  eng::ui::Text& Label(const std::string& name, const std::string& key,
                       eng::GameObject* parent = nullptr) {
    auto& o = engine.create(name, parent);
    auto& t = o.add_component<eng::ui::Text>();
    t.set_text("placeholder");
    o.add_component<LocalizedText>().key = key;
    return t;
  }

  fs::path folder;
  // Captures from Info upward, since the message about a second manager is expected at that level.
  eng::LogCapture log{eng::LogLevel::Info};
};

TEST_F(Localization, AFreshInstallLoadsEnglishStoresItAndBreaksLinesAtTildes) {
  // Nothing is stored beforehand, so the name found after the load must have been written by the
  // manager.
  EXPECT_FALSE(engine.prefs().has_key(PrefsKeys::localaizedFileName));
  auto& texts = Manager();
  EXPECT_TRUE(texts.GetIsReady());
  EXPECT_EQ(texts.loadedFileName(), "localizedText_en");
  EXPECT_EQ(Stored(), "localizedText_en");
  EXPECT_EQ(texts.GetLocalizedValue("hello"), "Hello");
  EXPECT_EQ(texts.GetLocalizedValue("two"), "first\nsecond\nthird");
  EXPECT_EQ(texts.GetLocalizedValue("nope"), kMissing);
  EXPECT_EQ(texts.GetLocalizedValue(""), kMissing);
  EXPECT_EQ(Localized("hello"), "Hello");
  // Having no stored name is the normal first start and must not be logged as a problem.
  EXPECT_EQ(log.count(eng::LogLevel::Warning) + log.count(eng::LogLevel::Error), 0);
}

// The stored name comes from a file the player can edit: only the game's
// own language files may be opened, anything else reads English.
TEST_F(Localization, OnlyTheShippedLanguageFilesAreEverOpened) {
  // Files an edited name could reach if it were used as a path.
  Write("planted", R"({"items":[{"key":"hello","value":"planted"}]})");
  // Lies beside the lang folder: "../outside" with ".json" added would reach it from there.
  Write("", R"({"items":[{"key":"hello","value":"outside"}]})", folder / "outside.json");
  struct Case {
    std::string stored;
    std::string loaded;
    const char* greeting;
  };
  // The first four names are accepted as they stand. The rest differ by a path, an ending, letter
  // case, an unknown language or a stray newline, and must give English even where a matching file
  // exists, as with "planted".
  const Case cases[] = {
      {"localizedText_en", "localizedText_en", "Hello"},
      {"localizedText_de", "localizedText_de", "Hallo"},
      {"localizedText_fr", "localizedText_fr", "Bonjour"},
      {"localizedText_es", "localizedText_es", "Hola"},
      {"planted", "localizedText_en", "Hello"},
      {"../outside", "localizedText_en", "Hello"},
      {(folder / "outside").string(), "localizedText_en", "Hello"},
      {"lang/../../outside", "localizedText_en", "Hello"},
      {"localizedText_de/../localizedText_fr", "localizedText_en", "Hello"},
      {"localizedText_de.json", "localizedText_en", "Hello"},
      {"localizedText_DE", "localizedText_en", "Hello"},
      {"localizedText_xx", "localizedText_en", "Hello"},
      {"localizedText_de\n", "localizedText_en", "Hello"},
      {"", "localizedText_en", "Hello"},
      {"..", "localizedText_en", "Hello"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("stored '" + c.stored + "'");
    // Without this, a warning from the case before would count for this one.
    log.clear();
    Store(c.stored);
    auto& texts = Manager();
    EXPECT_TRUE(texts.GetIsReady());
    EXPECT_EQ(texts.loadedFileName(), c.loaded);
    EXPECT_EQ(texts.GetLocalizedValue("hello"), c.greeting);
    // A refused name is replaced in the prefs by the English one, unlike the name of a language
    // whose file is merely broken.
    EXPECT_EQ(Stored(), c.loaded);
    // True for the four accepted names only. The empty name counts as refused too, so it also has
    // to be warned about.
    const bool shipped = c.stored == c.loaded;
    EXPECT_EQ(Said(eng::LogLevel::Warning, "is not a language file of the game"), !shipped);
    // The name ending in a newline must not be logged raw, or it would split the message over two
    // lines.
    for (auto& m : log.messages()) EXPECT_EQ(m.text.find('\n'), std::string::npos) << m.text;
    // Frees the static instance for the next case; the reference to the manager must not be used
    // after this.
    engine.destroy(texts.game_object());
  }
  // The lookup itself refuses anything but a plain name.
  for (const char* name : {"../outside", "/etc/passwd", ".", "..", "a/b", "a\\b", ""})
    EXPECT_FALSE(FindLanguageFile(name)) << name;
}

// A broken file stops the load: what came before the fault stays, the
// manager is not ready and the name is not stored.
TEST_F(Localization, ABrokenFileStopsTheLoadAndKeepsTheStoredName) {
  // The last two fields are the answers expected after the failed load; "after" is a key that
  // stands behind the fault in the last case.
  struct Case {
    const char* what;
    const char* text;  // null: no file at all
    const char* hello;
    const char* after;
  };
  // A wrong type rejects the whole file: with the number under "n", even the good "hello" before
  // it is missing. A repeated key is noticed while entries are being taken in, so "Hallo" stays,
  // the second "hello" ends the load and "after" is not reached.
  const Case cases[] = {
      {"missing", nullptr, kMissing, kMissing},
      {"not JSON", R"({"items":[{"key":"hello","value":"Hallo"})", kMissing, kMissing},
      {"no items", R"({"entries":[{"key":"hello","value":"Hallo"}]})", kMissing, kMissing},
      {"items not a list", R"({"items":{"key":"hello","value":"Hallo"}})", kMissing, kMissing},
      {"value not text", R"({"items":[{"key":"hello","value":"Hallo"},{"key":"n","value":3}]})",
       kMissing, kMissing},
      {"repeated key",
       R"({"items":[{"key":"hello","value":"Hallo"},{"key":"x","value":"1"},
                    {"key":"hello","value":"Servus"},{"key":"after","value":"later"}]})",
       "Hallo", kMissing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes the file of the case before, so that the case with null text really has none.
    fs::remove(folder / "lang" / "localizedText_de.json");
    if (c.text) Write("localizedText_de", c.text);
    // The manager starts on sound English, so the failure comes from the direct call below and not
    // from start-up.
    Store("localizedText_en");
    log.clear();
    auto& texts = Manager();
    ASSERT_TRUE(texts.GetIsReady());
    EXPECT_FALSE(texts.LoadLocalizedText("localizedText_de"));
    EXPECT_FALSE(texts.GetIsReady());
    EXPECT_EQ(texts.loadedFileName(), "");
    EXPECT_EQ(Stored(), "localizedText_en");
    // The English "Hello" loaded before does not survive: a failed load has already dropped the
    // old texts.
    EXPECT_EQ(texts.GetLocalizedValue("hello"), c.hello);
    EXPECT_EQ(texts.GetLocalizedValue("after"), c.after);
    EXPECT_TRUE(Said(eng::LogLevel::Error, "language: "));
    engine.destroy(texts.game_object());
  }
}

// The text of the on-screen notice, "" when none is up.
std::string Notice(eng::Engine& engine) {
  eng::GameObject* notice = engine.find("ScreenNotice");
  if (!notice) return "";
  auto texts = notice->get_components_in_children<eng::ui::Text>(true);
  // A notice without a label gives "" as well, so the two cases look alike to the caller.
  return texts.empty() ? "" : texts.front()->text();
}

// A broken translation shows English for the session, but the player's
// choice stays: once the file is mended (an update) his language is back.
TEST_F(Localization, ABrokenTranslationAtStartUpShowsEnglishAndKeepsTheChoice) {
  Write("localizedText_fr", "not a language file");
  Store("localizedText_fr");
  auto& texts = Manager();
  frames(1);
  EXPECT_TRUE(texts.GetIsReady());
  EXPECT_EQ(texts.GetLocalizedValue("hello"), "Hello");
  // The name belongs to the game, so it is kept although English was loaded in its place.
  EXPECT_EQ(Stored(), "localizedText_fr");
  EXPECT_TRUE(Said(eng::LogLevel::Warning, "'localizedText_fr' could not be loaded"));
  EXPECT_NE(Notice(engine).find("English"), std::string::npos) << Notice(engine);
  engine.destroy(texts.game_object());
  frames(1);
  // The next screen's manager finds the same broken file: told once is enough.
  auto& next = Manager();
  frames(1);
  EXPECT_EQ(next.GetLocalizedValue("hello"), "Hello");
  int told = 0;
  // Searching from position 0 only makes this a test for the beginning of the text. The log was
  // not cleared between the two managers, so the count covers both.
  for (const auto& m : log.messages()) told += m.text.rfind("notice on screen:", 0) == 0;
  EXPECT_EQ(told, 1);
  engine.destroy(next.game_object());
  frames(1);

  // The name is not stored again: French comes back solely because the choice was left in the
  // prefs.
  Write("localizedText_fr", R"({"items":[{"key":"hello","value":"Bonjour"}]})");
  auto& mended = Manager();
  EXPECT_EQ(mended.GetLocalizedValue("hello"), "Bonjour");
}

TEST_F(Localization, ABrokenEnglishFileLeavesTheManagerNotReady) {
  // Valid JSON, but a list where an object with "items" is needed. With English itself unusable
  // there is nothing left to fall back to.
  Write("localizedText_en", "[]");
  auto& texts = Manager();
  EXPECT_FALSE(texts.GetIsReady());
  EXPECT_EQ(texts.GetLocalizedValue("hello"), kMissing);
  EXPECT_FALSE(engine.prefs().has_key(PrefsKeys::localaizedFileName));
}

TEST_F(Localization, ASecondManagerIsDestroyedAndTheFirstKeepsAnswering) {
  auto& first = Manager();
  // The object is kept by reference, not the component, because adding the second manager destroys
  // its own object.
  auto& second_object = make("Another");
  second_object.add_component<LocalizationManager>();
  EXPECT_TRUE(second_object.destroyed());
  EXPECT_TRUE(Said(eng::LogLevel::Info, "Instance Destroyed"));
  EXPECT_EQ(LocalizationManager::instance, &first);
  EXPECT_EQ(Localized("hello"), "Hello");
  engine.destroy(first.game_object());
  // The instance is cleared at once, without waiting for a frame.
  EXPECT_EQ(LocalizationManager::instance, nullptr);
  EXPECT_EQ(Localized("hello"), "hello");  // no manager: the key itself
}

TEST_F(Localization, LabelsShowTheirKeyAndFollowEveryReloadOnHiddenScreensToo) {
  auto& texts = Manager();
  auto& shown = Label("Shown", "hello");
  auto& empty = Label("Empty", "");
  auto& unknown = Label("Unknown", "no_such_key");
  auto& screen = make("HiddenScreen");
  auto& hidden = Label("Hidden", "hello", &screen);
  frames(1);
  EXPECT_EQ(shown.text(), "Hello");
  EXPECT_EQ(empty.text(), kMissing);
  EXPECT_EQ(unknown.text(), kMissing);
  // Hidden only after its first frame, so the label had already shown "Hello" and must now be
  // reached while inactive.
  screen.set_active(false);
  ASSERT_TRUE(texts.LoadLocalizedText("localizedText_es"));
  EXPECT_EQ(shown.text(), "Hello");  // labels change only when told
  texts.updateLocalizedTexts();
  EXPECT_EQ(shown.text(), "Hola");
  EXPECT_EQ(hidden.text(), "Hola");
}

// Texts chosen in play (an ending, the level's objective) keep to the
// language as well, with the key given last; a label of its own key can be
// given another one.
TEST_F(Localization, TextsShownInPlayFollowTheLanguageWithTheirLatestKey) {
  auto& texts = Manager();
  auto& o = make("Ending");
  auto& ending = o.add_component<eng::ui::Text>();
  frames(1);
  ShowLocalized(ending, "two");
  EXPECT_EQ(ending.text(), "first\nsecond\nthird");
  ShowLocalized(ending, "hello");
  EXPECT_EQ(ending.text(), "Hello");
  // This label is given its new key before its first frame, so its own start must not bring "two"
  // back.
  auto& title = Label("Title", "two");
  ShowLocalized(title, "hello");
  frames(1);
  ASSERT_TRUE(texts.LoadLocalizedText("localizedText_fr"));
  texts.updateLocalizedTexts();
  EXPECT_EQ(ending.text(), "Bonjour");
  EXPECT_EQ(title.text(), "Bonjour");
  // Repeated calls reuse one component; a second one holding the older key could overwrite the
  // text on a reload.
  EXPECT_EQ(o.get_components<LocalizedText>().size(), 1u);
}

TEST_F(Localization, ALabelWithoutAManagerKeepsItsOwnWords) {
  auto& label = Label("Lonely", "hello");
  frames(1);
  // Differs from a direct lookup, which answers with the key when there is no manager.
  EXPECT_EQ(label.text(), "placeholder");
}

class LanguageScreen : public Localization {
 protected:
  // Four flag entries, each with its mark as first child; a logo each.
  Language_Selection& Screen() {
    // The flags are filled in after the component is added, so the marking has to be called by
    // hand at the end. A flag, its logo and its language share one index.
    auto& chooser = make("Language_Selection").add_component<Language_Selection>();
    for (int i = 0; i < 4; ++i) {
      auto& flag = make("Flag" + std::to_string(i));
      engine.create("Mark", &flag).add_component<eng::ui::Image>();
      chooser.flags.push_back(&flag);
      chooser.logos.push_back(&make("Logo" + std::to_string(i)));
    }
    chooser.activecomponent(engine.prefs().get_int(PrefsKeys::language));
    return chooser;
  }
  // A mark is switched by enabling its image, a logo by activating its whole object, hence the two
  // separate readers.
  std::vector<bool> Marks(const Language_Selection& s) const {
    std::vector<bool> on;
    for (auto& flag : s.flags)
      on.push_back(flag->child(0)->get_component<eng::ui::Image>()->enabled());
    return on;
  }
  std::vector<bool> Logos(const Language_Selection& s) const {
    std::vector<bool> on;
    for (auto& logo : s.logos) on.push_back(logo->active_self());
    return on;
  }
};

TEST_F(LanguageScreen, ChoosingALanguageStoresItLoadsItAndRelabelsEverything) {
  auto& texts = Manager();
  auto& label = Label("Title", "hello");
  auto& chooser = Screen();
  frames(1);
  EXPECT_TRUE(engine.prefs().has_key(PrefsKeys::language));  // written as 0 when absent
  EXPECT_EQ(Marks(chooser), (std::vector<bool>{true, false, false, false}));
  // Index 2 is French. This one call has to store both prefs, load the file and refresh the
  // labels, since the test does none of it itself.
  chooser.onchangelanguage(2);
  EXPECT_EQ(engine.prefs().get_int(PrefsKeys::language, -1), 2);
  EXPECT_EQ(Stored(), "localizedText_fr");
  EXPECT_EQ(texts.loadedFileName(), "localizedText_fr");
  EXPECT_EQ(label.text(), "Bonjour");
  EXPECT_EQ(Marks(chooser), (std::vector<bool>{false, false, true, false}));
  EXPECT_EQ(Logos(chooser), (std::vector<bool>{false, false, true, false}));

  // No such language: nothing changes.
  for (int bad : {-1, 4, 99}) chooser.onchangelanguage(bad);
  // The values -1 and 4 lie just outside the four entries 0 to 3.
  EXPECT_EQ(engine.prefs().get_int(PrefsKeys::language, -1), 2);
  EXPECT_EQ(Stored(), "localizedText_fr");
  EXPECT_EQ(Marks(chooser), (std::vector<bool>{false, false, true, false}));
  EXPECT_TRUE(Said(eng::LogLevel::Warning, "no language 99"));

  // Marking alone stores nothing.
  chooser.activecomponent(1);
  EXPECT_EQ(Marks(chooser), (std::vector<bool>{false, true, false, false}));
  // The mark is on 1 while the stored index is still 2.
  EXPECT_EQ(engine.prefs().get_int(PrefsKeys::language, -1), 2);
}

TEST_F(LanguageScreen, ChoosingABrokenLanguageKeepsTheChoiceAndShowsEnglish) {
  // Cut off before the closing brackets, so it is not valid JSON.
  Write("localizedText_es", R"({"items":[{"key":"hello","value":"Hola"})");
  auto& texts = Manager();
  auto& label = Label("Title", "hello");
  auto& chooser = Screen();
  frames(1);
  chooser.onchangelanguage(3);
  frames(1);
  EXPECT_EQ(engine.prefs().get_int(PrefsKeys::language, -1), 3);
  EXPECT_EQ(Stored(), "localizedText_es");
  EXPECT_TRUE(texts.GetIsReady());
  EXPECT_EQ(label.text(), "Hello");
  // The mark follows the choice, not the language actually on screen.
  EXPECT_EQ(Marks(chooser), (std::vector<bool>{false, false, false, true}));
  EXPECT_NE(Notice(engine).find("English"), std::string::npos) << Notice(engine);
}

TEST_F(LanguageScreen, TheScreenMarksTheStoredLanguageAndSurvivesAHandEditedIndex) {
  engine.prefs().set_int(PrefsKeys::language, 3);
  EXPECT_EQ(Marks(Screen()), (std::vector<bool>{false, false, false, true}));
  engine.prefs().set_int(PrefsKeys::language, 42);
  // Has no flags at all; only the index it settles on matters, and 42 must become 0.
  auto& chooser = make("Chooser").add_component<Language_Selection>();
  EXPECT_EQ(chooser.chosen(), 0);
}

}  // namespace
