// The online menus' lists: the order of friends and of received and sent requests and invitations,
// the separators between them, and the selection that the list modules follow.
#include <gtest/gtest.h>

#include "MenuEntries.h"

#include "online/menus/Activations.h"
#include "online/menus/FriendResearchInput.h"
#include "online/menus/ListItems.h"
#include "online/menus/Pullers.h"
#include "online/network/NetworkData.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/layout/RectTransform.h"
#include "platform/ui/Text.h"

namespace Quillmark::Testing {
namespace {

using Helper::UI::GameInvitation;
using Helper::UI::ListItem;
using Network::Invitations;
using Network::WaitingFriends;

// Runs without a server: the tests hand a puller's Callback a ready-made reply and read what the
// list then holds. Pool, templates and list are made anew for each test, and the list draws its
// entries from that pool. The MenuOrder tests call the ordering functions directly and need none
// of this.
class MenuListsTest : public ::testing::Test {
 protected:
  // Registers a template under each name that MakePuller is later given as its prefab, and
  // Separator for the headings. The list gets its pool last, once the templates are in it.
  void SetUp() override {
    Platform::GameObject& poolObject = Platform::GameObject::Create("Pool");
    m_pool = &poolObject.AddComponent<Platform::ObjectPool>();
    AddTemplate<Helper::UI::Friend>("Friend");
    AddTemplate<Helper::UI::FriendshipInvitation>("Request");
    AddTemplate<GameInvitation>("Invitation");
    AddTemplate<Helper::UI::Separator>("Separator");
    Platform::GameObject& listObject = Platform::GameObject::Create("List");
    listObject.AddComponent<Platform::RectTransform>();
    m_list = &listObject.AddComponent<Helper::UI::List>();
    m_list->pool = Platform::Ref<Platform::ObjectPool>(m_pool);
  }

  template <class Item>
  void AddTemplate(const std::string& name) {
    AddEntryTemplate<Item>(*m_pool, name);
  }

  // The object is switched off before the component is added, so no fetch starts by itself. Tests
  // that call Callback directly leave it off; only the test of a missing connection switches it
  // on.
  template <class Puller>
  Puller& MakePuller(const std::string& prefab) {
    Platform::GameObject& object = Platform::GameObject::Create("Puller");
    object.SetActive(false);
    auto& puller = object.AddComponent<Puller>();
    puller.m_prefab = prefab;
    puller.m_list = Platform::Ref<Helper::UI::List>(m_list);
    return puller;
  }

  // Each entry as "<kind>:<its text>".
  std::vector<std::string> Shown() const {
    std::vector<std::string> shown;
    for (const auto& item : m_list->items()) {
      // An entry without a label gives "?", so the comparison fails with a readable list instead
      // of following a null pointer.
      const auto* label = item->GetComponentInChildren<Platform::Text>(true);
      // The kind comes from the object's class and not from its text, so an entry that happened to
      // read "Sent" would still differ from the heading.
      const char* kind = dynamic_cast<Helper::UI::Separator*>(item.Get()) ? "separator" : "entry";
      shown.push_back(std::string(kind) + ":" + (label ? label->text() : "?"));
    }
    return shown;
  }

  // The id becomes the list's value on selection, while the entry shows the partner: id "b" is
  // listed as "partner-b" and selects as "b".
  static Invitations::Data Invitation(const std::string& id, bool sent) {
    return {id, "partner-" + id, 0, "Name " + id, "demo/demo", sent};
  }

  Platform::Application m_app;
  Platform::ObjectPool* m_pool = nullptr;
  Helper::UI::List* m_list = nullptr;
};

TEST(MenuOrder, FriendsGoByTheirFirstLetterWhateverItsCase) {
  struct Case {
    std::vector<std::string> given, listed;
  };
  // In the second case zoe is given before Zack but listed after it, so names sharing a first
  // letter do not simply keep their given order.
  const Case cases[] = {
      {{"bob", "Alice", "carl"}, {"Alice", "bob", "carl"}},
      {{"zoe", "Zack", "adam", "Bea"}, {"adam", "Bea", "Zack", "zoe"}},
      {{"bob"}, {"bob"}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    // The ordering works in place, so each case is copied first.
    std::vector<std::string> names = c.given;
    Helper::UI::OrderFriendNames(names);
    EXPECT_EQ(names, c.listed);
  }
}

TEST(MenuOrder, TheFriendsOfferedAreThoseWhoseNameHoldsTheTypedTextButIsNotIt) {
  struct Case {
    std::string typed;
    std::vector<std::string> offered;
  };
  const std::vector<std::string> friends = {"bob", "Bobby", "carl", "Rambo"};
  // Case is ignored both ways: "bo" is found in Bobby and at the end of Rambo, and "BO" gives the
  // same three. Typing "bob" drops bob as an exact match but keeps Bobby. Empty text is contained
  // in every name, so all four are offered, in their given order.
  const Case cases[] = {
      {"bo", {"bob", "Bobby", "Rambo"}},
      {"BO", {"bob", "Bobby", "Rambo"}},
      {"bob", {"Bobby"}},
      {"", {"bob", "Bobby", "carl", "Rambo"}},
      {"zed", {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Helper::UI::FriendResearchInput::Matching(friends, c.typed), c.offered) << c.typed;
}

TEST(MenuOrder, ReceivedEntriesComeBeforeSentOnes) {
  struct Case {
    std::vector<std::pair<char, bool>> given;
    std::string order;
    size_t received;
  };
  // Swapping b with a gives bacd, then d with a gives bdca. Received entries keep their order here
  // but sent ones do not, so a stable partition, which would give bdac, fails the first case.
  const Case cases[] = {
      // Sent flags true, false, true, false: the swaps give b, d received, then c, a sent.
      {{{'a', true}, {'b', false}, {'c', true}, {'d', false}}, "bdca", 2},
      {{{'a', true}, {'b', true}}, "ab", 0},
      {{{'a', false}, {'b', false}, {'c', true}}, "abc", 2},
      {{}, "", 0},
  };
  for (const Case& c : cases) {
    auto entries = c.given;
    // The predicate answers whether an entry is sent. The returned count of received entries is
    // also the index of the first sent one, where the second separator belongs: 2 in "bdca", 0
    // when all are sent.
    const size_t received = Helper::UI::OrderReceivedFirst(entries, [](const auto& e) { return e.second; });
    std::string order;
    for (const auto& e : entries) order += e.first;
    EXPECT_EQ(order, c.order);
    EXPECT_EQ(received, c.received);
  }
}

TEST_F(MenuListsTest, InvitationsAreListedUnderReceivedThenSent) {
  auto& puller = MakePuller<Helper::UI::GameInvitationsPuller>("Invitation");
  puller.Callback(
      "", Invitations{{Invitation("a", true), Invitation("b", false), Invitation("c", true), Invitation("d", false)}});
  EXPECT_EQ(Shown(), (std::vector<std::string>{"separator:Received", "entry:partner-b", "entry:partner-d",
                                               "separator:Sent", "entry:partner-c", "entry:partner-a"}));

  // Emptied between replies, so that what is shown next can only come from the next one.
  m_list->Clear();
  EXPECT_TRUE(m_list->items().empty());
  // With only sent invitations there is no Received heading, and a stays before c because nothing
  // had to be swapped.
  puller.Callback("", Invitations{{Invitation("a", true), Invitation("c", true)}});
  EXPECT_EQ(Shown(), (std::vector<std::string>{"separator:Sent", "entry:partner-a", "entry:partner-c"}));

  m_list->Clear();
  puller.Callback("", Invitations{});
  EXPECT_TRUE(m_list->items().empty()) << "no invitation: no separator, no entry";
}

TEST_F(MenuListsTest, FriendRequestsAndFriendsFillTheirLists) {
  auto& requests = MakePuller<Helper::UI::FriendshipInvitationsPuller>("Request");
  // The last flag marks a request as sent. The sent one is given first, so the expected order
  // shows that it was moved.
  requests.Callback("", WaitingFriends{{{"sent-to", false, true}, {"from", false, false}}});
  EXPECT_EQ(Shown(), (std::vector<std::string>{"separator:Received", "entry:from", "separator:Sent", "entry:sent-to"}));

  m_list->Clear();
  auto& friends = MakePuller<Helper::UI::FriendsPuller>("Friend");
  friends.Callback("", Network::ConfirmedFriends{{"bob", "Alice", "carl"}});
  EXPECT_EQ(Shown(), (std::vector<std::string>{"entry:Alice", "entry:bob", "entry:carl"}));
  // Entries are stacked from the top, one under the other.
  ASSERT_EQ(m_list->items().size(), 3u);
  // Positions grow upwards, so the entry nearer the top has the larger y.
  EXPECT_GT(m_list->items()[0]->GetComponent<Platform::RectTransform>()->anchoredPosition().y,
            m_list->items()[1]->GetComponent<Platform::RectTransform>()->anchoredPosition().y);
}

TEST_F(MenuListsTest, WithoutAConnectionAFetchReportsNotConnectedOneFrameLater) {
  // The connection state lives in a shared instance, so the test sets it itself before the puller
  // is switched on.
  NetworkData::instance().connected = false;
  auto& puller = MakePuller<Helper::UI::FriendsPuller>("Friend");
  std::vector<std::string> errors;
  int fetches = 0;
  // Both listeners are in place before the object is activated, because the first Step already
  // raises onFetchData.
  puller.onServerError.Add([&](const std::string& error) { errors.push_back(error); });
  puller.onFetchData.Add([&] { ++fetches; });
  puller.gameObject().SetActive(true);
  m_app.Step();
  EXPECT_EQ(fetches, 1) << "enabled, it fetches at the end of the frame";
  EXPECT_TRUE(errors.empty());
  // The error comes a frame after the fetch, which is why the list of errors is still empty
  // between the two steps.
  m_app.Step();
  EXPECT_EQ(errors, std::vector<std::string>{"Not connected"});
  // The list says so, rather than showing no friends.
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_TRUE(Shown()[0].starts_with("separator:")) << Shown()[0];
  EXPECT_NE(Shown()[0], "separator:") << "the separator carries the interface text";
}

TEST_F(MenuListsTest, ARoomEntrySaysWhereTheRoomStandsWhenTheServerSays) {
  using Helper::UI::RoomItem;
  struct Case {
    std::string state;
    // Seconds since the last move, with -1 when the server does not say. 30 and 59 both count as
    // minutes, 7205 as hours and 259200 as days.
    int32_t ago;
    std::string shown;
  };
  // Without the interface texts loaded, each text shows as its key.
  const std::vector<Case> cases = {
      {"", -1, "bob (Ada, Bea)"},  // an older server
      {"yourTurn", 30, "bob (Ada, Bea) · Room yourTurn · Played minutes ago"},
      {"theirTurn", 2 * 3600 + 5, "bob (Ada, Bea) · Room theirTurn · Played hours ago"},
      {"partnerLeft", 3 * 86400, "bob (Ada, Bea) · Room partnerLeft · Played days ago"},
      {"finished", 59, "bob (Ada, Bea) · Room finished · Played minutes ago"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RoomItem::Describe({"r1", "bob", "Ada", "Bea", 0, c.state, c.ago}), c.shown) << c.state;
}

TEST_F(MenuListsTest, SelectionReachesTheEntriesAndTheModulesOfItsKind) {
  auto& puller = MakePuller<Helper::UI::GameInvitationsPuller>("Invitation");
  puller.Callback("", Invitations{{Invitation("a", false), Invitation("b", true)}});

  // The module is given no reference to the list: being a child of the list's object is its only
  // tie to it. Its type is set before the first selection.
  Platform::GameObject& acceptButton = Platform::GameObject::Create("Accept", &m_list->gameObject());
  auto& received = acceptButton.AddComponent<Helper::UI::GameInvitationActivationListModule>();
  received.type = Helper::UI::InvitationActivationListModule::Type::Received;
  Platform::GameObject& withdrawButton = Platform::GameObject::Create("Withdraw", &m_list->gameObject());
  auto& sent = withdrawButton.AddComponent<Helper::UI::GameInvitationActivationListModule>();
  sent.type = Helper::UI::InvitationActivationListModule::Type::Sent;

  const auto& items = m_list->items();
  ASSERT_EQ(items.size(), 4u);  // Received, a, Sent, b
  m_list->Select(items[0].Get());
  EXPECT_EQ(m_list->selected(), nullptr) << "a separator cannot be selected";

  m_list->Select(items[1].Get());
  EXPECT_EQ(m_list->m_value, "a");
  EXPECT_TRUE(acceptButton.activeSelf());
  EXPECT_FALSE(withdrawButton.activeSelf());

  // Moving from a received to a sent entry must switch one button off as well as the other on.
  m_list->Select(items[3].Get());
  EXPECT_EQ(m_list->m_value, "b");
  EXPECT_FALSE(acceptButton.activeSelf());
  EXPECT_TRUE(withdrawButton.activeSelf());

  // Clearing drops the selection too, so neither button stays on for an entry that is gone.
  m_list->Clear();
  EXPECT_EQ(m_list->m_value, "");
  EXPECT_FALSE(acceptButton.activeSelf());
  EXPECT_FALSE(withdrawButton.activeSelf());
}

}  // namespace
}  // namespace Quillmark::Testing
