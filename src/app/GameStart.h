#pragma once

#include "app/CommandLine.h"

namespace Quillmark::App {

class GameSession;

// The game scene's file under the resource root: scenes/Game.json.
inline constexpr const char* s_gameScene = "Game";

// Makes every component type nameable in scene and template files. Before anything loads.
void RegisterComponents();

// Checks the resource root and reads the settings the game needs (fonts, engine settings, the
// player's saved settings, then the language of the command line); throws std::runtime_error naming the folder, file or
// value that is wrong.
void PrepareServices(const CommandLine& options);

// Sets the new game's parameters from the options (the menus' part: story, player, seed), loads
// the game scene and adds the session the frontends follow. Throws std::runtime_error naming the
// story file, the scene or the setting that is wrong.
GameSession& OpenGameScene(const CommandLine& options);

}  // namespace Quillmark::App
