/*
 * Puts a password prompt over a running online game when the request layer raises
 * onSignInRequired, and takes it down once the player is signed in again. That event leads to
 * Show; the button or Return leads to Submit, whose answer either hides the panel or asks again.
 * m_shown pairs Modal::Open with Modal::Close, m_signingIn keeps a second sign-in from starting
 * while one is under way, and m_left, once set, keeps Show from opening the panel again.
 */
#include "online/room/SignInAgainPanel.h"

#include "online/account/Account.h"
#include "online/menus/MenuValues.h"
#include "online/network/AsyncNetwork.h"
#include "online/network/NetworkData.h"
#include "platform/core/GameObject.h"
#include "platform/input/EventSystem.h"
#include "platform/input/Input.h"
#include "platform/ui/Modal.h"

namespace Quillmark {

using Helper::UI::InterfaceText;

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
  // The listeners hold a Ref and look the panel up on each call, so one that fires after the panel
  // has gone does nothing.
  const Platform::Ref<SignInAgainPanel> self(this);
  if (Platform::Button* button = signIn.Get())
    button->onClick.Add([self] {
      if (SignInAgainPanel* shownPanel = self.Get()) shownPanel->Submit();
    });
  if (Platform::Button* button = mainMenu.Get())
    button->onClick.Add([self] {
      SignInAgainPanel* shownPanel = self.Get();
      // Leaving is ignored while a sign-in is under way; its answer has to come first.
      if (shownPanel && !shownPanel->m_signingIn) shownPanel->LeaveToTheMenu();
    });
  // An offline game has no request layer to ask.
  if (AsyncNetwork* network = AsyncNetwork::TryInstance())
    m_required = network->onSignInRequired.Add([self] {
      if (SignInAgainPanel* shownPanel = self.Get()) shownPanel->Show();
    });
}

void SignInAgainPanel::OnDestroy() {
  // Hide also closes the modal when the panel is destroyed while still up, which would otherwise
  // leave the game held.
  if (AsyncNetwork* network = AsyncNetwork::TryInstance()) network->onSignInRequired.Remove(m_required);
  Hide();
}

void SignInAgainPanel::Show() {
  Platform::GameObject* shownPanel = panel.Get();
  // The event may be raised again while the panel is up; a second Modal::Open would then have only
  // one Close to match it.
  if (m_shown || m_left || !shownPanel) return;
  m_name = NetworkData::instance().username;
  if (m_name.empty()) m_name = Account::Stored().LoadUserName().value_or("");
  m_shown = true;
  Platform::Modal::Open();
  shownPanel->SetActive(true);
  if (message) message->SetText(InterfaceText("Sign in again", m_name));
  Say({});
  FocusPassword();
}

void SignInAgainPanel::Hide() {
  if (!m_shown) return;
  m_shown = false;
  Platform::Modal::Close();
  // The typed password is not kept in the interface once it has served.
  if (password) password->SetTextWithoutNotify({});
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

void SignInAgainPanel::LeaveToTheMenu() {
  m_left = true;
  Hide();
  onMainMenu.Invoke();
}

void SignInAgainPanel::Update() {
  if (!m_shown || m_signingIn) return;
  if (const NetworkData& network = NetworkData::instance(); network.connected && !network.token.empty()) return Hide();
  if (Platform::Input::GetKeyDown(Platform::KeyCode::Return) ||
      Platform::Input::GetKeyDown(Platform::KeyCode::KeypadEnter))
    Submit();
}

void SignInAgainPanel::Submit() {
  // The button comes here without passing Update's checks, so they are made again.
  if (!m_shown || m_signingIn) return;
  const std::string typed = password ? password->text() : std::string();
  if (typed.empty()) {
    Say(InterfaceText("Password needed"));
    return FocusPassword();
  }
  m_signingIn = true;
  Say(InterfaceText("Signing in"));
  const Platform::Ref<SignInAgainPanel> self(this);
  Account::SignIn(m_name, typed, [self](const std::string& refused) {
    SignInAgainPanel* shownPanel = self.Get();
    if (!shownPanel) return;
    // Cleared before the outcome is looked at: while it is set, Submit, Update and the main menu
    // button all do nothing.
    shownPanel->m_signingIn = false;
    // An empty text means the sign-in succeeded.
    if (refused.empty()) return shownPanel->Hide();
    shownPanel->Say(InterfaceText(refused));
    if (shownPanel->password) shownPanel->password->SetTextWithoutNotify({});
    shownPanel->FocusPassword();
  });
}

}  // namespace Quillmark
