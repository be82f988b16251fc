#pragma once

#include <optional>
#include <string>
#include <vector>

#include "flow/menus/MenuEvent.h"
#include "platform/core/TaskHandle.h"
#include "platform/resources/Fields.h"
#include "platform/ui/MenuAction.h"

namespace Quillmark {

// Asks for the list of the application versions still supported and raises onObsoleteVersion when
// the running one is not among them. The list is asked for again every second until one request
// succeeds; each request may take 10 seconds.
class VersionChecker : public Platform::MenuAction {
 public:
  static constexpr long s_timeoutSeconds = 10;
  static constexpr double s_wait = 1.0;
  static constexpr const char* s_defaultPath = "versions";

  // The address of the version list; empty: the chosen game server's list.
  std::string url;
  MenuEvent onObsoleteVersion;

  void Execute() override;
  // The check of one reply: the versions of a `{"versions": [...]}` text, or nothing when the text
  // is not such a record.
  static std::optional<std::vector<std::string>> ReadVersions(const std::string& text);

  bool checking() const { return m_check.IsRunning(); }

  static void Fields(Platform::FieldList<VersionChecker>& f);

 private:
  Platform::Task Check();
  std::string Address() const;

  Platform::TaskHandle m_check;
};

}  // namespace Quillmark
