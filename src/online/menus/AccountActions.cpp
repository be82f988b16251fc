/*
 * Carries out the account menus' actions and shows how they end. Signing in and registering go
 * through the Account steps, while the other server actions send an endpoint request with the
 * typed values. NetworkData's connected flag and token are the shared state: AutoLogin and Header
 * set the flag once GetInfo succeeds, and Header and SetUsername compare against it every frame
 * instead of listening for an event. Components whose request callbacks capture `this` pass
 * themselves as the request's owner, so that OnDestroy can cancel what is still pending.
 */
#include "online/menus/AccountActions.h"

#include <exception>
#include <filesystem>

#include "engine/settings/Language.h"
#include "engine/settings/PlayerSettings.h"
#include "flow/popup/Popup.h"
#include "flow/texts/HardCodedMessages.h"
#include "flow/texts/MultilangText.h"
#include "online/account/Account.h"
#include "online/endpoints/ReplyRecords.h"
#include "online/menus/MenuValues.h"
#include "online/network/AsyncNetwork.h"
#include "online/network/NetworkData.h"
#include "platform/Log.h"
#include "platform/core/Awaitables.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"

namespace Helper::UI {

using Quillmark::AsyncNetwork;
using Quillmark::NetworkData;
using Quillmark::ServerResponse;
namespace Account = Quillmark::Account;

namespace {

// Hands an account step's end to the action, when it still exists.
template <class Action>
Account::Done BackTo(Action* action) {
  // The step may end after the menu is gone, hence the Ref tested before use. An empty error means
  // success, and the reply then carries the token NetworkData holds at that moment, not the one
  // from when the action began.
  return [ref = Platform::Ref<Action>(action)](const std::string& error) {
    if (ref) ref->Callback(error, error.empty() ? ServerResponse(NetworkData::instance().token) : ServerResponse());
  };
}

std::string Message(const std::string& key) { return InterfaceText(key); }

}  // namespace

void Authenticate::Fields(Platform::FieldList<Authenticate>& f) {
  NetworkAction::Fields(f);
  QM_FIELD(f, login);
  QM_FIELD(f, password);
}

// There is no connection test here, unlike in ChangeEmail: signing in has to work for a player who
// is not connected yet.
void Authenticate::Execute() {
  NetworkAction::Execute();
  Account::SignIn(Typed(login), Typed(password), BackTo(this));
}

void CreateAccount::Fields(Platform::FieldList<CreateAccount>& f) {
  NetworkAction::Fields(f);
  QM_FIELD(f, email);
  QM_FIELD(f, username);
  QM_FIELD(f, password);
}

void CreateAccount::Execute() {
  NetworkAction::Execute();
  Account::Register(Typed(username), Typed(email), Typed(password), BackTo(this));
}

void ChangeEmail::Fields(Platform::FieldList<ChangeEmail>& f) {
  NetworkAction::Fields(f);
  QM_FIELD(f, newEmail);
}

void ChangeEmail::Execute() {
  // A false from BeginConnected ends the action before any request is sent; ChangePassword and
  // DeleteAccount begin the same way.
  if (!BeginConnected()) return;
  MakeRequest("ChangeEmail", {Typed(newEmail)});
}

void ChangePassword::Fields(Platform::FieldList<ChangePassword>& f) {
  NetworkAction::Fields(f);
  QM_FIELD(f, password);
  QM_FIELD(f, newPassword);
}

void ChangePassword::Execute() {
  if (!BeginConnected()) return;
  // The values go by position, so the present password must stay ahead of the new one.
  MakeRequest("ChangePassword", {Typed(password), Typed(newPassword)});
}

void ResetPassword::Fields(Platform::FieldList<ResetPassword>& f) {
  NetworkAction::Fields(f);
  QM_FIELD(f, email);
  QM_FIELD(f, lang);
}

// Open to unconnected players, since someone who lost the password cannot sign in. `lang` is not
// typed: SetResetPasswordLang fills it when the menu is enabled.
void ResetPassword::Execute() {
  NetworkAction::Execute();
  MakeRequest("ResetPassword", {Typed(email), lang});
}

void DeleteAccount::Execute() {
  if (!BeginConnected()) return;
  MakeRequest("DeleteAccount", {});
}

// Runs the base callback on success and on failure alike, so listeners hear both. After an error
// the stored sign-in stays, as the account may still exist; the outcome of Forget itself is
// ignored.
void DeleteAccount::Callback(const std::string& error, const ServerResponse& response) {
  // The account is gone: its stored sign-in would only be refused at the next start.
  if (error.empty()) Account::Forget([](const std::string&) {});
  NetworkAction::Callback(error, response);
}

// Tells the caller whether to go on. On false the popup and onError have already had the message,
// so the caller must not report it again.
bool RequireAuthAction::Require() {
  NetworkAction::Execute();
  if (NetworkData::instance().connected) return true;
  const std::string text = Message(s_notConnected);
  Quillmark::Popup::instance().Activate(text);
  onError.Invoke(text);
  return false;
}

// Drops the answer, so a connected player gets no event from here; VerifyConnection is the variant
// that raises onResponse.
void RequireAuthAction::Execute() { Require(); }

void VerifyConnection::Execute() {
  if (Require()) onResponse.Invoke(ServerResponse());
}

// The sign-in is kept first and renewals are followed after it; if keeping it throws, following is
// skipped and the exception's text goes to the popup.
void SaveLoginCredentials::Execute() {
  try {
    Account::KeepSignIn();
    Account::FollowRenewals();
  } catch (const std::exception& error) {
    Quillmark::Popup::instance().Activate(error.what());
  }
}

void Logout::Fields(Platform::FieldList<Logout>& f) { QM_FIELD(f, everywhere); }

void Logout::Execute() {
  // The two errors differ: `error` is shown as it is and ends the matter, while `serverError`
  // alone means the sign-out worked on this device but not on the server. The callback captures
  // nothing, so it may run after this action is destroyed.
  Account::SignOut(everywhere ? Account::Scope::Everywhere : Account::Scope::ThisDevice,
                   [](const std::string& error, const std::string& serverError) {
                     if (!error.empty()) return Quillmark::Popup::instance().Activate(error);
                     if (!serverError.empty()) Quillmark::Popup::instance().Activate(Message(s_signedOutHereOnly));
                   });
}

void DissociateDevice::Execute() {
  const Quillmark::Nrbf::Value id = Quillmark::PlayerSettings::instance().Get("PushwellID");
  // A setting that is not a string means there is nothing to dissociate. The empty second argument
  // is the callback, so the outcome is not reported.
  if (id.IsString()) AsyncNetwork::instance().MakeRequest("DissociateDevice", {}, {id.AsString()});
}

void AutoLogin::Fields(Platform::FieldList<AutoLogin>& f) {
  QM_FIELD(f, executeAtStart);
  QM_FIELD(f, onResponse);
  QM_FIELD(f, onError);
}

void AutoLogin::Start() {
  if (executeAtStart) Execute();
}

// The GetInfo callback holds a plain `this`, so a pending request has to be cancelled before the
// component goes. TryInstance allows for the network object being gone already.
void AutoLogin::OnDestroy() {
  if (auto* network = AsyncNetwork::TryInstance()) network->CancelRequests(*this);
}

// Ends in onError at once when the stored sign-in is unreadable or absent; otherwise the reply to
// GetInfo decides.
void AutoLogin::Execute() {
  bool found = false;
  try {
    found = Account::LoadSignIn();
  } catch (const std::exception& error) {
    Platform::Log::Warning(std::string("The stored sign-in is dropped: ") + error.what());
    // Removal is a best effort: a second exception is swallowed so that onError is still raised.
    try {
      Account::Stored().Remove();
    } catch (const std::exception&) {
    }
    return onError.Invoke();
  }
  if (!found) return onError.Invoke();
  AsyncNetwork::instance().MakeRequest(
      "GetInfo",
      [this](const std::string& error, const ServerResponse&) {
        // The server knows the token: the player is signed in, whatever scene asked.
        if (error.empty()) NetworkData::instance().connected = true;
        // Only an error text containing "401", the HTTP status for unauthorized, counts as a
        // refusal. An empty error sets connected and raises onResponse; a text such as "timeout"
        // raises onResponse too but leaves connected as it was.
        if (error.find("401") == std::string::npos) return onResponse.Invoke();
        // The token goes with the files, so that what shows the player's name shows nobody's.
        AsyncNetwork::instance().Disconnect();
        try {
          Account::Stored().Remove();
        } catch (const std::exception&) {
        }
        onError.Invoke();
      },
      {}, this);
}

void Header::Fields(Platform::FieldList<Header>& f) {
  QM_FIELD(f, titleAnimation);
  QM_FIELD(f, titleAnimationPopDelay);
  QM_FIELD(f, titleActiveOnAwake);
  QM_FIELD(f, connected);
  QM_FIELD(f, onlineColor);
  QM_FIELD(f, offlineColor);
  QM_FIELD(f, onUnauthorizedError);
}

// Checking is switched on here alone, for a stored sign-in without a connection. Once Update or a
// refusal clears it, it stays off for the life of this header.
void Header::Awake() {
  Paint();
  if (titleAnimation) titleAnimation->gameObject().SetActive(titleActiveOnAwake);
  m_checking = !NetworkData::instance().connected && Account::Stored().Exists();
}

void Header::OnDestroy() {
  if (auto* network = AsyncNetwork::TryInstance()) network->CancelRequests(*this);
}

void Header::Paint() {
  if (connected) connected->color = NetworkData::instance().connected ? onlineColor : offlineColor;
}

void Header::Update() {
  Paint();
  if (NetworkData::instance().connected) m_checking = false;
  if (!m_checking) return;
  // m_timer starts at s_checkEvery, so the first Update checks without waiting. After that it
  // counts from 0: with frames of 0.02 seconds, about 250 of them pass before the next check.
  if (m_timer < s_checkEvery) m_timer += Platform::Time::deltaTime();
  if (m_timer < s_checkEvery) return;
  m_timer = 0;
  Check();
}

void Header::Check() {
  bool found = false;
  // An unreadable sign-in counts as none found. m_checking stays set, so the next interval tries
  // again.
  try {
    found = Account::LoadSignIn();
  } catch (const std::exception&) {
  }
  if (!found) return;
  AsyncNetwork::instance().MakeRequest(
      "GetInfo",
      [this](const std::string& error, const ServerResponse&) {
        if (error.empty()) {
          NetworkData::instance().connected = true;
          return;
        }
        // Errors other than a refusal keep m_checking set and lead to another try. A refusal stops
        // the checks and raises the event, but leaves the stored files to whoever listens.
        if (error.find("401") == std::string::npos) return;
        m_checking = false;
        onUnauthorizedError.Invoke();
      },
      {}, this);
}

void Header::ShowTitleButton(bool shown) {
  if (!titleAnimation) return;
  // A delayed show still waiting must be stopped first, or it would bring the title back after a
  // later hide.
  StopTask(m_titleShow);
  if (shown) {
    m_titleShow = StartTask(ShowTitleLater());
    return;
  }
  titleAnimation->Rewind([title = Platform::Ref<Platform::ShowHideAnimation>(titleAnimation.Get())] {
    if (title) title->gameObject().SetActive(false);
  });
}

Platform::Task Header::ShowTitleLater() {
  co_await Platform::WaitSeconds(titleAnimationPopDelay);
  // The title may have been destroyed during the wait, so it is tested again.
  if (!titleAnimation) co_return;
  titleAnimation->gameObject().SetActive(true);
  titleAnimation->Play();
}

void SetUsername::Show(const std::string& text) {
  if (auto* label = GetComponent<Platform::Text>()) label->SetText(text);
}

void SetUsername::ShowOffline() {
  m_offline = true;
  Show(Message(s_offline));
  // A nonzero id means the listener is already there, which keeps repeated refreshes from adding
  // more. It stays registered once a name is shown; m_offline then keeps it from overwriting that
  // name.
  if (!m_language)
    m_language = Quillmark::MultilangText::onLangChange().Add([this] {
      if (enabled() && m_offline) Show(Message(s_offline));
    });
}

void SetUsername::Start() { Refresh(); }

void SetUsername::Update() {
  const NetworkData& data = NetworkData::instance();
  // Both values are needed: when a token is dropped while connected was false all along, only the
  // second comparison notices.
  if (data.connected != m_connected || data.token.empty() != m_signedOut) Refresh();
}

// Records the state first, so that Update does not call this again on the next frame. The stored
// name wins even without a connection; "Offline" comes next, and the server is asked only when
// connected with no name stored.
void SetUsername::Refresh() {
  m_connected = NetworkData::instance().connected;
  m_signedOut = NetworkData::instance().token.empty();
  m_offline = false;
  if (auto name = Account::Stored().LoadUserName()) return Show(*name);
  if (!NetworkData::instance().connected) return ShowOffline();
  AsyncNetwork::instance().MakeRequest(
      "GetInfo",
      [this](const std::string& error, const ServerResponse& response) {
        const auto* info = response.Get<Quillmark::Network::AccountInfo>();
        // A failed or unexpected reply leaves the shown text alone. Failing to save the name
        // afterwards is merely logged, as the name is already on screen.
        if (!error.empty() || !info) return;
        Show(info->username);
        try {
          Account::Stored().SaveUserName(info->username);
        } catch (const std::exception& e) {
          Platform::Log::Warning(e.what());
        }
      },
      {}, this);
}

void SetUsername::OnDisable() {
  Quillmark::MultilangText::onLangChange().Remove(m_language);
  // Zero marks that no listener is registered, so a later ShowOffline can add one again.
  m_language = 0;
}

void SetUsername::OnDestroy() {
  if (auto* network = AsyncNetwork::TryInstance()) network->CancelRequests(*this);
}

// Set on every enabling, so a language changed while the menu was closed is picked up.
void SetResetPasswordLang::OnEnable() {
  if (auto* reset = GetComponent<ResetPassword>()) reset->lang = Quillmark::Language::instance().langAbbreviation();
}

void DisplayError::Show(const std::string& error) { Quillmark::Popup::instance().Activate(Message(error)); }

void DisplayError::Awake() {
  if (auto* action = GetComponent<NetworkAction>()) action->onError.Add([](const std::string& error) { Show(error); });
}

void ConfirmEvent::Fields(Platform::FieldList<ConfirmEvent>& f) {
  QM_FIELD(f, question);
  QM_FIELD(f, onValidation);
}

void ConfirmEvent::Execute() {
  Quillmark::Popup::instance().Activate(Message(question), Quillmark::Popup::Type::ValidationBox,
                                        [ref = Platform::Ref<ConfirmEvent>(this)](bool agreed) {
                                          if (agreed && ref) ref->onValidation.Invoke();
                                        });
}

void NetworkActionEvents::Fields(Platform::FieldList<NetworkActionEvents>& f) {
  QM_FIELD(f, onResponse);
  QM_FIELD(f, onError);
}

void NetworkActionEvents::Awake() {
  auto* action = GetComponent<NetworkAction>();
  if (!action) return;
  // The reply and the error text are dropped here, because the MenuEvents are raised without
  // arguments.
  action->onResponse.Add([this](const ServerResponse&) { onResponse.Invoke(); });
  action->onError.Add([this](const std::string&) { onError.Invoke(); });
}

}  // namespace Helper::UI
