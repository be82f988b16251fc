#pragma once

#include <functional>
#include <string>
#include <vector>

#include "flow/menus/MenuEvent.h"
#include "platform/animation/ShowHideAnimation.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/resources/Fields.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "toolkit/validation/WholePattern.h"

// The account forms' checks: each field is matched against its pattern as the player types, an
// error mark is shown once they pause or leave the field, new user names and e-mail addresses are
// checked against the game server, and the submit button waits for a whole valid form.
namespace Helper::UI {

// How a validation asks the game server whether a value is taken: `endpoint` is "UsernameExists" or
// "EmailExists"; the answer is an error text (empty on success) and whether the value exists. The
// online client installs it; false when it cannot ask (no client, nobody to ask).
class ServerLookup {
 public:
  using Answer = std::function<void(const std::string& error, bool exists)>;
  using Lookup = std::function<bool(const std::string& endpoint, const std::string& value, Answer answer)>;

  static void Set(Lookup lookup) { s_lookup = std::move(lookup); }
  static bool Ask(const std::string& endpoint, const std::string& value, Answer answer) {
    return s_lookup && s_lookup(endpoint, value, std::move(answer));
  }

 private:
  static inline Lookup s_lookup;
};

class InputValidation : public Platform::Component {
 public:
  static constexpr float s_pause = 1.0f;

  // Matched against the whole text.
  std::string pattern;
  Quillmark::MenuEvent onShowErrorMessage;
  Quillmark::MenuEvent onHideErrorMessage;

  bool error() const { return m_error; }
  Platform::InputField* inputField() const { return m_inputField.Get(); }
  bool ticking() const { return m_ticking; }

  virtual void OnValueChanged(const std::string& text);
  virtual void OnLostFocus(const std::string& text);
  virtual void OnStopWriting();
  // Empty text is invalid and shows nothing; otherwise the pattern decides, and a mismatch shows
  // the error when `errorMessage`.
  virtual bool IsValid(const std::string& text, bool errorMessage);

  static void Fields(Platform::FieldList<InputValidation>& f);

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  std::string CurrentText() const;

  bool m_error = false;
  Platform::Ref<Platform::InputField> m_inputField;
  float m_timer = 0;

 private:
  WholePattern m_compiled;
  bool m_ticking = false;
  Platform::ListenerId m_changeListener = 0;
  Platform::ListenerId m_endListener = 0;
};

// A field whose value must not be taken on the server yet (a new user name or e-mail address).
class ServerCheckedValidation : public InputValidation {
 public:
  // Raised when the server says the value is taken.
  Quillmark::MenuEvent onNetworkError;

  void OnLostFocus(const std::string& text) override;
  void OnStopWriting() override;

 protected:
  virtual const char* Endpoint() const = 0;

 private:
  void CheckOnServer();
};

class UsernameValidation : public ServerCheckedValidation {
 public:
  static void Fields(Platform::FieldList<UsernameValidation>& f);

 protected:
  const char* Endpoint() const override { return "UsernameExists"; }
};

class EmailValidation : public ServerCheckedValidation {
 public:
  static void Fields(Platform::FieldList<EmailValidation>& f);

 protected:
  const char* Endpoint() const override { return "EmailExists"; }
};

// Valid when it passes its pattern and equals the text of `field`.
class ConfirmPasswordValidation : public InputValidation {
 public:
  Platform::Ref<Platform::InputField> field;

  bool IsValid(const std::string& text, bool errorMessage) override;

  static void Fields(Platform::FieldList<ConfirmPasswordValidation>& f);
};

// The form's submit button: interactable exactly when every shown validation has a text and no
// error, and every one of `fields` has a text.
class InputValidationButton : public Platform::Component {
 public:
  std::vector<Platform::Ref<InputValidation>> inputs;
  std::vector<Platform::Ref<Platform::InputField>> fields;
  Platform::Ref<Platform::Button> button;

  bool FormIsComplete() const;

  static void Fields(Platform::FieldList<InputValidationButton>& f);

 protected:
  void Awake() override;
  void Update() override;
};

// A field's error mark: hidden at start, shown and hidden with its animation when `validation`
// raises its show and hide events.
class InputFieldError : public Platform::Component {
 public:
  Platform::Ref<Platform::ShowHideAnimation> animation;
  Platform::Ref<InputValidation> validation;

  void Show();
  void Hide();

  static void Fields(Platform::FieldList<InputFieldError>& f);

 protected:
  void Awake() override;
  void Start() override;
};

// Clears its field each time it is shown.
class InputFieldReset : public Platform::Component {
 protected:
  void OnEnable() override;
};

}  // namespace Helper::UI
