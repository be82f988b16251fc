#include "flow/queue/Queue.h"

#include <charconv>

#include "engine/presentation/EventNames.h"
#include "engine/settings/EngineSettings.h"
#include "engine/settings/QuillmarkLogger.h"
#include "flow/queue/PresentationTargets.h"
#include "platform/Hash.h"
#include "platform/Log.h"
#include "platform/core/Time.h"
#include "platform/resources/ComponentRegistry.h"

namespace Quillmark {

namespace {

constexpr std::string_view kGroup = "Queue";
constexpr std::string_view kHandlerSetting = "Events Handler";
constexpr std::string_view kDefaultHandler = "DefaultEventsHandler";
// Nothing ran for longer than this: a newly posted event runs on the next frame.
constexpr float kIdleThreshold = 0.2f;

void Log(const std::string& text, std::string_view level) {
  if (QuillmarkLogger::IsVerbose()) QuillmarkLogger::Log(kGroup, text, level);
}

std::string FloatText(float value) {
  char buffer[32];
  // Gives the shortest text that reads back as the same float: 0.7f becomes "0.7", where to_string
  // gives "0.700000".
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return ec == std::errc() ? std::string(buffer, end) : std::to_string(value);
}

}  // namespace

void Queue::Requires(Platform::RequirementList& requirements) {
  requirements.Need<IMessageDisplay>("message display (IMessageDisplay)");
  requirements.Need<IChoiceButtons>("set of choice buttons (IChoiceButtons)");
}

void Queue::Awake() {
  if (s_instance && s_instance != this) {
    Object::Destroy(&gameObject());
    return;
  }
  s_instance = this;
  Register();
  m_timer = 0;
}

void Queue::OnDestroy() {
  if (s_instance == this) s_instance = nullptr;
  Unregister();
}

void Queue::Start() {
  m_events = MakeQueueEvents(*this);
  m_handler = CreateHandler();
}

std::unique_ptr<EventsHandler> Queue::CreateHandler() const {
  std::string problem;
  try {
    const std::optional<std::string> name = EngineSettings::instance().FindString(kHandlerSetting);
    if (!name) {
      problem = "is missing";
    } else if (auto handler = EventsHandler::Create(*name)) {
      return handler;
    } else {
      problem = "names no timing policy: \"" + *name + "\"";
    }
  } catch (const SettingsError& error) {
    problem = std::string("cannot be read: ") + error.what();
  }
  Platform::Log::Error("The engine setting \"" + std::string(kHandlerSetting) + "\" " + problem + "; using " +
                           std::string(kDefaultHandler),
                       gameObject().name);
  return EventsHandler::Create(kDefaultHandler);
}

void Queue::Add(int32_t hash, QueueParameters parameters) {
  Log("Added " + std::to_string(hash), QuillmarkLogger::None);
  if (m_handler->DropEvent(hash)) return;
  if (m_noDelay) {
    ExecuteEvent(hash, parameters);
    return;
  }
  m_queue.push_back({hash, std::move(parameters)});
  if (m_queue.size() > 1) return;

  if (m_resetTimer > kIdleThreshold) {
    m_value = 0;
    m_timer = 0;
    m_mode = QueueMode::Time;
    return;
  }
  m_mode = m_handler->GetMode(m_queue.front(), m_value);
  m_timer = m_resetTimer;
  if (m_mode == QueueMode::Input) WaitForInput.Invoke(true);
}

void Queue::Insert(int32_t hash, QueueParameters parameters) {
  if (m_noDelay) {
    ExecuteEvent(hash, parameters);
    return;
  }
  // The wait is not worked out here; when a running event inserts, Run does so once that event
  // returns.
  m_queue.push_front({hash, std::move(parameters)});
}

void Queue::Update() {
  m_resetTimer += Platform::Time::deltaTime();
  if (m_catchingUp && !m_pause) {
    static const int32_t s_playKinematic = Platform::StringToHash(EventName::PlayKinematic);
    // Events the running ones post join the list and run in this same pass. A cutscene of the
    // history is not played again: it would hide the game and wait for taps over the offer the
    // catching up ends on, and nothing could be chosen.
    while (!m_queue.empty()) {
      if (m_queue.front().hash == s_playKinematic) {
        m_queue.pop_front();
        continue;
      }
      ExecuteEvent(m_queue.front());
    }
    m_timer = 0;
    // The last replayed move's events were posted as it was selected: they have run now.
    if (m_caughtUp) m_catchingUp = m_caughtUp = false;
    return;
  }
  if (m_pause || m_mode == QueueMode::Input || m_queue.empty()) return;
  m_timer += Platform::Time::deltaTime();
  if (m_value <= m_timer) {
    m_timer = 0;
    ExecuteEvent(m_queue.front());
  }
}

void Queue::OnStopLoading() { m_caughtUp = m_catchingUp; }

void Queue::PressInput() {
  if (m_pause || m_queue.empty() || m_mode != QueueMode::Input) return;
  ++m_tapsTaken;
  WaitForInput.Invoke(false);
  ExecuteEvent(m_queue.front());
}

void Queue::ExecuteEvent(const QueueObject& evt) {
  // The head leaves the list before it runs: an event that inserts another at the head while it
  // executes must not have that one removed in its place.
  if (m_queue.empty() || &m_queue.front() != &evt) {
    Run(evt);
    return;
  }
  QueueObject running = std::move(m_queue.front());
  m_queue.pop_front();
  Run(running);
}

void Queue::ExecuteEvent(int32_t hash, const QueueParameters& parameters) { Run({hash, parameters}); }

void Queue::Run(const QueueObject& evt) {
  Log("Execute " + std::to_string(evt.hash), QuillmarkLogger::None);
  for (const auto& event : m_events) {
    if (event->GetHash() == evt.hash) {
      event->Execute(evt.parameters);
      break;
    }
  }
  Executed.Invoke(evt);
  // Must precede ComputeHeadMode, which asks the policy for a wait based on the event that just
  // ran.
  m_handler->SetLastEventHash(evt.hash);

  Log("Waiting events : " + std::to_string(m_queue.size()), QuillmarkLogger::Strong);
  if (!m_queue.empty()) ComputeHeadMode();
  m_resetTimer = 0;
}

void Queue::ComputeHeadMode() {
  m_mode = m_handler->GetMode(m_queue.front(), m_value);
  if (m_mode == QueueMode::Input) WaitForInput.Invoke(true);
  Log("Waiting mode : " + std::string(Quillmark::ToString(m_mode)), QuillmarkLogger::Strong);
  if (m_mode == QueueMode::Time) Log("Timer : " + FloatText(m_value), QuillmarkLogger::Strong);
}

std::string Queue::ToString() const {
  std::string text;
  for (const auto& evt : m_queue) {
    if (!text.empty()) text += "\n";
    text += evt.ToString();
  }
  return text;
}

}  // namespace Quillmark
