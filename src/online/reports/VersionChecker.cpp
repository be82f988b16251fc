/*
 * Fetches a list of versions and compares the running application with it, as a task that outlives
 * the call to Execute. Check repeats the exchange until one succeeds, ReadVersions turns the reply
 * into a list, and the event is raised only for a readable list that does not support this
 * version.
 */
#include "online/reports/VersionChecker.h"

#include <nlohmann/json.hpp>

#include "online/network/AsyncNetwork.h"
#include "online/reports/AppVersion.h"
#include "online/reports/ReportExchange.h"
#include "platform/core/Awaitables.h"

namespace Quillmark {

void VersionChecker::Fields(Platform::FieldList<VersionChecker>& f) {
  QM_FIELD(f, url);
  QM_FIELD(f, onObsoleteVersion);
}

void VersionChecker::Execute() {
  // A call during a running check is ignored, so two checks never overlap.
  if (m_check.IsRunning()) return;
  m_check = StartTask(Check());
}

std::string VersionChecker::Address() const {
  if (!url.empty()) return url;
  return AsyncNetwork::JoinUrl(AsyncNetwork::instance().baseUrl(), s_defaultPath);
}

std::optional<std::vector<std::string>> VersionChecker::ReadVersions(const std::string& text) {
  const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
  if (!json.is_object()) return std::nullopt;
  const auto member = json.find("versions");
  if (member == json.end() || !member->is_array()) return std::nullopt;
  std::vector<std::string> versions;
  for (const auto& entry : *member) {
    // One entry of another type voids the whole list: ["1.0", 2] gives nothing, not "1.0" alone.
    if (!entry.is_string()) return std::nullopt;
    versions.push_back(entry.get<std::string>());
  }
  return versions;
}

Platform::Task VersionChecker::Check() {
  Reports::ReportExchange exchange;
  while (true) {
    HttpRequest request;
    request.url = Address();
    request.timeoutSeconds = s_timeoutSeconds;
    co_await exchange.Run(std::move(request));
    if (exchange.Succeeded()) {
      // An unreadable list also ends the check, without an event: only a failed exchange is
      // repeated.
      const auto versions = ReadVersions(exchange.reply().body);
      if (versions && !IsSupportedVersion(ApplicationVersion(), *versions)) onObsoleteVersion.Invoke();
      co_return;
    }
    co_await Platform::WaitSeconds(s_wait);
  }
}

}  // namespace Quillmark
