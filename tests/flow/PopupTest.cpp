/*
 * Drives the one shared popup through its buttons, the back key and the menu actions that use it.
 * Popup::instance() builds it from a template under the resource root, which the fixture supplies
 * as a small JSON file. Activate shows a message and stores a callback; Validate answers it with
 * true and Cancel with false, and both close the popup. Injected keys reach it only when a frame
 * runs, through the frontend installed by the fixture.
 */
#include <gtest/gtest.h>

#include <vector>

#include "flow/FlowComponents.h"
#include "flow/popup/Popup.h"
#include "flow/popup/PopupActions.h"
#include "platform/TempFolder.h"
#include "platform/core/Application.h"
#include "platform/core/Find.h"
#include "platform/core/GameObject.h"
#include "platform/input/EventSystem.h"
#include "platform/input/Input.h"
#include "platform/resources/Resources.h"
#include "platform/system/DataFolders.h"
#include "platform/ui/InterfaceComponents.h"

namespace {

using Quillmark::Popup;

// Routes the injected input at the start of each frame, as the real frontends do.
class RoutingFrontend final : public Platform::Frontend {
 public:
  void PollInput() override { Platform::EventSystem::RunFrame(); }
};

class PopupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Platform::RegisterInterfaceComponents();
    Quillmark::RegisterFlowComponents();
    // The component's references are paths that start with the root's own name, as in
    // "Popup/Panel/Ok". Renaming a child here means changing the matching reference too.
    folder.Write("templates/Assets/Prefabs/Popup.json", R"({
      "name": "Popup",
      "components": [ { "type": "Popup", "m_ok": "Popup/Panel/Ok", "m_confirm": "Popup/Panel/Confirm",
                        "m_cancel": "Popup/Panel/Cancel", "m_background": "Popup/Background",
                        "m_text": "Popup/Panel/Message", "m_popupRectTransform": "Popup/Panel" } ],
      "children": [
        { "name": "Background", "components": [ { "type": "RectTransform" }, { "type": "Button" } ] },
        { "name": "Panel", "components": [ { "type": "RectTransform" } ],
          "children": [
            { "name": "Message", "components": [ { "type": "RectTransform" }, { "type": "Text" } ] },
            { "name": "Ok", "components": [ { "type": "RectTransform" }, { "type": "Button" } ] },
            { "name": "Confirm", "components": [ { "type": "RectTransform" }, { "type": "Button" } ] },
            { "name": "Cancel", "components": [ { "type": "RectTransform" }, { "type": "Button" } ] } ] } ]
    })");
    Platform::Resources::SetRoot(folder.path());
    // Without this frontend the injected Escape key would not be passed on to the popup during a
    // step.
    app.SetFrontend(std::make_unique<RoutingFrontend>());
  }

  // Injecting only queues the key; the frame that follows delivers it.
  void PressBack() {
    Platform::Input::InjectKeyPress(Platform::KeyCode::Escape);
    app.Step();
  }
  // The path starts below the popup's own object, so it is "Panel/Ok" without the leading "Popup".
  // Visibility is taken over the whole hierarchy, so a button under a hidden parent counts as not
  // shown.
  static bool Shown(const char* path) { return Popup::instance().gameObject().FindChild(path)->activeInHierarchy(); }

  PlatformTest::TempFolder folder;
  Platform::Application app;
  std::vector<bool> answers;
};

TEST_F(PopupTest, StartsHiddenAndShowsTheButtonsOfItsType) {
  Popup& popup = Popup::instance();
  EXPECT_FALSE(popup.isShown());
  popup.Activate("Erase the game?", Popup::Type::ValidationBox, [this](bool v) { answers.push_back(v); });
  EXPECT_TRUE(popup.isShown());
  EXPECT_TRUE(Shown("Panel/Confirm"));
  EXPECT_TRUE(Shown("Panel/Cancel"));
  EXPECT_FALSE(Shown("Panel/Ok"));
  // Without a type the popup becomes a message box, and the buttons of the validation box shown
  // before must disappear.
  popup.Activate("Saved.");
  EXPECT_TRUE(Shown("Panel/Ok"));
  EXPECT_FALSE(Shown("Panel/Confirm"));
}

TEST_F(PopupTest, BackKeyCancelsAValidationBoxAndValidatesAMessageBox) {
  Popup& popup = Popup::instance();
  popup.Activate("Erase the game?", Popup::Type::ValidationBox, [this](bool v) { answers.push_back(v); });
  app.Step();
  PressBack();
  popup.Activate("Done", Popup::Type::MessageBox, [this](bool v) { answers.push_back(v); });
  app.Step();
  PressBack();
  // Back means refusal in a validation box, which gives false, and agreement in a message box,
  // which has only Ok and gives true.
  EXPECT_EQ(answers, (std::vector<bool>{false, true}));
  EXPECT_FALSE(popup.isShown());
  PressBack();
  EXPECT_EQ(answers.size(), 2u) << "a hidden popup does not answer";
}

// The popup holds a single callback. The second Activate overwrites the first, which gets neither
// true nor false, so a caller cannot count on an answer.
TEST_F(PopupTest, SecondActivationReplacesTheFirstWhoseCallbackNeverRuns) {
  Popup& popup = Popup::instance();
  int firstCalls = 0;
  popup.Activate("First", Popup::Type::ValidationBox, [&](bool) { ++firstCalls; });
  popup.Activate("Second", Popup::Type::ValidationBox, [this](bool v) { answers.push_back(v); });
  EXPECT_EQ(popup.message(), "Second");
  popup.Validate();
  EXPECT_EQ(firstCalls, 0);
  EXPECT_EQ(answers, (std::vector<bool>{true}));
}

TEST_F(PopupTest, ATemplateCopyAddedLaterRemovesItself) {
  Popup& popup = Popup::instance();
  // Creates a second popup behind the back of instance(). After one frame the copy must be gone
  // and the first one still be the shared popup; the search passes true so that hidden popups are
  // counted as well.
  Platform::Resources::Instantiate(Popup::s_templatePath);
  app.Step();
  EXPECT_EQ(&Popup::instance(), &popup);
  EXPECT_EQ(Platform::FindObjectsOfType<Popup>(true).size(), 1u);
}

TEST_F(PopupTest, MissingTemplateIsAClearError) {
  // The root moves to a folder that does not exist before the first request for the popup, so
  // building it has to fail. The exception must name the template's path.
  Platform::Resources::SetRoot(folder.path() / "nowhere");
  try {
    Popup::instance();
    FAIL();
  } catch (const std::exception& error) {
    EXPECT_NE(std::string(error.what()).find("Assets/Prefabs/Popup"), std::string::npos) << error.what();
  }
}

}  // namespace

namespace {

// The first Execute finds no file and validates directly, giving one validation. The second opens
// the popup and is cancelled, the third is confirmed, which ends at two validations and one
// cancel.
TEST_F(PopupTest, FileConditionalActionAsksOnlyWhenTheFileExists) {
  // The "data" folder is created only by the write further down, so the first Execute also covers
  // a data folder that does not exist yet.
  Platform::DataFolders::SetPersistentPath(folder.path() / "data");
  auto& action = Platform::GameObject::Create("Erase").AddComponent<Quillmark::FileExistsConditionalPopupAction>();
  action.persistentPath = true;
  action.file = "offline.save";
  int validations = 0, cancels = 0;
  action.onValidation.Add([&] { ++validations; });
  action.onCancel.Add([&] { ++cancels; });

  action.Execute();
  EXPECT_EQ(validations, 1) << "no save: nothing to confirm";
  EXPECT_FALSE(Popup::instance().isShown());

  folder.Write("data/offline.save", "x");
  action.Execute();
  EXPECT_TRUE(Popup::instance().isShown());
  EXPECT_EQ(Popup::instance().type(), Popup::Type::ValidationBox);
  Popup::instance().Cancel();
  action.Execute();
  Popup::instance().Validate();
  EXPECT_EQ(validations, 2);
  EXPECT_EQ(cancels, 1);
  // The data path is process-wide and the fixture does not restore it.
  Platform::DataFolders::SetPersistentPath({});
}

}  // namespace
