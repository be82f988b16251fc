#include "app/OnlineCommands.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "app/GameSession.h"
#include "app/GameStart.h"
#include "app/Interrupt.h"
#include "app/Password.h"
#include "engine/settings/EngineSettings.h"
#include "flow/loader/GameLoaderData.h"
#include "online/account/Account.h"
#include "online/network/AsyncNetwork.h"
#include "online/network/NetworkData.h"
#include "online/room/CheckRoomUpdate.h"
#include "online/room/SignInAgainPanel.h"
#include "online/rooms/Friends.h"
#include "online/rooms/RoomEntry.h"
#include "online/servers/ServerFile.h"
#include "online/ui/NetworkLoop.h"
#include "platform/Log.h"
#include "platform/core/Application.h"
#include "platform/core/Find.h"

namespace Quillmark::App {

namespace {

// Only trailing line ends and spaces are removed, as editors tend to add them; blanks at the front
// remain part of the secret. A file with nothing else counts as empty and throws.
std::string ReadSecret(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("--server-secret-file \"" + file.string() + "\" cannot be read");
  std::stringstream text;
  text << in.rdbuf();
  std::string secret = text.str();
  while (!secret.empty() && (secret.back() == '\n' || secret.back() == '\r' || secret.back() == ' ')) secret.pop_back();
  if (secret.empty()) throw std::runtime_error("--server-secret-file \"" + file.string() + "\" is empty");
  return secret;
}

std::string Join(const std::vector<std::string>& names) {
  std::string text;
  for (const auto& name : names) text += (text.empty() ? "" : ", ") + name;
  return text.empty() ? "none" : text;
}

// The settings hold the server list: read them when there is a resource root.
void PrepareOptionalServices(const CommandLine& options) {
  std::error_code error;
  // The error_code overload reports a bad path as false instead of throwing. A server chosen by id
  // needs the settings' list, so the services are then prepared even without a resource directory.
  if (std::filesystem::is_directory(options.resources, error) || !options.online.server.id.empty())
    PrepareServices(options);
}

// Signs in with the stored token, then runs `then`; a failure goes to `done`.
void SignedIn(std::function<void()> then, std::function<void(const std::string&)> done) {
  Account::Restore([then = std::move(then), done = std::move(done)](const std::string& error) {
    // The case is recognised by the exact error text, so this string must stay equal to the one
    // Account::Restore reports.
    if (error == "Not signed in") return done("not signed in: run quillmark account signin --name NAME first");
    if (!error.empty()) return done(error);
    then();
  });
}

// How long the way out waits for the server to take back a wait or an invitation.
constexpr int kWithdrawSeconds = 3;
// Passwords asked for when the sign-in must be renewed in the middle of a game.
constexpr int kSignInAttempts = 3;

// Holds what must last from the request for a room until the game ends: the room entry, whether
// the game is still opening, and the listener for reloaded sessions.
struct OnlineGame {
  Rooms::RoomEntry entry;
  bool opening = true;
  Platform::ListenerId reloads = 0;
};

std::unique_ptr<OnlineGame>& CurrentGame() {
  static std::unique_ptr<OnlineGame> s_game;
  return s_game;
}

// The password is being asked for in the terminal.
bool s_askingForThePassword = false;

// Asks the player in the terminal for the password of the account and signs in again, up to three
// times; then, or when no password is typed, `giveUp` runs.
void SignInAgain(std::function<void()> giveUp, int attempt) {
  std::string name = NetworkData::instance().username;
  if (name.empty()) name = Account::Stored().LoadUserName().value_or("");
  const auto stop = [giveUp] {
    s_askingForThePassword = false;
    giveUp();
  };
  if (name.empty() || attempt > kSignInAttempts) return stop();
  s_askingForThePassword = true;
  std::cout << "\nThe server no longer accepts this device's sign-in. Type the password of " << name
            << " to go on (Enter alone stops).\n"
            << std::flush;
  const std::optional<std::string> password = ReadPassword(false, "password: ");
  if (!password || password->empty()) return stop();
  Account::SignIn(name, *password, [giveUp, attempt, name](const std::string& error) {
    if (!error.empty()) {
      std::cout << error << '\n' << std::flush;
      return SignInAgain(giveUp, attempt + 1);
    }
    s_askingForThePassword = false;
    std::cout << "signed in again as " << name << "\n\n" << std::flush;
  });
}

}  // namespace

void ChooseServer(const OnlineOptions& options) {
  AsyncNetwork& network = AsyncNetwork::instance();
  if (!options.server.url.empty()) {
    network.UseServer(Server{"command line", options.server.url, ReadSecret(*options.server.secretFile)});
    return;
  }
  // Without a choice on the command line, the one the player made last time holds.
  if (options.server.id.empty()) {
    if (const std::optional<ServerFile::Address> address = ServerFile::ReadAddress()) {
      std::string secret;
      try {
        secret = ReadSecret(address->secretFile);
      } catch (const std::exception& fault) {
        throw std::runtime_error(std::string(fault.what()) + ": it is the secret of " + address->url +
                                 ", the server this device signed in on; give --server-url URL "
                                 "--server-secret-file FILE again, or --server ID");
      }
      network.UseServer(Server{"command line", address->url, secret});
      return;
    }
    if (const std::optional<int> index = ServerFile::ReadIndex(network.servers())) network.SwitchServer(*index);
    return;
  }
  std::string ids;
  for (const Server& server : network.servers()) {
    if (server.id == options.server.id) {
      network.SwitchServer(options.server.id);
      try {
        ServerFile::Write(server.id);
      } catch (const std::exception& fault) {
        Platform::Log::Warning(std::string("The choice of server is for this run only: ") + fault.what());
      }
      return;
    }
    ids += (ids.empty() ? "" : ", ") + server.id;
  }
  throw std::runtime_error("--server \"" + options.server.id + "\" is not a server of the settings (" +
                           (ids.empty() ? std::string("none") : ids) + ")");
}

namespace {

// The server given by its address to register or sign in on is the one the later commands use.
std::string RememberServer(const OnlineOptions& online) {
  if (online.server.url.empty() || !online.server.secretFile) return {};
  std::error_code error;
  std::filesystem::path secretFile = std::filesystem::absolute(*online.server.secretFile, error);
  if (error) secretFile = *online.server.secretFile;
  try {
    ServerFile::WriteAddress({online.server.url, secretFile});
  } catch (const std::exception& fault) {
    return std::string("\nthe server is for this run only: ") + fault.what();
  }
  return "\nthis device now uses " + online.server.url + " (--server-url or --server changes it)";
}

}  // namespace

int RunOnlineCommand(const CommandLine& options, std::ostream& out) {
  const OnlineOptions& online = options.online;
  std::optional<std::string> password;
  if (online.command == OnlineCommand::Register || online.command == OnlineCommand::SignIn) {
    password = ReadPassword(online.passwordStdin, "password: ");
    if (!password || password->empty()) {
      std::cerr << "quillmark: no password was given (type it on the terminal, or use --password-stdin)\n";
      return 1;
    }
  }
  Platform::ApplicationDef def;
  def.clock = std::make_unique<Platform::RealClock>();
  Platform::Application app(std::move(def));
  app.StartTask(QuitOnInterrupt());
  PrepareOptionalServices(options);
  ChooseServer(online);

  int status = 1;
  auto finish = [&app, &status, &out](const std::string& error, const std::string& text) {
    if (error.empty()) {
      status = 0;
      out << text << '\n';
    } else {
      std::cerr << "quillmark: " << error << '\n';
    }
    app.Quit();
  };
  auto failed = [finish](const std::string& error) { finish(error, {}); };
  const auto userName = [] { return Account::Stored().LoadUserName().value_or("?"); };

  switch (online.command) {
    case OnlineCommand::Register:
      Account::Register(online.name, online.email, *password, [finish, userName, &online](const std::string& error) {
        finish(error, "registered and signed in as " + userName() + (error.empty() ? RememberServer(online) : ""));
      });
      break;
    case OnlineCommand::SignIn:
      Account::SignIn(online.name, *password, [finish, userName, &online](const std::string& error) {
        finish(error, "signed in as " + userName() + (error.empty() ? RememberServer(online) : ""));
      });
      break;
    case OnlineCommand::SignOut:
      Account::SignOut(
          online.everywhere ? Account::Scope::Everywhere : Account::Scope::ThisDevice,
          [finish, everywhere = online.everywhere](const std::string& error, const std::string& serverError) {
            if (!serverError.empty())
              return finish(error, "signed out on this device only: the server could not be told (" + serverError +
                                       "), so the sign-in stays valid there until it "
                                       "expires");
            finish(error, everywhere ? "signed out on every device" : "signed out");
          });
      break;
    case OnlineCommand::WhoAmI:
      SignedIn([finish, userName] { finish({}, userName()); }, failed);
      break;
    case OnlineCommand::FriendAdd:
      SignedIn(
          [finish, name = online.friendName] {
            Rooms::AddFriend(
                name, [finish, name](const std::string& error) { finish(error, "asked " + name + " to be friends"); });
          },
          failed);
      break;
    case OnlineCommand::FriendAccept:
      SignedIn(
          [finish, name = online.friendName] {
            Rooms::ConfirmFriendship(
                name, [finish, name](const std::string& error) { finish(error, name + " is a friend now"); });
          },
          failed);
      break;
    case OnlineCommand::FriendList:
      SignedIn(
          [finish] {
            Rooms::ListFriends([finish](const std::string& error, const Rooms::FriendList& list) {
              finish(error, "friends: " + Join(list.friends) + "\nrequests received: " + Join(list.received) +
                                "\nrequests sent: " + Join(list.sent));
            });
          },
          failed);
      break;
    case OnlineCommand::None:
      return 2;
  }
  app.Run();
  return Interrupted() ? 1 : status;
}

bool OnlineGameOpening() { return CurrentGame() && CurrentGame()->opening; }

void AskForThePasswordInTheTerminal() {
  AsyncNetwork::instance().onSignInRequired.Add([] {
    // Only a game waits on the sign-in (the menus say "Not connected" and sign in themselves), and
    // not one the player is leaving for having given no password.
    const SignInAgainPanel* game = Platform::FindObjectOfType<SignInAgainPanel>();
    if (s_askingForThePassword || !game || game->left()) return;
    SignInAgain(
        [] {
          if (SignInAgainPanel* panel = Platform::FindObjectOfType<SignInAgainPanel>()) panel->LeaveToTheMenu();
        },
        1);
  });
}

namespace {

// The requests that take back a wait of the menus: the waiting room left, the invitation whose
// answer is awaited withdrawn.
int WithdrawMenuWaits(const std::function<void(const std::string&, const ServerResponse&)>& answered) {
  int sent = 0;
  AsyncNetwork& network = AsyncNetwork::instance();
  for (const auto* loop : Platform::FindObjectsOfType<Network::CheckWaitingRoom>())
    if (loop->isLooping()) sent += network.MakeRequest("ExitWaitingRoom", answered, {}) != 0 ? 1 : 0;
  for (const auto* loop : Platform::FindObjectsOfType<Network::CheckInvitation>())
    if (loop->isLooping() && !loop->id.empty())
      sent += network.MakeRequest("DeleteInvitation", answered, {loop->id}) != 0 ? 1 : 0;
  return sent;
}

}  // namespace

void EndOnlineGame() {
  // However the run ended (q, Ctrl-C, SIGTERM, the window closed), a player still waiting leaves
  // the waiting room or withdraws the invitation, so nobody is paired with or waits for them. The
  // frame loop has stopped: frames are run here until the server has answered, for a short while.
  if (!Platform::Application::TryCurrent() || !NetworkData::TryInstance() || !NetworkData::instance().connected) {
    if (CurrentGame()) GameSession::Opened.Remove(CurrentGame()->reloads);
    CurrentGame().reset();
    return;
  }
  auto remaining = std::make_shared<int>(0);
  const auto answered = [remaining](const std::string&, const ServerResponse&) { --*remaining; };
  *remaining += WithdrawMenuWaits(answered);
  if (CurrentGame()) {
    GameSession::Opened.Remove(CurrentGame()->reloads);
    if (CurrentGame()->entry.pending()) {
      ++*remaining;
      CurrentGame()->entry.Withdraw([remaining] { --*remaining; });
    }
  }
  // A game that just reached its end may still be telling the server that the room is finished.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(kWithdrawSeconds);
  while ((*remaining > 0 || CheckRoomUpdate::finishing() > 0) && std::chrono::steady_clock::now() < until) {
    Platform::Application::Current().Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  CurrentGame().reset();
}

void StartOnlineGame(const CommandLine& options, RunStatus& status, std::function<void(GameSession&)> opened) {
  ChooseServer(options.online);
  CurrentGame() = std::make_unique<OnlineGame>();
  OnlineGame& game = *CurrentGame();
  auto fail = [&status](const std::string& error) {
    status.Fail(error);
    if (CurrentGame()) CurrentGame()->opening = false;
    Platform::Application::Current().Quit();
  };

  // A sign-in the server no longer accepts cannot be renewed without the password: the terminal
  // asks for it, the window's game scene asks in its sign-in panel, and the game goes on (a move on
  // its way waits for it). Where nobody can type (headless, offscreen) or before the game scene is
  // open, the run ends.
  const bool canAsk = options.frontend == Frontend::Terminal;
  const bool panelAsks = options.frontend == Frontend::Window;
  AsyncNetwork::instance().onSignInRequired.Add([fail, canAsk, panelAsks] {
    if (s_askingForThePassword) return;
    if (canAsk && CurrentGame())
      return SignInAgain(
          [fail] {
            fail("the server no longer accepts this device's sign-in: run quillmark account signin --name NAME");
          },
          1);
    if (panelAsks && Platform::FindObjectOfType<SignInAgainPanel>()) return;
    try {
      Account::Stored().Remove();
    } catch (const std::exception&) {
    }
    fail("the server no longer accepts this device's sign-in: run quillmark account signin --name NAME");
  });
  const auto loaderData = EngineSettings::instance().FindRecord<GameLoaderData>("Loader Data");
  Rooms::Seat seat;
  seat.player = options.player.value_or(loaderData ? loaderData->player : 0);
  // Two players who both run --random as they are told get a side each.
  seat.eitherSide = !options.player.has_value();
  seat.story = !options.story.empty() ? options.story : (loaderData ? loaderData->file : std::string());
  // In the terminal the standard error goes to the log: what the player waits for is also shown.
  const bool onScreen = options.frontend == Frontend::Terminal;
  const auto tell = [onScreen](const std::string& what) {
    std::cerr << "quillmark: " << what << '\n';
    if (onScreen) std::cout << what << '\n' << std::flush;
  };
  auto found = [options, opened, fail, tell](const std::string& error, const std::string& room) {
    if (!error.empty()) return fail(error);
    tell("playing in room " + room);
    try {
      GameSession& session = OpenGameScene(options);
      opened(session);
      if (!CurrentGame()) return;
      CurrentGame()->opening = false;
      // Going on offline reloads the game scene, and with it its session: the new one is handed on.
      CurrentGame()->reloads = GameSession::Opened.Add(opened);
    } catch (const std::exception& e) {
      fail(e.what());
    }
  };
  SignedIn(
      [&game, options, seat, found, waiting = tell]() mutable {
        const std::string name = Account::Stored().LoadUserName().value_or("");
        seat.character = options.online.character.empty() ? name : options.online.character;
        switch (options.online.way) {
          case RoomWay::Invite:
            game.entry.Invite(options.online.invite, seat, found, waiting);
            break;
          case RoomWay::Accept:
            game.entry.AcceptInvitation(seat.character, found, waiting);
            break;
          case RoomWay::Random:
            game.entry.WaitingRoom(seat, found, waiting);
            break;
          case RoomWay::Room:
            game.entry.Continue(options.online.room, found);
            break;
          case RoomWay::None:
            break;
        }
      },
      fail);
}

}  // namespace Quillmark::App
