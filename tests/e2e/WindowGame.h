#pragma once

#include <memory>
#include <utility>

#include "app/CommandLine.h"
#include "app/GameSession.h"
#include "app/GameStart.h"
#include "platform/backends/WindowFrontend.h"
#include "platform/core/Application.h"

namespace E2e {

// The shipped demo's game scene in the window backend on SDL's offscreen driver, as `play --ui
// window --seed 4` opens it: the window journeys' tests drive it with real SDL events. `drawn`, when
// given, is pointed at the frontend, for the tests that look at its pictures.
inline Quillmark::App::GameSession& OpenDemoInWindow(Platform::Application& app,
                                                     Platform::WindowFrontend** drawn = nullptr) {
  Quillmark::App::CommandLine options;
  options.command = Quillmark::App::Command::Play;
  options.resources = QM_RESOURCES;
  options.seed = 4;
  Quillmark::App::RegisterComponents();
  Quillmark::App::PrepareServices(options);
  Platform::WindowDef window;
  window.offscreen = true;
  auto frontend = std::make_unique<Platform::WindowFrontend>(window);
  if (drawn) *drawn = frontend.get();
  app.SetFrontend(std::move(frontend));
  return Quillmark::App::OpenGameScene(options);
}

}  // namespace E2e
