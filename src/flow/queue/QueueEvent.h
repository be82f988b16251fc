#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/presentation/QueueObject.h"

namespace Quillmark {

class FictionStateObject;

// Executes one kind of presentation event. Each event class finds the scene object it drives when it
// is made (the queue makes one of each when it starts) and tolerates its absence.
class QueueEvent {
 public:
  virtual ~QueueEvent() = default;

  virtual std::string_view GetEventName() const = 0;

  // The name hash, computed on first use.
  int32_t GetHash() const;
  // Logs the execution, then performs the event.
  void Execute(const QueueParameters& parameters);

 protected:
  virtual void ExecuteEvent(const QueueParameters& parameters) = 0;

 private:
  mutable int32_t m_cachedHash = -1;
  mutable bool m_hashComputed = false;
};

// One instance of every event class the program has, each bound to the current scene's objects and
// to the game the queue takes part in (the story a replayed selection taps a line of).
std::vector<std::unique_ptr<QueueEvent>> MakeQueueEvents(const FictionStateObject& game);

}  // namespace Quillmark
