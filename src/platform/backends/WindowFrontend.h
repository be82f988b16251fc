#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/backends/SdlRenderer.h"
#include "platform/backends/WindowFit.h"
#include "platform/input/InputFrontend.h"
#include "platform/layout/Screen.h"

struct SDL_Window;
struct SDL_Renderer;

namespace Platform {

struct WindowDef {
  std::string title = "Quillmark";
  // The size asked for, and the story's shape: a display too small for it gets a smaller window of
  // the same shape, and a window resized to another shape frames the game in that shape.
  int width = 720;
  int height = 1280;
  bool offscreen = false;  // SDL's "offscreen" video driver and the software renderer: no display needed
  // The smallest window the user can make, so that the game's text stays readable; the story's shape
  // at this height.
  int minimumHeight = 640;
  // Opens full screen (the window mode the player chose last).
  bool fullScreen = false;
};

// The SDL window frontend: mouse, touch-like clicks, keys and typed text become Input events; each
// frame draws the render walk and presents it. The game is drawn in the frame of the story's shape
// centred in the window (framed presentation), and the Screen is that frame: a resize by the user
// re-frames it, and a size or mode asked for with Screen::SetResolution is applied to the window at
// the next input phase. Offscreen it draws the same pictures without a display, for screenshots in
// tests.
class WindowFrontend final : public InputFrontend {
 public:
  // Throws ResourceError when SDL cannot make the window or its renderer.
  explicit WindowFrontend(WindowDef def = {});
  ~WindowFrontend() override;

  void Render() override;
  // Draws the current interface and writes it as a PNG file; throws ResourceError naming the file.
  void SaveScreenshot(const std::filesystem::path& file);
  // Where the game is drawn in the window, in window pixels from its top left.
  PixelRect frame() const { return m_frame; }

 protected:
  void Poll() override;

 private:
  void ApplyScreenRequest();
  // Re-frames the game in a window of this size and tells the Screen.
  void SetWindowSize(int width, int height);
  Vector2 PointerAt(int x, int y) const;

  SDL_Window* m_window = nullptr;
  float m_aspect = 1;
  PixelRect m_frame;  // where the game is drawn in the window; its size is the Screen's
  FullScreenMode m_mode = FullScreenMode::Windowed;
  // The window's size before it went full screen: going back to a window gives it back.
  Resolution m_windowedSize;
  SDL_Renderer* m_renderer = nullptr;
  // The window must be drawn again whatever the interface shows (it was uncovered or resized).
  bool m_exposed = true;
  std::unique_ptr<SdlRenderer> m_drawer;
};

}  // namespace Platform
