// The account menus against a real server: sign-in keeps the sign-in, sign-out removes it, the
// stored sign-in at start (with and without network, refused), the header's checks, the user name
// shown, the guard of connected actions, and the checks of new names while typing.
#include <gtest/gtest.h>

#include "MenuFixture.h"
#include "online/account/Account.h"
#include "online/menus/AccountActions.h"
#include "online/menus/FriendActions.h"
#include "online/network/NetworkData.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "toolkit/validation/InputValidation.h"

namespace Quillmark::Testing {
namespace {

using namespace Helper::UI;

// The helpers drive the components the menus use, while stored() looks at the disk. Tests can so
// compare what the session holds in data() with what the next start would find.
class MenuAccountLiveTest : public MenuOnlineTest {
 protected:
  // Signs in through the menu action; the error text.
  std::string SignInThroughTheMenu(const std::string& login, const std::string& password) {
    // An empty result means the sign-in succeeded; otherwise it is the text the player would see.
    auto& action = MakeAction<Authenticate>();
    action.login = RefTo(Field(login));
    action.password = RefTo(Field(password));
    return RunAction(action);
  }

  // Runs AutoLogin at start; "response" or "error".
  std::string AutoLoginOutcome() {
    // The handlers are attached before any frame is stepped here, so an outcome raised during
    // those frames is heard. If neither event comes, the expectation fails and the result is
    // empty.
    Platform::GameObject& object = Platform::GameObject::Create("Auto Login");
    auto& login = object.AddComponent<AutoLogin>();
    std::string outcome;
    login.onResponse.Add([&] { outcome = "response"; });
    login.onError.Add([&] { outcome = "error"; });
    EXPECT_TRUE(StepUntil([&] { return !outcome.empty(); }));
    return outcome;
  }

  // A new object on the same folder for each call, so the answer comes from the files and not from
  // anything the client under test remembers.
  Credentials stored() const { return Credentials(m_folder); }
};

TEST_F(MenuAccountLiveTest, SignInKeepsTheSignInAndSignOutRemovesItWholly) {
  Register("alice");
  // Register leaves the client connected, so the session is dropped to make the menu sign-in start
  // from nothing.
  network().Disconnect();
  ASSERT_EQ(SignInThroughTheMenu("alice", "password1"), "");
  EXPECT_TRUE(data().connected);
  EXPECT_TRUE(stored().Exists());
  EXPECT_EQ(stored().LoadUserName(), "alice");
  EXPECT_EQ(stored().LoadRefresh(), data().refresh);
  // Signing out empties data(), so the token is copied first for the check against the server
  // below.
  const std::string token = data().token;

  MakeAction<Logout>().Execute();
  // Execute returns before the sign-out is done; the credentials file going away is the sign to
  // wait for.
  ASSERT_TRUE(StepUntil([&] { return !std::filesystem::exists(stored().credentialsPath()); }));
  EXPECT_FALSE(data().connected);
  EXPECT_TRUE(data().token.empty());
  EXPECT_TRUE(data().refresh.empty());
  for (const auto& path : {stored().userNamePath(), stored().keyPath(), stored().refreshPath()})
    EXPECT_FALSE(std::filesystem::exists(path)) << path;
  // The server no longer takes the token either: a copy of the folder signs nobody in.
  data().token = token;
  // Only the server can give this answer, so it shows that the token was ended there and not
  // merely forgotten by the client.
  EXPECT_EQ(Call("GetInfo").error, "HTTP/1.1 401 Unauthorized");
  network().Disconnect();
  // The next start signs nobody in.
  EXPECT_EQ(AutoLoginOutcome(), "error");
  EXPECT_FALSE(data().connected);
}

TEST_F(MenuAccountLiveTest, ARefusedSignInIsAnErrorAndStoresNothing) {
  Register("alice");
  network().Disconnect();
  EXPECT_EQ(SignInThroughTheMenu("alice", "wrong-password"), "Wrong login or password");
  EXPECT_FALSE(data().connected);
  // The refused attempt must leave nothing behind that the next start would try again.
  EXPECT_FALSE(stored().Exists());
}

TEST_F(MenuAccountLiveTest, WithoutNetworkTheStoredSignInLetsThePlayerInAndTheHeaderConnectsLater) {
  Register("alice");
  stored().SaveToken(data().token);
  network().Disconnect();
  // The real list is kept so that the server can come back later in the test. Until then the
  // client is given a loopback port nobody listens on.
  const auto servers = network().servers();
  network().SetServers({{"down", "http://127.0.0.1:" + std::to_string(LiveServer::FreePort()) + "/", ""}});

  // The response event here means that the player may go on, not that there is a connection, as
  // the next check shows.
  EXPECT_EQ(AutoLoginOutcome(), "response") << "a network failure counts as success";
  EXPECT_FALSE(data().connected);

  Platform::GameObject& object = Platform::GameObject::Create("Header");
  Platform::GameObject& indicator = Platform::GameObject::Create("Indicator", &object);
  indicator.AddComponent<Platform::RectTransform>();
  auto& image = indicator.AddComponent<Platform::Image>();
  // The object is inactive while the header is set up, so the header does not begin its work
  // before it has the image to colour.
  object.SetActive(false);
  auto& header = object.AddComponent<Header>();
  header.connected = Platform::Ref<Platform::Graphic>(&image);
  object.SetActive(true);
  EXPECT_TRUE(header.checking());
  // 360 frames pass with only the dead address to try, and the header has to go on showing the
  // offline colour.
  m_app.Step(60 * 6);
  EXPECT_FALSE(data().connected);
  EXPECT_EQ(image.color, header.offlineColor);

  network().SetServers(servers);
  // Nothing but the header asks for a connection here, so its own repeated check is what finds the
  // server again. The extra frame after it lets the colour follow.
  EXPECT_TRUE(StepUntil([&] { return data().connected; }));
  m_app.Step();
  EXPECT_EQ(image.color, header.onlineColor);
  EXPECT_FALSE(header.checking());
}

TEST_F(MenuAccountLiveTest, SigningOutWithoutTheServerStillSignsOutHereAndSaysSo) {
  Register("alice");
  // Stores the session made by Register, so that the sign-out has files to remove.
  Account::KeepSignIn();
  const std::string token = data().token;
  const auto servers = network().servers();
  network().SetServers({{"down", "http://127.0.0.1:" + std::to_string(LiveServer::FreePort()) + "/", ""}});
  // The optional tells "not called yet" from a call with two empty texts. The first text is about
  // signing out on this device, the second about telling the server, so one can fail without the
  // other.
  std::optional<std::pair<std::string, std::string>> ended;
  Account::SignOut(Account::Scope::ThisDevice, [&](const std::string& error, const std::string& serverError) {
    ended = {error, serverError};
  });
  ASSERT_TRUE(StepUntil([&] { return ended.has_value(); }));
  EXPECT_EQ(ended->first, "");
  EXPECT_NE(ended->second.find("Cannot reach the server"), std::string::npos) << ended->second;
  EXPECT_FALSE(stored().Exists());
  EXPECT_FALSE(data().connected);
  // The server was not told: the token still works there, as the message says.
  network().SetServers(servers);
  data().token = token;
  // An empty error shows that the server still accepts the token.
  EXPECT_EQ(Call("GetInfo").error, "");
}

TEST_F(MenuAccountLiveTest, ASignInStoredBeforeRefreshCredentialsStillSignsIn) {
  Register("alice");
  // What an older game stored: the sealed token alone.
  stored().SaveToken(data().token);
  ASSERT_FALSE(std::filesystem::exists(stored().refreshPath()));
  network().Disconnect();
  // An empty text is the success value, so the wait has to test whether the callback ran and not
  // whether the text is empty.
  std::optional<std::string> restored;
  Account::Restore([&](const std::string& error) { restored = error; });
  ASSERT_TRUE(StepUntil([&] { return restored.has_value(); }));
  EXPECT_EQ(*restored, "");
  EXPECT_TRUE(data().connected);
  // A missing refresh credential must not stop the restore; it just stays empty in the session.
  EXPECT_TRUE(data().refresh.empty());
}

TEST_F(MenuAccountLiveTest, AStoredTokenTheServerRefusesIsRemoved) {
  // The server never issued this token. A refusal by the server deletes the stored sign-in and
  // ends in "error", whereas an unreachable server ends in "response".
  stored().SaveToken("0123456789abcdef0123456789abcdef");
  EXPECT_EQ(AutoLoginOutcome(), "error");
  EXPECT_FALSE(stored().Exists());
}

// With nothing stored there is no sign-in to retry, so the header does not start checking.
TEST_F(MenuAccountLiveTest, TheHeaderIsOffWithoutAStoredSignIn) {
  Platform::GameObject& object = Platform::GameObject::Create("Header");
  auto& header = object.AddComponent<Header>();
  EXPECT_FALSE(header.checking());
}

// Two kinds of connected action are compared. VerifyConnection reports the missing connection
// through onError at once, while AddFriend raises neither event and only disables its button.
TEST_F(MenuAccountLiveTest, AConnectedActionWithoutConnectionSendsNothingAndComesBackWithTheConnection) {
  auto& verify = MakeAction<VerifyConnection>();
  int responses = 0;
  std::vector<std::string> errors;
  verify.onResponse.Add([&](const ServerResponse&) { ++responses; });
  verify.onError.Add([&](const std::string& error) { errors.push_back(error); });
  verify.Execute();
  EXPECT_EQ(responses, 0);
  EXPECT_EQ(errors.size(), 1u);

  auto& add = MakeAction<AddFriend>();
  add.friendToAdd = RefTo(Field("bob"));
  auto* button = add.GetComponent<Platform::Button>();
  int raised = 0;
  add.onResponse.Add([&](const ServerResponse&) { ++raised; });
  add.onError.Add([&](const std::string&) { ++raised; });
  add.Execute();
  // Ten frames give a wrongly sent request or a late event time to show before the checks below.
  m_app.Step(10);
  EXPECT_EQ(network().requestsInFlight(), 0u);
  EXPECT_EQ(raised, 0);
  EXPECT_FALSE(button->interactable);

  // Registering connects the client, and the button has to come back within two frames without
  // another Execute.
  Register("alice");
  m_app.Step(2);
  EXPECT_TRUE(button->interactable) << "the player can try again once connected";
}

TEST_F(MenuAccountLiveTest, TheUserNameShownIsTheStoredOneOrOffline) {
  Platform::GameObject& offline = Platform::GameObject::Create("Name");
  auto& offlineLabel = offline.AddComponent<Platform::Text>();
  offline.AddComponent<SetUsername>();
  // The offline text needs no reply from a server, so one frame is enough.
  m_app.Step();
  EXPECT_EQ(offlineLabel.text(), "Offline");

  Register("carol");
  Platform::GameObject& online = Platform::GameObject::Create("Name");
  auto& onlineLabel = online.AddComponent<Platform::Text>();
  online.AddComponent<SetUsername>();
  // The name may take several frames to appear, hence the wait instead of a single step. It has to
  // reach the disk as well as the label.
  EXPECT_TRUE(StepUntil([&] { return onlineLabel.text() == "carol"; }));
  EXPECT_EQ(stored().LoadUserName(), "carol");
}

TEST_F(MenuAccountLiveTest, ATakenUserNameTurnsTheFieldInvalidUnlessThePlayerHasTypedOnSince) {
  Register("bobby");
  network().Disconnect();
  auto& field = Field("");
  Platform::GameObject& object = Platform::GameObject::Create("Username");
  // The field is made a child of the object before the validation is added there; nothing else
  // connects the two.
  field.gameObject().SetParent(&object);
  auto& validation = object.AddComponent<UsernameValidation>();
  // The pattern accepts 3 to 24 characters, so "bobby" with its 5 passes locally and the server is
  // the one to object.
  validation.pattern = "[A-Za-z0-9_.-]{3,24}";
  int taken = 0;
  validation.onNetworkError.Add([&] { ++taken; });
  m_app.Step();

  field.SetText("bobby");
  // Leaving the field starts the question to the server. No frame has run yet, so the field cannot
  // be marked invalid at this point.
  validation.OnLostFocus("bobby");
  EXPECT_FALSE(validation.error()) << "until the server answers";
  EXPECT_TRUE(StepUntil([&] { return taken > 0; }));
  EXPECT_TRUE(validation.error());

  // A reply about "bobby" that arrives once the field says "bobby2" changes nothing.
  field.SetText("bobby");
  validation.OnLostFocus("bobby");
  field.SetText("bobby2");
  // The text changes before another frame runs, so the answer about "bobby" is sure to be late.
  validation.OnValueChanged("bobby2");
  const int before = taken;
  // The frames and the wait for an empty request queue let the late reply be handled first;
  // without them the checks below would pass simply because nothing had arrived.
  m_app.Step(30);
  StepUntil([&] { return network().requestsInFlight() == 0; });
  EXPECT_EQ(taken, before);
  EXPECT_FALSE(validation.error());
}

TEST_F(MenuAccountLiveTest, TheEmailAndPasswordChangeAndADeletedAccountSignsOut) {
  Register("erin", "first-password");
  stored().SaveToken(data().token);

  auto& email = MakeAction<ChangeEmail>();
  email.newEmail = RefTo(Field("erin@new.example.org"));
  ASSERT_EQ(RunAction(email), "");
  auto& password = MakeAction<ChangePassword>();
  password.password = RefTo(Field("wrong-password"));
  password.newPassword = RefTo(Field("second-password"));
  // A refused change must leave the old password in force, which the retry with "first-password"
  // then relies on.
  EXPECT_EQ(RunAction(password), "Wrong password");
  password.password = RefTo(Field("first-password"));
  ASSERT_EQ(RunAction(password), "");

  network().Disconnect();
  // Signing in with the new address and the new password proves that both changes reached the
  // server.
  EXPECT_EQ(SignInThroughTheMenu("erin@new.example.org", "second-password"), "");

  auto& remove = MakeAction<DeleteAccount>();
  ASSERT_EQ(RunAction(remove), "");
  EXPECT_FALSE(data().connected);
  EXPECT_FALSE(stored().Exists()) << "a deleted account leaves no stored sign-in";
  // A deleted account gets the same text as a wrong password, though the password given was the
  // right one.
  EXPECT_EQ(SignInThroughTheMenu("erin", "second-password"), "Wrong login or password");
}

// The device key the server gives at sign-in is kept sealed with the credentials, restored with
// them at the next start and sent with the next sign-in, which strangers' failed guesses of the
// password then cannot block.
class DeviceKeyLiveTest : public MenuAccountLiveTest {
 protected:
  // Allows 10 sign-ins per account in 60 seconds, so that a handful of guesses is enough to reach
  // the limit.
  std::vector<std::string> ServerFlags() const override {
    return {"--signInPerAccount", R"({"count": 10, "windowSeconds": 60})"};
  }
};

TEST_F(DeviceKeyLiveTest, StrangersGuessingThePasswordDoNotLockOutADeviceThatSignedInBefore) {
  Register("alice");
  network().Disconnect();
  ASSERT_EQ(SignInThroughTheMenu("alice", "password1"), "");
  const std::string key = data().deviceKey;
  ASSERT_EQ(key.size(), 64u);
  EXPECT_EQ(stored().LoadDeviceKey(), key);
  EXPECT_EQ(stored().LoadToken(), data().token);

  // The next start knows only what was stored.
  network().Disconnect();
  // Disconnect leaves the device key in memory, so it is cleared by hand. When it is back after
  // the automatic sign-in, it can only have come from the disk.
  data().deviceKey.clear();
  EXPECT_EQ(AutoLoginOutcome(), "response");
  EXPECT_EQ(data().deviceKey, key);

  // 12 wrong guesses go past the 10 allowed. Post sends them without a device key, so to the
  // server they come from a stranger.
  for (int i = 0; i < 12; ++i) server().Post("auth/signin", {{"login", "alice"}, {"password", "a-guess"}}, "");
  // A run that has not read the stored sign-in (a command of its own) still sends the stored key.
  network().Disconnect();
  data().deviceKey.clear();
  // The session holds no key at this point, so the sign-in has to fetch it from the store to get
  // past the limit.
  EXPECT_EQ(SignInThroughTheMenu("alice", "password1"), "");
  EXPECT_TRUE(data().connected);
  EXPECT_EQ(data().deviceKey, key);
  EXPECT_EQ(stored().LoadDeviceKey(), key);
  // Another device, which never signed in, is turned away meanwhile.
  MakeAction<Logout>().Execute();
  // The key must go from the disk and from memory, otherwise the client would still count as the
  // known device.
  stored().Remove();
  data().deviceKey.clear();
  // The password is right, but the guesses still count within the 60 seconds and no key sets this
  // client apart.
  EXPECT_EQ(SignInThroughTheMenu("alice", "password1"), "Too many attempts");
  EXPECT_FALSE(stored().Exists());
}

}  // namespace
}  // namespace Quillmark::Testing
