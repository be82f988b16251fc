#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/presentation/QueueObject.h"

namespace Quillmark {

// How the queue waits for its head event.
enum class QueueMode : int32_t { Input = 0, Time = 1 };

std::string_view ToString(QueueMode mode);

// A timing policy: from the last executed event and the event about to wait, whether the queue waits
// for the player's tap or a number of seconds.
class EventsHandler {
 public:
  virtual ~EventsHandler() = default;

  // A handler of the named class ("DefaultEventsHandler" or "Quillmark.DefaultEventsHandler", ...),
  // or null for an unknown name.
  static std::unique_ptr<EventsHandler> Create(std::string_view qualifiedName);

  int32_t lastEventHash() const { return m_lastEventHash; }
  // Kept only when the event is not ignored: ignored events never change the rhythm.
  void SetLastEventHash(int32_t hash);

  bool IsEventIgnored(int32_t hash) const;
  bool DropEvent(int32_t hash) const;

  // The mode for `evt`, about to wait; the delay in seconds goes to `value`.
  virtual QueueMode GetMode(const QueueObject& evt, float& value) const = 0;

  std::optional<std::vector<int32_t>> toIgnore;
  std::optional<std::vector<int32_t>> toDrop;

 private:
  int32_t m_lastEventHash = 0;
};

}  // namespace Quillmark
