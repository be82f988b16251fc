// Reading replies: the flat pattern, the common step (transport, status, the server's own error),
// and the endpoints' decoders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "online/endpoints/Endpoints.h"
#include "online/network/NetworkData.h"
#include "platform/core/Application.h"

namespace Quillmark::Network {
namespace {

// One reply body and the pairs it must yield. The name becomes part of the test's name, so it has
// to be unique and made of letters, digits or underscores.
struct FlatCase {
  const char* name;
  std::string body;
  FlatMap expected;
};

class FlatMapTest : public ::testing::TestWithParam<FlatCase> {};

TEST_P(FlatMapTest, ReadsEveryPairWhereverItStands) {
  EXPECT_EQ(Query::FromJsonToDictionary(GetParam().body), GetParam().expected);
}

// The flat pattern is no JSON parser: it collects name and value pairs at any depth, and a value
// ends at the first character the pattern does not accept. So "Hello, world" is read as Hello, and
// "it's" as it. Unquoted numbers and booleans arrive as text. These cases pin that behaviour down,
// and a change to the pattern shows up here first.
INSTANTIATE_TEST_SUITE_P(
    Bodies, FlatMapTest,
    ::testing::Values(
        FlatCase{"DotsDashesUnderscoresAndUnquotedNumbers",
                 R"({"token": "a.b-c_d", "x": 1})",
                 {{"token", "a.b-c_d"}, {"x", "1"}}},
        FlatCase{"ValueCutAtComma", R"({"message": "Hello, world"})", {{"message", "Hello"}}},
        FlatCase{"ValueCutAtApostropheAndAt", R"({"a": "it's", "b": "x@y"})", {{"a", "it"}, {"b", "x"}}},
        // The optional space gives way to the value when nothing else matches: a member followed by an
        // object or an empty text reads as one space.
        FlatCase{"NestingIgnored",
                 R"({"room": {"id": "r1", "found": true}})",
                 {{"room", " "}, {"id", "r1"}, {"found", "true"}}},
        FlatCase{"NoSpaceAfterColon", R"({"count":12})", {{"count", "12"}}},
        FlatCase{"NamesInTheRangeBetweenZAndA", R"({"a_b": "1", "c^d": "2"})", {{"a_b", "1"}, {"c^d", "2"}}},
        FlatCase{"NonAsciiLettersKept", R"({"message": "Zoë à Köln"})", {{"message", "Zoë à Köln"}}},
        FlatCase{"EmptyValueAfterASpaceIsASpace", R"({"hash": "", "x": "y"})", {{"hash", " "}, {"x", "y"}}},
        FlatCase{"EmptyValueIsNoMember", R"({"hash":"","x":"y"})", {{"x", "y"}}},
        FlatCase{"ArrayOfStringsHasNoPairs", R"(["a", "b"])", {}}, FlatCase{"NotJsonAtAll", "plain text", {}}),
    [](const auto& param) { return param.param.name; });

// Nesting is ignored, so the id of a and the id of b fall into the same map. The second one is
// reported and does not silently replace the first.
TEST(FlatMapFaultsTest, RepeatedNameIsADecodingFailure) {
  EXPECT_THROW(Query::FromJsonToDictionary(R"({"a": {"id": "1"}, "b": {"id": "2"}})"), DecodeError);
}

TEST(FlatMapFaultsTest, BrokenUtf8IsADecodingFailureNotACrash) {
  // The bytes ff and fe occur nowhere in valid UTF-8.
  EXPECT_THROW(Query::FromJsonToDictionary("{\"a\": \"\xff\xfe\"}"), DecodeError);
}

// The common step runs with an application, since decoders write the connection record.
class ReplyTest : public ::testing::Test {
 protected:
  // Builds a reply that has no transport error and sends it through HandleResponse, so a test
  // passes the common step first and the endpoint's decoder after it, as long as the common step
  // lets it through.
  ServerResponseWrapper Decode(Query& query, long status, std::string body, std::string reason = "OK") {
    HttpReply reply;
    reply.status = status;
    reply.reason = std::move(reason);
    reply.body = std::move(body);
    ServerResponseWrapper wrapper;
    query.HandleResponse(reply, wrapper);
    return wrapper;
  }

  Platform::Application m_app;
};

TEST_F(ReplyTest, ServerErrorBelow400IsTheErrorAndTheDecoderDoesNotRun) {
  Query_AcceptInvitation accept;
  // A marker: the reply below also carries a room, and finding "before" afterwards shows that the
  // decoder did not store it.
  NetworkData::instance().room = "before";
  const auto wrapper = Decode(accept, 200, R"({"error": "Invitation not found", "room": "r9"})");
  EXPECT_EQ(wrapper.error, "Invitation not found");
  EXPECT_FALSE(wrapper.response.HasValue());
  EXPECT_EQ(NetworkData::instance().room, "before");
}

TEST_F(ReplyTest, StatusOf400OrMoreIsTheStatusLineAndTheBodyIsNotRead) {
  Query_AcceptInvitation accept;
  // The expected text is put together from the protocol, the code and the reason: 404 and "Not
  // Found" give "HTTP/1.1 404 Not Found". The error member in the body is passed over.
  EXPECT_EQ(Decode(accept, 404, R"({"error": "Invitation not found"})", "Not Found").error, "HTTP/1.1 404 Not Found");
  EXPECT_EQ(Decode(accept, 401, "", "Unauthorized").error, "HTTP/1.1 401 Unauthorized");
}

TEST_F(ReplyTest, TransportFailureIsItsOwnText) {
  Query_GetInfo info;
  HttpReply reply;
  reply.transportError = "The server did not answer in time";
  ServerResponseWrapper wrapper;
  info.HandleResponse(reply, wrapper);
  EXPECT_EQ(wrapper.error, "The server did not answer in time");
}

// Only a text that is not empty counts as the server's error. An empty text or the number 3 does
// not stop the reply, and the hash beside it is still decoded.
TEST_F(ReplyTest, EmptyErrorMemberAndNonTextErrorGoOnToTheDecoder) {
  Query_GetSaveHash hash;
  EXPECT_EQ(Decode(hash, 200, R"({"error": "", "hash": "ab12"})").response.Text(), "ab12");
  EXPECT_EQ(Decode(hash, 200, R"({"error": 3, "hash": "ab12"})").response.Text(), "ab12");
}

TEST_F(ReplyTest, BinaryBodyIsPassedOnAsBytes) {
  Query_GetSave save;
  // The length is given because the second byte is zero, and a string made from the literal alone
  // would stop there. Ten bytes reach the last letter of "error", so the body holds something like
  // the start of an error member without being JSON.
  const std::string body("\x78\x00\xff{\"error\"\x01", 10);
  const auto wrapper = Decode(save, 200, body);
  EXPECT_EQ(wrapper.error, "");
  const auto* bytes = wrapper.response.Get<std::vector<uint8_t>>();
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), body);
}

// The endpoint is given as GetName returns it, with the Query_ prefix, unlike the short names
// passed to MakeRequest. ok tells whether the body must decode or end as the invalid-reply error.
struct DecoderCase {
  const char* name;
  const char* endpoint;
  std::string body;
  bool ok;
};

class DecoderTest : public ReplyTest, public ::testing::WithParamInterface<DecoderCase> {};

// A reply the decoder cannot read reaches the caller as an error instead of no answer at all.
TEST_P(DecoderTest, UnreadableRepliesBecomeAnError) {
  auto queries = MakeEndpoints();
  Query* query = nullptr;
  // The pointer borrows from queries, which must live until the decoding is done. An unknown
  // endpoint name leaves it null, and the assertion below stops the test before it is used.
  for (auto& q : queries)
    if (q->GetName() == GetParam().endpoint) query = q.get();
  ASSERT_NE(query, nullptr);
  const auto wrapper = Decode(*query, 200, GetParam().body);
  if (GetParam().ok) {
    EXPECT_EQ(wrapper.error, "");
    EXPECT_TRUE(wrapper.response.HasValue());
  } else {
    EXPECT_EQ(wrapper.error, Query::s_invalidReply);
    EXPECT_FALSE(wrapper.response.HasValue());
  }
}

// The number cases mark the edges: 2147483648 is one more than a signed 32-bit integer can hold,
// and 1.5 must fail and not be cut to 1. A space after the number does no harm. For records,
// unknown members are skipped, while a member of the wrong type spoils the whole reply. An
// endpoint with an empty answer accepts any body.
INSTANTIATE_TEST_SUITE_P(
    Replies, DecoderTest,
    ::testing::Values(DecoderCase{"BoolAnyCase", "Query_EmailExists", R"({"result": TRUE})", true},
                      DecoderCase{"BoolNotABool", "Query_EmailExists", R"({"result": "yes"})", false},
                      DecoderCase{"MemberMissing", "Query_GetSaveHash", R"({"other": "x"})", false},
                      DecoderCase{"IntParses", "Query_GetRoomsNumber", R"({"count": 3 })", true},
                      DecoderCase{"IntNotWhole", "Query_GetRoomsNumber", R"({"count": 1.5})", false},
                      DecoderCase{"IntTooLarge", "Query_GetRoomsNumber", R"({"count": 2147483648})", false},
                      DecoderCase{"RecordUnknownMembersIgnored", "Query_GetInfo", R"({"username": "a", "x": [1]})",
                                  true},
                      DecoderCase{"RecordWrongType", "Query_GetRoomData", R"({"seed": "twelve"})", false},
                      DecoderCase{"RecordNotJson", "Query_GetRooms", "<html>", false},
                      DecoderCase{"RecordItemNotARecord", "Query_GetRooms", R"({"rooms": [1]})", false},
                      DecoderCase{"UpdateNeedsRequestId", "Query_UpdateRoom", R"({"updated": true})", false},
                      DecoderCase{"EmptyNeverReadsTheBody", "Query_AddFriend", "not json at all", true}),
    [](const auto& param) { return param.param.name; });

TEST_F(ReplyTest, RecordsAreFilledByNameWithDefaultsForMissingMembers) {
  Query_GetRoomData roomData;
  // Covers three kinds of member: present ones are copied, null reads as the empty text, and one
  // that is absent, here lastRequestId, keeps its default of 0.
  const auto wrapper = Decode(roomData, 200,
                              R"({"avatarNumber": 1, "seed": -7, "gameFile": "Demo/Night", "history": "3-8-",
                                  "user1AvatarName": null})");
  const auto* room = wrapper.response.Get<RoomData>();
  ASSERT_NE(room, nullptr) << wrapper.error;
  EXPECT_EQ(room->avatarNumber, 1);
  EXPECT_EQ(room->seed, -7);
  EXPECT_EQ(room->gameFile, "Demo/Night");
  EXPECT_EQ(room->history, "3-8-");
  EXPECT_EQ(room->user1AvatarName, "");
  EXPECT_EQ(room->lastRequestId, 0);

  Query_GetInvitations invitations;
  const auto list = Decode(invitations, 200,
                           R"({"invitations": [{"id": "i1", "partnerUsername": "bob", "avatarNumber": 1, "sent": true},
                                               {"id": "i2"}]})");
  const auto* records = list.response.Get<Invitations>();
  ASSERT_NE(records, nullptr) << list.error;
  ASSERT_EQ(records->invitations.size(), 2u);
  EXPECT_EQ(records->invitations[0].partnerUsername, "bob");
  EXPECT_TRUE(records->invitations[0].sent);
  // The second record holds nothing but an id, so this must be its own default and not a value
  // carried over from the first record.
  EXPECT_FALSE(records->invitations[1].sent);
}

TEST_F(ReplyTest, SignInStoresTheTokenOnlyOnSuccess) {
  Query_Authenticate signIn;
  NetworkData& data = NetworkData::instance();
  // Building the payload already stores the login and password, before any reply is seen. That is
  // why a refused sign-in still changes both, while the token and the connected flag wait for a
  // reply that succeeds.
  signIn.GeneratePayload({"alice", "wrong"});
  EXPECT_EQ(Decode(signIn, 200, R"({"error": "Wrong login or password"})").error, "Wrong login or password");
  EXPECT_EQ(data.username, "alice");
  EXPECT_EQ(data.password, "wrong");
  EXPECT_FALSE(data.connected);
  EXPECT_EQ(data.token, "");

  EXPECT_EQ(Decode(signIn, 200, R"({"token": "0a1b"})").response.Text(), "0a1b");
  EXPECT_TRUE(data.connected);
  EXPECT_EQ(data.token, "0a1b");
}

TEST_F(ReplyTest, PayloadStepsStoreNothingWithTooFewValues) {
  NetworkData& data = NetworkData::instance();
  Query_Authenticate signIn;
  Query_Create create;
  // Sign-in takes two values and account creation three. Each gets one too few here, and neither
  // may store a part of them.
  signIn.GeneratePayload({"only-login"});
  create.GeneratePayload({"name", "mail"});
  EXPECT_EQ(data.username, "");
  create.GeneratePayload({"name", "mail", "secret"});
  EXPECT_EQ(data.username, "name");
  EXPECT_EQ(data.password, "secret");
}

TEST_F(ReplyTest, RoomPollTakesTheCounterOnlyWhenTheReplyHasOne) {
  Query_CheckRoomUpdate poll;
  NetworkData& data = NetworkData::instance();
  // A starting value that neither reply contains: the first has no requestId and must leave 4 in
  // place, the second has 6 and must replace it.
  data.request = 4;
  const auto without = Decode(poll, 200, R"({"updated": false, "partnerLeft": false})");
  EXPECT_EQ(data.request, 4);
  ASSERT_NE(without.response.Map(), nullptr);
  EXPECT_EQ(without.response.Map()->at("updated"), "false");
  Decode(poll, 200, R"({"updated": true, "requestId": 6, "history": "3-8-12-"})");
  EXPECT_EQ(data.request, 6);
}

}  // namespace
}  // namespace Quillmark::Network
