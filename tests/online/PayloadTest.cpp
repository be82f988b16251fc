// What a request carries: the URL, the query string or form, and the signature.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "online/endpoints/Endpoints.h"
#include "online/network/AsyncNetwork.h"
#include "online/network/RequestSignature.h"

namespace Quillmark::Network {
namespace {

// One request as a caller gives it and the query string it must turn into. The name becomes part
// of the generated test's name, so it must be unique in the suite and hold no spaces or
// punctuation.
struct PayloadCase {
  const char* name;
  std::vector<std::string> values;
  std::string query;  // a GET's query string
};

// Empty because the case alone drives the test: GoogleTest makes one instance for each PayloadCase
// listed below.
class GetPayloadTest : public ::testing::TestWithParam<PayloadCase> {};

TEST_P(GetPayloadTest, PairsParametersWithValues) {
  // The endpoint owns the parameter names and the case gives only values, so pairing goes by
  // position: "r1" falls to id and "4" to requestId.
  Query_CheckRoomUpdate query;  // id, requestId
  EXPECT_EQ(query.GeneratePayload(GetParam().values).query, GetParam().query);
}

// Every pair ends in "&", the last one too. With one value for two parameters the whole query is
// empty, not half filled, while an empty string counts as a value and gives "requestId=&". A space
// becomes %20 and a real plus %2B, so "1+2 3" is sent as "1%2B2%203"; "ë" is two UTF-8 bytes and
// so two escapes.
INSTANTIATE_TEST_SUITE_P(
    Values, GetPayloadTest,
    ::testing::Values(
        PayloadCase{"TrailingAmpersand", {"r1", "4"}, "id=r1&requestId=4&"},
        PayloadCase{"ExtraValuesAreNotSent", {"r1", "4", "more"}, "id=r1&requestId=4&"},
        PayloadCase{"TooFewValuesSendNothing", {"r1"}, ""}, PayloadCase{"NoValues", {}, ""},
        PayloadCase{"ReservedCharactersAreEncoded", {"a&b=c#d", "1+2 3"}, "id=a%26b%3Dc%23d&requestId=1%2B2%203&"},
        PayloadCase{"NonAsciiByteByByte", {"Zoë", "/?%"}, "id=Zo%C3%AB&requestId=%2F%3F%25&"},
        PayloadCase{"UnreservedKept", {"A-z_0.9~", ""}, "id=A-z_0.9~&requestId=&"}),
    [](const auto& param) { return param.param.name; });

// A base with or without its trailing slash must give the same address, and a folder in the base
// is kept in front of the path.
TEST(RequestUrlTest, JoinsBaseAndPathWithOneSlash) {
  EXPECT_EQ(AsyncNetwork::JoinUrl("http://h:1/", "rooms/count"), "http://h:1/rooms/count");
  EXPECT_EQ(AsyncNetwork::JoinUrl("http://h:1", "rooms/count"), "http://h:1/rooms/count");
  EXPECT_EQ(AsyncNetwork::JoinUrl("https://h/quillmark/", "status"), "https://h/quillmark/status");
}

TEST(PostPayloadTest, FormHoldsTheFirstValuesByParameterName) {
  Query_AcceptInvitation accept;  // id, avatarName; the story file a caller passes is not sent
  const Payload payload = accept.GeneratePayload({"inv1", "Mara", "Demo/Night"});
  ASSERT_TRUE(payload.form);
  EXPECT_EQ(*payload.form, (Form{{"id", "inv1"}, {"avatarName", "Mara"}}));
  // One value for two parameters leaves the form unset, the counterpart of the empty query of a
  // GET.
  EXPECT_FALSE(accept.GeneratePayload({"inv1"}).form);

  // An endpoint without parameters has no form at all, even when a caller passes values.
  Query_ExitWaitingRoom exit;  // no parameters
  EXPECT_FALSE(exit.GeneratePayload({"ignored"}).form);
}

TEST(PostPayloadTest, RoomsCountIsSentWithoutAQueryString) {
  Query_GetRoomsNumber count;
  EXPECT_EQ(count.GetPath(), "rooms/count");
  EXPECT_EQ(count.GeneratePayload({}).query, "");
}

TEST(EndpointTableTest, SharedPathDiffersOnlyInAuthentication) {
  Query_SearchFriend search;
  Query_EmailExists email;
  Query_UsernameExists name;
  EXPECT_EQ(search.GetPath(), email.GetPath());
  EXPECT_EQ(name.GetPath(), email.GetPath());
  EXPECT_TRUE(search.RequireAuth());
  EXPECT_FALSE(email.RequireAuth());
  EXPECT_FALSE(name.RequireAuth());
}

TEST(EndpointTableTest, EveryEndpointOnceUnderItsClassName) {
  const auto queries = MakeEndpoints();
  EXPECT_EQ(queries.size(), 45u);
  // Holds views, not copies, so the names must stay valid while the set is in use; queries
  // outlives it.
  std::set<std::string_view> names;
  int signed_ = 0;
  for (const auto& query : queries) {
    EXPECT_TRUE(query->GetName().starts_with("Query_")) << query->GetName();
    // insert() reports false for a name already in the set, which is how a duplicate shows up.
    EXPECT_TRUE(names.insert(query->GetName()).second) << query->GetName();
    EXPECT_TRUE(query->GetMethod() == "GET" || query->GetMethod() == "POST") << query->GetName();
    // JoinUrl supplies the slash between base and path, so a path must not bring its own.
    EXPECT_FALSE(query->GetPath().starts_with("/")) << query->GetName();
    signed_ += query->RequireSecret() ? 1 : 0;
  }
  EXPECT_EQ(signed_, 2);
}

TEST(RequestSignatureTest, IsTheHexDigestOfSecretSeparatorAndValues) {
  // Computed independently of this code base from the UTF-8 text
  // "test-secret:::alicealice@example.orgpässword".
  EXPECT_EQ(RequestSignature("test-secret", {"alice", "alice@example.org", "pässword"}),
            "70db55a4e0312c139e8a866274ae56a5fff78be22163e9e64257eabe81320768");
}

}  // namespace
}  // namespace Quillmark::Network
