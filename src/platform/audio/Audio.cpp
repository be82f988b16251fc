/*
 * Holds the process-wide backend in a function-local static, made on first use, and hands out
 * voice ids from one counter.
 */
#include "platform/audio/AudioBackend.h"
#include "platform/audio/SimulatedAudioBackend.h"

namespace Platform {

namespace {

std::unique_ptr<AudioBackend>& Current() {
  static std::unique_ptr<AudioBackend> backend = std::make_unique<SimulatedAudioBackend>();
  return backend;
}

}  // namespace

AudioBackend& Audio::Backend() { return *Current(); }

// Counts up before returning, so the first id is 1 and 0 stays free to mean no voice.
VoiceId Audio::NextVoiceId() {
  static VoiceId last = 0;
  return ++last;
}

void Audio::SetBackend(std::unique_ptr<AudioBackend> backend) {
  // Null puts a fresh simulated backend in place, so Backend() can always dereference.
  Current() = backend ? std::move(backend) : std::make_unique<SimulatedAudioBackend>();
}

}  // namespace Platform
