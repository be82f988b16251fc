#pragma once

#include <string>

#include "flow/menus/MenuEvent.h"
#include "online/menus/ConnectedAction.h"
#include "platform/animation/ShowHideAnimation.h"
#include "platform/core/TaskHandle.h"
#include "platform/ui/Color.h"
#include "platform/ui/FieldCodecs.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/ui/MenuAction.h"
#include "platform/ui/Text.h"

// The account menus' pieces: signing in and registering (the token kept sealed, the user name
// kept), signing out (both files removed), e-mail and password changes, password reset, account
// deletion, the stored sign-in restored at start, the header that turns it into a connection, the
// user name shown, server errors shown as popups.
namespace Helper::UI {

// Signs in with the typed login (user name or e-mail) and password; the token is stored sealed and
// the user name kept, and onResponse is raised with the token.
class Authenticate : public NetworkAction {
 public:
  Platform::Ref<Platform::InputField> login;
  Platform::Ref<Platform::InputField> password;
  void Execute() override;
  static void Fields(Platform::FieldList<Authenticate>& f);
};

// Registers the typed account and keeps its sign-in as Authenticate does.
class CreateAccount : public NetworkAction {
 public:
  Platform::Ref<Platform::InputField> email;
  Platform::Ref<Platform::InputField> username;
  Platform::Ref<Platform::InputField> password;
  void Execute() override;
  static void Fields(Platform::FieldList<CreateAccount>& f);
};

class ChangeEmail : public ConnectedAction {
 public:
  Platform::Ref<Platform::InputField> newEmail;
  void Execute() override;
  static void Fields(Platform::FieldList<ChangeEmail>& f);
};

class ChangePassword : public ConnectedAction {
 public:
  Platform::Ref<Platform::InputField> password;
  Platform::Ref<Platform::InputField> newPassword;
  void Execute() override;
  static void Fields(Platform::FieldList<ChangePassword>& f);
};

// Asks the server to mail a reset link for the typed address, in `lang`.
class ResetPassword : public NetworkAction {
 public:
  Platform::Ref<Platform::InputField> email;
  std::string lang;
  void Execute() override;
  static void Fields(Platform::FieldList<ResetPassword>& f);
};

// Deletes the account on the server; this device's sign-in goes with it.
class DeleteAccount : public ConnectedAction {
 public:
  void Execute() override;
  void Callback(const std::string& error, const Quillmark::ServerResponse& response) override;
  static void Fields(Platform::FieldList<DeleteAccount>& f) { NetworkAction::Fields(f); }
};

// Without a connection: the popup "Not connected", and onError with its text.
class RequireAuthAction : public NetworkAction {
 public:
  static constexpr const char* s_notConnected = "Not connected";
  void Execute() override;
  static void Fields(Platform::FieldList<RequireAuthAction>& f) { NetworkAction::Fields(f); }

 protected:
  bool Require();
};

// Goes on (onResponse) only for a connected player.
class VerifyConnection : public RequireAuthAction {
 public:
  void Execute() override;
  static void Fields(Platform::FieldList<VerifyConnection>& f) { NetworkAction::Fields(f); }
};

// Stores NetworkData's token, sealed, replacing the stored one.
class SaveLoginCredentials : public Platform::MenuAction {
 public:
  void Execute() override;
};

// Signs out: the server revokes this device's sign-in (or, with `everywhere`, every sign-in of the
// account), the token is forgotten and the stored sign-in and user name are removed, so the next
// start does not sign the account back in and reports no longer carry its name. Without a reply
// from the server it still signs out here, and the popup says the server was not told.
class Logout : public Platform::MenuAction {
 public:
  static constexpr const char* s_signedOutHereOnly = "Signed out here only";
  bool everywhere = false;
  void Execute() override;
  static void Fields(Platform::FieldList<Logout>& f);
};

// Removes the push association of this device, when there is one.
class DissociateDevice : public Platform::MenuAction {
 public:
  void Execute() override;
};

// Restores the stored sign-in: onError without one (or when the server no longer accepts it, the
// file then removed), onResponse otherwise, a network failure included (the header keeps trying).
class AutoLogin : public Platform::Component {
 public:
  bool executeAtStart = true;
  Quillmark::MenuEvent onResponse;
  Quillmark::MenuEvent onError;
  void Execute();
  static void Fields(Platform::FieldList<AutoLogin>& f);

 protected:
  void Start() override;
  void OnDestroy() override;
};

// The screen header: its indicator shows the connection (a sign-in or sign-out in the menus
// included), and while there is a stored sign-in but no connection it checks the stored token every 5
// seconds until the server accepts it (connected) or refuses it (onUnauthorizedError).
class Header : public Platform::Component {
 public:
  static constexpr float s_checkEvery = 5;
  Platform::Ref<Platform::ShowHideAnimation> titleAnimation;
  float titleAnimationPopDelay = 0;
  bool titleActiveOnAwake = true;
  Platform::Ref<Platform::Graphic> connected;
  Platform::Color onlineColor{0.2f, 0.75f, 0.3f, 1};
  Platform::Color offlineColor{0.85f, 0.2f, 0.2f, 1};
  Quillmark::MenuEvent onUnauthorizedError;

  void ShowTitleButton(bool shown);
  bool checking() const { return m_checking; }

  static void Fields(Platform::FieldList<Header>& f);

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void Check();
  Platform::Task ShowTitleLater();
  void Paint();

  float m_timer = s_checkEvery;
  bool m_checking = false;
  Platform::TaskHandle m_titleShow;
};

// Shows the account's user name in the Text beside it, or "Offline" (in the current language); shown
// anew when the player signs in or out in the menus.
class SetUsername : public Platform::Component {
 public:
  static constexpr const char* s_offline = "Offline";

 protected:
  void Start() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void Show(const std::string& text);
  void ShowOffline();
  void Refresh();
  Platform::ListenerId m_language = 0;
  bool m_connected = false;
  // No token: a stored sign-in the server refused leaves no name to show.
  bool m_signedOut = true;
  bool m_offline = false;
};

// Gives the ResetPassword beside it the current language.
class SetResetPasswordLang : public Platform::Component {
 protected:
  void OnEnable() override;
};

// Shows the errors of the NetworkAction beside it in the popup, by interface-text key (a text that is
// no key is shown as it is).
class DisplayError : public Platform::Component {
 public:
  static void Show(const std::string& error);

 protected:
  void Awake() override;
};

// Asks the interface text `question` in a validation box; onValidation runs once the player agrees.
class ConfirmEvent : public Platform::MenuAction {
 public:
  std::string question;
  Quillmark::MenuEvent onValidation;
  void Execute() override;
  static void Fields(Platform::FieldList<ConfirmEvent>& f);
};

// Raises the MenuEvents of the NetworkAction beside it, for scenes to wire: onResponse and onError.
class NetworkActionEvents : public Platform::Component {
 public:
  Quillmark::MenuEvent onResponse;
  Quillmark::MenuEvent onError;
  static void Fields(Platform::FieldList<NetworkActionEvents>& f);

 protected:
  void Awake() override;
};

}  // namespace Helper::UI
