#pragma once

#include "app/CommandLine.h"

namespace Quillmark::App {

// The scenes of the build in order: the start-up scene (saved settings, then the next scene), the
// start menu, the loading scene and the game.
inline constexpr const char* s_startupScene = "Startup";
inline constexpr const char* s_startScene = "Start";

// Makes the services every run needs from its start (the achievements service, which the stories'
// effects report to) and hands the command line to the start-up components.
void PrepareRunServices(int argc, char** argv);

// Declares the build's scene list and loads the start-up scene, which goes on to the start menu.
// Throws std::runtime_error naming the scene the resource root lacks.
void OpenStartScene(const CommandLine& options);

}  // namespace Quillmark::App
