/*
 * Installs the SDL_mixer backend; if creating it throws a ResourceError, SetBackend is not reached
 * and the backend in use stays.
 */
#include "app/SoundOutput.h"

#include <memory>

#include "platform/Log.h"
#include "platform/audio/AudioBackend.h"
#include "platform/audio/SdlMixerBackend.h"
#include "platform/core/Errors.h"

namespace Quillmark::App {

void UseSoundDevice() {
  try {
    Platform::Audio::SetBackend(std::make_unique<Platform::SdlMixerBackend>());
  } catch (const Platform::ResourceError& error) {
    Platform::Log::Warning(std::string("No sound: ") + error.what(), "Sound");
  }
}

}  // namespace Quillmark::App
