/*
 * Turns command-line words into OnlineOptions in two stages. ParseOnlineOption and
 * ParseOnlineCommand consume words through an index shared with the caller, and refuse what a
 * single word can show to be wrong, plus a second way into a room. Rules between options wait for
 * CheckOnlineCombination, which has to run after the last word because options may come in any
 * order. Trouble is returned as text for the user, and empty text means success.
 */
#include "app/OnlineOptions.h"

#include <algorithm>
#include <functional>
#include <map>

#include "app/OptionValue.h"
#include "toolkit/validation/CharacterNames.h"

namespace Quillmark::App {

namespace {

using ValueOption = std::function<std::string(OnlineOptions&, const std::string&)>;

// Room ids are the server's lower-case hex; anything else could not name a save file safely.
bool IsRoomId(const std::string& id) {
  // Spelled-out ASCII ranges keep the test independent of the locale. Dots and slashes fail it, so
  // "../a" is refused at its first character.
  return !id.empty() && id.size() <= 64 && std::all_of(id.begin(), id.end(), [](unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  });
}

// Records the way into a room and refuses a different one given earlier. Repeating the same way
// passes: after "--invite a --invite b" the later name stands, while "--invite a --random" returns
// the error and leaves the way at Invite.
std::string SetWay(OnlineOptions& o, RoomWay way, const std::string& option) {
  if (o.way != RoomWay::None && o.way != way)
    return option + " excludes the other ways into a room (--invite, --accept, --random, --room): give one";
  o.way = way;
  return {};
}

// Maps each option that takes a value to the handler that checks and stores it; flags without a
// value are compared in ParseOnlineOption. A handler returns the error text, empty when the value
// was taken.
const std::map<std::string, ValueOption, std::less<>>& ValueOptions() {
  static const std::map<std::string, ValueOption, std::less<>> s_options = {
      {"--name",
       [](OnlineOptions& o, const std::string& v) -> std::string {
         o.name = v;
         return {};
       }},
      {"--email",
       [](OnlineOptions& o, const std::string& v) -> std::string {
         o.email = v;
         return {};
       }},
      {"--server",
       [](OnlineOptions& o, const std::string& v) -> std::string {
         o.server.id = v;
         return {};
       }},
      {"--server-url",
       [](OnlineOptions& o, const std::string& v) -> std::string {
         // Only the scheme is checked, in lower case, before the address is stored.
         if (!v.starts_with("http://") && !v.starts_with("https://"))
           return "--server-url expects an http:// or https:// address, not \"" + v + "\"";
         o.server.url = v;
         return {};
       }},
      {"--server-secret-file",
       [](OnlineOptions& o, const std::string& v) -> std::string {
         // Just the path is kept at this point; the file isn't opened while parsing.
         o.server.secretFile = std::filesystem::path(v);
         return {};
       }},
      {"--invite",
       [](OnlineOptions& o, const std::string& v) -> std::string {
         o.invite = v;
         return SetWay(o, RoomWay::Invite, "--invite");
       }},
      {"--room",
       [](OnlineOptions& o, const std::string& v) -> std::string {
         // Checked before storing, so a refused id never reaches the options.
         if (!IsRoomId(v))
           return "--room expects a room id (letters and digits, as the server gives it), not \"" + v + "\"";
         o.room = v;
         return SetWay(o, RoomWay::Room, "--room");
       }},
      {"--character",
       [](OnlineOptions& o, const std::string& v) -> std::string {
         // Checked here as the server would, so a refused name costs no sign-in and no room.
         if (const std::string problem = CharacterNameProblem(v); !problem.empty())
           return "--character: not a name the partner can be shown: " + problem;
         o.character = v;
         return {};
       }},
  };
  return s_options;
}

}  // namespace

// Needs i to be a valid index. Afterwards i stands on the last word used, not beyond it: for
// "--room ab12" with i at 0 it ends at 1, and a flag leaves it unchanged.
std::optional<std::string> ParseOnlineOption(OnlineOptions& options, const std::vector<std::string>& arguments,
                                             size_t& i) {
  const std::string& argument = arguments[i];
  if (argument == "--online") {
    options.online = true;
    // The explicit empty string matters: returning {} here would give an empty optional, which
    // means the word is not an online option.
    return std::string();
  }
  if (argument == "--password-stdin") {
    options.passwordStdin = true;
    return std::string();
  }
  if (argument == "--everywhere") {
    options.everywhere = true;
    return std::string();
  }
  if (argument == "--accept") return SetWay(options, RoomWay::Accept, "--accept");
  if (argument == "--random") return SetWay(options, RoomWay::Random, "--random");
  const auto option = ValueOptions().find(argument);
  if (option == ValueOptions().end()) return std::nullopt;
  // Tested before i moves, so the message can name the option. Only a leading "--" is refused, so
  // a value such as "-x" gets through to the handler.
  if (std::string missing = MissingValue(arguments, i); !missing.empty()) return missing;
  // The index moves on before the handler runs, so it stands on the value even when the handler
  // refuses it.
  return option->second(options, arguments[++i]);
}

// Expects i on the word after the command and leaves it one past the last word used: for "friends
// add user7" it goes from 1 to 3. Any command other than "account" is treated as friends.
std::string ParseOnlineCommand(const std::string& command, OnlineOptions& options,
                               const std::vector<std::string>& arguments, size_t& i) {
  // A leading dash means the options began with no sub-command before them.
  if (i >= arguments.size() || arguments[i].starts_with("-"))
    return command == "account" ? "account needs a sub-command: register, signin, signout or whoami"
                                : "friends needs a sub-command: add NAME, accept NAME or list";
  const std::string& sub = arguments[i++];
  if (command == "account") {
    static const std::map<std::string, OnlineCommand, std::less<>> s_account = {{"register", OnlineCommand::Register},
                                                                                {"signin", OnlineCommand::SignIn},
                                                                                {"signout", OnlineCommand::SignOut},
                                                                                {"whoami", OnlineCommand::WhoAmI}};
    const auto found = s_account.find(sub);
    if (found == s_account.end())
      return "unknown account sub-command \"" + sub + "\": register, signin, signout or whoami";
    options.command = found->second;
    return {};
  }
  if (sub == "list") {
    options.command = OnlineCommand::FriendList;
    return {};
  }
  if (sub != "add" && sub != "accept")
    return "unknown friends sub-command \"" + sub + "\": add NAME, accept NAME or list";
  // The bounds test has to come first, as i may now equal the size. A single leading dash is
  // enough to refuse the name, unlike an option's value.
  if (i >= arguments.size() || arguments[i].empty() || arguments[i].starts_with("-"))
    return "friends " + sub + " needs the other player's user name";
  options.command = sub == "add" ? OnlineCommand::FriendAdd : OnlineCommand::FriendAccept;
  options.friendName = arguments[i++];
  return {};
}

// Three forms pass: no server option at all, an id alone, or an address together with its secret
// file.
std::string CheckServerOptions(const OnlineOptions& o) {
  if (!o.server.id.empty() && !o.server.url.empty()) return "--server and --server-url exclude each other: give one";
  if (!o.server.url.empty() && !o.server.secretFile)
    return "--server-url needs --server-secret-file FILE: the secret the server was started with";
  // Also catches an id given with a secret file, since the address is empty then too.
  if (o.server.secretFile && o.server.url.empty()) return "--server-secret-file goes with --server-url URL";
  return {};
}

// The server rules hold for play and the other commands alike, so they come first; after that each
// side refuses the options belonging to the other.
std::string CheckOnlineCombination(const OnlineOptions& o, bool isPlay) {
  if (std::string error = CheckServerOptions(o); !error.empty()) return error;
  if (isPlay) {
    if (!o.online && o.way != RoomWay::None) return "--invite, --accept, --random and --room go with --online";
    if (o.online && o.way == RoomWay::None)
      return "--online needs a way into a room: --invite NAME, --accept, --random or --room ID";
    // An empty string stands for an option not given. That works because MissingValue turns away
    // empty values during parsing.
    if (!o.name.empty() || !o.email.empty() || o.passwordStdin || o.everywhere)
      return "--name, --email, --password-stdin and --everywhere belong to the account commands";
    return {};
  }
  if (o.online || o.way != RoomWay::None || !o.character.empty())
    return "--online, --invite, --accept, --random, --room and --character belong to play";
  // Tested ahead of the switch so that it covers register and signin as well as the commands under
  // default.
  if (o.everywhere && o.command != OnlineCommand::SignOut) return "--everywhere belongs to account signout";
  switch (o.command) {
    case OnlineCommand::Register:
      if (o.name.empty() || o.email.empty()) return "account register needs --name NAME and --email EMAIL";
      break;
    case OnlineCommand::SignIn:
      if (o.name.empty()) return "account signin needs --name NAME (a user name or an e-mail address)";
      if (!o.email.empty()) return "account signin takes --name only";
      break;
    // Signout, whoami and the friends commands end up here: they take neither a name, an e-mail
    // address nor a password.
    default:
      if (!o.name.empty() || !o.email.empty()) return "--name and --email belong to account register and signin";
      if (o.passwordStdin) return "--password-stdin belongs to account register and signin";
      break;
  }
  return {};
}

// Written by hand rather than built from the option table, so a new option or sub-command has to
// be added here too.
std::string OnlineUsage() {
  return "       quillmark play --online --invite NAME|--accept|--random|--room ID [--character NAME]\n"
         "                      [--server ID|--server-url URL --server-secret-file FILE] [play options]\n"
         "       quillmark account register --name NAME --email EMAIL [--password-stdin] [server options]\n"
         "       quillmark account signin --name NAME [--password-stdin] [server options]\n"
         "       quillmark account signout [--everywhere] [server options]\n"
         "       quillmark account whoami [server options]\n"
         "       quillmark friends add NAME|accept NAME|list [server options]\n"
         "\n"
         "  account    register, sign in, sign out, or show who is signed in on this device\n"
         "  friends    ask a player to be friends, accept a player's request, list friends and requests\n"
         "\n"
         "  --online      play in a room of the game server, against another player\n"
         "  --invite      invite this friend and wait for the answer\n"
         "  --accept      accept the game invitation waiting for this player\n"
         "  --random      wait for a partner in the waiting room\n"
         "  --room        continue this room\n"
         "  --character   the character name shown to the partner (default: the user name)\n"
         "  --server      an id of the settings' \"Servers\" (default: the chosen one, else the first);\n"
         "                offline, the server that counts the endings reached\n"
         "  --server-url  a server not in the list, with --server-secret-file: the secret it was started with\n"
         "  --password-stdin  read the password from standard input instead of the terminal\n"
         "  --everywhere  sign out every device of the account, this one included\n";
}

}  // namespace Quillmark::App
