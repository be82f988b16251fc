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
#include "online/rooms/Friends.h"
#include "online/rooms/RoomEntry.h"
#include "platform/core/Application.h"

namespace Quillmark::App {

namespace {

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
  if (std::filesystem::is_directory(options.resources, error) || !options.online.server.id.empty())
    PrepareServices(options);
}

// Signs in with the stored token, then runs `then`; a failure goes to `done`.
void SignedIn(std::function<void()> then, std::function<void(const std::string&)> done) {
  Account::Restore([then = std::move(then), done = std::move(done)](const std::string& error) {
    if (error == "Not signed in") return done("not signed in: run quillmark account signin --name NAME first");
    if (!error.empty()) return done(error);
    then();
  });
}

// How long the way out waits for the server to take back a wait or an invitation.
constexpr int kWithdrawSeconds = 3;

struct OnlineGame {
  Rooms::RoomEntry entry;
  bool opening = true;
  Platform::ListenerId reloads = 0;
};

std::unique_ptr<OnlineGame>& CurrentGame() {
  static std::unique_ptr<OnlineGame> s_game;
  return s_game;
}

}  // namespace

void ChooseServer(const OnlineOptions& options) {
  AsyncNetwork& network = AsyncNetwork::instance();
  if (!options.server.url.empty()) {
    network.UseServer(Server{"command line", options.server.url, ReadSecret(*options.server.secretFile)});
    return;
  }
  if (options.server.id.empty()) return;
  std::string ids;
  for (const Server& server : network.servers()) {
    if (server.id == options.server.id) {
      network.SwitchServer(options.server.id);
      return;
    }
    ids += (ids.empty() ? "" : ", ") + server.id;
  }
  throw std::runtime_error("--server \"" + options.server.id + "\" is not a server of the settings (" +
                           (ids.empty() ? std::string("none") : ids) + ")");
}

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
      Account::Register(online.name, online.email, *password, [finish, userName](const std::string& error) {
        finish(error, "registered and signed in as " + userName());
      });
      break;
    case OnlineCommand::SignIn:
      Account::SignIn(online.name, *password,
                      [finish, userName](const std::string& error) { finish(error, "signed in as " + userName()); });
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

void EndOnlineGame() {
  if (!CurrentGame()) return;
  GameSession::Opened.Remove(CurrentGame()->reloads);
  // However the run ended (q, Ctrl-C, SIGTERM, the window closed), a player still waiting leaves
  // the waiting room or withdraws the invitation, so nobody is paired with or waits for them. The
  // frame loop has stopped: frames are run here until the server has answered, for a short while.
  if (CurrentGame()->entry.pending() && Platform::Application::TryCurrent()) {
    bool withdrawn = false;
    CurrentGame()->entry.Withdraw([&withdrawn] { withdrawn = true; });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(kWithdrawSeconds);
    while (!withdrawn && std::chrono::steady_clock::now() < until) {
      Platform::Application::Current().Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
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

  // A sign-in the server no longer accepts cannot be renewed without the password.
  AsyncNetwork::instance().onSignInRequired.Add([fail] {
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
