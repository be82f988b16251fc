/*
 * Decides how long the queue waits before its head event, from the hash of the last counted event
 * and that of the head. The default policy is a ladder of rules where the first match returns, so
 * their order matters. Its variants change a flag or the ignore list and inherit the ladder, while
 * the debug policy has a fixed delay of its own.
 */
#include "flow/queue/EventsHandlers.h"

#include <initializer_list>
#include <string_view>
#include <vector>

#include "engine/presentation/EventNames.h"
#include "platform/Hash.h"

namespace Quillmark {

namespace {

std::vector<int32_t> Hashes(std::initializer_list<std::string_view> names) {
  std::vector<int32_t> hashes;
  for (auto name : names) hashes.push_back(Platform::StringToHash(name));
  return hashes;
}

std::vector<int32_t> DefaultIgnoreList() {
  return Hashes({EventName::ChangeCharacter, EventName::PlaySound, EventName::ChangeMusic, EventName::ShowFeedback,
                 EventName::EnableBackgroundPanel});
}

}  // namespace

DefaultEventsHandler::DefaultEventsHandler()
    : m_flowAnimation(Platform::StringToHash(EventName::FlowAnimation)),
      m_changeBackground(Platform::StringToHash(EventName::ChangeBackground)),
      m_afterChangeBackground(Platform::StringToHash(EventName::AfterChangeBackground)),
      m_playKinematic(Platform::StringToHash(EventName::PlayKinematic)),
      m_wait(Platform::StringToHash(EventName::Wait)),
      m_addSystemMessage(Platform::StringToHash(EventName::AddSystemMessage)),
      m_addPicture(Platform::StringToHash(EventName::AddPicture)),
      m_addPlayerMessage(Platform::StringToHash(EventName::AddPlayerMessage)),
      m_none(Platform::StringToHash(EventName::None)),
      m_showButtons(Platform::StringToHash(EventName::ShowButtons)),
      m_launchEnding(Platform::StringToHash(EventName::LaunchEnding)) {
  toIgnore = DefaultIgnoreList();
}

QueueMode DefaultEventsHandler::GetMode(const QueueObject& evt, float& value) const {
  const int32_t last = lastEventHash();
  const int32_t next = evt.hash;
  value = 0;
  const bool lastWasPartnerLine = last == m_addSystemMessage || last == m_addPicture;

  // Rules on the last event come first and override those on the next one. These cases resume with
  // the 0 set above.
  if (last == m_flowAnimation || (m_afterBackgroundWithoutDelay && last == m_afterChangeBackground))
    return QueueMode::Time;
  if (last == m_changeBackground) return QueueMode::Input;
  if (last == m_playKinematic || last == m_wait ||
      (!m_afterBackgroundWithoutDelay && last == m_afterChangeBackground)) {
    value = 0.7f;
    return QueueMode::Time;
  }
  if (next == m_playKinematic || next == m_changeBackground || next == m_addSystemMessage || next == m_addPicture) {
    if (lastWasPartnerLine) return QueueMode::Input;
    if (last == m_addPlayerMessage) value = 0.7f;
    return QueueMode::Time;
  }
  if (next == m_addPlayerMessage) {
    // No tap is asked for here: a system message followed by a player message gives Time with 0.7
    // s.
    if (last != m_none) value = 0.7f;
    return QueueMode::Time;
  }
  if (next == m_showButtons) {
    if (lastWasPartnerLine) return QueueMode::Input;
    value = 0.7f;
    return QueueMode::Time;
  }
  if (next == m_flowAnimation || next == m_launchEnding) return QueueMode::Input;
  // Sounds, for instance, end here with 0 s. As PlaySound is ignored, a partner line, a sound and
  // a partner line still need the tap before the second line: last is unchanged.
  return QueueMode::Time;
}

NoWaitingAfterChangeBackgroundHandler::NoWaitingAfterChangeBackgroundHandler() { m_afterBackgroundWithoutDelay = true; }

VerdaneCustomEventsHandler::VerdaneCustomEventsHandler() {
  // Replaces the base list as a whole, so EnableBackgroundPanel now counts: a partner line right
  // after it runs at 0 s, even if another partner line came before it.
  toIgnore = Hashes({EventName::ChangeCharacter, EventName::PlaySound, EventName::ChangeMusic, EventName::ShowFeedback,
                     EventName::MapSetActive, EventName::MapSetZoomActive, EventName::MapSetLayer});
}

DebugEventsHandler::DebugEventsHandler() {
  toIgnore = DefaultIgnoreList();
  toDrop = Hashes({EventName::PlayKinematic});
}

QueueMode DebugEventsHandler::GetMode(const QueueObject& /*evt*/, float& value) const {
  value = 0.1f;
  return QueueMode::Time;
}

}  // namespace Quillmark
