#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "online/room/RoomStatus.h"

namespace Quillmark::App {

// The lines an online game's status gives the terminal, each once, in the interface texts'
// words: "NAME is choosing…" once the partner's move is awaited and nothing else is shown,
// "Connection lost, retrying…" while asking for it fails, "Sending your move…" once a move has been
// on its way for a moment and "Your move is through." after it, and why a move was not taken.
class TerminalRoomStatus {
 public:
  static constexpr double s_sendingShownAfter = 1.0;

  // The new lines; `idle` when the conversation shows nothing more for now.
  std::vector<std::string> Take(bool idle);

 private:
  RoomStatus::Wait m_shownWait = RoomStatus::Wait::None;
  bool m_sendingShown = false;
  std::string m_refusalShown;
};

}  // namespace Quillmark::App
