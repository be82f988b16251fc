#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "DisplayScene.h"
#include "display/FictionButton.h"
#include "display/Legibility.h"
#include "flow/FlowComponents.h"
#include "platform/resources/Template.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace DisplayTest {
namespace {

const std::filesystem::path s_templates = std::filesystem::path(__FILE__).parent_path() / "../../content/templates";
// The built resource root: the templates are copied there beside the art they name.
const std::filesystem::path s_resources = QM_RESOURCES;

// Every display template that ships reads without an error (field names, values and references).
TEST(ShippedTemplatesTest, EveryDisplayTemplateReads) {
  Platform::RegisterInterfaceComponents();
  Quillmark::RegisterFlowComponents();  // the continue control
  RegisterDisplayComponents();
  Platform::Resources::SetRoot(s_resources);
  for (const char* file :
       {"Display/Message.json", "Display/Picture.json", "Display/Chunk.json", "Display/Conversation.json",
        "templates/Button.json", "templates/InputRequiredFeedback.json", "templates/ReceivedMessageFeedback.json"}) {
    SCOPED_TRACE(file);
    EXPECT_NO_THROW(Platform::Template::Read((s_templates / file).string(), Platform::Template::Form::Template));
  }
}

TEST(ShippedTemplatesTest, TheConversationSkinsAreThoseOfTheStories) {
  Platform::Application app;
  Platform::RegisterInterfaceComponents();
  Quillmark::RegisterFlowComponents();  // the continue control
  RegisterDisplayComponents();
  Platform::Resources::SetRoot(s_resources);
  auto conversation = Platform::Template::Read((s_templates / "Display/Conversation.json").string(),
                                               Platform::Template::Form::Template);
  GameObject& root = conversation->Instantiate();
  auto* creator = root.GetComponentInChildren<MessagesCreator>(true);
  ASSERT_NE(creator, nullptr);
  // A character's skin is one skin, or a pair: "1" for the local player's side, "2" for the partner's.
  for (const std::string skin : {"Narrator", "Cop", "Recruit", "Informant", "Lantern", "Radio", "Subtitle"})
    EXPECT_TRUE(creator->Exists(skin) || (creator->Exists(skin + "1") && creator->Exists(skin + "2"))) << skin;
  EXPECT_FALSE(creator->Exists("Cop")) << "the paired skins are found only when the single one is absent";
  EXPECT_NE(creator->LoadPictureSkin("Photo"), nullptr);
  EXPECT_NE(root.GetComponentInChildren<MobileUIManager>(true), nullptr);
}

// A coded word said on each skin of the shipped conversation, as the game colours it (the engine
// setting "Coded Words Color"), stands out from the bubble it is drawn on as plainly as the skin's
// own text does, and on the same side: pale words on a dark bubble, dark words on a pale one.
TEST(ShippedTemplatesTest, CodedWordsAreLegibleOnEveryShippedBubble) {
  Platform::Application app;
  Platform::RegisterInterfaceComponents();
  Quillmark::RegisterFlowComponents();  // the continue control
  RegisterDisplayComponents();
  Platform::Resources::SetRoot(s_resources);
  auto conversation = Platform::Template::Read((s_templates / "Display/Conversation.json").string(),
                                               Platform::Template::Form::Template);
  const auto* creator = conversation->Instantiate().GetComponentInChildren<MessagesCreator>(true);
  ASSERT_NE(creator, nullptr);
  using Platform::Color;
  const auto lighter = [](Color a, Color b) {
    return Quillmark::ContrastRatio(a, Color::White()) < Quillmark::ContrastRatio(b, Color::White());
  };
  std::vector<std::string> bubbles;
  for (const Quillmark::Skin& skin : creator->messageSkins()) {
    if (skin.backgroundColor.a <= 0.5f) continue;  // no bubble: read on the scenery, like a speaker's name
    SCOPED_TRACE(skin.name);
    bubbles.push_back(skin.name);
    GameObject& view = MakeMessageView();
    Margin margin;
    creator->Create(view, "Read: <color=#F2C74D>lnaagrAne</color>.", skin.name, 720, margin, false);
    const Color bubble = view.GetComponent<Platform::Image>()->color;
    const auto* text = view.GetComponentInChildren<Platform::Text>(true);
    const std::string& shown = text->text();
    const size_t at = shown.find("<color=") + 7;
    const Color word = *Color::Parse(shown.substr(at, shown.find('>', at) - at));
    EXPECT_GE(Quillmark::ContrastRatio(word, bubble), 4.5) << shown;
    EXPECT_GE(Quillmark::ContrastRatio(text->color, bubble), 4.5) << "the skin's own text";
    EXPECT_EQ(lighter(word, bubble), lighter(text->color, bubble)) << shown;
  }
  for (const char* player : {"Cop1", "Recruit1"})
    EXPECT_NE(std::find(bubbles.begin(), bubbles.end(), player), bubbles.end()) << "a player's own bubble: " << player;
}

// The speaker's name above a bubble is drawn over whatever the scenery shows there, from the night
// sky to the pale picture of a character: its backing keeps it at 4.5:1 over anything.
TEST(ShippedTemplatesTest, SpeakerNamesAreLegibleOverAnyScenery) {
  using Platform::Color;
  Platform::Application app;
  Platform::RegisterInterfaceComponents();
  Quillmark::RegisterFlowComponents();  // the continue control
  RegisterDisplayComponents();
  Platform::Resources::SetRoot(s_resources);
  auto conversation = Platform::Template::Read((s_templates / "Display/Conversation.json").string(),
                                               Platform::Template::Form::Template);
  const auto* creator = conversation->Instantiate().GetComponentInChildren<MessagesCreator>(true);
  ASSERT_NE(creator, nullptr);
  GameObject& label = MakeMessageView();
  Margin margin;
  creator->Create(label, "The Lantern", "Speaker Name", 720, margin, false);  // the names' skin
  const Color backing = label.GetComponent<Platform::Image>()->color;
  const Color text = label.GetComponentInChildren<Platform::Text>(true)->color;
  for (const char* behind : {"#ffffff", "#efe9dc", "#e6c9b4", "#808080", "#000000"}) {
    SCOPED_TRACE(behind);
    const Color shown = Color::Lerp(*Color::Parse(behind), backing, backing.a);
    EXPECT_GE(Quillmark::ContrastRatio(text, Color{shown.r, shown.g, shown.b, 1}), 4.5);
  }
}

// A coded word in a line offered as a choice is legible on the shipped button, folded or unfolded.
TEST(ShippedTemplatesTest, CodedWordsAreLegibleOnTheChoiceButtons) {
  using Platform::Color;
  Platform::Application app;
  Platform::RegisterInterfaceComponents();
  Quillmark::RegisterFlowComponents();
  RegisterDisplayComponents();
  Platform::Resources::SetRoot(s_resources);
  auto templ =
      Platform::Template::Read((s_templates / "templates/Button.json").string(), Platform::Template::Form::Template);
  GameObject& button = templ->Instantiate();
  auto* choice = button.GetComponent<FictionButton>();
  ASSERT_NE(choice, nullptr);
  choice->ShowText("Good morning, <color=#F2C74D>the Lantern</color>.");
  const std::string& shown = choice->textComponent()->text();
  const size_t at = shown.find("<color=") + 7;
  const Color word = *Color::Parse(shown.substr(at, shown.find('>', at) - at));
  EXPECT_GE(Quillmark::ContrastRatio(word, button.GetComponent<Platform::Button>()->normalColor), 4.5) << shown;
  EXPECT_NE(shown.find(">the Lantern</color>."), std::string::npos) << "the words stay as they were";
}

}  // namespace
}  // namespace DisplayTest
