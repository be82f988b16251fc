#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Quillmark::App {

// The account and friends commands.
enum class OnlineCommand { None, Register, SignIn, SignOut, WhoAmI, FriendAdd, FriendAccept, FriendList };
// How `play --online` gets into a room.
enum class RoomWay { None, Invite, Accept, Random, Room };

// The game server to talk to: an id of the settings' "Servers", or an address with the secret it
// was started with (read from a file, never from the command line).
struct ServerChoice {
  std::string id;
  std::string url;
  std::optional<std::filesystem::path> secretFile;
};

// What the command line asks of the online client.
struct OnlineOptions {
  OnlineCommand command = OnlineCommand::None;
  // register, signin: the account's user name (signin also takes an e-mail address).
  std::string name;
  std::string email;
  // friends add, accept: the other player's user name (add also takes an e-mail address).
  std::string friendName;
  bool passwordStdin = false;
  bool everywhere = false;  // account signout: every device of the account
  ServerChoice server;

  // play --online and its way into a room.
  bool online = false;
  RoomWay way = RoomWay::None;
  std::string invite;
  std::string room;
  // The character name shown to the partner; empty: the account's user name.
  std::string character;
};

// Parses the value option or flag at arguments[i] when it is one of the online ones, moving i past
// its value. Returns nothing when the argument is not an online option, else the error text (empty
// when the value is good).
std::optional<std::string> ParseOnlineOption(OnlineOptions& options, const std::vector<std::string>& arguments,
                                             size_t& i);
// The words after "account" or "friends" (the sub-command and, for friends, the name); moves i past
// them. Returns the error text, empty when they are good.
std::string ParseOnlineCommand(const std::string& command, OnlineOptions& options,
                               const std::vector<std::string>& arguments, size_t& i);
// What must hold once every option is read; the error text, empty when it holds.
std::string CheckOnlineCombination(const OnlineOptions& options, bool isPlay);
// The server options alone (the menus take them too): the error text, empty when they agree.
std::string CheckServerOptions(const OnlineOptions& options);
// The usage lines of the online commands and options.
std::string OnlineUsage();

}  // namespace Quillmark::App
