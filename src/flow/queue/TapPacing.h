#pragma once

#include <string>

#include "engine/presentation/QueueObject.h"

namespace Quillmark {

// How long a wait for the player's tap lasts when the conversation runs in real time (the
// terminal, the window at a text speed other than "off"), from the event that waits: a message takes
// the time to type it, so that a long reply comes later than a short one; a place, a picture or the
// end take a moment to be seen; the offered lines come almost at once.
struct TapWait {
  double seconds = 0;
  // The message's skin when the wait is someone else typing it; empty otherwise.
  std::string typist;
};

// `scale` stretches or shortens every wait (a slower or faster text speed).
TapWait WaitBefore(const QueueObject& next, double scale = 1.0);

}  // namespace Quillmark
