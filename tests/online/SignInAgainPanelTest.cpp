// The sign-in panel of an online game, without a server: it comes up when the request layer says
// the player must sign in, holds the game's keys while up, asks for a password before signing in,
// goes by itself once the device is signed in again by other means (the terminal's prompt), and
// its Main menu raises the way out. Without interface texts loaded each text shows as its key.
#include <gtest/gtest.h>

#include "online/network/AsyncNetwork.h"
#include "online/network/NetworkData.h"
#include "online/room/SignInAgainPanel.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/layout/RectTransform.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Text.h"

namespace Quillmark::Testing {
namespace {

class SignInAgainPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AsyncNetwork::instance();
    NetworkData::instance().username = "ada";
    Platform::GameObject& root = Platform::GameObject::Create("Sign In Again");
    // Filled while inactive and then shown, as a scene's objects are: Awake sees the fields.
    root.SetActive(false);
    root.AddComponent<Platform::RectTransform>();
    Platform::GameObject& shown = Child(root, "Panel");
    m_message = &Child(shown, "Message").AddComponent<Platform::Text>();
    m_error = &Child(shown, "Error").AddComponent<Platform::Text>();
    m_password = &Child(shown, "Password").AddComponent<Platform::InputField>();
    m_mainMenu = &Child(shown, "Main Menu").AddComponent<Platform::Button>();
    m_panel = &root.AddComponent<SignInAgainPanel>();
    m_panel->panel = Platform::Ref<Platform::GameObject>(&shown);
    m_panel->message = Platform::Ref<Platform::Text>(m_message);
    m_panel->error = Platform::Ref<Platform::Text>(m_error);
    m_panel->password = Platform::Ref<Platform::InputField>(m_password);
    m_panel->mainMenu = Platform::Ref<Platform::Button>(m_mainMenu);
    root.SetActive(true);
    m_app.Step();
  }

  static Platform::GameObject& Child(Platform::GameObject& parent, const char* name) {
    Platform::GameObject& child = Platform::GameObject::Create(name, &parent);
    child.AddComponent<Platform::RectTransform>();
    return child;
  }
  // What the request layer does when nothing can renew the sign-in.
  void SignInRefused() {
    AsyncNetwork::instance().Disconnect();
    AsyncNetwork::instance().onSignInRequired.Invoke();
    m_app.Step();
  }

  Platform::Application m_app;
  SignInAgainPanel* m_panel = nullptr;
  Platform::Text* m_message = nullptr;
  Platform::Text* m_error = nullptr;
  Platform::InputField* m_password = nullptr;
  Platform::Button* m_mainMenu = nullptr;
};

TEST_F(SignInAgainPanelTest, ComesUpOverTheGameWhenTheSignInIsRefusedAndGoesOnceSignedInAgain) {
  EXPECT_FALSE(m_panel->shown());
  EXPECT_FALSE(m_panel->panel->activeSelf()) << "hidden until needed";
  SignInRefused();
  ASSERT_TRUE(m_panel->shown());
  EXPECT_TRUE(m_panel->panel->activeSelf());
  EXPECT_TRUE(Platform::Modal::open()) << "the game's keys are held";
  EXPECT_EQ(m_panel->userName(), "ada");
  EXPECT_EQ(m_message->text(), "Sign in again");
  EXPECT_TRUE(m_password->isFocused());

  // Nothing typed: nothing is sent, the panel says what is missing.
  m_panel->Submit();
  EXPECT_EQ(m_error->text(), "Password needed");
  EXPECT_TRUE(m_panel->shown());

  // Signed in again elsewhere (the terminal's prompt): the panel goes and lets the keys go, and
  // keeps nothing typed.
  m_password->SetText("half-typed");
  NetworkData::instance().token = "new-token";
  NetworkData::instance().connected = true;
  m_app.Step();
  EXPECT_FALSE(m_panel->shown());
  EXPECT_FALSE(m_panel->panel->activeSelf());
  EXPECT_FALSE(Platform::Modal::open());
  EXPECT_EQ(m_password->text(), "");

  // A second refusal brings it back, cleared.
  SignInRefused();
  EXPECT_TRUE(m_panel->shown());
  EXPECT_EQ(m_error->text(), "");
  EXPECT_EQ(m_password->text(), "");
}

TEST_F(SignInAgainPanelTest, MainMenuHidesThePanelAndRaisesTheWayOut) {
  int left = 0;
  m_panel->onMainMenu.Add([&left] { ++left; });
  SignInRefused();
  m_mainMenu->onClick.Invoke();
  EXPECT_EQ(left, 1);
  EXPECT_FALSE(m_panel->shown());
  EXPECT_FALSE(Platform::Modal::open());
  // The game is being left: a late refusal (a poll still out) does not bring the panel back.
  SignInRefused();
  EXPECT_FALSE(m_panel->shown());
  EXPECT_TRUE(m_panel->left());
}

TEST_F(SignInAgainPanelTest, DestroyedWhileUpItLetsTheKeysGo) {
  SignInRefused();
  ASSERT_TRUE(Platform::Modal::open());
  Platform::Object::Destroy(&m_panel->gameObject());
  m_app.Step();
  EXPECT_FALSE(Platform::Modal::open());
}

}  // namespace
}  // namespace Quillmark::Testing
