/*
 * Opens SDL's audio output on demand and records the format it really got, which clip lengths are
 * computed from. Decoding alone uses the dummy driver, and a later need for sound reopens the
 * device.
 */
#include "platform/audio/MixerDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <string>

#include "platform/core/Errors.h"

namespace Platform {

namespace {

struct Format {
  bool open = false;
  bool dummy = false;
  int frequency = 0;
  int channels = 0;
  int bytesPerSample = 0;
};

Format g_format;

bool TryOpen() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    // Balances the successful init, so a retry can start the subsystem with another driver.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  return true;
}

}  // namespace

void MixerDevice::EnsureOpen(Need need) {
  // An open device serves every need except sound on the dummy driver.
  if (g_format.open && !(need == Need::Sound && g_format.dummy)) return;
  if (g_format.open) {
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    // Cleared before reopening, so a throw below leaves the device marked closed.
    g_format.open = false;
  }
  g_format.dummy = need == Need::Decoding;
  if (need == Need::Decoding)
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
  else
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  if (!TryOpen()) {
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    g_format.dummy = true;
    if (!TryOpen()) throw ResourceError(std::string("cannot open sound output: ") + Mix_GetError());
  }
  Uint16 format = 0;
  Mix_QuerySpec(&g_format.frequency, &format, &g_format.channels);
  // A 16-bit format gives 2 bytes.
  g_format.bytesPerSample = SDL_AUDIO_BITSIZE(format) / 8;
  Mix_AllocateChannels(32);
  g_format.open = true;
}

int MixerDevice::frequency() { return g_format.frequency; }
int MixerDevice::channels() { return g_format.channels; }
int MixerDevice::bytesPerSample() { return g_format.bytesPerSample; }

}  // namespace Platform
