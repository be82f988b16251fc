#pragma once

#include "platform/core/ProcessService.h"

#include <string>
#include <string_view>

namespace Platform {

/// This run's scratch folder "Tmp/<process id>" under the persistent folder (story persistent data, chunk files).
/// Process-wide, kept across scene changes; the folder and everything in it is deleted when the service ends with the
/// application. Main thread only.
class TemporaryFolder : public ProcessService<TemporaryFolder> {
 public:
  static constexpr std::string_view s_objectName = "Tmp";

  /// The folder's path ending with "/", created first when missing. Throws
  /// std::filesystem::filesystem_error when it cannot be created.
  std::string path() const;

 protected:
  void OnServiceDestroy() override;
};

}  // namespace Platform
