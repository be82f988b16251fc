#include <gtest/gtest.h>

#include <filesystem>

#include "DisplayScene.h"
#include "platform/resources/Template.h"

namespace DisplayTest {
namespace {

const std::filesystem::path s_templates = std::filesystem::path(__FILE__).parent_path() / "../../content/templates";

// Every display template that ships reads without an error (field names, values and references).
TEST(ShippedTemplatesTest, EveryDisplayTemplateReads) {
  Platform::RegisterInterfaceComponents();
  RegisterDisplayComponents();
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
  RegisterDisplayComponents();
  Platform::Resources::SetRoot(s_templates.parent_path());
  auto conversation = Platform::Template::Read((s_templates / "Display/Conversation.json").string(),
                                               Platform::Template::Form::Template);
  GameObject& root = conversation->Instantiate();
  auto* creator = root.GetComponentInChildren<MessagesCreator>(true);
  ASSERT_NE(creator, nullptr);
  for (const char* skin : {"Narrator", "Cop", "Recruit", "Informant", "Lantern", "Radio", "Subtitle"})
    EXPECT_TRUE(creator->Exists(skin)) << skin;
  EXPECT_NE(creator->LoadPictureSkin("Photo"), nullptr);
  EXPECT_NE(root.GetComponentInChildren<MobileUIManager>(true), nullptr);
}

}  // namespace
}  // namespace DisplayTest
