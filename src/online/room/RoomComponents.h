#pragma once

namespace Quillmark {

// Makes the game scene's online participants nameable in scene files, and the online data manager
// the game loader's choice for online games.
void RegisterRoomComponents();

}  // namespace Quillmark
