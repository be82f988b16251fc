#pragma once

#include <functional>

namespace Quillmark::Delay {

// Runs `then` on the main thread's frame loop once `seconds` of game time have passed (a task of
// the application; the caller checks that what `then` touches still lives).
void After(double seconds, std::function<void()> then);

// Blocks the calling worker thread for `seconds` of wall time; never on the main thread.
void Sleep(double seconds);

}  // namespace Quillmark::Delay
