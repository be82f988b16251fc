#pragma once

namespace Quillmark::App {

// Sends the game's sound to the sound device through SDL_mixer (SDL_AUDIODRIVER chooses the driver;
// "dummy" plays to nowhere). Without a device the game goes on silent, on the simulated mixer, and
// the log says why. Frontends that play to nobody (headless, offscreen) keep the simulated mixer.
void UseSoundDevice();

}  // namespace Quillmark::App
