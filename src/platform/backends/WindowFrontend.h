#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/backends/SdlRenderer.h"
#include "platform/input/InputFrontend.h"
#include "platform/layout/Screen.h"

struct SDL_Window;
struct SDL_Renderer;

namespace Platform {

struct WindowDef {
  std::string title = "Quillmark";
  int width = 720;
  int height = 1280;
  bool offscreen = false;  // SDL's "offscreen" video driver and the software renderer: no display needed
};

// The SDL window frontend: mouse, touch-like clicks, keys and typed text become Input events; each
// frame draws the render walk and presents it. Its size is the Screen's: a resize by the user is
// written to Screen, and a size or mode asked for with Screen::SetResolution is applied to the
// window at the next input phase. Offscreen it draws the same pictures without a display, for
// screenshots in tests.
class WindowFrontend final : public InputFrontend {
 public:
  // Throws ResourceError when SDL cannot make the window or its renderer.
  explicit WindowFrontend(WindowDef def = {});
  ~WindowFrontend() override;

  void Render() override;
  // Draws the current interface and writes it as a PNG file; throws ResourceError naming the file.
  void SaveScreenshot(const std::filesystem::path& file);

 protected:
  void Poll() override;

 private:
  void ApplyScreenRequest();

  SDL_Window* m_window = nullptr;
  int m_width = 0;
  int m_height = 0;
  FullScreenMode m_mode = FullScreenMode::Windowed;
  SDL_Renderer* m_renderer = nullptr;
  std::unique_ptr<SdlRenderer> m_drawer;
};

}  // namespace Platform
