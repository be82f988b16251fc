#pragma once

namespace Quillmark {

// libcurl's process-wide set-up, done once before the first transfer of any thread. Throws
// std::runtime_error when libcurl cannot be initialised.
void EnsureCurlInitialised();

}  // namespace Quillmark
