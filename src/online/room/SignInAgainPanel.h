#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/resources/Fields.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventList.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"

namespace Quillmark {

// Over an online game, once the server no longer accepts this device's sign-in and nothing could
// renew it (the refresh credential revoked by "Sign out everywhere" on another device, or by a
// password change): `panel` names the account in `message`, takes its password in `password` and
// signs in again with "Sign in" (or Return). The game stays beneath, held while the panel is up
// (Platform::Modal); the move chosen meanwhile waits in OnlineDataManager and is sent once the
// sign-in is through, and the game goes on. A refused password is said in `error` and the panel
// asks again. `mainMenu` gives the game up for now: onMainMenu, which the program carries out.
// Signed in again by other means (the terminal's password prompt), the panel goes by itself.
class SignInAgainPanel final : public Platform::Component {
 public:
  static void Fields(Platform::FieldList<SignInAgainPanel>& fields);

  Platform::Ref<Platform::GameObject> panel;
  Platform::Ref<Platform::Text> message;
  Platform::Ref<Platform::InputField> password;
  Platform::Ref<Platform::Text> error;
  Platform::Ref<Platform::Button> signIn;
  Platform::Ref<Platform::Button> mainMenu;

  Platform::EventList<> onMainMenu;

  bool shown() const { return m_shown; }
  // The account asked for: the one this run signed in as, else the stored one.
  const std::string& userName() const { return m_name; }
  void Show();
  // Signs in with the typed password; says in `error` what is wrong.
  void Submit();
  // What "Main menu" does: the panel goes and onMainMenu is raised. The game is being left: the
  // panel does not come up again.
  void LeaveToTheMenu();
  bool left() const { return m_left; }

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void Hide();
  void Say(const std::string& words);
  void FocusPassword();

  Platform::ListenerId m_required = 0;
  std::string m_name;
  bool m_shown = false;
  bool m_signingIn = false;
  bool m_left = false;
};

}  // namespace Quillmark
