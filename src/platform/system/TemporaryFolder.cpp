/*
 * Hands out the temporary folder's path in a form that file names can be appended to directly, and
 * deletes the folder when the service is destroyed.
 */
#include "platform/system/TemporaryFolder.h"

#include "platform/system/DataFolders.h"

namespace Platform {

std::string TemporaryFolder::path() const {
  std::string folder = DataFolders::TemporaryPath().string();
  if (folder.empty() || folder.back() != '/') {
    folder.push_back('/');
  }
  return folder;
}

void TemporaryFolder::OnServiceDestroy() { DataFolders::DeleteTemporaryFolder(); }

}  // namespace Platform
