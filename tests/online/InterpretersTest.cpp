// The interpreters and the action's button, on decoded responses given to them directly.
#include <gtest/gtest.h>

#include "online/ui/ServerResponseInterpreter.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"

namespace Quillmark::Testing {
namespace {

using Network::News;
using Network::Rooms;

// The tests call an action's Callback by hand with an error text and a decoded value, so what an
// interpreter hears is set by the test and no server is needed.
class InterpretersTest : public ::testing::Test {
 protected:
  // Both components sit on one new object, which is their only link: neither is handed the other.
  // The returned pointers do not own them.
  template <class Interpreter>
  std::pair<Helper::UI::NetworkAction*, Interpreter*> Make() {
    Platform::GameObject& object = Platform::GameObject::Create("Action");
    auto& action = object.AddComponent<Helper::UI::NetworkAction>();
    return {&action, &object.AddComponent<Interpreter>()};
  }
  Platform::Application m_app;
};

TEST_F(InterpretersTest, RoomListsRaiseNoneOneOrMany) {
  auto [action, interpreter] = Make<GetRoomsInterpreter>();
  int none = 0;
  std::vector<std::string> one;
  size_t many = 0;
  interpreter->onNoRoomFound.Add([&] { ++none; });
  interpreter->onRoomFound.Add([&](const Rooms::Data& room) { one.push_back(room.id); });
  interpreter->onRoomsFound.Add([&](const std::vector<Rooms::Data>& rooms) { many = rooms.size(); });
  // An empty error text means success, and the number of rooms then picks the event: 0 raises
  // onNoRoomFound, 1 raises onRoomFound and 2 raise onRoomsFound. The last call carries an error
  // and must raise none of them, which is why the counter for no rooms stays at 1.
  action->Callback("", Rooms{});
  action->Callback("", Rooms{{{"r1", "bob", "A", "B", 0, "yourTurn", 60}}});
  action->Callback("", Rooms{{{"r1", "bob", "A", "B", 0, "", -1}, {"r2", "eve", "C", "D", 1, "theirTurn", 7200}}});
  action->Callback("HTTP/1.1 401 Unauthorized", {});
  EXPECT_EQ(none, 1);
  EXPECT_EQ(one, std::vector<std::string>{"r1"});
  EXPECT_EQ(many, 2u);
}

TEST_F(InterpretersTest, NewsRaisesTheMessageOrThatThereIsNone) {
  auto [action, interpreter] = Make<GetNewsInterpreter>();
  std::vector<std::string> messages;
  int none = 0;
  interpreter->onMessageSent.Add([&](const std::string& message) { messages.push_back(message); });
  interpreter->onNoMessageSent.Add([&] { ++none; });
  action->Callback("", News{"A new story tomorrow"});
  action->Callback("", News{});
  EXPECT_EQ(messages, std::vector<std::string>{"A new story tomorrow"});
  EXPECT_EQ(none, 1);
}

TEST_F(InterpretersTest, AnInterpreterGoneBeforeItsActionHearsNothing) {
  auto [action, interpreter] = Make<GetNewsInterpreter>();
  int heard = 0;
  interpreter->onNoMessageSent.Add([&] { ++heard; });
  // A frame passes between Destroy and the reply, so the interpreter is gone while its action
  // lives on. A handler left on the action would still raise the counter.
  Platform::Object::Destroy(interpreter);
  m_app.Step();
  action->Callback("", News{});
  EXPECT_EQ(heard, 0);
}

TEST_F(InterpretersTest, TheButtonWaitsForTheReplyWhetherItSucceedsOrFails) {
  Platform::GameObject& object = Platform::GameObject::Create("Action");
  auto& button = object.AddComponent<Platform::Button>();
  auto& action = object.AddComponent<Helper::UI::NetworkAction>();
  action.Execute();
  EXPECT_FALSE(button.interactable);
  action.Callback("", std::string());
  EXPECT_TRUE(button.interactable);
  // The second Execute puts the button back into waiting, so the failed reply has something to
  // undo.
  action.Execute();
  action.Callback("Wrong login or password", {});
  EXPECT_TRUE(button.interactable);

  Platform::GameObject& other = Platform::GameObject::Create("Untouched");
  auto& kept = other.AddComponent<Platform::Button>();
  auto& quiet = other.AddComponent<Helper::UI::NetworkAction>();
  // With affectButton off, the button on the same object stays usable while the action runs.
  quiet.affectButton = false;
  quiet.Execute();
  EXPECT_TRUE(kept.interactable);
}

}  // namespace
}  // namespace Quillmark::Testing
