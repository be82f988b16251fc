/*
 * Shows a story line as a tappable button and carries the tap to the game system. Set stores the
 * line, writes its text, arranges the recipient picture, resizes, then raises onSet. OnClick hands
 * the same line to GameSystem::Select, together with a callback that posts the message through the
 * queue if the line appears. m_current links these steps, and Initialize has to supply the
 * paddings before Set for the height to include them.
 */
#include "display/FictionButton.h"

#include "display/Legibility.h"
#include "display/Recipients.h"
#include "engine/presentation/EventNames.h"
#include "engine/story/CustomPunchline.h"
#include "engine/story/MessageData.h"
#include "engine/system/GameSystem.h"
#include "flow/queue/Queue.h"
#include "platform/Hash.h"
#include "platform/Log.h"
#include "platform/core/Find.h"
#include "platform/core/GameObject.h"
#include "platform/layout/RectTransform.h"
#include "platform/resources/Fields.h"
#include "platform/ui/Button.h"
#include "platform/ui/FieldCodecs.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace Quillmark {

namespace {

template <class Event>
void Post(const Event& event) {
  // Without a queue the event is dropped silently.
  if (Queue* queue = Queue::instance()) queue->Post(event);
}

}  // namespace

void FictionButton::Fields(Platform::FieldList<FictionButton>& fields) {
  QM_FIELD(fields, textRecipientOffsetMin);
  QM_FIELD(fields, textRecipientOffsetMax);
}

void FictionButton::Awake() {
  m_rectTransform = GetComponent<Platform::RectTransform>();
  if (!m_rectTransform) m_rectTransform = &gameObject().AddComponent<Platform::RectTransform>();
  m_button = GetComponent<Platform::Button>();
  m_text = GetComponentInChildren<Platform::Text>(true);
  if (!m_text) Platform::Log::Error("Text component is missing !", name());
  if (Platform::GameObject* child = gameObject().FindChild("Recipient"))
    m_recipient = child->GetComponent<Platform::Image>();
  // Not declared: a button may be made before its scene's game system (it looks again when tapped),
  // and the recipients column is optional (no recipient picture without it).
  m_system = Platform::FindObjectOfType<GameSystem>(true);
  m_recipients = Platform::FindObjectOfType<Recipients>(true);
  // Turns the authored inset into the offset that Set applies: (12, 8) becomes (-12, -8). It must
  // happen once, since a second pass would flip it back.
  textRecipientOffsetMax = -textRecipientOffsetMax;
  if (m_text) {
    // Kept so Set can undo the recipient layout when a later line has none.
    m_textOriginOffsetMin = m_text->rectTransform().offsetMin();
    m_textOriginOffsetMax = m_text->rectTransform().offsetMax();
  }
}

void FictionButton::Initialize(int32_t topPadding, int32_t bottomPadding) {
  m_top = topPadding;
  m_bottom = bottomPadding;
}

void FictionButton::Set(CustomPunchline& obj) {
  m_current = &obj;
  ShowText(obj.GetButtonText());
  if (Recipients* recipients = m_recipients.Get(); m_recipient && recipients) {
    const bool shown = obj.recipient != -1;
    m_recipient->gameObject().SetActive(shown);
    if (shown) m_recipient->sprite = recipients->GetRecipientTexture(static_cast<int>(obj.recipient));
    if (m_text) {
      m_text->rectTransform().SetOffsetMin(shown ? textRecipientOffsetMin : m_textOriginOffsetMin);
      m_text->rectTransform().SetOffsetMax(shown ? textRecipientOffsetMax : m_textOriginOffsetMax);
    }
  }
  // Measured after the text and its box are final. Listeners of onSet run last and find the button
  // fully set up, which FBFullTextExtension relies on.
  Resize();
  onSet.Invoke(obj);
}

void FictionButton::ShowText(const std::string& markup) {
  if (!m_text) return;
  // Read on the button at rest: the states' tints pass under the finger.
  Platform::Color background = Platform::Color::White();
  // A tinted button gives its resting colour, otherwise the image gives its own, and with neither
  // the white above stands.
  if (m_button && m_button->colorTint)
    background = m_button->normalColor;
  else if (const auto* image = GetComponent<Platform::Image>())
    background = image->color;
  m_text->SetText(WithLegibleColors(markup, background));
}

void FictionButton::Resize() {
  if (m_text) Resize(m_text->preferredHeight());
}

void FictionButton::Resize(float textHeight) {
  // With text 40 high and paddings of 12 and 7 the button becomes 59 high.
  m_rectTransform->SetHeight(textHeight + static_cast<float>(m_top + m_bottom));
  if (!m_text) return;
  Platform::RectTransform& textBox = m_text->rectTransform();
  // Halved in integer arithmetic (toward zero): 12 above and 7 below put the text at -2.
  textBox.SetAnchoredPosition({textBox.anchoredPosition().x, static_cast<float>((m_bottom - m_top) / 2)});
}

void FictionButton::OnClick() {
  // Raised before the null test, so listeners hear a tap even while no line is set.
  onClick.Invoke();
  if (!m_current) return;
  std::function<void()> validation;
  if (m_current->appears) {
    validation = [self = Platform::Ref<FictionButton>(*this), line = m_current] {
      FictionButton* button = self.Get();
      if (!button) return;
      // The line tapped, even if the buttons were set again while the selection was validated.
      CustomPunchline* shown = button->m_current;
      // DisplayMessage reads m_current, so the tapped line is swapped in for the call and the
      // present one put back afterwards.
      button->m_current = line;
      button->DisplayMessage();
      button->m_current = shown;
    };
  } else {
    // A line that does not appear leaves validation empty, so the button posts no message for it
    // and sends Wait to the queue instead.
    Post(Events::Wait{});
  }
  // A button made before the game system (its template instantiated early) looks again.
  if (!m_system) m_system = Platform::FindObjectOfType<GameSystem>(true);
  if (GameSystem* system = m_system.Get())
    system->Select(m_current, std::move(validation));
  else
    Platform::Log::Warning("There is no game system to select \"" + m_current->GetButtonText() + "\"", name());
}

void FictionButton::SetActive(bool value) { gameObject().SetActive(value); }

void FictionButton::DisplayMessage() {
  if (!m_current) return;
  Post(Events::AddPlayerMessage{MessageData(m_current->GetTextData(), m_current->skin.value_or(""), true)});
}

}  // namespace Quillmark
