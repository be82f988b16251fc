#pragma once

#include <memory>

#include "platform/core/Clock.h"
#include "platform/core/Task.h"
#include "platform/core/TaskHandle.h"

namespace Platform {

class SceneRegistry;
class TaskScheduler;

// What the frame loop calls around the game's own work: a terminal, a window, or nothing.
class Frontend {
 public:
  virtual ~Frontend() = default;
  virtual void PollInput() {}
  virtual void Render() {}
};

struct ApplicationDef {
  std::unique_ptr<Clock> clock;  // null: a SimulatedClock at 60 frames per second
  int targetFrameRate = 60;      // Run() with a real clock sleeps to hold this rate; 0: no pacing
};

// The running game: owns the scenes, the frame tasks and the clock. One at a time per process
// (a second one throws std::logic_error); tests make one per case. Main thread only.
//
// A frame: MainThread posts → input → Start (pending) → Update → frame tasks → LateUpdate →
//          end-of-frame tasks → deferred destruction → render.
class Application {
 public:
  explicit Application(ApplicationDef def = {});
  // Destroys every scene (OnDisable and OnDestroy run) and drops pending posts.
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // The running application; throws std::logic_error when there is none.
  static Application& Current();
  static Application* TryCurrent() noexcept { return s_current; }

  void SetFrontend(std::unique_ptr<Frontend> frontend);
  Frontend* frontend() const noexcept { return m_frontend.get(); }

  // Runs one frame (or `frames` frames).
  void Step();
  void Step(int frames);
  // Runs frames until Quit() is called.
  void Run();
  void Quit() noexcept { m_quitRequested = true; }
  bool isQuitting() const noexcept { return m_quitRequested; }
  // While on, frames run back to back on fixed steps of the target frame rate (1/60 s without
  // one), without reading input or drawing: a game catching up on what it showed before runs its
  // waits and animations in a moment, and the picture stays the last one drawn. Time goes on from
  // where it stood when it is turned off.
  void SetFastForward(bool on) noexcept { m_fastForward = on; }
  bool fastForward() const noexcept { return m_fastForward; }

  // A task owned by the application itself (stopped only by Stop() or when the application ends).
  TaskHandle StartTask(Task task);

  SceneRegistry& Scenes() noexcept { return *m_scenes; }
  TaskScheduler& Tasks() noexcept { return *m_tasks; }

 private:
  static Application* s_current;

  std::unique_ptr<Clock> m_clock;
  int m_targetFrameRate;
  std::unique_ptr<Frontend> m_frontend;
  std::unique_ptr<TaskScheduler> m_tasks;
  std::unique_ptr<SceneRegistry> m_scenes;
  bool m_quitRequested = false;
  bool m_fastForward = false;
  int64_t m_frameTicks = 0;  // the time of the last frame
  int64_t m_offset = 0;      // time gained by fast-forwarded frames over the clock
};

}  // namespace Platform
