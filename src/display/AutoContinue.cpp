#include "display/AutoContinue.h"

#include <cctype>
#include <string>

#include "display/MessagesCreator.h"
#include "display/ReadingBack.h"
#include "display/Skins.h"
#include "display/TypingCue.h"
#include "engine/presentation/EventNames.h"
#include "engine/texts/SpeakerNames.h"
#include "flow/popup/Popup.h"
#include "flow/queue/PresentationTargets.h"
#include "flow/queue/Queue.h"
#include "flow/queue/TapPacing.h"
#include "flow/texts/HardCodedMessages.h"
#include "platform/Hash.h"
#include "platform/core/Application.h"
#include "platform/core/Find.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/resources/Fields.h"
#include "platform/ui/Button.h"
#include "platform/ui/Modal.h"
#include "scenery/cutscene/Kinematic.h"
#include "toolkit/settings/TextSpeed.h"

namespace Quillmark {

namespace {

// A cutscene's subtitle stays up this long at the normal speed before the next one.
constexpr double kSubtitleSeconds = 2.5;

bool QueueWaits(const Queue& queue) {
  return !queue.pause() && !queue.queue().empty() && queue.mode() == QueueMode::Input;
}

// Someone else's line is on its way: the skin of the next message of the partner or the bot.
std::string Typist(const Queue& queue) {
  static const int32_t s_system = Platform::StringToHash(EventName::AddSystemMessage);
  if (queue.pause() || queue.queue().empty() || queue.queue().front().hash != s_system) return {};
  const std::string typist = WaitBefore(queue.queue().front()).typist;
  return typist.empty() || MessagesCreator::IsNarration(typist) ? std::string() : typist;
}

}  // namespace

void AutoContinue::Fields(Platform::FieldList<AutoContinue>& fields) { QM_FIELD(fields, skip); }

void AutoContinue::Awake() {
  const Platform::Ref<AutoContinue> self(this);
  if (Platform::Button* button = skip.Get())
    button->onClick.Add([self] {
      if (AutoContinue* pacing = self.Get()) pacing->Skip();
    });
}

void AutoContinue::Start() {
  // A wait that starts or ends (a tap, the next line) restarts the clock of the next one.
  if (Queue* queue = Queue::instance()) {
    m_queue = queue;
    m_waitListener = queue->WaitForInput.Add([this](bool) { m_waitEnds.reset(); });
  }
}

void AutoContinue::FollowCutscene() {
  // A cutscene holds the queue while it plays: it is looked for then, not at every frame.
  const Queue* queue = m_queue.Get();
  if (m_cutscene || !queue || !queue->pause()) return;
  if (Kinematic* cutscene = Platform::FindObjectOfType<Kinematic>(true)) {
    m_cutscene = cutscene;
    m_tapListener = cutscene->Tapped.Add([this] { m_waitEnds.reset(); });
  }
}

void AutoContinue::OnDestroy() {
  if (Queue* queue = m_queue.Get()) queue->WaitForInput.Remove(m_waitListener);
  if (Kinematic* cutscene = m_cutscene.Get()) cutscene->Tapped.Remove(m_tapListener);
}

void AutoContinue::ShowCue(const std::string& typist) {
  // The cue is a mark of the conversation, made with the display's settings before any line is on
  // its way: looked for once, when the first one is (settings that name no cue show none).
  if (!m_cueLookedFor && !typist.empty()) {
    m_cueLookedFor = true;
    m_cue = Platform::FindObjectOfType<TypingCue>(true);
  }
  TypingCue* cue = m_cue.Get();
  if (!cue || m_cueShown == typist) return;
  m_cueShown = typist;
  const auto who = typist.empty() ? std::nullopt : SpeakerName(typist);
  if (!who) {
    cue->Show({});
    return;
  }
  std::string name = *who;
  if (!name.empty()) name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  std::string text = HardCodedMessages::GetMessage("Typing");
  if (const size_t at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, name);
  cue->Show(text);
}

void AutoContinue::Update() {
  Queue* queue = Queue::instance();
  const Popup* popup = Popup::TryInstance();
  // A game catching up on where it was left taps for itself, and at its own pace.
  if (!queue || Platform::Modal::open() || (popup && popup->isShown()) ||
      Platform::Application::Current().fastForward()) {
    m_waitEnds.reset();
    return;
  }
  ShowCue(Typist(*queue));
  FollowCutscene();
  Kinematic* cutscene = m_cutscene.Get();
  const bool cutsceneWaits = cutscene && cutscene->waitingForTap();
  const bool queueWaits = QueueWaits(*queue);
  if (m_skipping) {
    const IChoiceButtons* buttons = Platform::FindObjectOfType<IChoiceButtons>();
    if (buttons && !buttons->ShownLines().empty()) {
      m_skipping = false;
    } else if (cutsceneWaits) {
      cutscene->OnClick();
    } else if (queueWaits) {
      queue->PressInput();
    }
    return;
  }
  const TextSpeed speed = TextSpeeds::Current();
  // A player reading the history back is not hurried on.
  if (!m_reading) m_reading = Platform::FindObjectOfType<ReadingBack>(true);
  const ReadingBack* reading = m_reading.Get();
  if (!s_pacing || speed == TextSpeed::Off || (!queueWaits && !cutsceneWaits) ||
      (reading && reading->readingHistory())) {
    m_waitEnds.reset();
    return;
  }
  const double now = Platform::Time::time();
  if (!m_waitEnds) {
    const double scale = TextSpeeds::Scale(speed);
    m_waitEnds = now + (cutsceneWaits ? kSubtitleSeconds * scale : WaitBefore(queue->queue().front(), scale).seconds);
    return;
  }
  if (now < *m_waitEnds) return;
  m_waitEnds.reset();
  if (cutsceneWaits)
    cutscene->OnClick();
  else
    queue->PressInput();
}

}  // namespace Quillmark
