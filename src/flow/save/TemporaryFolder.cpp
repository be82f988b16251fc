/*
 * Gives the temporary folder's path with a closing slash, so that a file name can be appended
 * directly, and deletes the folder when the service is destroyed.
 */
#include "flow/save/TemporaryFolder.h"

#include "platform/system/DataFolders.h"

namespace Quillmark {

std::string TemporaryFolder::path() const {
  std::string folder = Platform::DataFolders::TemporaryPath().string();
  if (folder.empty() || folder.back() != '/') {
    folder.push_back('/');
  }
  return folder;
}

void TemporaryFolder::OnServiceDestroy() { Platform::DataFolders::DeleteTemporaryFolder(); }

}  // namespace Quillmark
