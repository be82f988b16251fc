#pragma once

#include <bitset>
#include <cstdint>
#include <string>

namespace Quillmark {

// The set of players (bit i = player i) an object or effect concerns. -1 concerns everyone.
class PlayersMask final {
 public:
  PlayersMask() = default;
  explicit PlayersMask(int32_t value) : m_value(value) {}

  PlayersMask Clone() const { return *this; }

  int32_t value() const { return m_value; }
  void SetValue(int32_t value) { m_value = value; }
  // The bit view, always in step with value() because it is derived from it.
  std::bitset<32> bits() const { return std::bitset<32>(static_cast<uint32_t>(m_value)); }

  // -1 (a device playing every player) is always concerned; 32 and beyond cannot be told apart.
  bool AffectPlayer(int32_t player) const;
  bool Nothing() const { return m_value == 0; }
  bool Everything() const { return m_value == -1; }
  // "All", "None", or "Player 1, Player 3" (1-based, ascending).
  std::string ToString() const;

  friend bool operator==(const PlayersMask&, const PlayersMask&) = default;

 private:
  int32_t m_value = -1;
};

}  // namespace Quillmark
