#pragma once

#include <cstdint>

#include "flow/queue/EventsHandler.h"

namespace Quillmark {

// The standard rhythm: a tap after the partner's lines and pictures, 0.7 s after the local player's
// own line, a cutscene or a "Wait" marker; music, sound, character and feedback events never count.
class DefaultEventsHandler : public EventsHandler {
 public:
  DefaultEventsHandler();
  QueueMode GetMode(const QueueObject& evt, float& value) const override;

 protected:
  // The variants differ only in which markers resume at once and which wait 0.7 s.
  bool m_afterBackgroundWithoutDelay = false;

 private:
  int32_t m_flowAnimation, m_changeBackground, m_afterChangeBackground, m_playKinematic, m_wait, m_addSystemMessage,
      m_addPicture, m_addPlayerMessage, m_none, m_showButtons, m_launchEnding;
};

// As the default rhythm, but the marker after a background change resumes at once.
class NoWaitingAfterChangeBackgroundHandler : public DefaultEventsHandler {
 public:
  NoWaitingAfterChangeBackgroundHandler();
};

// As the previous rhythm; the map events, not the background panel, are the ones ignored.
class VerdaneCustomEventsHandler : public NoWaitingAfterChangeBackgroundHandler {
 public:
  VerdaneCustomEventsHandler();
};

// For developers: every event 0.1 s after the previous one, cutscenes dropped.
class DebugEventsHandler : public EventsHandler {
 public:
  DebugEventsHandler();
  QueueMode GetMode(const QueueObject& evt, float& value) const override;
};

}  // namespace Quillmark
