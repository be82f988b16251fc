// The shipped game scene, opened as the app opens it and then reloaded through the scene manager:
// the frontends follow the session of whichever game scene is open.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/CommandLine.h"
#include "app/GameSession.h"
#include "app/GameStart.h"
#include "e2e/Run.h"
#include "flow/scenes/ApplicationManager.h"
#include "platform/core/Application.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneManager.h"
#include "platform/system/DataFolders.h"

namespace {

using Quillmark::App::GameSession;

TEST(SceneReload, AReloadedGameSceneHasASessionForTheFrontends) {
  E2e::ScratchFolder folder;
  // Set before the application and its services exist, so that whatever they keep under the
  // persistent path lands in the scratch folder.
  Platform::DataFolders::SetPersistentPath(folder / "data");
  {
    Platform::Application app;
    Quillmark::App::CommandLine options;
    options.command = Quillmark::App::Command::Play;
    options.resources = QM_RESOURCES;
    Quillmark::App::RegisterComponents();
    Quillmark::App::PrepareServices(options);
    GameSession& first = Quillmark::App::OpenGameScene(options);
    // Tells after the reload whether this session still lives; `first` itself may dangle by then,
    // and a new session could even reuse its address.
    Platform::Ref<GameSession> opened(&first);
    app.Step(5);
    ASSERT_EQ(GameSession::instance(), &first);

    Quillmark::ApplicationManager::instance().LoadScene(Platform::SceneManager::GetActiveScene().name());
    // The change advances only as the application steps. The cap of 600 steps turns a change that
    // never finishes into a failed expectation below instead of a hang.
    for (int i = 0; i < 600 && Quillmark::ApplicationManager::instance().isChanging(); ++i) app.Step();
    EXPECT_FALSE(Quillmark::ApplicationManager::instance().isChanging());
    EXPECT_FALSE(opened.IsAlive()) << "the first scene's session went with it";
    // Fatal, because the lines below dereference the instance.
    ASSERT_NE(GameSession::instance(), nullptr) << "the reloaded scene carries its own";
    app.Step(5);
    EXPECT_TRUE(GameSession::instance()->failure().empty()) << GameSession::instance()->failure();
  }
  // Runs once the block above has destroyed the application, and before `folder` is removed at the
  // end of the test.
  Platform::DataFolders::SetPersistentPath({});
}

}  // namespace
