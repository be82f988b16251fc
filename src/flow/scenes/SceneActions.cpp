/*
 * Carries out the scene changes, quitting and data-folder file work that scene objects trigger.
 * Most scene changes go through ApplicationManager and its fade, while the raw action and the
 * start-up step call SceneManager directly and so catch its exceptions themselves. Both file
 * components resolve their names through DataFolderFile and do nothing when it refuses one.
 */
#include "flow/scenes/SceneActions.h"

#include <system_error>

#include "engine/story/PersistentDataFolder.h"
#include "flow/scenes/ApplicationManager.h"
#include "flow/scenes/AsyncSceneLoader.h"
#include "flow/scenes/Presentation.h"
#include "platform/Log.h"
#include "platform/core/Application.h"
#include "platform/core/Awaitables.h"
#include "platform/core/Find.h"
#include "platform/core/SceneManager.h"
#include "platform/system/DataFolders.h"

namespace Quillmark {

std::optional<std::filesystem::path> DataFolderFile(const std::string& name, const std::string& who) {
  // Checked before the join, because operator/ drops the folder when the right side is an absolute
  // path and ".." would climb out of it.
  if (!PersistentDataFolder::IsPlainFileName(name)) {
    Platform::Log::Error("\"" + name + "\" is not a plain file name of the data folder: ignored", who);
    return std::nullopt;
  }
  return Platform::DataFolders::PersistentPath() / name;
}

void LoadSceneAction::Fields(Platform::FieldList<LoadSceneAction>& f) { QM_FIELD(f, m_name); }

void LoadSceneAction::Execute() { ApplicationManager::instance().LoadScene(m_name); }

// Lists the inherited m_name again, since the base's Fields takes a list typed for the base class.
void AdaptativeLoadSceneAction::Fields(Platform::FieldList<AdaptativeLoadSceneAction>& f) { QM_FIELD(f, m_name); }

void AdaptativeLoadSceneAction::Execute() {
  // Optional: only a framed presentation has a host that switches scenes in place.
  if (Presentation::IsFramed())
    if (AsyncSceneLoader* host = Platform::FindObjectOfType<AsyncSceneLoader>()) {
      host->SwitchTo(m_name);
      return;
    }
  // Reached when the screen is not framed, or when it is but no host exists in the scene.
  LoadSceneAction::Execute();
}

void LoadSceneRawAction::Fields(Platform::FieldList<LoadSceneRawAction>& f) { QM_FIELD(f, sceneName); }

void LoadSceneRawAction::Execute() {
  try {
    Platform::SceneManager::LoadScene(sceneName);
  } catch (const std::exception& e) {
    Platform::Log::Error("The scene \"" + sceneName + "\" cannot be loaded: " + e.what(), gameObject().name);
  }
}

void ReloadCurrentSceneAction::Execute() {
  ApplicationManager::instance().LoadScene(Platform::SceneManager::GetActiveScene().name());
}

void QuitApplicationAction::Execute() { Platform::Application::Current().Quit(); }

void DeleteFileAction::Fields(Platform::FieldList<DeleteFileAction>& f) {
  QM_FIELD(f, persistentDataPath);
  QM_FIELD(f, fileName);
}

void DeleteFileAction::Execute() {
  const auto path = DataFolderFile(fileName, gameObject().name);
  if (!path) return;
  std::error_code error;
  // A file that does not exist makes remove return false with no error set, so only a real failure
  // is logged.
  if (!std::filesystem::remove(*path, error) && error)
    Platform::Log::Error("\"" + path->string() + "\" cannot be deleted: " + error.message(), gameObject().name);
}

void OnFileExistsEvent::Fields(Platform::FieldList<OnFileExistsEvent>& f) {
  QM_FIELD(f, executeAtStart);
  QM_FIELD(f, persistentPath);
  QM_FIELD(f, filePath);
  QM_FIELD(f, onFileExists);
  QM_FIELD(f, onFileDoesntExist);
}

void OnFileExistsEvent::Start() {
  if (executeAtStart) Execute();
}

void OnFileExistsEvent::Execute() {
  const auto path = DataFolderFile(filePath, gameObject().name);
  if (!path) return;
  std::error_code error;
  // An exists check that fails also returns false, so an unreadable path raises onFileDoesntExist.
  if (std::filesystem::exists(*path, error))
    onFileExists.Invoke();
  else
    onFileDoesntExist.Invoke();
}

void LoadNextScene::Start() { StartTask(LoadAfterFirstFrame()); }

Platform::Task LoadNextScene::LoadAfterFirstFrame() {
  // Start runs before the first frame is finished; waiting here keeps the start-up scene in place
  // until that frame ends.
  co_await Platform::EndOfFrame{};
  const std::string next = Platform::SceneManager::SceneNameAt(1);
  // With no second scene in the build, the start-up scene simply stays.
  if (next.empty()) {
    Platform::Log::Error("The build has no scene at index 1 to load after the start-up scene", gameObject().name);
    co_return;
  }
  try {
    Platform::SceneManager::LoadScene(next);
  } catch (const std::exception& e) {
    Platform::Log::Error("The scene \"" + next + "\" cannot be loaded: " + e.what(), gameObject().name);
  }
}

}  // namespace Quillmark
