// Signing out on the server, signing out everywhere, and renewing a sign-in with its refresh
// credential: rotated at each use, refused once spent, revoked by sign-out and by a password change.
#include <chrono>
#include <thread>

#include "ApiFixture.h"

namespace Quillmark::Server::Testing {
namespace {

// Walks sign-ins through their life over HTTP: each test registers accounts, collects token and
// refresh pairs, revokes or spends some, then checks which credentials still act. A token is
// judged by a GET of account/info, which leaves it usable; a refresh is judged by renewing with
// it, which spends it on success. An empty pair stands for a failed renewal, so the tests look at
// whether the token is empty.
struct SignIn {
  std::string token;
  std::string refresh;
};

class SignOutAndRenewalTest : public ApiTest {
 protected:
  // Works only for an account whose password is still "password-" plus its name, so it no longer
  // fits alice once a test has changed her password.
  SignIn SignInAs(const std::string& name) {
    auto reply = FlatMap(client().Post("auth/signin", {{"login", name}, {"password", "password-" + name}}).body);
    EXPECT_EQ(reply.count("__repeated__"), 0u);
    return {reply["token"], reply["refresh"]};
  }
  // Changes state when it succeeds: the refresh passed in is spent and its token replaced, so a
  // second call with the same value returns an empty pair.
  SignIn Renew(const std::string& refresh) {
    auto r = client().Post("auth/refresh", {{"refresh", refresh}});
    auto reply = FlatMap(r.body);
    if (!Error(r).empty()) return {};
    return {reply["token"], reply["refresh"]};
  }
  // Sends two requests when the first answers 200: the second must carry no error text. Any other
  // status ends the check after one.
  bool Works(const std::string& token) {
    return client().Get("account/info", "", token).status == 200 && !Refused(token);
  }
  bool Refused(const std::string& token) { return !Error(client().Get("account/info", "", token)).empty(); }
  long Status(const std::string& token) { return client().Get("account/info", "", token).status; }
};

TEST_P(SignOutAndRenewalTest, SignInAndRegistrationGiveARefreshCredentialBesideTheToken) {
  auto registered = FlatMap(RegisterRaw("alice", "alice@example.org", "password-alice").body);
  EXPECT_EQ(registered["token"].size(), 64u);
  EXPECT_EQ(registered["refresh"].size(), 64u);
  const SignIn signedIn = SignInAs("alice");
  EXPECT_EQ(signedIn.token.size(), 64u);
  EXPECT_EQ(signedIn.refresh.size(), 64u);
  EXPECT_NE(signedIn.refresh, signedIn.token);
  EXPECT_NE(signedIn.refresh, registered["refresh"]);
}

TEST_P(SignOutAndRenewalTest, SigningOutRevokesThisDevicesTokenAndRefreshOnly) {
  Register("alice");
  const SignIn first = SignInAs("alice"), second = SignInAs("alice");
  EXPECT_EQ(Error(client().Post("auth/signout", {}, first.token)), "");
  // A copy of the signed-out device's data acts as nobody.
  EXPECT_EQ(Status(first.token), 401);
  EXPECT_TRUE(Renew(first.refresh).token.empty());
  // Renew drops the error text, so the request is sent again directly to pin the message.
  EXPECT_EQ(Error(client().Post("auth/refresh", {{"refresh", first.refresh}})), "Invalid refresh credential");
  // The other device is still signed in.
  EXPECT_TRUE(Works(second.token));
  EXPECT_FALSE(Renew(second.refresh).token.empty());
  EXPECT_EQ(client().Post("auth/signout", {}, "").status, 401);
}

TEST_P(SignOutAndRenewalTest, SigningOutEverywhereRevokesEveryDevice) {
  const std::string registered = Register("alice");
  Register("bob");
  // Alice now has three sign-ins, counting the one from registration, and bob's shows that
  // revocation stops at the account.
  const SignIn a = SignInAs("alice"), b = SignInAs("alice"), other = SignInAs("bob");
  EXPECT_EQ(Error(client().Post("auth/signout/all", {}, a.token)), "");
  for (const std::string& token : {registered, a.token, b.token}) EXPECT_EQ(Status(token), 401);
  for (const std::string& refresh : {a.refresh, b.refresh}) EXPECT_TRUE(Renew(refresh).token.empty());
  EXPECT_TRUE(Works(other.token));
  // Signing in again works as before.
  EXPECT_TRUE(Works(SignInAs("alice").token));
}

TEST_P(SignOutAndRenewalTest, ARefreshIsSpentByItsUseAndGivesANewPair) {
  Register("alice");
  const SignIn first = SignInAs("alice");
  const SignIn renewed = Renew(first.refresh);
  ASSERT_EQ(renewed.token.size(), 64u);
  ASSERT_EQ(renewed.refresh.size(), 64u);
  EXPECT_NE(renewed.refresh, first.refresh);
  EXPECT_TRUE(Works(renewed.token));
  // The token it replaced now answers as expired, so a request still carrying it is repeated with
  // the new one instead of signing the device out.
  EXPECT_EQ(Error(client().Get("account/info", "", first.token)), "Expired Authorization token");
  // Replaying the spent refresh is refused but leaves its successor alone: renewed.refresh still
  // renews at the end of the test.
  EXPECT_TRUE(Renew(first.refresh).token.empty());
  // Empty, malformed, well-formed but unknown, and a token in place of a refresh: all get the same
  // message, so the answer doesn't tell which it was.
  for (const std::string& bad : {std::string(), std::string("zz"), std::string(64, 'a'), first.token})
    EXPECT_EQ(Error(client().Post("auth/refresh", {{"refresh", bad}})), "Invalid refresh credential") << bad;
  // The renewed pair renews again.
  EXPECT_FALSE(Renew(renewed.refresh).token.empty());
}

TEST_P(SignOutAndRenewalTest, APasswordChangeRevokesTheOtherDevicesRefresh) {
  Register("alice");
  const SignIn mine = SignInAs("alice"), other = SignInAs("alice");
  ASSERT_EQ(Error(client().Post("account/password/update", {{"password", "password-alice"}, {"new", "another-pw"}},
                                mine.token)),
            "");
  EXPECT_TRUE(Renew(other.refresh).token.empty());
  // The device that made the change keeps its own refresh.
  EXPECT_FALSE(Renew(mine.refresh).token.empty());
}

// Four seconds is long enough to sign in and short enough to wait out in a test.
class ExpiringSignIns : public SignOutAndRenewalTest {
  std::vector<std::string> ExtraFlags() const override { return {"--tokenLifetimeSeconds", "4"}; }
};

TEST_P(ExpiringSignIns, AnExpiredTokenIsRenewedWithoutThePassword) {
  Register("alice");
  const SignIn first = SignInAs("alice");
  // Waits for the expiry message itself, asking about every 100 ms, so roughly 40 requests for a 4
  // s lifetime. Renewing only afterwards shows that the refresh outlives its token.
  while (Error(client().Get("account/info", "", first.token)) != "Expired Authorization token")
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const SignIn renewed = Renew(first.refresh);
  ASSERT_FALSE(renewed.token.empty());
  EXPECT_EQ(Json(client().Get("account/info", "", renewed.token))["username"], "alice");
}

INSTANTIATE_TEST_SUITE_P(Backends, SignOutAndRenewalTest, ::testing::Values("sqlite", "postgresql"));
INSTANTIATE_TEST_SUITE_P(Backends, ExpiringSignIns, ::testing::Values("sqlite"));

}  // namespace
}  // namespace Quillmark::Server::Testing
