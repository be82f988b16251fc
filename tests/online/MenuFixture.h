#pragma once
// The online menus' pieces against a real server: a data folder of the test's own (the stored
// sign-in and user name live there), and helpers that make the controls the actions read.
#include <unistd.h>

#include <filesystem>
#include <string>

#include "OnlineFixture.h"
#include "flow/FlowComponents.h"
#include "online/OnlineComponents.h"
#include "platform/core/GameObject.h"
#include "platform/layout/RectTransform.h"
#include "platform/resources/Resources.h"
#include "platform/system/DataFolders.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/InterfaceComponents.h"

namespace Quillmark::Testing {

class MenuOnlineTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    if (IsSkipped()) return;
    m_folder =
        std::filesystem::temp_directory_path() / ("quillmark-menus-" + std::to_string(::getpid()) + "-" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(m_folder);
    std::filesystem::create_directories(m_folder);
    Platform::DataFolders::SetPersistentPath(m_folder);
    // The popup is made from the shipped template, and the account forms ask through the client.
    Platform::Resources::SetRoot(std::filesystem::path(QM_BINARY_DIR) / "resources");
    Platform::RegisterInterfaceComponents();
    RegisterFlowComponents();
    RegisterOnlineComponents();
  }
  void TearDown() override {
    Platform::DataFolders::SetPersistentPath({});
    Platform::Resources::SetRoot({});
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
  }

  // A text field holding `text`.
  Platform::InputField& Field(const std::string& text) {
    Platform::GameObject& object = Platform::GameObject::Create("Field");
    object.AddComponent<Platform::RectTransform>();
    auto& field = object.AddComponent<Platform::InputField>();
    field.SetText(text);
    return field;
  }

  // An action on an object of its own with a button.
  template <class Action>
  Action& MakeAction() {
    Platform::GameObject& object = Platform::GameObject::Create("Action");
    object.AddComponent<Platform::RectTransform>();
    object.AddComponent<Platform::Button>();
    return object.AddComponent<Action>();
  }

  // Executes a network action and waits for its reply; the error text, empty on success.
  template <class Action>
  std::string RunAction(Action& action) {
    int done = 0;
    std::string error;
    // The listeners see this run's locals: they leave with them, before the action runs again.
    const auto responded = action.onResponse.Add([&](const ServerResponse&) { ++done; });
    const auto failed = action.onError.Add([&](const std::string& e) {
      ++done;
      error = e;
    });
    action.Execute();
    EXPECT_TRUE(StepUntil([&] { return done > 0; }));
    action.onResponse.Remove(responded);
    action.onError.Remove(failed);
    return error;
  }

  template <class T>
  static Platform::Ref<T> RefTo(T& value) {
    return Platform::Ref<T>(&value);
  }

  std::filesystem::path m_folder;
};

}  // namespace Quillmark::Testing
