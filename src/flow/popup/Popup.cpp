/*
 * Runs a single shared popup, from its creation to the answer. Activate stores the message, type
 * and callback, shows the matching buttons and fits the panel to the text. A button, a background
 * click or the escape key leads to Validate or Cancel, and both go through Answer, which calls the
 * callback and then hides the popup. Hiding rewinds the animations, and the object goes inactive
 * only through Deactivate.
 */
#include "flow/popup/Popup.h"

#include <cmath>

#include "platform/core/Awaitables.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/input/Input.h"
#include "platform/resources/Resources.h"

namespace Quillmark {

namespace {

void SetShown(const Platform::Ref<Platform::Button>& button, bool shown) {
  if (Platform::Button* target = button.Get()) target->gameObject().SetActive(shown);
}

}  // namespace

void Popup::Fields(Platform::FieldList<Popup>& f) {
  QM_FIELD(f, m_escapeHide);
  QM_FIELD(f, m_ok);
  QM_FIELD(f, m_confirm);
  QM_FIELD(f, m_cancel);
  QM_FIELD(f, m_background);
  QM_FIELD(f, m_text);
  QM_FIELD(f, m_popupRectTransform);
  QM_FIELD(f, m_animations);
}

Popup& Popup::instance() {
  if (!s_instance) Platform::Resources::Instantiate(s_templatePath);
  // Awake of the instantiated template is what sets the pointer, so a null here means the template
  // has no popup in it.
  if (!s_instance) throw Platform::ResourceError(std::string(s_templatePath) + " holds no popup");
  return *s_instance;
}

void Popup::Awake() {
  if (s_instance && s_instance != this) {
    // The flag keeps OnEnable from starting animations on an object that is being destroyed.
    m_isDuplicate = true;
    Object::Destroy(&gameObject());
    return;
  }
  s_instance = this;
  Platform::SceneManager::DontDestroyOnLoad(gameObject().root());
  if (auto* ok = m_ok.Get()) ok->onClick.Add([this] { Validate(); });
  if (auto* confirm = m_confirm.Get()) confirm->onClick.Add([this] { Validate(); });
  if (auto* cancel = m_cancel.Get()) cancel->onClick.Add([this] { Cancel(); });
  // A background click answers false for a message box too, whereas escape answers true there.
  if (auto* background = m_background.Get()) background->onClick.Add([this] { Cancel(); });
  if (auto* ok = m_ok.Get())
    if (auto* box = ok->GetComponent<Platform::RectTransform>()) m_buttonHeight = box->rect().height;
  Deactivate();
}

void Popup::OnDestroy() {
  // A duplicate being destroyed must not clear the pointer to the real popup.
  if (s_instance == this) s_instance = nullptr;
}

void Popup::OnEnable() {
  if (!m_isDuplicate) StartTask(PlayAnimationsNextFrame());
}

Platform::Task Popup::PlayAnimationsNextFrame() {
  co_await Platform::NextFrame{};
  for (auto& animation : m_animations)
    if (auto* target = animation.Get()) target->Play();
}

// Still true while Hide is rewinding, since the object stays active until Deactivate.
bool Popup::isShown() const { return gameObject().activeInHierarchy(); }

void Popup::Activate(const std::string& message, Type type, Callback callback) {
  if (isShown()) {
    // Shown already, perhaps hiding: playing again replaces the rewind that would deactivate it.
    for (auto& animation : m_animations)
      if (auto* target = animation.Get()) target->Play();
  }
  gameObject().SetActive(true);
  m_callback = std::move(callback);
  m_message = message;
  m_type = type;
  if (auto* label = m_text.Get()) label->SetText(message);
  const bool validation = type == Type::ValidationBox;
  SetShown(m_confirm, validation);
  SetShown(m_cancel, validation);
  SetShown(m_ok, !validation);
  // Must follow SetText, because the height is measured from the label's current text.
  Resize();
}

void Popup::Resize() {
  Platform::Text* label = m_text.Get();
  auto* labelBox = label ? label->GetComponent<Platform::RectTransform>() : nullptr;
  if (!labelBox) return;
  const float height = label->preferredHeight();
  labelBox->SetHeight(height);
  // The label's offset counts twice, for equal space above and below: with y = -30, a text height
  // of 100 and buttons of 40, the panel is 60 + 100 + 20 + 40 = 220 high.
  if (auto* panel = m_popupRectTransform.Get())
    panel->SetHeight(2 * std::abs(labelBox->anchoredPosition().y) + height + 20 + m_buttonHeight);
}

void Popup::Update() {
  if (m_escapeHide && Platform::Input::GetKeyUp(Platform::KeyCode::Escape)) {
    if (m_type == Type::ValidationBox)
      Cancel();
    else
      Validate();
  }
}

void Popup::Answer(bool value) {
  // The callback may open the popup again; it must find this answer already taken.
  Callback callback = std::move(m_callback);
  // A moved-from std::function has an unspecified state, so it is emptied explicitly; a second
  // click during the rewind then calls nothing.
  m_callback = nullptr;
  if (callback) callback(value);
  Hide();
}

void Popup::Validate() { Answer(true); }

void Popup::Cancel() { Answer(false); }

void Popup::Hide() {
  Platform::ShowHideAnimation* first = nullptr;
  for (auto& animation : m_animations)
    if (auto* target = animation.Get()) {
      if (!first) first = target;
      // Only the first live animation carries Deactivate, so one Hide does not request it several
      // times.
      target->Rewind(target == first ? std::function<void()>([this] { Deactivate(); }) : std::function<void()>());
    }
  // With no animation to wait for, the popup would otherwise stay on screen.
  if (!first) Deactivate();
}

void Popup::Deactivate() {
  SetShown(m_ok, false);
  SetShown(m_confirm, false);
  SetShown(m_cancel, false);
  gameObject().SetActive(false);
}

}  // namespace Quillmark
