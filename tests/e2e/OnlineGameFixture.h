#pragma once
// Two registered players, alice and bob, on two devices of one fresh game server: what the online
// journeys share (friendship, comparing the two conversations, requests of a player's other device).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "OnlineDevices.h"

namespace E2e {

class OnlineGame : public ::testing::Test {
 protected:
  explicit OnlineGame(const std::vector<std::string>& serverFlags = {})
      : server(folder / "server", serverFlags),
        alice(server, folder / "alice", "alice"),
        bob(server, folder / "bob", "bob") {}

  void SetUp() override {
    for (const Device* device : {&alice, &bob}) {
      const E2e::Outcome registered = device->Register();
      ASSERT_EQ(registered.exitCode, 0) << registered.err;
    }
  }

  void Befriend() {
    const E2e::Outcome asked = alice.Command({"friends", "add", "bob"});
    ASSERT_EQ(asked.exitCode, 0) << asked.err;
    const E2e::Outcome listed = bob.Command({"friends", "list"});
    EXPECT_NE(listed.out.find("requests received: alice"), std::string::npos) << listed.out;
    const E2e::Outcome accepted = bob.Command({"friends", "accept", "alice"});
    ASSERT_EQ(accepted.exitCode, 0) << accepted.err;
    EXPECT_NE(alice.Command({"friends", "list"}).out.find("friends: bob"), std::string::npos);
  }

  // Both devices' conversations are the same lines, each device showing as its own the lines its
  // player chose, and no line as both players' own.
  static void ExpectTheSameConversation(const std::vector<Line>& a, const std::vector<Line>& b) {
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a, b) << "alice:\n" << Describe(a) << "bob:\n" << Describe(b);
    ExpectMirrored(a, b);
  }
  static void ExpectMirrored(const std::vector<Line>& a, const std::vector<Line>& b) {
    int ownA = 0, ownB = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
      EXPECT_FALSE(a[i].own && b[i].own) << "both devices show as their own: " << a[i].speaker << ": " << a[i].text;
      ownA += a[i].own ? 1 : 0;
      ownB += b[i].own ? 1 : 0;
    }
    EXPECT_GT(ownA, 0) << "one device's player said nothing";
    EXPECT_GT(ownB, 0) << "one device's player said nothing";
  }
  static bool EndsInAnEnding(const std::filesystem::path& transcript) {
    const auto rows = E2e::Lines(E2e::ReadFile(transcript));
    return !rows.empty() && rows.back() == "DeadEnd\ttrue";
  }

  // A token of the device's player's own, as the player's other device or the menus would hold.
  std::string SignIn(const Device& device) {
    const auto reply = nlohmann::json::parse(
        Post("auth/signin", "login=" + device.name() + "&password=" + device.password(), {}), nullptr, false);
    EXPECT_TRUE(reply.contains("token")) << reply.dump();
    return reply.value("token", "");
  }
  void LeaveRoom(const Device& device, const std::string& room) {
    EXPECT_EQ(Post("room/leave", "id=" + room, SignIn(device)), "{}");
  }
  std::string Post(const std::string& path, const std::string& form, const std::string& token) {
    return E2e::Post(server.url() + path, form, token);
  }

  E2e::ScratchFolder folder;
  E2e::GameServer server;
  Device alice;
  Device bob;
};

}  // namespace E2e
