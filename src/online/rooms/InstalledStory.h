#pragma once

#include <string>

namespace Quillmark::Rooms {

// Whether this game can play the story an invitation or a room names: the story a new game starts
// (the engine setting "Loader Data"), or one whose files are among the story resources. A room of a
// story that is not installed could be played by nobody, so an invitation to one is not accepted.
bool StoryInstalled(const std::string& gameFile);

}  // namespace Quillmark::Rooms
