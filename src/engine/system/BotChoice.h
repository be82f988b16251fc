#pragma once

#include <vector>

namespace Quillmark {

class IFictionObject;

// Automatic choices of the turn loop. Draws come from the game's reproducible random stream, so
// both devices of an online game choose alike.

// The only element without a draw, else a uniformly drawn one; null for an empty list.
IFictionObject* SelectRandom(const std::vector<IFictionObject*>& list);

// The offline partner's choice: a random one among the custom punchlines of the highest bot
// priority. When none of the objects is a custom punchline, a random one among all of them, so
// the partner always answers.
IFictionObject* SelectByBotPriority(const std::vector<IFictionObject*>& list);

}  // namespace Quillmark
