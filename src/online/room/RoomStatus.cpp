/*
 * Records what an online game waits on and raises the version, so frontends can detect changes;
 * setting an unchanged wait or sending state does nothing.
 */
#include "online/room/RoomStatus.h"

#include "platform/core/Time.h"

namespace Quillmark {

void RoomStatus::SetWait(Wait wait) {
  if (wait == m_wait) return;
  m_wait = wait;
  ++m_version;
}

void RoomStatus::SetSending(bool sending) {
  if (sending == m_sending) return;
  m_sending = sending;
  if (sending) {
    m_sendingSince = Platform::Time::time();
    // A new move drops the reason the previous one was refused.
    m_refusal.clear();
  }
  ++m_version;
}

void RoomStatus::Refused(const std::string& why) {
  m_sending = false;
  m_refusal = why;
  ++m_version;
}

}  // namespace Quillmark
