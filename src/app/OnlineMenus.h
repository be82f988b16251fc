#pragma once

namespace Quillmark::App {

// Connects the start menu's continue buttons to the online client: they count the signed-in
// player's rooms on the game server.
void InstallOnlineMenus();

}  // namespace Quillmark::App
