#pragma once
// Keyboard input for the window backend, pushed as SDL events the way a keyboard sends them.
#include <SDL.h>

#include <cstring>
#include <string>

namespace E2e {

inline void PushKey(SDL_Keycode key) {
  for (const Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
    SDL_Event event{};
    event.type = type;
    event.key.keysym.sym = key;
    SDL_PushEvent(&event);
  }
}

inline void PushText(const std::string& text) {
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  std::strncpy(event.text.text, text.c_str(), sizeof event.text.text - 1);
  SDL_PushEvent(&event);
}

}  // namespace E2e
