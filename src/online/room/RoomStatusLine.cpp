#include "online/room/RoomStatusLine.h"

#include "online/menus/MenuValues.h"
#include "online/room/RoomStatus.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"

namespace Quillmark {

namespace {

// A resource root without the key shows the key itself: the line is never blank while it stands.
std::string Say(const std::string& key, const std::string& value = {}) { return Helper::UI::InterfaceText(key, value); }

}  // namespace

void RoomStatusLine::Fields(Platform::FieldList<RoomStatusLine>& fields) {
  QM_FIELD(fields, line);
  QM_FIELD(fields, text);
}

void RoomStatusLine::Start() { Update(); }

void RoomStatusLine::Update() {
  const std::string words = Words();
  if (text && text->text() != words) text->SetText(words);
  if (line && line->activeSelf() == words.empty()) line->SetActive(!words.empty());
}

// The most pressing of what the game waits on: this player's move first, then the partner's.
std::string RoomStatusLine::Words() {
  const RoomStatus* status = RoomStatus::TryInstance();
  if (!status) return {};
  const double now = Platform::Time::time();
  if (status->sending()) {
    m_throughUntil = 0;
    // A move the server does not answer is still on its way: what holds it is said.
    if (status->wait() == RoomStatus::Wait::ConnectionLost) return Say("Connection lost");
    m_sendingShown = m_sendingShown || now - status->sendingSince() >= s_sendingShownAfter;
    if (m_sendingShown) return Say("Move sending");
  } else if (m_sendingShown) {
    m_sendingShown = false;
    if (status->refusal().empty()) m_throughUntil = now + s_throughShownFor;
  }
  if (!status->refusal().empty()) return Say("Move refused", status->refusal());
  if (now < m_throughUntil) return Say("Move sent");
  switch (status->wait()) {
    case RoomStatus::Wait::PartnerChoosing:
      return status->partner().empty() ? std::string() : Say("Partner choosing", status->partner());
    case RoomStatus::Wait::ConnectionLost:
      return Say("Connection lost");
    case RoomStatus::Wait::None:
      break;
  }
  return {};
}

}  // namespace Quillmark
