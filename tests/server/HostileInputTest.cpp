// Hostile requests: malformed bodies, oversized requests, SQL metacharacters, broken UTF-8. Each
// is answered with an error and leaves nothing stored.
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "ApiFixture.h"

namespace Quillmark::Server::Testing {
namespace {

using HostileInputTest = ApiTest;

TEST_P(HostileInputTest, MalformedMultipartBodiesAreRefused) {
  Game g = NewGame();
  const std::string auth = "Authorization: Bearer " + g.tokenA;
  // The last two bodies are framed correctly and fail on content: one part carries no name, and
  // the other's value is the bytes 0xFF 0xFE, which can never occur in UTF-8.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"multipart/form-data", "--x\r\n"},  // no boundary parameter
      {"multipart/form-data; boundary=x", "no delimiter at all"},
      {"multipart/form-data; boundary=x",
       "--x\r\nContent-Disposition: form-data; name=\"id\"\r\n\r\nvalue"},  // never closed
      {"multipart/form-data; boundary=x", "--x\r\nno headers end"},
      {"multipart/form-data; boundary=x", "--x\r\nContent-Type: text/plain\r\n\r\nnameless\r\n--x--"},
      {"multipart/form-data; boundary=x",
       "--x\r\nContent-Disposition: form-data; name=\"id\"\r\n\r\n\xff\xfe\r\n--x--"},
  };
  for (const auto& [type, body] : cases) {
    auto r = client().PostRaw("room/fullupdate", body, {auth, "Content-Type: " + type});
    EXPECT_EQ(r.status, 400) << body;
    EXPECT_FALSE(Error(r).empty()) << body;
  }
  // The room still reports counter 1, so none of the refused bodies was taken as a move.
  EXPECT_EQ(Json(client().Get("room", "id=" + g.room + "&", g.tokenA))["lastRequestId"], 1);
}

TEST_P(HostileInputTest, OversizedRequestsAreRefused) {
  const std::string token = Register("alice");
  // The body is 16 bytes of field name and "=" plus 5 MiB of value, 5,242,896 bytes in all.
  auto big = client().PostRaw("friend/add", "emailOrUsername=" + std::string(5 * 1024 * 1024, 'a'),
                              {"Authorization: Bearer " + token, "Content-Type: application/x-www-form-urlencoded"});
  EXPECT_EQ(big.status, 413);
  // The third argument is the token, so these 40000 characters travel in a request header and the
  // answer is 431 rather than 413.
  auto headers = client().Get("status", "", std::string(40000, 'a'));
  EXPECT_EQ(headers.status, 431);
  // An ordinary request afterwards shows that the two refusals did not take the server down.
  EXPECT_EQ(client().Get("status").status, 200);
}

TEST_P(HostileInputTest, SqlMetacharactersAreStoredAsText) {
  const std::string alice = Register("alice"), bob = Register("bob");
  BeFriends("alice", alice, "bob", bob);
  // Mixes both kinds of quote, a statement end, an SQL comment, a backslash, the LIKE wildcards
  // and a parameter mark, so a slip in quoting or binding would change the text or break the
  // statement.
  const std::string nasty = "Ro'bert\"); DROP TABLE rooms;-- \\ % _ ?";
  auto invite = client().Post(
      "invitation/send",
      {{"recipientUsername", "bob"}, {"avatarName", nasty}, {"avatarNumber", "0"}, {"gameFile", "stories/demo"}},
      alice);
  const std::string id = FlatMap(invite.body)["id"];
  auto room =
      FlatMap(client().Post("invitation/accept", {{"id", id}, {"avatarName", "' OR 1=1 --"}}, bob).body)["room"];
  // The inviter's name went in with the invitation and comes back from the room, so it must
  // survive being carried from one to the other unchanged.
  auto data = Json(client().Get("room", "id=" + room + "&", bob));
  EXPECT_EQ(data["user1AvatarName"], nasty);
  EXPECT_EQ(data["user2AvatarName"], "' OR 1=1 --");
  // Spliced into a quoted literal, this value would make the condition true for every row and find
  // somebody. "User not found" shows it was compared as one whole string.
  for (const char* field : {"emailOrUsername"})
    EXPECT_EQ(Error(client().Post("friend/add", {{field, "x' OR '1'='1"}}, alice)), "User not found");
  EXPECT_EQ(Error(client().Post("friend/confirm", {{"username", "' OR 1=1 --"}}, alice)), "Friend request not found");
  EXPECT_EQ(Error(client().Post("friend/remove", {{"username", "' OR 1=1 --"}}, alice)), "Friend not found");
  EXPECT_EQ(Error(client().Post("invitation/delete", {{"id", "' OR 1=1 --"}}, alice)), "Invitation not found");
  // An apostrophe is legal in the local part of an address, so this update has to succeed and read
  // back exactly, not be refused as suspicious.
  EXPECT_EQ(Error(client().Post("account/email/update", {{"email", "a'--@x.org"}}, alice)), "");
  EXPECT_EQ(Json(client().Get("account/info", "", alice))["email"], "a'--@x.org");
  EXPECT_EQ(Json(client().Get("rooms", "", alice))["rooms"].size(), 1u);
}

// Every text field of every form, filled with SQL metacharacters, a NUL or a huge value: each
// answer is a reply (never a server failure), and the accounts and the room stay as they were.
TEST_P(HostileInputTest, EveryTextFieldSurvivesHostileValues) {
  Game g = NewGame();
  const std::vector<std::string> values = {"'; DROP TABLE users; --", "\" OR \"1\"=\"1", "x%00y", "\\'\\\"",
                                           std::string(3000, 'Z'),    "$1 ? :name @p"};
  struct Endpoint {
    std::string path;
    std::vector<std::string> fields;
  };
  const std::vector<Endpoint> endpoints = {
      {"auth/signin", {"login", "password"}},
      {"account/email/update", {"email"}},
      {"account/password/update", {"password", "new"}},
      {"friend/add", {"emailOrUsername"}},
      {"friend/confirm", {"username"}},
      {"friend/remove", {"username"}},
      {"invitation/send", {"recipientUsername", "avatarName", "avatarNumber", "gameFile"}},
      {"invitation/accept", {"id", "avatarName"}},
      {"invitation/delete", {"id"}},
      {"lobby/find", {"avatarName", "avatarNumber", "gameFile"}},
      {"lobby/enter", {"avatarName", "avatarNumber", "gameFile"}},
      {"room/leave", {"id"}},
      {"room/update", {"id", "requestId", "punchlineId"}},
      {"device/associate", {"deviceId"}},
      {"device/dissociate", {"deviceId"}},
  };
  // One field at a time gets the hostile value while the others hold "1", so a failure points at a
  // single field. The 27 fields and 6 values make 162 requests.
  for (const auto& e : endpoints)
    for (const auto& field : e.fields)
      for (const auto& v : values) {
        std::vector<std::pair<std::string, std::string>> form;
        for (const auto& f : e.fields) form.emplace_back(f, f == field ? v : "1");
        auto r = client().Post(e.path, form, g.tokenB);
        // Both statuses are allowed because some values are acceptable text for some fields. A 401
        // would fail too, so the token has to stay valid through the whole sweep.
        EXPECT_TRUE(r.status == 200 || r.status == 400) << e.path << " " << field << " " << r.status << r.body;
      }
  // The sweep used the other player's token, so alice's password must still sign her in.
  EXPECT_EQ(Error(client().Post("auth/signin", {{"login", "alice"}, {"password", "password-alice"}})), "");
  EXPECT_EQ(Json(client().Get("room", "id=" + g.room + "&", g.tokenA))["lastRequestId"], 1);
  EXPECT_EQ(FlatMap(client().Get("rooms/count", "", g.tokenA).body)["count"], "1");
}

TEST_P(HostileInputTest, InvalidUtf8IsRefused) {
  const std::string alice = Register("alice");
  auto r = client().PostRaw("friend/add", "emailOrUsername=%ff%fe",
                            {"Authorization: Bearer " + alice, "Content-Type: application/x-www-form-urlencoded"});
  EXPECT_EQ(Error(r), "Invalid text");
  // C0 AF is an overlong form of "/": its payload bits 00000 and 101111 give 0x2F, which UTF-8
  // requires to be written as one byte. A lenient decoder would accept it.
  EXPECT_EQ(Error(client().Get("account/exists", "emailOrUsername=%C0%AF&")), "Invalid text");
  // A "%" that starts no escape is read as itself (older games send values unescaped).
  EXPECT_EQ(FlatMap(client().Get("account/exists", "emailOrUsername=%zz&").body)["result"], "false");
  // A NUL is valid UTF-8, yet it is refused with the same error.
  EXPECT_EQ(Error(client().Get("account/exists", "emailOrUsername=a%00b&")), "Invalid text");
  // 0xC3 opens a two-byte sequence that ends here. The lookup of "bad" below shows that the name
  // was not stored with the broken byte dropped.
  EXPECT_EQ(Error(RegisterRaw("bad\xc3", "bad@example.org", "password")), "Invalid text");
  EXPECT_EQ(FlatMap(client().Get("account/exists", "emailOrUsername=bad&").body)["result"], "false");
}

TEST_P(HostileInputTest, UnknownPathsAndMethods) {
  EXPECT_EQ(client().Get("no/such/thing").status, 404);
  // A known path asked with the wrong method gives 405, which keeps it distinct from the 404 of an
  // unknown path.
  EXPECT_EQ(client().Get("auth/signin").status, 405);
  EXPECT_EQ(client().PostRaw("status", "", {}).status, 405);
}

// Sends `bytes` on a new connection and returns everything the server writes until it closes it.
std::string Exchange(int port, const std::string& bytes) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(port));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // A failed connection yields an empty string, which callers notice because it holds no response.
  if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    if (fd >= 0) close(fd);
    return {};
  }
  (void)!send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  std::string answer;
  char buffer[4096];
  pollfd p{fd, POLLIN, 0};
  // The 20 seconds limit each wait, not the whole exchange. On a timeout, whatever has arrived so
  // far is returned.
  while (poll(&p, 1, 20000) > 0) {
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    answer.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  return answer;
}

// Counts status lines by "HTTP/1.1" with a space after it. A request line ends in the version
// followed by CRLF, so an echoed one would not count.
size_t Responses(const std::string& text) {
  size_t n = 0;
  for (size_t at = text.find("HTTP/1.1 "); at != std::string::npos; at = text.find("HTTP/1.1 ", at + 1)) ++n;
  return n;
}

using FramingTest = ApiTest;

TEST_P(FramingTest, ABodyWhoseLengthCannotBeKnownIsRefusedAndNeverReadAsASecondRequest) {
  const std::string token = Register("alice");
  // A complete request placed where the body would begin. If the server went on reading the
  // connection after refusing, it would answer this as well.
  const std::string smuggled = "GET /status HTTP/1.1\r\nHost: x\r\n\r\n";
  struct Case {
    std::vector<std::string> codings;  // one Transfer-Encoding field each
    const char* status;
  };
  // Unless chunked is the last coding, nothing marks the body's end, hence 400. With chunked last
  // the end is known but gzip is not supported, hence 501. Codings split over two fields must be
  // judged like one joined list.
  const std::vector<Case> cases = {
      {{"gzip"}, "400"},          {{"identity"}, "400"},
      {{"chunked, gzip"}, "400"}, {{"chunked", "gzip"}, "400"},
      {{"gzip, chunked"}, "501"}, {{"gzip", "chunked"}, "501"},
  };
  for (const Case& c : cases) {
    std::string request = "POST /friend/add HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + token + "\r\n";
    for (const std::string& coding : c.codings) request += "Transfer-Encoding: " + coding + "\r\n";
    const std::string answer = Exchange(client().port(), request + "\r\n" + smuggled);
    // Twelve characters cover "HTTP/1.1 " and the three status digits.
    EXPECT_EQ(answer.substr(0, 12), std::string("HTTP/1.1 ") + c.status) << c.codings[0] << answer;
    EXPECT_EQ(Responses(answer), 1u) << c.codings[0] << answer;
  }
  // Chunked alone (in any case) is read as the body, and the connection goes on.
  const std::string body = "emailOrUsername=nobody";
  std::ostringstream chunked;
  // The chunk size is written in hexadecimal: the 22-byte body is announced as 16. "Connection:
  // close" on the second request makes the server end the connection, so Exchange returns without
  // waiting for its timeout.
  chunked << "POST /friend/add HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " << token
          << "\r\nContent-Type: application/x-www-form-urlencoded\r\nTransfer-Encoding:  Chunked \r\n\r\n"
          << std::hex << body.size() << "\r\n"
          << body << "\r\n0\r\n\r\nGET /status HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
  const std::string answer = Exchange(client().port(), chunked.str());
  EXPECT_EQ(Responses(answer), 2u) << answer;
  // This error comes from the friend lookup, so the chunked body was decoded and its field read.
  EXPECT_NE(answer.find("User not found"), std::string::npos) << answer;
  EXPECT_NE(answer.find(R"("status":"ok")"), std::string::npos) << answer;
}

INSTANTIATE_TEST_SUITE_P(Backends, HostileInputTest, ::testing::Values("sqlite", "postgresql"));
INSTANTIATE_TEST_SUITE_P(Backends, FramingTest, ::testing::Values("sqlite"));

}  // namespace
}  // namespace Quillmark::Server::Testing
