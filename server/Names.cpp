// A character name is seen in the partner's game: the server holds it to the game's own rule.
#include "../src/toolkit/validation/CharacterNames.h"
#include "Context.h"

namespace Quillmark::Server {

bool ValidAvatarName(const std::string& s) { return ValidCharacterName(s); }

}  // namespace Quillmark::Server
