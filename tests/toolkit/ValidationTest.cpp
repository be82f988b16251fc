/*
 * Checks form fields that validate themselves while the user types. A text change checks the
 * pattern silently and starts a pause of about a second; when that ends, or when the field is
 * left, an error may be shown and a valid name or address is looked up on the server. The submit
 * button and the error mark follow the state of the fields. The server is replaced by a function
 * set through ServerLookup, so tests decide when and how it answers.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/TempFolder.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/InterfaceComponents.h"
#include "toolkit/validation/InputValidation.h"

namespace {

using namespace Helper::UI;

// The game server's rules for new accounts.
constexpr const char* s_username = "[A-Za-z0-9_.-]{3,24}";
// The (?s) lets the dot match line breaks too, so a password may hold any character and only its
// length counts.
constexpr const char* s_password = "(?s).{6,128}";

class ValidationTest : public ::testing::Test {
 protected:
  ValidationTest() { Platform::RegisterInterfaceComponents(); }
  // The lookup function is shared by the process and captures local variables of its test by
  // reference, so it must be gone before another test runs.
  ~ValidationTest() override { ServerLookup::Set({}); }

  // A field with its validation of type V; made inactive and shown once filled, as a scene's are.
  template <class V>
  V& Field(const std::string& name, const std::string& pattern) {
    // The input field is a child of the validation's object and must exist before the box is
    // shown. The reference returned stays valid as long as the scene keeps the object.
    Platform::GameObject& box = Platform::GameObject::Create(name);
    box.SetActive(false);
    Platform::GameObject::Create("Input", &box).AddComponent<Platform::InputField>();
    V& validation = box.AddComponent<V>();
    validation.pattern = pattern;
    // Records the field's name once for each message shown, so a test can tell both which field
    // complained and how often. The name is captured by copy because the argument may be a
    // temporary.
    validation.onShowErrorMessage.Add([this, name] { shown.push_back(name); });
    box.SetActive(true);
    return validation;
  }
  // Goes through SetText, which notifies like real typing and so restarts the pause.
  static void Type(InputValidation& field, const std::string& text) { field.inputField()->SetText(text); }
  void Wait(double seconds) { app.Step(static_cast<int>(seconds * 60 + 0.5)); }

  Platform::Application app;
  std::vector<std::string> shown;
};

TEST_F(ValidationTest, PatternsMatchTheWholeTextAndEmptyIsInvalidWithoutAMessage) {
  struct Case {
    const char* pattern;
    std::string text;
    bool valid;
  };
  // Exactly the upper limit of 24, so that one more letter makes it fail.
  const std::string longest(24, 'a');
  // "päss" takes 5 bytes and stays below the limit of 6. The lone "[" is not a valid pattern: it
  // must make every text invalid and not throw.
  for (const Case& c :
       {Case{s_username, "sam", true}, Case{s_username, "sa", false}, Case{s_username, longest, true},
        Case{s_username, longest + "a", false}, Case{s_username, "sam smith", false}, Case{s_username, "sam!", false},
        Case{s_username, "a.b-c_d", true}, Case{s_password, "12345", false}, Case{s_password, "123456", true},
        Case{s_password, std::string(128, 'x'), true}, Case{s_password, std::string(129, 'x'), false},
        Case{s_password, "pässwd", true} /* 7 bytes */, Case{s_password, "päss", false},
        Case{"[", "anything", false}}) {
    auto& field = Field<InputValidation>("Field", c.pattern);
    EXPECT_EQ(field.IsValid(c.text, true), c.valid) << c.pattern << " on \"" << c.text << "\"";
  }
  // The invalid cases above have shown their messages, since they passed true as the second
  // argument; dropped so that only the empty text is judged.
  shown.clear();
  auto& field = Field<InputValidation>("Empty", s_username);
  EXPECT_FALSE(field.IsValid("", true));
  EXPECT_TRUE(shown.empty()) << "an empty field is invalid but shows no error";
}

TEST_F(ValidationTest, TypingIsCheckedSilentlyAndAPauseShowsTheError) {
  auto& field = Field<InputValidation>("Name", s_username);
  // Each text is invalid: the first two are too short and the others contain "!". Half a second
  // between them is too short to count as a pause.
  for (const char* text : {"s", "sa", "sa!", "sa!x"}) {
    Type(field, text);
    Wait(0.5);
  }
  EXPECT_TRUE(field.error());
  EXPECT_TRUE(shown.empty()) << "continuous typing shows nothing";
  // 0.5 + 0.6 = 1.1 s since the last change, just past the pause of one second.
  Wait(0.6);
  EXPECT_EQ(shown, std::vector<std::string>{"Name"}) << "shown once after a pause of a second";
  EXPECT_FALSE(field.ticking());
  // Typing a valid text clears the error at once, without waiting for the pause.
  Type(field, "sam");
  EXPECT_FALSE(field.error());
}

TEST_F(ValidationTest, LeavingTheFieldChecksAtOnce) {
  auto& field = Field<InputValidation>("Name", s_username);
  Type(field, "x");
  // SetText does not end the edit, so the event is raised by hand as if the user had left the
  // field.
  field.inputField()->onEndEdit.Invoke("x");
  EXPECT_EQ(shown.size(), 1u);
  EXPECT_FALSE(field.ticking());
  Wait(2);
  EXPECT_EQ(shown.size(), 1u) << "no second check after the pause";
}

// A question to the server that has not been answered yet. Keeping the callback lets the test
// reply late, after the text has changed.
struct PendingLookup {
  std::string endpoint;
  std::string value;
  ServerLookup::Answer answer;
};

TEST_F(ValidationTest, ATakenNameBecomesInvalidAndALateReplyDoesNotMarkTheNewText) {
  std::vector<PendingLookup> asked;
  ServerLookup::Set([&](const std::string& endpoint, const std::string& value, ServerLookup::Answer answer) {
    asked.push_back({endpoint, value, std::move(answer)});
    return true;
  });
  auto& name = Field<UsernameValidation>("Name", s_username);
  int taken = 0;
  name.onNetworkError.Add([&] { ++taken; });
  Platform::GameObject& form = Platform::GameObject::Create("Submit");
  form.SetActive(false);
  auto& button = form.AddComponent<Platform::Button>();
  auto& submit = form.AddComponent<InputValidationButton>();
  // Set while the form is inactive, so the button knows its fields when it wakes.
  submit.inputs = {&name};
  form.SetActive(true);
  app.Step();
  EXPECT_FALSE(button.interactable) << "disabled when created";

  Type(name, "alice");
  // Longer than the pause of one second, so the pattern check passes and the name is asked about
  // exactly once.
  Wait(1.2);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].endpoint, "UsernameExists");
  EXPECT_EQ(asked[0].value, "alice");
  // The button is brought up to date by frames and not by the reply, so a step comes before each
  // look at it.
  app.Step();
  EXPECT_TRUE(button.interactable);
  asked[0].answer("", true);
  EXPECT_EQ(taken, 1);
  EXPECT_TRUE(name.error());
  app.Step();
  EXPECT_FALSE(button.interactable) << "a taken name turns the button off";

  Type(name, "alicia");
  Wait(1.2);
  ASSERT_EQ(asked.size(), 2u);
  // Typed before the reply arrives. The answer belongs to "alicia", and the field must compare
  // that with its present text before marking an error.
  Type(name, "alice2");
  asked[1].answer("", true);
  EXPECT_EQ(taken, 1) << "the reply about \"alicia\" says nothing about \"alice2\"";
  EXPECT_FALSE(name.error());
  asked.clear();
  Wait(1.2);
  ASSERT_EQ(asked.size(), 1u);
  // The first argument reports a failure, so the true beside it must not be taken as "the name
  // exists".
  asked[0].answer("Too many attempts", true);
  EXPECT_FALSE(name.error()) << "a failed request changes nothing";
}

TEST_F(ValidationTest, AnInvalidTextIsNotAskedAbout) {
  int lookups = 0;
  // Counts the question and returns true; the answer is never called, so only the number of
  // lookups matters here.
  ServerLookup::Set([&](const std::string&, const std::string&, ServerLookup::Answer) { return ++lookups, true; });
  auto& email = Field<EmailValidation>("Email", "[^@\\s]+@[^@\\s]+\\.[^@\\s]+");
  Type(email, "not an address");
  Wait(1.2);
  EXPECT_EQ(lookups, 0);
  Type(email, "sam@example.org");
  Wait(1.2);
  EXPECT_EQ(lookups, 1);
}

TEST_F(ValidationTest, AConfirmationMustEqualThePassword) {
  auto& password = Field<InputValidation>("Password", s_password);
  Platform::GameObject& box = Platform::GameObject::Create("Confirm");
  box.SetActive(false);
  Platform::GameObject::Create("Input", &box).AddComponent<Platform::InputField>();
  // Built by hand and not with Field(), because `field` also has to be set before the box is
  // shown.
  auto& confirm = box.AddComponent<ConfirmPasswordValidation>();
  confirm.pattern = s_password;
  confirm.field = password.inputField();
  confirm.onShowErrorMessage.Add([this] { shown.push_back("Confirm"); });
  box.SetActive(true);
  Type(password, "secret-one");
  // "secret-two" satisfies the pattern on its own, so the only reason to refuse it is the
  // difference from the password field's current text.
  EXPECT_FALSE(confirm.IsValid("secret-two", true));
  EXPECT_EQ(shown, std::vector<std::string>{"Confirm"});
  EXPECT_TRUE(confirm.IsValid("secret-one", true));
}

TEST_F(ValidationTest, TheSubmitButtonCountsShownFieldsAndPlainFields) {
  auto& name = Field<InputValidation>("Name", s_username);
  // Left empty, and so invalid: if it were counted, the button could not turn on below.
  auto& hidden = Field<InputValidation>("Hidden", s_username);
  Platform::GameObject& plain = Platform::GameObject::Create("Plain");
  auto& plainField = plain.AddComponent<Platform::InputField>();
  Platform::GameObject& form = Platform::GameObject::Create("Submit");
  form.SetActive(false);
  auto& button = form.AddComponent<Platform::Button>();
  auto& submit = form.AddComponent<InputValidationButton>();
  submit.inputs = {&name, &hidden};
  // Plain fields have no validation, so the button only asks that they are not empty.
  submit.fields = {&plainField};
  form.SetActive(true);
  hidden.gameObject().SetActive(false);
  Type(name, "sam");
  app.Step();
  EXPECT_FALSE(button.interactable) << "the plain field is empty";
  plainField.SetText("anything");
  app.Step();
  EXPECT_TRUE(button.interactable) << "a hidden field does not count";
  plain.SetActive(false);
  // Changed without a notification, so the button has to read the text itself in the next frame.
  plainField.SetTextWithoutNotify("");
  app.Step();
  EXPECT_FALSE(button.interactable) << "plain fields count shown or not";
}

TEST_F(ValidationTest, TheErrorMarkFollowsItsField) {
  auto& name = Field<InputValidation>("Name", s_username);
  Platform::GameObject& mark = Platform::GameObject::Create("Mark");
  mark.SetActive(false);
  // Linked while the mark is inactive, so that it finds its field when it wakes; it then hides
  // itself until there is an error.
  mark.AddComponent<InputFieldError>().validation = &name;
  mark.SetActive(true);
  app.Step();
  EXPECT_FALSE(mark.activeSelf()) << "hidden at start";
  // No frame runs before the next check: the mark must react to the validation directly, even
  // while it is hidden.
  name.IsValid("x", true);
  EXPECT_TRUE(mark.activeSelf());
  name.IsValid("sam", true);
  EXPECT_FALSE(mark.activeSelf());
}

}  // namespace
