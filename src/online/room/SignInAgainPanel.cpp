#include "online/room/SignInAgainPanel.h"

#include <optional>

#include "flow/texts/HardCodedMessages.h"
#include "online/account/Account.h"
#include "online/menus/MenuValues.h"
#include "online/network/AsyncNetwork.h"
#include "online/network/NetworkData.h"
#include "platform/core/GameObject.h"
#include "platform/input/EventSystem.h"
#include "platform/input/Input.h"
#include "platform/ui/Modal.h"

namespace Quillmark {

namespace {

// A resource root without the key shows the key itself: the panel never asks in blank words.
std::string Words(std::string_view key, const std::string& value = {}) {
  const std::optional<std::string> found = HardCodedMessages::FindMessage(key);
  std::string words = found && !found->empty() ? *found : std::string(key);
  if (const size_t at = words.find("{0}"); at != std::string::npos) words.replace(at, 3, value);
  return words;
}

}  // namespace

void SignInAgainPanel::Fields(Platform::FieldList<SignInAgainPanel>& fields) {
  QM_FIELD(fields, panel);
  QM_FIELD(fields, message);
  QM_FIELD(fields, password);
  QM_FIELD(fields, error);
  QM_FIELD(fields, signIn);
  QM_FIELD(fields, mainMenu);
}

void SignInAgainPanel::Awake() {
  if (Platform::GameObject* shownPanel = panel.Get()) shownPanel->SetActive(false);
  const Platform::Ref<SignInAgainPanel> self(this);
  if (Platform::Button* button = signIn.Get())
    button->onClick.Add([self] {
      if (SignInAgainPanel* shownPanel = self.Get()) shownPanel->Submit();
    });
  if (Platform::Button* button = mainMenu.Get())
    button->onClick.Add([self] {
      SignInAgainPanel* shownPanel = self.Get();
      if (!shownPanel || shownPanel->m_signingIn) return;
      shownPanel->Hide();
      shownPanel->onMainMenu.Invoke();
    });
  // An offline game has no request layer to ask.
  if (AsyncNetwork* network = AsyncNetwork::TryInstance())
    m_required = network->onSignInRequired.Add([self] {
      if (SignInAgainPanel* shownPanel = self.Get()) shownPanel->Show();
    });
}

void SignInAgainPanel::OnDestroy() {
  if (AsyncNetwork* network = AsyncNetwork::TryInstance()) network->onSignInRequired.Remove(m_required);
  Hide();
}

void SignInAgainPanel::Show() {
  Platform::GameObject* shownPanel = panel.Get();
  if (m_shown || !shownPanel) return;
  m_name = NetworkData::instance().username;
  if (m_name.empty()) m_name = Account::Stored().LoadUserName().value_or("");
  m_shown = true;
  Platform::Modal::Open();
  shownPanel->SetActive(true);
  if (message) message->SetText(Words("Sign in again", m_name));
  Say({});
  if (password) password->SetTextWithoutNotify({});
  FocusPassword();
}

void SignInAgainPanel::Hide() {
  if (!m_shown) return;
  m_shown = false;
  Platform::Modal::Close();
  if (Platform::GameObject* shownPanel = panel.Get()) shownPanel->SetActive(false);
}

void SignInAgainPanel::Say(const std::string& words) {
  if (error) error->SetText(words);
}

void SignInAgainPanel::FocusPassword() {
  if (!password) return;
  Platform::EventSystem::SetSelectedGameObject(&password->gameObject());
  password->ActivateInputField();
}

void SignInAgainPanel::Update() {
  if (!m_shown || m_signingIn) return;
  if (Platform::Input::GetKeyDown(Platform::KeyCode::Return) ||
      Platform::Input::GetKeyDown(Platform::KeyCode::KeypadEnter))
    Submit();
}

void SignInAgainPanel::Submit() {
  if (!m_shown || m_signingIn) return;
  const std::string typed = password ? password->text() : std::string();
  if (typed.empty()) {
    Say(Words("Password needed"));
    return FocusPassword();
  }
  m_signingIn = true;
  Say(Words("Signing in"));
  const Platform::Ref<SignInAgainPanel> self(this);
  Account::SignIn(m_name, typed, [self](const std::string& refused) {
    SignInAgainPanel* shownPanel = self.Get();
    if (!shownPanel) return;
    shownPanel->m_signingIn = false;
    if (refused.empty()) return shownPanel->Hide();
    shownPanel->Say(Helper::UI::InterfaceText(refused));
    if (shownPanel->password) shownPanel->password->SetTextWithoutNotify({});
    shownPanel->FocusPassword();
  });
}

}  // namespace Quillmark
