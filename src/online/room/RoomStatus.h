#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/ProcessService.h"

namespace Quillmark {

// What an online game is waiting on, for the frontends to tell the player: the partner choosing
// their line, the connection to the server lost while waiting for it, this player's move on its way
// to the server, the last move the server did not take. The room's components set it; frontends
// read it and follow `version`, which moves on with every change. One per process, on the kept
// scene object "Room Status", made on first use. Main thread only.
class RoomStatus : public Platform::ProcessService<RoomStatus> {
 public:
  static constexpr std::string_view s_objectName = "Room Status";

  enum class Wait {
    None,
    PartnerChoosing,  // the partner's move is awaited
    ConnectionLost,   // it is awaited, and asking the server for it fails: asked again and again
  };

  void SetWait(Wait wait);
  // A move of this player starts its way to the server (true) or is through or given up (false).
  void SetSending(bool sending);
  // The move just sent was not taken: why, in words for the player. Its choices are offered again.
  void Refused(const std::string& why);
  // The partner's character name, for "NAME is choosing…".
  void SetPartner(std::string name) { m_partner = std::move(name); }

  Wait wait() const { return m_wait; }
  bool sending() const { return m_sending; }
  double sendingSince() const { return m_sendingSince; }
  const std::string& refusal() const { return m_refusal; }
  const std::string& partner() const { return m_partner; }
  std::uint64_t version() const { return m_version; }

 private:
  Wait m_wait = Wait::None;
  bool m_sending = false;
  double m_sendingSince = 0;
  std::string m_refusal;
  std::string m_partner;
  std::uint64_t m_version = 0;
};

}  // namespace Quillmark
