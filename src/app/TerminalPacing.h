#pragma once

#include <string>

#include "engine/presentation/QueueObject.h"

namespace Quillmark::App {

// How long the terminal lets a wait for the player's tap last in real time, from the event that
// waits: a message takes the time to type it, so that a long reply comes later than a short one;
// a place, a picture or the end take a moment to be seen; the offered lines come almost at once.
struct TapWait {
  double seconds = 0;
  // The message's skin when the wait is someone else typing it; empty otherwise.
  std::string typist;
};

TapWait WaitBefore(const QueueObject& next);

}  // namespace Quillmark::App
