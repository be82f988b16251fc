#pragma once

#include <cstdint>

#include "engine/presentation/PresentationEvents.h"
#include "engine/presentation/QueueObject.h"

namespace Quillmark {

// What the story engine sees of the presentation queue: the effects post the events they present
// through it and ask which player this device plays. The scene's queue registers itself while it
// lives, so the engine never depends on how events are timed or shown. Main thread only.
class PresentationPort {
 public:
  // The live port, or nullptr when the scene has none (effects then present nothing and concern
  // every player).
  static PresentationPort* current() { return s_current; }

  // Appends an event under its name hash.
  virtual void Add(int32_t hash, QueueParameters parameters = {}) = 0;
  // Appends an event given as its record (PresentationEvents.h).
  template <class Event>
  void Post(const Event& event) {
    Add(Events::HashOf<Event>(), Events::ToParameters(event));
  }
  // The player of this device; -1 when it plays every player.
  virtual int32_t LocalPlayer() const = 0;

 protected:
  PresentationPort() = default;
  PresentationPort(const PresentationPort&) = delete;
  PresentationPort& operator=(const PresentationPort&) = delete;
  ~PresentationPort() { Unregister(); }

  void Register() { s_current = this; }
  void Unregister() {
    if (s_current == this) s_current = nullptr;
  }

 private:
  static inline PresentationPort* s_current = nullptr;
};

}  // namespace Quillmark
