#pragma once

#include <functional>
#include <ostream>

#include "app/CommandLine.h"
#include "app/RunStatus.h"

namespace Quillmark::App {

class GameSession;

// Makes the server the options name the one requests go to: --server ID is also remembered in the
// server file for the next runs, --server-url is for this run only (account register and sign-in
// remember it), and without either the server file's choice holds. Throws std::runtime_error naming
// the unknown id or the secret file that cannot be read.
void ChooseServer(const OnlineOptions& options);

// account and friends: runs the command in a frame loop of its own, prints its result to `out` and
// returns the exit status (0 done, 1 refused or failed).
int RunOnlineCommand(const CommandLine& options, std::ostream& out);

// play --online, inside the running application: signs in again with the stored token, gets into
// the room the options ask for, then opens the game scene online. `opened` is called with each
// session the frontends follow (again after the scene is reloaded to go on offline). A failure
// ends the run through `status`.
void StartOnlineGame(const CommandLine& options, RunStatus& status, std::function<void(GameSession&)> opened);
// In the menus in the terminal: a game whose sign-in the server no longer takes asks for the
// password on the terminal (as play --online does), and goes to the menu when none is given.
void AskForThePasswordInTheTerminal();
// True from StartOnlineGame until the game scene is open (no session exists yet).
bool OnlineGameOpening();
// Drops the way into the room (leaving the waiting room when still in it) while the application runs.
void EndOnlineGame();

}  // namespace Quillmark::App
