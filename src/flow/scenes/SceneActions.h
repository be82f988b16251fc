#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "flow/menus/MenuEvent.h"
#include "platform/core/Component.h"
#include "platform/resources/Fields.h"
#include "platform/ui/MenuAction.h"

// The small actions that change scene, quit, delete a file or branch on a file's existence.
namespace Quillmark {

// The file `name` of the data folder; nothing (and an error in the log naming `who`) when `name` is
// not a plain file name: scene files may touch the player's data folder only.
std::optional<std::filesystem::path> DataFolderFile(const std::string& name, const std::string& who);

// Changes to the scene `m_name` behind the fade (through the loading scene when there is one).
class LoadSceneAction : public Platform::MenuAction {
 public:
  std::string m_name;

  void Execute() override;

  static void Fields(Platform::FieldList<LoadSceneAction>& f);
};

// In the framed presentation, switches the host scene's view to `m_name`; otherwise as its base.
class AdaptativeLoadSceneAction : public LoadSceneAction {
 public:
  void Execute() override;

  static void Fields(Platform::FieldList<AdaptativeLoadSceneAction>& f);
};

// Replaces the current scene by `sceneName` at once, without a fade.
class LoadSceneRawAction : public Platform::MenuAction {
 public:
  std::string sceneName;

  void Execute() override;

  static void Fields(Platform::FieldList<LoadSceneRawAction>& f);
};

// Loads the active scene again, through the same fade.
class ReloadCurrentSceneAction : public Platform::MenuAction {
 public:
  void Execute() override;
};

class QuitApplicationAction : public Platform::MenuAction {
 public:
  void Execute() override;
};

// Deletes the file `fileName` of the data folder when it exists. `persistentDataPath` is kept for
// scenes that set it; names are always taken in the data folder.
class DeleteFileAction : public Platform::MenuAction {
 public:
  bool persistentDataPath = true;
  std::string fileName;

  void Execute() override;

  static void Fields(Platform::FieldList<DeleteFileAction>& f);
};

// Raises onFileExists or onFileDoesntExist after looking for the file `filePath` of the data folder;
// once at start when `executeAtStart`. A name that is not a plain file name raises neither.
class OnFileExistsEvent : public Platform::Component {
 public:
  bool executeAtStart = true;
  bool persistentPath = true;
  std::string filePath;
  MenuEvent onFileExists;
  MenuEvent onFileDoesntExist;

  void Execute();

  static void Fields(Platform::FieldList<OnFileExistsEvent>& f);

 protected:
  void Start() override;
};

// The start-up scene's last step: after its first frame, the scene at build index 1 replaces it.
class LoadNextScene : public Platform::Component {
 protected:
  void Start() override;

 private:
  Platform::Task LoadAfterFirstFrame();
};

}  // namespace Quillmark
