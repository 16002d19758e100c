// Typewriters, the rising label and the on-screen log console.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/flow/GameController.h"
#include "game/presentation/TextEffects.h"
#include "support/engine_fixture.h"

namespace {

class TextEffects : public test::EngineTest {
 protected:
  // Returns a text on an object of its own, with the RectTransform that the rising label moves.
  eng::ui::Text& Label(const std::string& name, std::string text = "") {
    auto& o = make(name);
    o.add_component<eng::ui::RectTransform>();
    auto& t = o.add_component<eng::ui::Text>();
    t.set_text(std::move(text));
    return t;
  }
};

// Fourteen letters at 4 ms each take 56 ms. Six frames make 24 ms, about six letters, and the
// loose bounds of 4 and 10 allow for when the typing starts. Twelve more frames bring it to 72 ms,
// past the end.
TEST_F(TextEffects, TheTyperRevealsOneLetterEvery4MsThenEnablesOk) {
  auto& okObject = make("Ok");
  auto& ok = okObject.add_component<eng::ui::Button>();
  auto& game = make("Flow").add_component<GameController>();
  game.ObjectiveDialogue_Ok_Btn = &ok;
  auto& label = Label("Objective", "Hunt a gazelle");
  auto& typer = label.game_object().add_component<Typer>();
  typer.UIText = &label;
  typer.gameController_ = &game;
  frames(1);
  EXPECT_TRUE(ok.interactable);  // its first frame already lets OK go
  // Cleared again so that the later true can only come from the typing reaching its end.
  ok.interactable = false;
  typer.type_();
  frames(6, 0.004);
  const std::string shown = label.text();
  EXPECT_GT(shown.size(), 4u);
  EXPECT_LT(shown.size(), 10u);
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test.
  EXPECT_EQ(std::string("Hunt a gazelle").rfind(shown, 0), 0u);  // a beginning of it
  EXPECT_FALSE(ok.interactable);
  frames(12, 0.004);
  EXPECT_EQ(label.text(), "Hunt a gazelle");
  EXPECT_TRUE(ok.interactable);
}

TEST_F(TextEffects, AnEmptyTextEndsAtOnceWithoutEnablingOk) {
  auto& okObject = make("Ok");
  auto& ok = okObject.add_component<eng::ui::Button>();
  auto& game = make("Flow").add_component<GameController>();
  game.ObjectiveDialogue_Ok_Btn = &ok;
  auto& label = Label("Objective");
  auto& typer = label.game_object().add_component<Typer>();
  typer.UIText = &label;
  frames(1);
  typer.gameController_ = &game;  // after its start, which enables OK once
  ok.interactable = false;
  typer.type_();
  frames(10, 0.004);
  EXPECT_FALSE(ok.interactable);
  EXPECT_EQ(label.text(), "");
}

// The é is two bytes in UTF-8, 0xC3 0xA9. A cut between them would leave a lead byte last, whose
// top two bits are both set; a finished letter ends in a plain byte or a continuation byte, which
// never has both.
TEST_F(TextEffects, TheTypewriterNeverShowsHalfALetter) {
  auto& label = Label("Caption", "Chasse au léopard");
  auto& typer = label.game_object().add_component<Typer>();
  typer.UIText = &label;
  typer.type_();
  // Seventeen letters need 68 ms and twenty frames give 80, so the loop looks at the text on every
  // frame until it is complete.
  for (int i = 0; i < 20; ++i) {
    frames(1, 0.004);
    const std::string& shown = label.text();
    ASSERT_FALSE(!shown.empty() && (static_cast<unsigned char>(shown.back()) & 0xC0) == 0xC0)
        << shown;
  }
  EXPECT_EQ(label.text(), "Chasse au léopard");
}

TEST_F(TextEffects, TheRisingLabelClimbsFadesAndStopsWhenGone) {
  auto& label = Label("Reward", "+100");
  auto& rise = label.game_object().add_component<AnimateText>();
  // Half a second in: 50 units up and half faded, so the label climbs 100 units and loses its
  // whole alpha in a second.
  frames(30, 1.0 / 60.0);
  auto* rt = label.game_object().get_component<eng::ui::RectTransform>();
  EXPECT_NEAR(rt->anchored_position.y, 50.0f, 2.0f);
  EXPECT_NEAR(label.color.a, 0.5f, 0.03f);
  frames(60, 1.0 / 60.0);
  // At 1.5 seconds the fade is over. The height is noted here to show that another half second
  // adds nothing.
  float stopped = rt->anchored_position.y;
  EXPECT_LE(rise.alphaValue, 0.0f);
  EXPECT_FLOAT_EQ(label.color.a, 0.0f);
  frames(30, 1.0 / 60.0);
  EXPECT_FLOAT_EQ(rt->anchored_position.y, stopped);
}

TEST_F(TextEffects, TheLogConsoleKeepsItsLast15000CharactersAndHonoursItsSwitches) {
  eng::LogCapture quiet;  // keeps the test's own output clean; listeners still hear
  auto& box = Label("Console");
  auto& console = box.game_object().add_component<UpdateLogInText>();
  console.textBox = &box;
  frames(1);

  eng::log::info("hello");
  // No frame runs between the log call and this check: the line is added during the call itself.
  EXPECT_EQ(box.text(), "hello\n");
  eng::log::warn("ignored");
  eng::log::error("bad");
  EXPECT_EQ(box.text(), "hello\n");  // warnings never, errors only when asked
  console.toggleErrorLog(true);
  eng::log::error("bad");
  EXPECT_EQ(box.text(), "hello\n<color=red>bad</color> \n");

  // Filled directly to just over the limit. The next line makes 15010 characters, so 10 must go,
  // and they go from the front since the new line is still whole at the end.
  box.set_text(std::string(15005, 'x'));
  eng::log::info("1234");  // 15005 + 5 = 15010 characters
  EXPECT_EQ(box.text().size(), 15000u);
  EXPECT_EQ(box.text().substr(box.text().size() - 5), "1234\n");

  eng::ui::Text& pauseLabel = Label("PauseLabel");
  console.PauseAndResumeLog(pauseLabel);
  // The label names what the next press will do, not the present state.
  EXPECT_EQ(pauseLabel.text(), "Resume");
  // Over the limit on purpose: a trim while paused would show as a shorter text, an added line as
  // a longer one.
  box.set_text(std::string(15010, 'y'));
  eng::log::info("not shown");
  EXPECT_EQ(box.text().size(), 15010u);  // neither shown nor trimmed while paused
  console.PauseAndResumeLog(pauseLabel);
  EXPECT_EQ(pauseLabel.text(), "Pause");

  // Disabling must stop the listening at once, as no frame passes before the next message.
  console.set_enabled(false);
  box.set_text("");
  eng::log::info("after");
  EXPECT_EQ(box.text(), "");
}

}  // namespace
