/*
 * Runs the game's frame loop: each step takes a time from the clock, then drives scenes, tasks and
 * the frontend in a fixed order. Run repeats steps until a quit is requested and sleeps between
 * them when paced by a real clock.
 */
#include "platform/core/Application.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "platform/core/MainThread.h"
#include "platform/core/SceneRegistry.h"
#include "platform/core/TaskScheduler.h"
#include "platform/core/Time.h"

namespace Platform {

Application* Application::s_current = nullptr;

Application::Application(ApplicationDef def)
    : m_clock(def.clock ? std::move(def.clock) : std::make_unique<SimulatedClock>()),
      m_targetFrameRate(def.targetFrameRate) {
  // Both checks come before any shared state is touched, so a refused second application leaves
  // the running one's time and posts intact.
  if (s_current) throw std::logic_error("an Application is already running; only one may exist at a time");
  if (m_targetFrameRate < 0) throw std::invalid_argument("target frame rate must not be negative");
  Time::Reset();
  MainThread::Clear();
  s_current = this;
  m_tasks = std::make_unique<TaskScheduler>();
  m_scenes = std::make_unique<SceneRegistry>();
}

Application::~Application() {
  // Scenes shut down while the scheduler and s_current still exist, so code run by their
  // destruction can still reach both.
  m_scenes->Shutdown();
  m_tasks->StopAll();
  m_scenes.reset();
  m_tasks.reset();
  MainThread::Clear();
  s_current = nullptr;
}

Application& Application::Current() {
  if (!s_current) throw std::logic_error("no Application is running; create one before using scenes or tasks");
  return *s_current;
}

void Application::SetFrontend(std::unique_ptr<Frontend> frontend) { m_frontend = std::move(frontend); }

TaskHandle Application::StartTask(Task task) { return m_tasks->Start(std::move(task), nullptr); }

void Application::Step() {
  const int64_t clockTicks = m_clock->NextFrameTicks();
  // Fast-forward adds fixed steps and records the lead over the clock. With a step of 10, a last
  // frame at 100 and the clock at 102, the frame is 110 and the offset 8; back at normal speed, a
  // clock of 105 gives 113. The max below keeps time from running backwards.
  if (m_fastForward) {
    const int rate = m_targetFrameRate > 0 ? m_targetFrameRate : 60;
    m_frameTicks += Time::s_ticksPerSecond / rate;
    m_offset = m_frameTicks - clockTicks;
  } else {
    m_frameTicks = std::max(m_frameTicks, clockTicks + m_offset);
  }
  const bool drawn = !m_fastForward;
  Time::BeginFrame(m_frameTicks);
  m_scenes->BeginFrame();
  MainThread::Drain();
  m_scenes->RunPendingLoads();
  if (m_frontend && drawn) m_frontend->PollInput();
  m_scenes->RunStartAndUpdate();
  m_tasks->ResumeFrameTasks();
  m_scenes->RunLateUpdate();
  m_tasks->ResumeEndOfFrameTasks();
  m_scenes->ProcessDestroyed();
  m_scenes->EndFrame();
  if (m_frontend && drawn) m_frontend->Render();
}

void Application::Step(int frames) {
  for (int i = 0; i < frames; ++i) Step();
}

// A quit is noticed between frames, so the frame that asked for it still finishes.
void Application::Run() {
  using namespace std::chrono;
  const bool paced = m_clock->IsReal() && m_targetFrameRate > 0;
  const auto period = paced ? nanoseconds(1'000'000'000 / m_targetFrameRate) : nanoseconds(0);
  auto next = steady_clock::now();
  while (!m_quitRequested) {
    Step();
    if (paced && m_fastForward) {
      // Moves the schedule along with the unslept frames, so normal pacing resumes from the
      // present.
      next = steady_clock::now();
    } else if (paced) {
      next += period;
      const auto now = steady_clock::now();
      // A late frame restarts the schedule from now, so lost time is not made up by a burst of
      // unslept frames.
      if (next > now)
        std::this_thread::sleep_until(next);
      else
        next = now;
    }
  }
}

}  // namespace Platform
