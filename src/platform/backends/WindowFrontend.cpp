#include "platform/backends/WindowFrontend.h"

#include <SDL.h>
#include <SDL_image.h>

#include "platform/core/Application.h"
#include "platform/core/Errors.h"
#include "platform/input/Input.h"
#include "platform/layout/Screen.h"

namespace Platform {

namespace {

KeyCode KeyOf(SDL_Keycode key) {
  switch (key) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
      return KeyCode::Escape;
    case SDLK_RETURN:
      return KeyCode::Return;
    case SDLK_KP_ENTER:
      return KeyCode::KeypadEnter;
    case SDLK_BACKSPACE:
      return KeyCode::Backspace;
    case SDLK_DELETE:
      return KeyCode::Delete;
    case SDLK_LEFT:
      return KeyCode::LeftArrow;
    case SDLK_RIGHT:
      return KeyCode::RightArrow;
    case SDLK_HOME:
      return KeyCode::Home;
    case SDLK_END:
      return KeyCode::End;
    case SDLK_TAB:
      return KeyCode::Tab;
    case SDLK_SPACE:
      return KeyCode::Space;
    default:
      return KeyCode::None;
  }
}

Vector2 PointerAt(int x, int y) { return {static_cast<float>(x), static_cast<float>(Screen::height() - y)}; }

}  // namespace

WindowFrontend::WindowFrontend(WindowDef def) {
  if (def.offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    throw ResourceError(std::string("cannot start the video: ") + SDL_GetError());
  m_window = SDL_CreateWindow(def.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, def.width, def.height,
                              def.offscreen ? SDL_WINDOW_HIDDEN : SDL_WINDOW_RESIZABLE);
  if (m_window)
    m_renderer = SDL_CreateRenderer(m_window, -1, def.offscreen ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED);
  if (!m_window || !m_renderer) {
    const std::string error = SDL_GetError();
    if (m_window) SDL_DestroyWindow(m_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    throw ResourceError("cannot open the window: " + error);
  }
  m_drawer = std::make_unique<SdlRenderer>(m_renderer);
  SDL_DisplayMode display;
  if (SDL_GetDesktopDisplayMode(0, &display) == 0) Screen::SetDisplay({display.w, display.h});
  Screen::SetResolution(def.width, def.height, FullScreenMode::Windowed);
  m_width = def.width;
  m_height = def.height;
  SDL_StartTextInput();
}

WindowFrontend::~WindowFrontend() {
  SDL_StopTextInput();
  m_drawer.reset();
  SDL_DestroyRenderer(m_renderer);
  SDL_DestroyWindow(m_window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void WindowFrontend::ApplyScreenRequest() {
  if (Screen::width() == m_width && Screen::height() == m_height && Screen::fullScreenMode() == m_mode) return;
  const bool windowed = Screen::fullScreenMode() == FullScreenMode::Windowed ||
                        Screen::fullScreenMode() == FullScreenMode::MaximizedWindow;
  SDL_SetWindowFullscreen(m_window, windowed ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  if (windowed) SDL_SetWindowSize(m_window, Screen::width(), Screen::height());
  int width = 0, height = 0;
  SDL_GetWindowSize(m_window, &width, &height);
  Screen::SetResolution(width, height, Screen::fullScreenMode());
  m_width = width;
  m_height = height;
  m_mode = Screen::fullScreenMode();
}

void WindowFrontend::Poll() {
  ApplyScreenRequest();
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        if (Application* app = Application::TryCurrent()) app->Quit();
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          Screen::SetResolution(e.window.data1, e.window.data2, Screen::fullScreenMode());
          m_width = e.window.data1;
          m_height = e.window.data2;
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT)
          Input::Push({e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Type::PointerDown : InputEvent::Type::PointerUp,
                       KeyCode::None,
                       PointerAt(e.button.x, e.button.y),
                       {},
                       0});
        break;
      case SDL_MOUSEMOTION:
        Input::Push({InputEvent::Type::PointerMove, KeyCode::None, PointerAt(e.motion.x, e.motion.y), {}, 0});
        break;
      case SDL_MOUSEWHEEL: {
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        Input::Push({InputEvent::Type::Scroll, KeyCode::None, PointerAt(x, y), {}, e.wheel.preciseY});
        break;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        if (const KeyCode key = KeyOf(e.key.keysym.sym); key != KeyCode::None)
          Input::Push({e.type == SDL_KEYDOWN ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp, key, {}, {}, 0});
        break;
      case SDL_TEXTINPUT:
        Input::Push({InputEvent::Type::Text, KeyCode::None, {}, e.text.text, 0});
        break;
      default:
        break;
    }
  }
}

void WindowFrontend::Render() {
  m_drawer->Draw();
  SDL_RenderPresent(m_renderer);
}

void WindowFrontend::SaveScreenshot(const std::filesystem::path& file) {
  // Read before presenting: what a renderer holds after presenting is undefined.
  m_drawer->Draw();
  int width = 0, height = 0;
  if (SDL_GetRendererOutputSize(m_renderer, &width, &height) != 0)
    throw ResourceError("cannot read the frame for " + file.string() + ": " + SDL_GetError());
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  if (!surface) throw ResourceError("cannot read the frame for " + file.string() + ": " + SDL_GetError());
  const bool read =
      SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, surface->pixels, surface->pitch) == 0;
  const bool saved = read && IMG_SavePNG(surface, file.string().c_str()) == 0;
  SDL_FreeSurface(surface);
  if (!saved) throw ResourceError("cannot write the screenshot " + file.string() + ": " + SDL_GetError());
}

}  // namespace Platform
