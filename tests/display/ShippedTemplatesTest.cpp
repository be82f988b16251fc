#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "DisplayScene.h"
#include "flow/FlowComponents.h"
#include "platform/resources/Template.h"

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

}  // namespace
}  // namespace DisplayTest
