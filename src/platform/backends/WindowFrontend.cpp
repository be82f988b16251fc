/*
 * Opens an SDL window, turns its events into Input events and shows the game in a centred frame of
 * fixed shape. Poll first applies a size or mode set on the Screen, then empties SDL's event
 * queue; Render draws and presents only when there is something new to show. Size changes end in
 * SetWindowSize, which keeps the frame, the Screen and the drawer in step, and pointer positions
 * are measured from that same frame.
 */
#include "platform/backends/WindowFrontend.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>

#include "platform/core/Application.h"
#include "platform/core/Errors.h"
#include "platform/input/Focus.h"
#include "platform/input/Input.h"
#include "platform/layout/Screen.h"

namespace Platform {

namespace {

// Keys outside this table give None, which Poll drops; typed characters arrive separately as text
// events.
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
    case SDLK_UP:
      return KeyCode::UpArrow;
    case SDLK_DOWN:
      return KeyCode::DownArrow;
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

// The desktop area left for windows by panels and docks; the whole display where that is unknown.
Resolution UsableArea() {
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0) return {usable.w, usable.h};
  SDL_DisplayMode display;
  if (SDL_GetDesktopDisplayMode(0, &display) == 0) return {display.w, display.h};
  return {};
}

}  // namespace

// SDL counts y down from the window's top, while the result counts up from the frame's bottom
// edge. With a frame at y 100 and 800 high, a pointer at y 100 gives 800 and one at y 900 gives 0.
// Nothing is clamped, so a pointer over the border gives values below zero or beyond the frame's
// size.
Vector2 WindowFrontend::PointerAt(int x, int y) const {
  return {static_cast<float>(x - m_frame.x), static_cast<float>(m_frame.y + m_frame.h - y)};
}

// The Screen gets the frame's size, not the window's, with its mode left as it was.
// ApplyScreenRequest compares the Screen with m_frame, so writing both here keeps a resize by the
// user from looking like a request by the game.
void WindowFrontend::SetWindowSize(int width, int height) {
  m_exposed = true;
  m_frame = FrameIn({width, height}, m_aspect);
  Screen::SetResolution(m_frame.w, m_frame.h, Screen::fullScreenMode());
  m_drawer->SetFrame(m_frame.x, m_frame.y, m_frame.w, m_frame.h);
}

WindowFrontend::WindowFrontend(WindowDef def) {
  // SDL picks its video driver during initialisation, so the hint has to come first.
  if (def.offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    throw ResourceError(std::string("cannot start the video: ") + SDL_GetError());
  // The shape comes from the size asked for, not from the fitted one, whose whole-pixel rounding
  // could shift it slightly.
  m_aspect = static_cast<float>(std::max(1, def.width)) / static_cast<float>(std::max(1, def.height));
  const Resolution size =
      def.offscreen ? Resolution{def.width, def.height} : FitWindow({def.width, def.height}, UsableArea());
  m_window = SDL_CreateWindow(def.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width,
                              size.height, def.offscreen ? SDL_WINDOW_HIDDEN : SDL_WINDOW_RESIZABLE);
  if (m_window)
    m_renderer = SDL_CreateRenderer(m_window, -1, def.offscreen ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED);
  if (!m_window || !m_renderer) {
    // The message is copied before the cleanup, whose own SDL calls could replace it. The
    // destructor does not run when a constructor throws, so the window and the video subsystem are
    // released by hand here.
    const std::string error = SDL_GetError();
    if (m_window) SDL_DestroyWindow(m_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    throw ResourceError("cannot open the window: " + error);
  }
  if (!def.offscreen) {
    // Capped at the opening height so that the minimum never exceeds the window just made. With
    // the default 720x1280 and 640, the minimum is 360x640.
    const int minimumHeight = std::min(def.minimumHeight, size.height);
    SDL_SetWindowMinimumSize(m_window, static_cast<int>(static_cast<float>(minimumHeight) * m_aspect), minimumHeight);
  }
  m_drawer = std::make_unique<SdlRenderer>(m_renderer);
  SDL_DisplayMode display;
  if (SDL_GetDesktopDisplayMode(0, &display) == 0) Screen::SetDisplay({display.w, display.h});
  Screen::SetResolution(size.width, size.height, FullScreenMode::Windowed);
  int width = 0, height = 0;
  // The window may not have been given the size asked for, so the frame is worked out from the
  // size it really has.
  SDL_GetWindowSize(m_window, &width, &height);
  SetWindowSize(width, height);
  // Applied at the first input phase, as a mode asked for by the game is.
  if (def.fullScreen && !def.offscreen) Screen::SetResolution(width, height, FullScreenMode::FullScreenWindow);
  SDL_StartTextInput();
}

WindowFrontend::~WindowFrontend() {
  SDL_StopTextInput();
  // The drawer's textures belong to the renderer, so it must go before the renderer does, and the
  // renderer before its window.
  m_drawer.reset();
  SDL_DestroyRenderer(m_renderer);
  SDL_DestroyWindow(m_window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void WindowFrontend::ApplyScreenRequest() {
  // Any difference between the Screen and what was last applied counts as a request; in most
  // frames there is none and the window is left alone.
  if (Screen::width() == m_frame.w && Screen::height() == m_frame.h && Screen::fullScreenMode() == m_mode) return;
  const bool windowed = Screen::fullScreenMode() == FullScreenMode::Windowed ||
                        Screen::fullScreenMode() == FullScreenMode::MaximizedWindow;
  const bool wasWindowed = m_mode == FullScreenMode::Windowed || m_mode == FullScreenMode::MaximizedWindow;
  // Saved only on the way from a window to full screen; a change between two full-screen modes
  // would otherwise overwrite it with the display's size.
  if (wasWindowed && !windowed) SDL_GetWindowSize(m_window, &m_windowedSize.width, &m_windowedSize.height);
  // Full screen is a borderless window over the whole display, placed and sized here: a window
  // manager's full-screen state is not needed, so without one the toggle does not leave the game
  // framed for a screen the window does not cover.
  SDL_SetWindowBordered(m_window, windowed ? SDL_TRUE : SDL_FALSE);
  if (windowed) {
    // Back from full screen, the window has the size it had before.
    const bool back = !wasWindowed && m_windowedSize.width > 0 && m_windowedSize.height > 0;
    const Resolution size = back ? m_windowedSize : FitWindow({Screen::width(), Screen::height()}, UsableArea());
    SDL_SetWindowSize(m_window, size.width, size.height);
    SDL_SetWindowPosition(m_window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  } else {
    SDL_Rect display;
    // Uses the display the window is on now, which need not be the first one. If its bounds cannot
    // be read, the window keeps its place and size.
    if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(m_window), &display) == 0) {
      SDL_SetWindowPosition(m_window, display.x, display.y);
      SDL_SetWindowSize(m_window, display.w, display.h);
    }
  }
  // Recorded even if the window ended up with another size than requested. Together with
  // SetWindowSize below, this settles the request, so it is not applied again in the next frame.
  m_mode = Screen::fullScreenMode();
  int width = 0, height = 0;
  SDL_GetWindowSize(m_window, &width, &height);
  SetWindowSize(width, height);
}

void WindowFrontend::Poll() {
  ApplyScreenRequest();
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        // Without a running application there is nothing to stop, and the event is ignored.
        if (Application* app = Application::TryCurrent()) app->Quit();
        break;
      case SDL_WINDOWEVENT:
        // SDL also sends this after the program itself resizes the window; framing the same size
        // twice gives the same result.
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) SetWindowSize(e.window.data1, e.window.data2);
        m_exposed = true;
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) Focus::Set(true);
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) Focus::Set(false);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        // Other mouse buttons produce no Input event.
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
        // The pointer's place is read from SDL's current mouse state rather than from the wheel
        // event.
        SDL_GetMouseState(&x, &y);
        Input::Push({InputEvent::Type::Scroll, KeyCode::None, PointerAt(x, y), {}, e.wheel.preciseY});
        break;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        // The space bar has a key code and also types a character, so one press can arrive both as
        // a key and as text.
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

// Walk comes first in the test so that it runs even when the window is exposed: DrawWalked draws
// what the last walk found, and skipping the walk would repaint old content.
void WindowFrontend::Render() {
  // A frame that shows what the last one showed is not drawn again: an idle game costs the walk.
  if (!m_drawer->Walk() && !m_exposed) return;
  m_exposed = false;
  m_drawer->DrawWalked();
  SDL_RenderPresent(m_renderer);
}

void WindowFrontend::SaveScreenshot(const std::filesystem::path& file) {
  // Read before presenting: what a renderer holds after presenting is undefined.
  m_drawer->Draw();
  int width = 0, height = 0;
  // The size is asked of the renderer, in output pixels, which can differ from the window's size
  // on a high-density display.
  if (SDL_GetRendererOutputSize(m_renderer, &width, &height) != 0)
    throw ResourceError("cannot read the frame for " + file.string() + ": " + SDL_GetError());
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  if (!surface) throw ResourceError("cannot read the frame for " + file.string() + ": " + SDL_GetError());
  const bool read =
      SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, surface->pixels, surface->pitch) == 0;
  // A failed read skips the save, and both failures meet in the one throw below, after the surface
  // has been freed.
  const bool saved = read && IMG_SavePNG(surface, file.string().c_str()) == 0;
  SDL_FreeSurface(surface);
  if (!saved) throw ResourceError("cannot write the screenshot " + file.string() + ": " + SDL_GetError());
}

}  // namespace Platform
