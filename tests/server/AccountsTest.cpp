// Registration, sign-in, tokens, account changes, password reset and deletion over HTTP.
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "ApiFixture.h"

namespace Quillmark::Server::Testing {
namespace {

using AccountsTest = ApiTest;

// Uses RegisterRaw to inspect the response itself. The token must work at once without a sign-in,
// and the email must come back with the capitals it was registered with.
TEST_P(AccountsTest, RegistrationAnswersATokenThatOpensTheAccount) {
  auto r = RegisterRaw("alice", "Alice@Example.org", "secret-pw");
  ASSERT_EQ(r.status, 200);
  auto flat = FlatMap(r.body);
  EXPECT_EQ(flat.count("__repeated__"), 0u);
  const std::string token = flat["token"];
  auto info = Json(client().Get("account/info", "", token));
  EXPECT_EQ(info["username"], "alice");
  EXPECT_EQ(info["email"], "Alice@Example.org");
}

// Refusals come back with status 200 and the reason in the body, so the error text tells the cases
// apart.
TEST_P(AccountsTest, RegistrationRefusals) {
  // The account that the first three rows collide with. Its name and email are matched there
  // regardless of case.
  Register("alice");
  struct Case {
    // An empty signature asks for the correct one to be computed, "none" sends no header at all,
    // and any other text is sent as it stands.
    std::string name, email, password, signature, error;
  };
  // Each row breaks one thing and keeps the rest acceptable, so the expected error can come only
  // from that one. A new row should do the same, or the order of the server's checks would decide
  // the result.
  const std::vector<Case> cases = {
      {"alice", "other@example.org", "password", "", "Username already taken"},
      {"ALICE", "other@example.org", "password", "", "Username already taken"},
      {"carol", "ALICE@example.org", "password", "", "Email already used"},
      {"carol", "carol@example.org", "password", "0000", "Invalid signature"},
      {"carol", "carol@example.org", "password", "none", "Invalid signature"},
      {"c", "carol@example.org", "password", "", "Invalid username"},
      {"carol'; DROP TABLE users;--", "carol@example.org", "password", "", "Invalid username"},
      {"carol", "not-an-email", "password", "", "Invalid email"},
      {"carol", "carol@example.org", "short", "", "Invalid password"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> headers;
    // The signature covers name, email and password in that order. Rows that test a field are
    // signed correctly, so they get past the signature check.
    if (c.signature.empty())
      headers.push_back("X-Secret: " + Signature(kSecret, {c.name, c.email, c.password}));
    else if (c.signature != "none")
      headers.push_back("X-Secret: " + c.signature);
    auto r = client().Post("auth/register", {{"username", c.name}, {"email", c.email}, {"password", c.password}}, {},
                           headers);
    EXPECT_EQ(r.status, 200) << c.name;
    EXPECT_EQ(Error(r), c.error) << c.name << " " << c.email;
  }
  // A signature made with another secret is refused, and nothing was created by any refusal.
  auto forged =
      client().Post("auth/register", {{"username", "dave"}, {"email", "d@example.org"}, {"password", "password"}}, {},
                    {"X-Secret: " + Signature("guessed", {"dave", "d@example.org", "password"})});
  EXPECT_EQ(Error(forged), "Invalid signature");
  // These two names occur only in refused requests, so finding either would mean that a refusal
  // had still stored an account.
  for (const char* name : {"carol", "dave"})
    EXPECT_EQ(FlatMap(client().Get("account/exists", std::string("emailOrUsername=") + name + "&").body)["result"],
              "false");
}

// Name and email are both accepted as the login, whatever their case, and each success answers a
// token of 64 characters.
TEST_P(AccountsTest, SignInByUserNameOrEmail) {
  Register("alice");
  for (const char* login : {"alice", "ALICE", "alice@example.org", "Alice@EXAMPLE.org"}) {
    auto r = client().Post("auth/signin", {{"login", login}, {"password", "password-alice"}});
    EXPECT_EQ(FlatMap(r.body)["token"].size(), 64u) << login << r.body;
  }
  // A wrong password, an unknown name, empty fields and quoted SQL text all get the same message,
  // so the answer does not reveal whether the account exists.
  for (auto [login, password] : std::vector<std::pair<std::string, std::string>>{
           {"alice", "wrong"}, {"nobody", "password-alice"}, {"", ""}, {"' OR '1'='1", "' OR '1'='1"}})
    EXPECT_EQ(Error(client().Post("auth/signin", {{"login", login}, {"password", password}})),
              "Wrong login or password")
        << login;
}

// A token the server does not know is answered with status 401, unlike the refusals that carry
// status 200 and an error text.
TEST_P(AccountsTest, MissingOrForgedTokensAre401) {
  const std::string token = Register("alice");
  EXPECT_EQ(client().Get("account/info", "", "").status, 401);
  // This has the length of a real token, so it is refused for being unknown and not for its shape.
  EXPECT_EQ(client().Get("account/info", "", std::string(64, 'a')).status, 401);
  // One digit changed: the last one, to a digit it is not.
  EXPECT_EQ(client().Get("account/info", "", token.substr(0, 63) + (token.back() == '0' ? "1" : "0")).status, 401);
  // The untouched token still works, so the failed tries before it did not end the session.
  EXPECT_EQ(client().Get("account/info", "", token).status, 200);
}

// The check works without a token and answers for names and emails through the same parameter.
TEST_P(AccountsTest, ExistsChecksNamesAndEmails) {
  const std::string token = Register("alice");
  EXPECT_EQ(FlatMap(client().Get("account/exists", "emailOrUsername=alice&").body)["result"], "true");
  EXPECT_EQ(FlatMap(client().Get("account/exists", "emailOrUsername=alice@example.org&").body)["result"], "true");
  EXPECT_EQ(FlatMap(client().Get("account/exists", "emailOrUsername=bob&").body)["result"], "false");
  // The friend search sends its token to the same path.
  EXPECT_EQ(FlatMap(client().Get("account/exists", "emailOrUsername=alice&", token).body)["result"], "true");
}

// An empty error text means success here. The email is changed first, so the later sign-ins with
// the new address also prove that it has become the login.
TEST_P(AccountsTest, EmailAndPasswordChanges) {
  const std::string alice = Register("alice");
  Register("bob");
  EXPECT_EQ(Error(client().Post("account/email/update", {{"email", "bob@example.org"}}, alice)), "Email already used");
  EXPECT_EQ(Error(client().Post("account/email/update", {{"email", "broken"}}, alice)), "Invalid email");
  EXPECT_EQ(Error(client().Post("account/email/update", {{"email", "new@example.org"}}, alice)), "");
  EXPECT_EQ(Json(client().Get("account/info", "", alice))["email"], "new@example.org");

  EXPECT_EQ(Error(client().Post("account/password/update", {{"password", "wrong"}, {"new", "another-pw"}}, alice)),
            "Wrong password");
  // The current password is right in this request, so the refusal concerns the new one alone.
  EXPECT_EQ(Error(client().Post("account/password/update", {{"password", "password-alice"}, {"new", "x"}}, alice)),
            "Invalid password");
  // This second session has to be opened before the password changes, because the test needs a
  // token that the change will end.
  const std::string otherDevice =
      FlatMap(client().Post("auth/signin", {{"login", "alice"}, {"password", "password-alice"}}).body)["token"];
  EXPECT_EQ(
      Error(client().Post("account/password/update", {{"password", "password-alice"}, {"new", "another-pw"}}, alice)),
      "");
  // The device that changed it stays signed in; every other one is signed out.
  EXPECT_EQ(client().Get("account/info", "", alice).status, 200);
  EXPECT_EQ(client().Get("account/info", "", otherDevice).status, 401);
  EXPECT_EQ(Error(client().Post("auth/signin", {{"login", "new@example.org"}, {"password", "password-alice"}})),
            "Wrong login or password");
  EXPECT_EQ(Error(client().Post("auth/signin", {{"login", "new@example.org"}, {"password", "another-pw"}})), "");
}

TEST_P(AccountsTest, PasswordResetMailsALinkThatSetsANewPassword) {
  Register("alice");
  // The signature is passed in rather than computed, so the same helper sends both forged and
  // correct requests. A correct one covers the email and then the language.
  auto signedReset = [&](const std::string& email, const std::string& signature) {
    return client().Post("account/password/reset", {{"email", email}, {"lang", "en"}}, {}, {"X-Secret: " + signature});
  };
  EXPECT_EQ(Error(signedReset("alice@example.org", "forged")), "Invalid signature");
  // An unknown address gets the same empty error as a known one. Only the absence of the outbox,
  // checked next, shows that no mail was written.
  EXPECT_EQ(Error(signedReset("nobody@example.org", Signature(kSecret, {"nobody@example.org", "en"}))), "");
  EXPECT_FALSE(std::filesystem::exists(m_dir + "/outbox"));
  EXPECT_EQ(Error(signedReset("alice@example.org", Signature(kSecret, {"alice@example.org", "en"}))), "");

  std::vector<std::filesystem::path> mails;
  for (const auto& e : std::filesystem::directory_iterator(m_dir + "/outbox")) mails.push_back(e.path());
  // Exactly one mail must exist, from the one request that named a registered address. The
  // assertion also protects the access to the first element below.
  ASSERT_EQ(mails.size(), 1u);
  std::stringstream mail;
  mail << std::ifstream(mails[0]).rdbuf();
  std::smatch m;
  // The match results point into the searched string, so the text needs a name and must outlive
  // them.
  const std::string text = mail.str();
  ASSERT_TRUE(std::regex_search(text, m, std::regex("code=([0-9a-f]+)"))) << text;
  EXPECT_NE(text.find("To: alice@example.org"), std::string::npos);
  const std::string code = m[1];

  // Opening the form does not use up the code, since the confirmation below still succeeds with
  // it.
  EXPECT_EQ(client().Get("account/password/reset/form", "code=" + code).status, 200);
  // A code with one extra digit in front is refused, and that failed try leaves the real code
  // usable.
  EXPECT_EQ(client().Post("account/password/reset/confirm", {{"code", "0" + code}, {"password", "brand-new"}}).status,
            400);
  EXPECT_EQ(client().Post("account/password/reset/confirm", {{"code", code}, {"password", "brand-new"}}).status, 200);
  // The code works once. The last sign-in uses the password from the first confirmation, which
  // shows that this second one changed nothing.
  EXPECT_EQ(client().Post("account/password/reset/confirm", {{"code", code}, {"password", "again-new"}}).status, 400);
  EXPECT_EQ(Error(client().Post("auth/signin", {{"login", "alice"}, {"password", "brand-new"}})), "");
}

// Deletes the first player's account and then looks at what is left from the second player's side:
// the room poll reports that the partner left, and the friend list is empty.
TEST_P(AccountsTest, DeletingAnAccountEndsItsRoomsForThePartner) {
  Game g = NewGame();
  EXPECT_EQ(Error(client().Post("account/delete", {}, g.tokenA)), "");
  EXPECT_EQ(client().Get("account/info", "", g.tokenA).status, 401);
  auto poll = FlatMap(client().Get("room/update", "id=" + g.room + "&requestId=1&", g.tokenB).body);
  EXPECT_EQ(poll["updated"], "true");
  EXPECT_EQ(poll["partnerLeft"], "true");
  EXPECT_EQ(Json(client().Get("friends/confirmed", "", g.tokenB))["friends"].size(), 0u);
  EXPECT_EQ(FlatMap(client().Get("account/exists", "emailOrUsername=alice&").body)["result"], "false");
  // The name is free again.
  Register("alice");
}

// Starts the server with tokens that last one second, so expiry can be tested with a short wait.
class ExpiringTokens : public ApiTest {
  std::vector<std::string> ExtraFlags() const override { return {"--tokenLifetimeSeconds", "1"}; }
};

TEST_P(ExpiringTokens, AnExpiredTokenGetsTheErrorThatMakesTheClientSignInAgain) {
  const std::string token = Register("alice");
  // A wait of 2.1 seconds crosses at least two whole-second boundaries, so the one-second lifetime
  // is over even if times are kept in whole seconds.
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  auto r = client().Get("account/info", "", token);
  // An expired token is answered with status 200 and an error text, while an unknown one gets 401.
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(Error(r), "Expired Authorization token");
  auto fresh =
      FlatMap(client().Post("auth/signin", {{"login", "alice"}, {"password", "password-alice"}}).body)["token"];
  // The new token lives for only a second as well, so it has to be used right away.
  EXPECT_EQ(client().Get("account/info", "", fresh).status, 200);
  // Another device signing in does not turn this device's expired token into an unknown one (a
  // 401 would sign this device out instead of making it sign in again).
  client().Post("auth/signin", {{"login", "alice@example.org"}, {"password", "password-alice"}});
  EXPECT_EQ(Error(client().Get("account/info", "", token)), "Expired Authorization token");
}

// Allows three sign-ins per account and two registrations per address within a minute. The window
// is much longer than the requests take, so no count should run out during a test.
class RateLimited : public ApiTest {
  std::vector<std::string> ExtraFlags() const override {
    return {"--signInPerAccount", R"({"count": 3, "windowSeconds": 60})", "--registerPerAddress",
            R"({"count": 2, "windowSeconds": 60})"};
  }
};

TEST_P(RateLimited, SignInAndRegistrationAreLimited) {
  Register("alice");
  Register("bob");
  // The two registrations above used up the allowance, so this third one is refused although its
  // data are acceptable.
  EXPECT_EQ(Error(RegisterRaw("carol", "carol@example.org", "password")), "Too many attempts");
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(Error(client().Post("auth/signin", {{"login", "alice"}, {"password", "wrong"}})),
              "Wrong login or password");
  // The correct password is refused too: after three tries the limit applies before the outcome of
  // the fourth matters.
  EXPECT_EQ(Error(client().Post("auth/signin", {{"login", "alice"}, {"password", "password-alice"}})),
            "Too many attempts");
  // Bob signs in from the same client, which shows that this limit belongs to the account and not
  // to the address.
  EXPECT_EQ(Error(client().Post("auth/signin", {{"login", "bob"}, {"password", "password-bob"}})), "");
}

// The name, the email and another capitalization all count towards the same account. Three wrong
// tries under three spellings therefore exhaust the limit of three, and a fourth with the correct
// password is refused.
TEST_P(RateLimited, TheAccountLimitCountsTheAccountWhateverNamesIt) {
  Register("alice");
  for (const std::string login : {"alice", "ALICE@example.org", "Alice"})
    EXPECT_EQ(Error(client().Post("auth/signin", {{"login", login}, {"password", "wrong"}})),
              "Wrong login or password");
  EXPECT_EQ(Error(client().Post("auth/signin", {{"login", "alice@example.org"}, {"password", "password-alice"}})),
            "Too many attempts");
  // Unknown logins are limited too, each by its text.
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(Error(client().Post("auth/signin", {{"login", "nobody"}, {"password", "x"}})), "Wrong login or password");
  EXPECT_EQ(Error(client().Post("auth/signin", {{"login", "nobody"}, {"password", "x"}})), "Too many attempts");
}

// Allows three existence checks per address within a minute.
class ExistsLimited : public ApiTest {
  std::vector<std::string> ExtraFlags() const override {
    return {"--existsPerAddress", R"({"count": 3, "windowSeconds": 60})"};
  }
};

// Each request asks about a different name, so the fourth can be refused only if the count belongs
// to the caller and not to the name.
TEST_P(ExistsLimited, NameChecksAreLimitedPerAddress) {
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(FlatMap(client().Get("account/exists", "emailOrUsername=name" + std::to_string(i) + "&").body)["result"],
              "false");
  EXPECT_EQ(Error(client().Get("account/exists", "emailOrUsername=alice&")), "Too many attempts");
}

// Makes the server take the client address from the forwarding header, and allows one registration
// per address so that a second one from the same address shows at once.
class BehindProxy : public ApiTest {
  std::vector<std::string> ExtraFlags() const override {
    return {"--trustForwardedFor", "true", "--registerPerAddress", R"({"count": 1, "windowSeconds": 60})"};
  }
};

TEST_P(BehindProxy, AddressLimitsCountTheAddressTheProxySaw) {
  // Every request is correctly signed and uses a new name and email, so only the address limit can
  // refuse it.
  auto registerFrom = [&](const std::string& name, const std::string& forwarded) {
    const std::string email = name + "@example.org", password = "password";
    return Error(
        client().Post("auth/register", {{"username", name}, {"email", email}, {"password", password}}, {},
                      {"X-Secret: " + Signature(kSecret, {name, email, password}), "X-Forwarded-For: " + forwarded}));
  };
  EXPECT_EQ(registerFrom("alice", "198.51.100.1"), "");
  // This comes over the same route as the request before and differs in its forwarded address,
  // which is what gives it an allowance of its own.
  EXPECT_EQ(registerFrom("bob", "198.51.100.2"), "");
  // A client cannot pose as a new address by putting one in front of the proxy's entry.
  EXPECT_EQ(registerFrom("carol", "203.0.113.9, 198.51.100.1"), "Too many attempts");
}

// The tests of a TEST_P suite run only once the suite is instantiated, so a new fixture class
// needs its own line here. Two values make each of its tests run twice, once per storage backend.
INSTANTIATE_TEST_SUITE_P(Backends, BehindProxy, ::testing::Values("sqlite", "postgresql"));
INSTANTIATE_TEST_SUITE_P(Backends, AccountsTest, ::testing::Values("sqlite", "postgresql"));
INSTANTIATE_TEST_SUITE_P(Backends, ExpiringTokens, ::testing::Values("sqlite", "postgresql"));
INSTANTIATE_TEST_SUITE_P(Backends, RateLimited, ::testing::Values("sqlite", "postgresql"));
// This suite runs against one backend only.
INSTANTIATE_TEST_SUITE_P(Backends, ExistsLimited, ::testing::Values("sqlite"));

}  // namespace
}  // namespace Quillmark::Server::Testing
