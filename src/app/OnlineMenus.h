#pragma once

namespace Quillmark::App {

// Connects the menus to the online client: the continue buttons count the signed-in player's rooms
// and the account forms ask whether a user name or e-mail address is taken, through the game server.
void InstallOnlineMenus();

}  // namespace Quillmark::App
