/*
 * Answers membership and prints the mask, both through the bitset derived from the stored value.
 */
#include "engine/story/PlayersMask.h"

namespace Quillmark {

bool PlayersMask::AffectPlayer(int32_t player) const {
  if (player == -1) return true;
  if (player < 0 || player >= 32) return false;
  return bits().test(static_cast<size_t>(player));
}

std::string PlayersMask::ToString() const {
  const auto b = bits();
  if (b.all()) return "All";
  if (b.none()) return "None";
  std::string text;
  for (size_t i = 0; i < b.size(); ++i) {
    if (!b.test(i)) continue;
    if (!text.empty()) text += ", ";
    // Bits count from 0 and names from 1: value 5 reads "Player 1, Player 3".
    text += "Player " + std::to_string(i + 1);
  }
  return text;
}

}  // namespace Quillmark
