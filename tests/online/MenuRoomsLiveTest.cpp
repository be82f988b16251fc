// The rooms, invitations and friends menus against a real server. This process plays alice through
// the menu pieces; bob is a second player who answers with plain requests of his own.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "MenuEntries.h"
#include "MenuFixture.h"
#include "engine/settings/EngineSettings.h"
#include "engine/settings/PlayerSettings.h"
#include "flow/loader/GameLoaderData.h"
#include "flow/menus/MenuItem.h"
#include "flow/popup/Popup.h"
#include "flow/texts/HardCodedMessages.h"
#include "online/menus/Activations.h"
#include "online/menus/FriendActions.h"
#include "online/menus/ListItems.h"
#include "online/menus/Pullers.h"
#include "online/menus/RoomActions.h"
#include "online/ui/ServerResponseInterpreter.h"
#include "platform/ui/Text.h"

namespace Quillmark::Testing {
namespace {

using namespace Helper::UI;

// The story that invitations, the lobby and the loader all name. The test of a missing story uses
// another one on purpose.
constexpr const char* s_story = "Demo/Night";

// Two accounts exist in each test. Alice is the one signed in, so menu actions and Call act for
// her, while requests posted with m_bob act for bob. Replies to the menu pieces arrive only while
// frames are stepped, hence the StepUntil around each expected change.
class MenuRoomsLiveTest : public MenuOnlineTest {
 protected:
  // Has the server write the log that Logged reads.
  std::vector<std::string> ServerFlags() const override { return {"--accessLog", AccessLog()}; }

  // Built from the process id and the test's name, so each call within a test gives the same path,
  // and tests running in parallel processes do not share a log.
  static std::string AccessLog() {
    return (std::filesystem::temp_directory_path() /
            ("quillmark-access-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".log"))
        .string();
  }

  void SetUp() override {
    // Done before the base SetUp, so that lines from an earlier log of the same name are not
    // counted.
    std::filesystem::remove(AccessLog());
    MenuOnlineTest::SetUp();
    // The base's own early return leaves only its SetUp, so the skip has to be checked again
    // before anything is asked of a server.
    if (IsSkipped()) return;
    Register("bob");
    // Kept before alice registers, because data() holds one token at a time and hers replaces it.
    m_bob = data().token;
    network().Disconnect();
    Register("alice");

    Platform::GameObject& poolObject = Platform::GameObject::Create("Pool");
    m_pool = &poolObject.AddComponent<Platform::ObjectPool>();
    Entry<Friend>("Friend");
    Entry<FriendshipInvitation>("Request");
    Entry<GameInvitation>("Invitation");
    Entry<Separator>("Separator");
  }
  // The error code keeps a log that was never written from throwing here.
  void TearDown() override {
    MenuOnlineTest::TearDown();
    std::error_code ignored;
    std::filesystem::remove(AccessLog(), ignored);
  }

  template <class Item>
  void Entry(const std::string& name) {
    AddEntryTemplate<Item>(*m_pool, name);
  }

  // Each call makes a separate list, but all of them draw on the one pool.
  List& MakeList() {
    Platform::GameObject& object = Platform::GameObject::Create("List");
    object.AddComponent<Platform::RectTransform>();
    auto& list = object.AddComponent<List>();
    list.pool = Platform::Ref<Platform::ObjectPool>(m_pool);
    return list;
  }

  // Fetches with a puller of that kind into `list` and waits for its answer.
  template <class Puller>
  void Pull(List& list, const std::string& prefab) {
    Platform::GameObject& object = Platform::GameObject::Create("Puller");
    object.SetActive(false);
    auto& puller = object.AddComponent<Puller>();
    // Set while the object is still off: activating it must not start a fetch of its own, since
    // the listeners are added only afterwards.
    puller.fetchOnEnable = false;
    puller.m_prefab = prefab;
    puller.m_list = RefTo(list);
    object.SetActive(true);
    int answered = 0;
    puller.onServerResponse.Add([&](const ServerResponse&) { ++answered; });
    // An error ends the wait as well, so a refused fetch does not run into the time limit. Pull
    // does not report it; the tests see it in the list's contents.
    puller.onServerError.Add([&](const std::string&) { ++answered; });
    puller.Fetch();
    EXPECT_TRUE(StepUntil([&] { return answered > 0; }));
    // The listeners refer to the local counter, so the puller must not outlive this call.
    Platform::Object::Destroy(&object);
  }

  // Gives null when no entry has the value. For friends and requests the value is the user name.
  ListItem* FindEntry(List& list, const std::string& value) {
    for (const auto& item : list.items())
      if (item && item->GetValue() == value) return item.Get();
    return nullptr;
  }

  template <class Action>
  std::string Run(Action& action) {
    return RunAction(action);
  }

  // New games start the demo night.
  static void UseLoaderStory() {
    // Stored under the record name the actions look up when they start a game; without it,
    // entering the waiting room is refused with "Invalid story file".
    auto data = std::make_shared<GameLoaderData>();
    data->file = s_story;
    EngineSettings::instance().SetRecord("Loader Data", data);
  }

  // Takes both sides: bob asks with a plain request, then alice confirms. No menu piece is
  // involved, so tests that only need the friendship do not depend on the friends menu.
  void BecomeFriends() {
    server().Post("friend/add", {{"emailOrUsername", "alice"}}, m_bob);
    ASSERT_EQ(Call("ConfirmFriendship", {"bob"}).error, "");
  }

  // Counts occurrences of the text in the whole log, not lines, so the path must be specific
  // enough not to appear inside another one. A log that cannot be opened counts as 0.
  int Logged(const std::string& path) const {
    std::ifstream file(AccessLog());
    std::stringstream text;
    text << file.rdbuf();
    const std::string log = text.str();
    int count = 0;
    for (size_t at = log.find(path); at != std::string::npos; at = log.find(path, at + 1)) ++count;
    return count;
  }

  std::string m_bob;
  Platform::ObjectPool* m_pool = nullptr;
};

TEST_F(MenuRoomsLiveTest, AFriendRequestIsReceivedConfirmedAndTheFriendListed) {
  server().Post("friend/add", {{"emailOrUsername", "alice"}}, m_bob);
  List& requests = MakeList();
  Pull<FriendshipInvitationsPuller>(requests, "Request");
  ASSERT_EQ(requests.items().size(), 2u) << "the Received separator and bob";
  // The action takes the name from the list's selection, so an entry has to be selected before it
  // runs.
  requests.Select(FindEntry(requests, "bob"));

  auto& confirm = MakeAction<ConfirmFriendship>();
  confirm.list = RefTo(requests);
  ASSERT_EQ(Run(confirm), "");

  List& friends = MakeList();
  Pull<FriendsPuller>(friends, "Friend");
  ASSERT_EQ(friends.items().size(), 1u);
  EXPECT_EQ(friends.items()[0]->GetValue(), "bob");

  friends.Select(friends.items()[0].Get());
  auto& remove = MakeAction<RemoveFriend>();
  remove.friendList = RefTo(friends);
  ASSERT_EQ(Run(remove), "");
  // Pulled into the same list without clearing it: the entry of the removed friend must go by the
  // fetch itself.
  Pull<FriendsPuller>(friends, "Friend");
  EXPECT_TRUE(friends.items().empty());
}

TEST_F(MenuRoomsLiveTest, AFriendIsAskedAndSearchedByName) {
  auto& add = MakeAction<AddFriend>();
  add.friendToAdd = RefTo(Field("bob"));
  ASSERT_EQ(Run(add), "");
  EXPECT_TRUE(Popup::instance().isShown());
  // The first request is still unanswered, so the server refuses a second one, and its text comes
  // back through RunAction.
  EXPECT_EQ(Run(add), "Friend request already sent");

  auto& search = MakeAction<SearchFriend>();
  auto& typed = Field("bob");
  search.inputField = RefTo(typed);
  int found = 0, notFound = 0;
  search.onFound.Add([&] { ++found; });
  search.onNotFound.Add([&] { ++notFound; });
  ASSERT_EQ(Run(search), "");
  typed.SetText("nobody-here");
  // An unknown name is not an error: the request succeeds, and only onNotFound tells it from a
  // hit. The field is read at each run, so changing its text is enough to search again.
  ASSERT_EQ(Run(search), "");
  EXPECT_EQ(found, 1);
  EXPECT_EQ(notFound, 1);
}

TEST_F(MenuRoomsLiveTest, AnInvitationSentIsWaitedOnUntilTheFriendAccepts) {
  BecomeFriends();
  List& friends = MakeList();
  Pull<FriendsPuller>(friends, "Friend");
  friends.Select(FindEntry(friends, "bob"));

  Platform::GameObject& loopObject = Platform::GameObject::Create("Invitation Loop");
  // Loop and interpreter share an object, and nothing else connects them here.
  auto& loop = loopObject.AddComponent<Network::CheckInvitation>();
  auto& interpreter = loopObject.AddComponent<CheckInvitationInterpreter>();
  int accepted = 0;
  interpreter.onInvitationAccepted.Add([&] { ++accepted; });

  Platform::GameObject& playerObject = Platform::GameObject::Create("Player");
  auto& player = playerObject.AddComponent<MenuItem>();
  player.SetValue("1");
  auto& invite = MakeAction<StartFriend>();
  invite.m_friend = RefTo(friends);
  invite.m_name = RefTo(Field("Martin"));
  invite.m_player = RefTo(player);
  invite.invitationLoop = RefTo(loop);
  // The invitation carries the story from the loader's record, so this must come before the action
  // runs.
  UseLoaderStory();
  std::string id;
  // Bob needs this id to accept, and the event is where the menu learns it.
  invite.onInvitationSent.Add([&](const std::string& sent) { id = sent; });
  ASSERT_EQ(Run(invite), "");
  ASSERT_FALSE(id.empty());
  // A successful invitation starts the loop by itself; the test never does.
  EXPECT_TRUE(loop.isLooping());

  const std::string reply = server().Post("invitation/accept", {{"id", id}, {"avatarName", "Benedict"}}, m_bob);
  ASSERT_NE(reply.find("room"), std::string::npos) << reply;
  // The loop keeps asking while frames pass, and the interpreter raises the event once bob's
  // answer is seen.
  EXPECT_TRUE(StepUntil([&] { return accepted > 0; }));
  EXPECT_FALSE(data().room.empty());
  // Alice's room must be the one named in bob's reply, which shows that both ended up in the same
  // game.
  EXPECT_NE(reply.find(data().room), std::string::npos);
}

TEST_F(MenuRoomsLiveTest, AReceivedInvitationIsListedShownAndAccepted) {
  BecomeFriends();
  server().Post(
      "invitation/send",
      {{"recipientUsername", "alice"}, {"avatarName", "Benedict"}, {"avatarNumber", "0"}, {"gameFile", s_story}},
      m_bob);
  List& invitations = MakeList();
  Pull<GameInvitationsPuller>(invitations, "Invitation");
  // The Received separator and the invitation, so the entry to select is at index 1.
  ASSERT_EQ(invitations.items().size(), 2u);

  Platform::GameObject& panelObject = Platform::GameObject::Create("Accepted Panel", &invitations.gameObject());
  Platform::GameObject& nameObject = Platform::GameObject::Create("Partner Name");
  auto& partnerName = nameObject.AddComponent<Platform::Text>();
  Platform::GameObject& userObject = Platform::GameObject::Create("User");
  auto& user = userObject.AddComponent<Platform::Text>();
  // The panel puts the sender's name in place of "Username" and keeps the rest, giving "with bob",
  // so the text must be set before an entry is selected.
  user.SetText("with Username");
  auto& accept = MakeAction<AcceptInvitation>();
  accept.officerName = RefTo(Field("Martin"));
  // Switched off while its references are set, so that it wakes with all of them in place.
  panelObject.SetActive(false);
  auto& panel = panelObject.AddComponent<GameInvitationAcceptedPanel>();
  panel.partnerName = RefTo(partnerName);
  panel.username = RefTo(user);
  panel.action = RefTo(accept);
  panelObject.SetActive(true);

  // Selecting is enough to fill both texts and hand the invitation's id to the accept action,
  // which the run below depends on.
  invitations.Select(invitations.items()[1].Get());
  EXPECT_EQ(partnerName.text(), "Benedict");
  EXPECT_EQ(user.text(), "with bob");
  EXPECT_FALSE(accept.id.empty());
  EXPECT_FALSE(Popup::instance().isShown()) << "the story is installed";

  ASSERT_EQ(Run(accept), "");
  EXPECT_FALSE(data().room.empty());
}

TEST_F(MenuRoomsLiveTest, AnInvitationToAStoryThisGameLacksCannotBeAccepted) {
  BecomeFriends();
  server().Post("invitation/send",
                {{"recipientUsername", "alice"},
                 {"avatarName", "Benedict"},
                 {"avatarNumber", "0"},
                 {"gameFile", "Sequel/Chapter"}},
                m_bob);
  List& invitations = MakeList();
  Pull<GameInvitationsPuller>(invitations, "Invitation");
  ASSERT_EQ(invitations.items().size(), 2u);
  auto& accept = MakeAction<AcceptInvitation>();
  Platform::GameObject& panelObject = Platform::GameObject::Create("Accepted Panel", &invitations.gameObject());
  panelObject.SetActive(false);
  // Partner name and user name stay unset here; only the action is needed to see that accepting is
  // blocked.
  auto& panel = panelObject.AddComponent<GameInvitationAcceptedPanel>();
  panel.action = RefTo(accept);
  panelObject.SetActive(true);

  invitations.Select(invitations.items()[1].Get());
  EXPECT_TRUE(Popup::instance().isShown());
  EXPECT_EQ(Popup::instance().message(), HardCodedMessages::GetMessage("Story not installed"));
  // Blocked twice: the button cannot be pressed, and the action has no id to send.
  EXPECT_FALSE(accept.GetComponent<Platform::Button>()->interactable);
  EXPECT_TRUE(accept.id.empty());
}

TEST_F(MenuRoomsLiveTest, PendingInvitationsAreAskedOnceAndFriendRequestsOnlyWithoutThem) {
  // Each call makes a new badge, hidden at first, and a new activation. Switching the activation
  // on is what asks the server, so its targets are set before that.
  auto activate = [&] {
    Platform::GameObject& target = Platform::GameObject::Create("Badge");
    target.SetActive(false);
    Platform::GameObject& object = Platform::GameObject::Create("Activation");
    object.SetActive(false);
    auto& activation = object.AddComponent<HasRequestsOrInvitationsActivation>();
    activation.targets = {Platform::Ref<Platform::GameObject>(&target)};
    object.SetActive(true);
    return &target;
  };

  // No invitation, one friend request: two questions, the badge shows the friend request.
  server().Post("friend/add", {{"emailOrUsername", "alice"}}, m_bob);
  Platform::GameObject* badge = activate();
  // The friends question follows only once the invitations question has come back empty, so both
  // counts stand at 1.
  EXPECT_TRUE(StepUntil([&] { return Logged("friends/pending/check") == 1; }));
  EXPECT_TRUE(StepUntil([&] { return badge->activeSelf(); }));
  EXPECT_EQ(Logged("invitations/pending/check"), 1);

  // A pending invitation: one question only.
  ASSERT_EQ(Call("ConfirmFriendship", {"bob"}).error, "");
  server().Post(
      "invitation/send",
      {{"recipientUsername", "alice"}, {"avatarName", "Benedict"}, {"avatarNumber", "0"}, {"gameFile", s_story}},
      m_bob);
  // The invitations count goes from 1 to 2, and the friends count has to stay at 1 because the
  // answer already lights the badge.
  Platform::GameObject* second = activate();
  EXPECT_TRUE(StepUntil([&] { return Logged("invitations/pending/check") == 2; }));
  EXPECT_TRUE(StepUntil([&] { return second->activeSelf(); }));
  // The absence of a question can only be checked after giving it time: 30 frames and a full round
  // trip would bring a late one into the log.
  m_app.Step(30);
  Call("CheckStatus");
  EXPECT_EQ(Logged("friends/pending/check"), 1);
}

TEST_F(MenuRoomsLiveTest, LeavingWithNoRoomSelectedSendsNothing) {
  data().room.clear();
  auto& close = MakeAction<CloseSelectedRoom>();
  std::vector<std::string> errors;
  close.onError.Add([&](const std::string& error) { errors.push_back(error); });
  // The error arrives within Execute, so no frame is stepped before the checks.
  close.Execute();
  EXPECT_EQ(errors, std::vector<std::string>{"No room currently selected"});
  EXPECT_EQ(network().requestsInFlight(), 0u);
  EXPECT_TRUE(close.GetComponent<Platform::Button>()->interactable);
}

TEST_F(MenuRoomsLiveTest, LeavingARoomAsksFirstAndNoLeavesItAsItWas) {
  BecomeFriends();
  const std::string sent = server().Post(
      "invitation/send",
      {{"recipientUsername", "alice"}, {"avatarName", "Benedict"}, {"avatarNumber", "0"}, {"gameFile", s_story}},
      m_bob);
  const size_t at = sent.find("\"id\":\"");
  ASSERT_NE(at, std::string::npos) << sent;
  // The raw reply is cut by hand: the searched text is 6 characters long, so the id starts at at +
  // 6 and its 32 characters are taken.
  const std::string id = sent.substr(at + 6, 32);
  ASSERT_EQ(Call("AcceptInvitation", {id, "Martin"}).error, "");
  const std::string room = data().room;
  ASSERT_FALSE(room.empty());
  // Whether the room is among alice's.
  const auto rooms = [&] {
    const Outcome listed = Call("GetRooms");
    const auto* list = listed.response.Get<Network::Rooms>();
    return list && std::any_of(list->rooms.begin(), list->rooms.end(),
                               [&](const Network::Rooms::Data& r) { return r.id == room; });
  };

  auto& close = MakeAction<CloseSelectedRoom>();
  int answered = 0;
  close.onResponse.Add([&](const ServerResponse&) { ++answered; });
  close.Execute();
  ASSERT_TRUE(Popup::instance().isShown());
  EXPECT_EQ(Popup::instance().type(), Popup::Type::ValidationBox);
  Popup::instance().Cancel();
  EXPECT_EQ(network().requestsInFlight(), 0u) << "no: nothing is sent";
  EXPECT_TRUE(close.GetComponent<Platform::Button>()->interactable);
  EXPECT_TRUE(rooms());

  // The same action again: having said no must not keep it from asking a second time.
  close.Execute();
  Popup::instance().Validate();
  // The count covers both runs, so exactly 1 also shows that the declined one brought no reply.
  ASSERT_TRUE(StepUntil([&] { return answered == 1; }));
  EXPECT_FALSE(rooms());
}

TEST_F(MenuRoomsLiveTest, AFinishedGameIsListedSoAndRemovedWithoutAQuestion) {
  BecomeFriends();
  const std::string sent = server().Post(
      "invitation/send",
      {{"recipientUsername", "alice"}, {"avatarName", "Benedict"}, {"avatarNumber", "0"}, {"gameFile", s_story}},
      m_bob);
  const size_t at = sent.find("\"id\":\"");
  ASSERT_NE(at, std::string::npos) << sent;
  ASSERT_EQ(Call("AcceptInvitation", {sent.substr(at + 6, 32), "Martin"}).error, "");
  const std::string room = data().room;
  ASSERT_EQ(Call("FinishRoom", {room}).error, "");
  // A failed request gives an empty list too, which is why the size is asserted to be 1 before the
  // room is removed.
  const auto listed = [&] {
    const Outcome outcome = Call("GetRooms");
    const auto* list = outcome.response.Get<Network::Rooms>();
    return list ? list->rooms : std::vector<Network::Rooms::Data>{};
  };
  const auto rooms = listed();
  ASSERT_EQ(rooms.size(), 1u);
  EXPECT_EQ(rooms[0].state, "finished");
  // The entry of "Your games", as the rooms puller shows it.
  auto& entry = Platform::GameObject::Create("Room Entry").AddComponent<RoomItem>();
  entry.data = rooms[0];

  auto& close = MakeAction<CloseSelectedRoom>();
  int answered = 0;
  close.onResponse.Add([&](const ServerResponse&) { ++answered; });
  close.Execute();
  // No question is open, so the reply awaited next comes without any Validate, unlike when leaving
  // a game in progress.
  EXPECT_FALSE(Popup::instance().isShown());
  ASSERT_TRUE(StepUntil([&] { return answered == 1; }));
  EXPECT_TRUE(listed().empty());
}

TEST_F(MenuRoomsLiveTest, TheWaitingRoomPairsTwoPlayersAndAnErrorStartsNoWait) {
  Platform::GameObject& loopObject = Platform::GameObject::Create("Waiting Loop");
  auto& loop = loopObject.AddComponent<Network::CheckWaitingRoom>();
  auto& interpreter = loopObject.AddComponent<CheckWaitingRoomInterpreter>();
  int partnerFound = 0;
  interpreter.onPartnerFound.Add([&] { ++partnerFound; });

  auto& enter = MakeAction<EnterWaitingRoom>();
  enter.playerName = RefTo(Field("Benedict"));
  // The action is given the loop and starts it once the server has let alice in.
  enter.waitingRoom = RefTo(loop);
  std::vector<std::string> entered;
  enter.onWaitingRoomEntered.Add([&](const std::string& id) { entered.push_back(id); });

  // No story to play: the server refuses, and no waiting begins.
  ASSERT_EQ(Run(enter), "Invalid story file");
  EXPECT_TRUE(entered.empty());
  EXPECT_FALSE(loop.isLooping());

  UseLoaderStory();
  ASSERT_EQ(Run(enter), "");
  // Waited for separately, as the reply to the action need not be the moment the event is raised.
  EXPECT_TRUE(StepUntil([&] { return !entered.empty(); }));
  ASSERT_FALSE(entered[0].empty());
  EXPECT_TRUE(loop.isLooping());

  const std::string found =
      server().Post("lobby/find", {{"avatarName", "Martin"}, {"avatarNumber", "1"}, {"gameFile", s_story}}, m_bob);
  ASSERT_NE(found.find("true"), std::string::npos) << found;
  EXPECT_TRUE(StepUntil([&] { return partnerFound > 0; }));
  // Compared only after the partner is found, when alice's side has its room as well.
  EXPECT_NE(found.find(data().room), std::string::npos);
}

TEST_F(MenuRoomsLiveTest, ContinuingARoomOfflineAsksBeforeReplacingTheOfflineGame) {
  const std::string room = "0123abcd";
  data().room = room;
  // Writes into the folder the fixture set as the persistent path. The stream is a temporary, so
  // the file is closed before the action looks at it.
  auto write = [&](const std::string& file, const std::string& text) { std::ofstream(m_folder / file) << text; };
  auto read = [&](const std::string& file) {
    std::ifstream in(m_folder / file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  };
  write(room + ".save", "the room's game");
  write("offline.save", "the offline game");
  auto& action = MakeAction<ContinueOffline>();

  // Both saves exist, so continuing would overwrite the offline game; that is what the question is
  // about.
  action.Execute();
  ASSERT_TRUE(Popup::instance().isShown());
  EXPECT_EQ(Popup::instance().type(), Popup::Type::ValidationBox);
  Popup::instance().Cancel();
  EXPECT_EQ(read("offline.save"), "the offline game") << "declined: nothing changes";
  EXPECT_TRUE(std::filesystem::exists(m_folder / (room + ".save")));

  action.Execute();
  Popup::instance().Validate();
  // The room's save is moved and not copied: its text is now in offline.save and its own file is
  // gone.
  EXPECT_EQ(read("offline.save"), "the room's game");
  EXPECT_FALSE(std::filesystem::exists(m_folder / (room + ".save")));
  const Nrbf::Value online = PlayerSettings::instance().Get("Online");
  // Get gives a pointer that is null when the value is not a bool, so it is asserted before being
  // read.
  ASSERT_NE(online.Get<bool>(), nullptr);
  EXPECT_FALSE(*online.Get<bool>());

  // A room without a save changes nothing and says why.
  data().room = "fedc9876";
  // With no offline game left there is nothing to replace, so the popup can only be about the
  // missing save.
  std::filesystem::remove(m_folder / "offline.save");
  action.Execute();
  EXPECT_TRUE(Popup::instance().isShown());
  EXPECT_NE(Popup::instance().message().find("has no save"), std::string::npos) << Popup::instance().message();
}

TEST_F(MenuRoomsLiveTest, TheNewsPanelShowsTheServersNewsAndHidesWithoutAny) {
  // Everything is put together while the object is off, since switching it on starts the request.
  // The text sits on a child box, so the panel can hide that without switching itself off.
  auto makePanel = [&] {
    Platform::GameObject& object = Platform::GameObject::Create("News");
    object.SetActive(false);
    Platform::GameObject& box = Platform::GameObject::Create("Box", &object);
    auto& message = box.AddComponent<Platform::Text>();
    auto& news = object.AddComponent<GetNews>();
    // This object has no button for the action to switch.
    news.affectButton = false;
    object.AddComponent<GetNewsInterpreter>();
    auto& panel = object.AddComponent<NewsPanel>();
    panel.text = RefTo(message);
    panel.panel = Platform::Ref<Platform::GameObject>(&box);
    object.SetActive(true);
    return std::pair{&box, &message};
  };
  auto [none, noneText] = makePanel();
  m_app.Step(2);
  // A hidden box proves something only once the reply is in, so the test first waits until no
  // request is open.
  StepUntil([&] { return network().requestsInFlight() == 0; });
  EXPECT_FALSE(none->activeSelf()) << "no news: nothing shown";

  LiveServer withNews({"--news", R"({"en": "A new story arrives on Friday."})"});
  // Points the client at the second server before the new panel is made, because a panel asks as
  // soon as it is switched on. That server is a local and runs until the test ends.
  network().SetServers({{"news", withNews.url(), ""}});
  auto [box, message] = makePanel();
  EXPECT_TRUE(StepUntil([&] { return box->activeSelf(); }));
  EXPECT_EQ(message->text(), "A new story arrives on Friday.");
}

}  // namespace
}  // namespace Quillmark::Testing
