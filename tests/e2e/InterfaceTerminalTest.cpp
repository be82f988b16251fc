// The terminal's reading of an interface scene: what is printed and how typed lines operate it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/InterfaceTerminal.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/layout/Canvas.h"
#include "platform/layout/RectTransform.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace {

using Quillmark::App::InterfaceTerminal;

// Builds a small menu with a title, a usable and an unavailable button, a slider, a drop-down, a
// text field and a hidden branch. The terminal under test writes through two callbacks, which
// collect printed lines and prompts in separate vectors for the tests to read.
class InterfaceTerminalTest : public ::testing::Test {
 protected:
  InterfaceTerminalTest()
      : terminal([this](const std::string& text, bool) { lines.push_back(text); },
                 [this](const std::string& text) { prompts.push_back(text); }, 60) {
    Platform::GameObject& canvas = Platform::GameObject::Create("Menu");
    canvas.AddComponent<Platform::RectTransform>();
    canvas.AddComponent<Platform::Canvas>();
    Labelled(canvas, "Title", "Settings");
    Platform::GameObject& play = Child(canvas, "Play");
    button = &play.AddComponent<Platform::Button>();
    Labelled(play, "Label", "<b>Play</b>");
    Platform::GameObject& online = Child(canvas, "Online");
    // Unavailable from the start: it is printed with a dash in place of a number and does not use
    // one up.
    online.AddComponent<Platform::Button>().interactable = false;
    Labelled(online, "Label", "Play online");
    slider = &Child(canvas, "Volume").AddComponent<Platform::Slider>();
    slider->SetValueWithoutNotify(0.8f);
    dropdown = &Child(canvas, "Language").AddComponent<Platform::Dropdown>();
    dropdown->AddOptions({"English", "French"});
    field = &Child(canvas, "Name").AddComponent<Platform::InputField>();
    Platform::GameObject& hidden = Child(canvas, "Hidden");
    Labelled(hidden, "Label", "not shown");
    // Deactivating the parent hides its label as well, so "not shown" must be missing from the
    // printed screen.
    hidden.SetActive(false);
    button->onClick.Add([this] { ++clicks; });
  }
  static Platform::GameObject& Child(Platform::GameObject& parent, const char* name) {
    Platform::GameObject& object = Platform::GameObject::Create(name, &parent);
    object.AddComponent<Platform::RectTransform>();
    return object;
  }
  static void Labelled(Platform::GameObject& parent, const char* name, const char* text) {
    Child(parent, name).AddComponent<Platform::Text>().SetText(text);
  }
  // Two frames: a screen is printed once it held for two.
  void Show() {
    for (int i = 0; i < 2; ++i) {
      app.Step();
      terminal.Refresh();
    }
  }

  // Declared first, so the application exists before the constructor creates any object and is
  // destroyed after the terminal. The two vectors likewise precede the terminal, whose callbacks
  // write to them.
  Platform::Application app;
  std::vector<std::string> lines;
  std::vector<std::string> prompts;
  InterfaceTerminal terminal;
  Platform::Button* button = nullptr;
  Platform::Slider* slider = nullptr;
  Platform::Dropdown* dropdown = nullptr;
  Platform::InputField* field = nullptr;
  int clicks = 0;
};

TEST_F(InterfaceTerminalTest, PrintsTextsAndNumbersTheControlsThatCanBeUsed) {
  app.Step();
  terminal.Refresh();
  EXPECT_TRUE(lines.empty()) << "not before the screen held for two frames";
  EXPECT_FALSE(terminal.Awaiting());
  app.Step();
  terminal.Refresh();
  // Numbers go only to usable controls, so the slider after the unavailable button is 2, not 3.
  // Its value 0.8 is printed as 80%, and the label's bold markup is stripped.
  const std::vector<std::string> expected = {"",
                                             "Settings",
                                             "  1) Play",
                                             "  -) Play online Terminal unavailable",
                                             "  2) 80%",
                                             "  3) English Terminal change",
                                             "  4) [] Terminal type"};
  EXPECT_EQ(lines, expected);
  EXPECT_TRUE(terminal.Awaiting());
  // Clearing the collected lines lets the next check see only what further frames print.
  lines.clear();
  Show();
  EXPECT_TRUE(lines.empty()) << "an unchanged screen is not printed again";
}

// A line starts with a control's number and may carry a value after it. "2 35" sets the slider to
// 35 / 100 = 0.35. "3" alone opens a question, and the following "2" is then an option number, not
// the slider: options count from 1 on screen and from 0 in the control, giving value 1.
TEST_F(InterfaceTerminalTest, TypedLinesOperateTheControls) {
  Show();
  terminal.Answer("1");
  EXPECT_EQ(clicks, 1);
  terminal.Answer("2 35");
  EXPECT_FLOAT_EQ(slider->value(), 0.35f) << "a 0-1 slider is typed in percent";
  terminal.Answer("3");
  EXPECT_TRUE(terminal.Awaiting()) << "the drop-down asks for its option";
  terminal.Answer("2");
  EXPECT_EQ(dropdown->value(), 1);
  std::string typed;
  field->onEndEdit.Add([&](const std::string& text) { typed = text; });
  // Everything after the number is the text, including the space between the words.
  terminal.Answer("4 Sam Spade");
  EXPECT_EQ(field->text(), "Sam Spade");
  EXPECT_EQ(typed, "Sam Spade") << "typing a text ends its edit";
}

TEST_F(InterfaceTerminalTest, BadAnswersChangeNothing) {
  Show();
  // The screen offers 1 to 4, so 0 and 5 fall just outside; a fraction, a letter and an empty line
  // are no control numbers either.
  for (const char* answer : {"0", "5", "1.5", "x", ""}) terminal.Answer(answer);
  EXPECT_EQ(clicks, 0);
  terminal.Answer("2 loud");
  EXPECT_FLOAT_EQ(slider->value(), 0.8f);
  // The drop-down has two options, so 7 selects nothing and the value stays at 0.
  terminal.Answer("3 7");
  EXPECT_EQ(dropdown->value(), 0);
  // The button is switched off without another refresh, so the printed screen still offers it as
  // 1. Availability has to be checked when the answer arrives, not when the screen was printed.
  button->interactable = false;
  terminal.Answer("1");
  EXPECT_EQ(clicks, 0) << "a control that became unavailable is not pressed";
}

}  // namespace
