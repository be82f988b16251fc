/*
 * Checks the text of form fields and passes the results to error marks and a submit button. Typing
 * updates the error state silently and restarts a pause timer; the end of the pause, or leaving
 * the field, checks again with the message allowed. Server-checked fields then also ask whether
 * the value is taken. The results meet in m_error, which the button polls, while the marks follow
 * the show and hide events.
 */
#include "toolkit/validation/InputValidation.h"

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"

namespace Helper::UI {

void InputValidation::Fields(Platform::FieldList<InputValidation>& f) {
  QM_FIELD(f, pattern);
  QM_FIELD(f, onShowErrorMessage);
  QM_FIELD(f, onHideErrorMessage);
}

void InputValidation::Awake() {
  m_compiled = WholePattern(pattern);
  // The search passes true and covers children too, so the field need not be on this object.
  // Without a field no listener is added and CurrentText stays empty.
  m_inputField = GetComponentInChildren<Platform::InputField>(true);
  Platform::InputField* input = m_inputField.Get();
  if (!input) return;
  m_changeListener = input->onValueChanged.Add([this](const std::string& text) { OnValueChanged(text); });
  m_endListener = input->onEndEdit.Add([this](const std::string& text) { OnLostFocus(text); });
}

void InputValidation::OnDestroy() {
  if (Platform::InputField* input = m_inputField.Get()) {
    input->onValueChanged.Remove(m_changeListener);
    input->onEndEdit.Remove(m_endListener);
  }
}

std::string InputValidation::CurrentText() const {
  const Platform::InputField* input = m_inputField.Get();
  return input ? input->text() : std::string();
}

// Raises the hide event on every call, before any verdict, so an old mark goes away as soon as the
// player types. A failed check with `errorMessage` then raises the show event after it.
bool InputValidation::IsValid(const std::string& text, bool errorMessage) {
  onHideErrorMessage.Invoke();
  if (text.empty()) return false;
  // `pattern` is public and may change after Awake; the compiled form is rebuilt only when it
  // differs.
  if (m_compiled.pattern() != pattern) m_compiled = WholePattern(pattern);
  if (m_compiled.Matches(text)) return true;
  if (errorMessage) onShowErrorMessage.Invoke();
  return false;
}

// Each change restarts the pause: with edits at 0 and 0.6 seconds, the message can appear only
// after 1.6 seconds.
void InputValidation::OnValueChanged(const std::string& text) {
  m_error = !IsValid(text, false);
  m_timer = 0;
  m_ticking = true;
}

void InputValidation::Update() {
  if (!m_ticking) return;
  m_timer += Platform::Time::deltaTime();
  if (m_timer <= s_pause) return;
  // Cleared before the check, so one pause leads to one OnStopWriting until the text changes
  // again.
  m_ticking = false;
  OnStopWriting();
}

void InputValidation::OnStopWriting() { m_error = !IsValid(CurrentText(), true); }

void InputValidation::OnLostFocus(const std::string& text) {
  m_error = !IsValid(text, true);
  // Cancels a running pause, so the text just checked is not checked a second time.
  m_ticking = false;
}

// The base check must run first, because CheckOnServer relies on the m_error it sets.
void ServerCheckedValidation::OnStopWriting() {
  InputValidation::OnStopWriting();
  CheckOnServer();
}

void ServerCheckedValidation::OnLostFocus(const std::string& text) {
  InputValidation::OnLostFocus(text);
  CheckOnServer();
}

// Asks only about text that passed the local check, and the answer can only turn a valid value
// into an error. A lookup that cannot ask, or a reply with an error text, leaves the local result
// standing.
void ServerCheckedValidation::CheckOnServer() {
  if (m_error) return;
  const std::string asked = CurrentText();
  // The reply may come after this component is destroyed, so the callback holds a Ref and tests it
  // instead of capturing `this`.
  Platform::Ref<ServerCheckedValidation> self(this);
  ServerLookup::Ask(Endpoint(), asked, [self, asked](const std::string& error, bool exists) {
    ServerCheckedValidation* validation = self.Get();
    // A reply about a text the player has changed since says nothing about the current one.
    if (!validation || !error.empty() || !exists || validation->CurrentText() != asked) return;
    validation->onNetworkError.Invoke();
    validation->m_error = true;
  });
}

// Lists the inherited fields itself, as it does not call the base class's Fields. A field added to
// InputValidation has to be added in each derived list too.
void UsernameValidation::Fields(Platform::FieldList<UsernameValidation>& f) {
  QM_FIELD(f, pattern);
  QM_FIELD(f, onShowErrorMessage);
  QM_FIELD(f, onHideErrorMessage);
  QM_FIELD(f, onNetworkError);
}

void EmailValidation::Fields(Platform::FieldList<EmailValidation>& f) {
  QM_FIELD(f, pattern);
  QM_FIELD(f, onShowErrorMessage);
  QM_FIELD(f, onHideErrorMessage);
  QM_FIELD(f, onNetworkError);
}

void ConfirmPasswordValidation::Fields(Platform::FieldList<ConfirmPasswordValidation>& f) {
  QM_FIELD(f, pattern);
  QM_FIELD(f, onShowErrorMessage);
  QM_FIELD(f, onHideErrorMessage);
  QM_FIELD(f, field);
}

// The base check comes first and deals with the hide event, empty text and the pattern. If `field`
// is not set, no text is valid.
bool ConfirmPasswordValidation::IsValid(const std::string& text, bool errorMessage) {
  if (!InputValidation::IsValid(text, errorMessage)) return false;
  const Platform::InputField* password = field.Get();
  if (password && password->text() == text) return true;
  if (errorMessage) onShowErrorMessage.Invoke();
  return false;
}

void InputValidationButton::Fields(Platform::FieldList<InputValidationButton>& f) {
  QM_FIELD(f, inputs);
  QM_FIELD(f, fields);
  QM_FIELD(f, button);
}

void InputValidationButton::Awake() {
  // A button assigned in the fields takes precedence over the one on this object. It is disabled
  // here until the first Update judges the form.
  if (!button) button = GetComponent<Platform::Button>();
  if (Platform::Button* target = button.Get()) target->interactable = false;
}

// An unset or inactive validation is skipped, so hidden inputs do not block the form, whereas an
// unset entry in `fields` makes it incomplete.
bool InputValidationButton::FormIsComplete() const {
  for (const auto& input : inputs) {
    const InputValidation* validation = input.Get();
    if (!validation || !validation->gameObject().activeInHierarchy()) continue;
    const Platform::InputField* text = validation->inputField();
    // The empty test is needed beside error(): a field nobody has touched still has m_error false.
    if (!text || text->text().empty() || validation->error()) return false;
  }
  for (const auto& entry : fields) {
    const Platform::InputField* text = entry.Get();
    if (!text || text->text().empty()) return false;
  }
  return true;
}

void InputValidationButton::Update() {
  // Polled because a server reply can change an error state without any edit.
  if (Platform::Button* target = button.Get()) target->interactable = FormIsComplete();
}

void InputFieldError::Fields(Platform::FieldList<InputFieldError>& f) {
  QM_FIELD(f, animation);
  QM_FIELD(f, validation);
}

void InputFieldError::Awake() {
  if (InputValidation* source = validation.Get()) {
    source->onShowErrorMessage.Add([this] { Show(); });
    source->onHideErrorMessage.Add([this] { Hide(); });
  }
}

// The event listeners stay in place while the object is inactive, so a later show event can bring
// it back.
void InputFieldError::Start() { gameObject().SetActive(false); }

void InputFieldError::Show() {
  gameObject().SetActive(true);
  if (Platform::ShowHideAnimation* mark = animation.Get()) mark->Play();
}

void InputFieldError::Hide() {
  Platform::ShowHideAnimation* mark = animation.Get();
  // With no animation to rewind, or with the mark not visible in the hierarchy, it is switched off
  // at once.
  if (!mark || !gameObject().activeInHierarchy()) {
    gameObject().SetActive(false);
    return;
  }
  Platform::Ref<InputFieldError> self(this);
  // The object stays active until the rewind reports its end; the Ref covers a mark destroyed in
  // the meantime.
  mark->Rewind([self] {
    if (InputFieldError* error = self.Get()) error->gameObject().SetActive(false);
  });
}

void InputFieldReset::OnEnable() {
  if (auto* input = GetComponent<Platform::InputField>()) input->SetText("");
}

}  // namespace Helper::UI
