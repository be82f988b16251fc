// The online client's components as the menus' files author them.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "online/OnlineComponents.h"
#include "online/servers/ServerActions.h"
#include "online/ui/NetworkLoop.h"
#include "online/ui/ServerResponseInterpreter.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/resources/Template.h"
#include "platform/ui/InterfaceComponents.h"

namespace Quillmark::Testing {
namespace {

// Builds object trees from JSON through the platform's template parser and checks that the online
// components come out with the fields the document gave them. The path is register types, parse
// the document, instantiate it, then search the resulting tree. One test follows that path to the
// end; the other stops at the parse, where an unknown field has to be refused.
TEST(OnlineComponentsTest, LoopsActionsAndInterpretersAreReadFromFiles) {
  Platform::Application app;
  // Both registrations come before the parse because the document mixes a plain Button with online
  // components.
  Platform::RegisterInterfaceComponents();
  RegisterOnlineComponents();
  const auto document = nlohmann::json::parse(R"({
    "name": "Menu",
    "children": [
      {"name": "Invitation", "components": [
        {"type": "Button"},
        {"type": "CheckInvitation", "id": "inv1", "infinite": true, "launchAtStart": true, "affectButton": false},
        {"type": "CheckInvitationInterpreter"}]},
      {"name": "Server", "components": [{"type": "SwitchServer", "idx": 2}, {"type": "GetTheFatestServer"}]}
    ]})");
  const auto file = Platform::Template::Parse(document, "Menu.json", Platform::Template::Form::Template);
  Platform::GameObject& menu = file->Instantiate();
  // The search starts at Menu although the component sits on its child Invitation, so finding it
  // also shows that the children were built.
  auto* loop = menu.GetComponentInChildren<Network::CheckInvitation>();
  ASSERT_NE(loop, nullptr);
  EXPECT_EQ(loop->id, "inv1");
  EXPECT_TRUE(loop->infinite);
  EXPECT_TRUE(loop->launchAtStart);
  EXPECT_FALSE(loop->affectButton);
  EXPECT_NE(menu.GetComponentInChildren<CheckInvitationInterpreter>(), nullptr);
  auto* server = menu.GetComponentInChildren<SwitchServer>();
  ASSERT_NE(server, nullptr);
  EXPECT_EQ(server->idx(), 2);
}

// The refusal has to come from Parse itself, since nothing is instantiated here.
TEST(OnlineComponentsTest, AMisspeltFieldIsRefusedWithItsName) {
  Platform::Application app;
  RegisterOnlineComponents();
  const auto document =
      nlohmann::json::parse(R"({"name": "Loop", "components": [{"type": "CheckWaitingRoom", "infinte": true}]})");
  try {
    Platform::Template::Parse(document, "Loop.json", Platform::Template::Form::Template);
    FAIL() << "the misspelt field was accepted";
  } catch (const std::exception& fault) {
    // Finding "infinte" in the message proves the error is about this field and not some other
    // fault in the document.
    EXPECT_NE(std::string(fault.what()).find("infinte"), std::string::npos) << fault.what();
  }
}

}  // namespace
}  // namespace Quillmark::Testing
