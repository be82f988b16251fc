/*
 * Checks for the save file and invokes one of two event lists; a failed check counts as no save.
 */
#include "flow/loader/CheckExistingSaveAction.h"

#include <filesystem>
#include <system_error>

#include "platform/system/DataFolders.h"

namespace Quillmark {

void CheckExistingSaveAction::Execute() {
  std::error_code error;
  if (std::filesystem::exists(Platform::DataFolders::PersistentPath() / s_fileName, error))
    onSave.Invoke();
  else
    onNoSave.Invoke();
}

}  // namespace Quillmark
