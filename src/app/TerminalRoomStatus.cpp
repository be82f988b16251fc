/*
 * Compares the online status with what was last reported and returns lines just for what changed,
 * so it can be polled again and again.
 */
#include "app/TerminalRoomStatus.h"

#include "app/TerminalTexts.h"
#include "platform/core/Time.h"

namespace Quillmark::App {

std::vector<std::string> TerminalRoomStatus::Take(bool idle) {
  std::vector<std::string> lines;
  const RoomStatus* status = RoomStatus::TryInstance();
  if (!status) return lines;
  // A move that is through within the first second does not set the flag, so the line about its
  // success is left out too.
  if (status->sending() && !m_sendingShown && Platform::Time::time() - status->sendingSince() >= s_sendingShownAfter) {
    m_sendingShown = true;
    lines.push_back(TerminalTexts::Say(TerminalKey::MoveSending));
  }
  if (!status->sending() && m_sendingShown) {
    m_sendingShown = false;
    // A refused move gets its reason below instead.
    if (status->refusal().empty()) lines.push_back(TerminalTexts::Say(TerminalKey::MoveSent));
  }
  if (!status->refusal().empty() && status->refusal() != m_refusalShown)
    lines.push_back(TerminalTexts::Say(TerminalKey::MoveRefused, {status->refusal()}));
  // Stored even when empty, so that the same reason can be told again after the refusal was
  // cleared.
  m_refusalShown = status->refusal();
  const RoomStatus::Wait wait = status->wait();
  // While the conversation is still busy m_shownWait stays as it was, which leaves the partner's
  // line for a later idle call.
  if (wait != m_shownWait && (wait != RoomStatus::Wait::PartnerChoosing || idle)) {
    // Back from a lost connection, the partner is still choosing: said again.
    if (wait == RoomStatus::Wait::PartnerChoosing && !status->partner().empty())
      lines.push_back(TerminalTexts::Say(TerminalKey::PartnerChoosing, {status->partner()}));
    if (wait == RoomStatus::Wait::ConnectionLost) lines.push_back(TerminalTexts::Say(TerminalKey::ConnectionLost));
    m_shownWait = wait;
  }
  return lines;
}

}  // namespace Quillmark::App
