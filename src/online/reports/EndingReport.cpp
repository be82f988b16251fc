/*
 * Turns an ending's id into one HTTP request and hands it to the application as a task whose
 * result nobody looks at. Address and secret are looked up again for each report: the component's
 * own field first, then the engine settings. The address alone can also fall back to the chosen
 * game server; without one no request is built and Send returns quietly.
 */
#include "online/reports/EndingReport.h"

#include <filesystem>

#include "engine/settings/EngineSettings.h"
#include "online/network/AsyncNetwork.h"
#include "online/network/NetworkData.h"
#include "online/network/Query.h"
#include "online/reports/ReportExchange.h"
#include "online/servers/ServerFile.h"
#include "platform/core/Application.h"

namespace Quillmark {

namespace {

// The request is taken by value and the exchange lives in the coroutine, so both last until the
// reply, long after Send has returned.
Platform::Task Report(HttpRequest request) {
  Reports::ReportExchange exchange;
  co_await exchange.Run(std::move(request));
}

// A game server counts as configured when the player chose one (the server file, the command
// line, Settings) or is signed in to one; the default entry of the list alone is no choice.
bool GameServerConfigured() {
  return AsyncNetwork::instance().serverChosen() || !NetworkData::instance().token.empty() ||
         std::filesystem::exists(ServerFile::Path());
}

}  // namespace

void EndingReport::Fields(Platform::FieldList<EndingReport>& f) {
  QM_FIELD(f, m_baseUrl);
  QM_FIELD(f, m_secret);
}

std::optional<std::string> EndingReport::Address() const {
  if (!m_baseUrl.empty()) return m_baseUrl;
  // A setting that is present but empty counts as unset, so the search goes on to the game server.
  if (auto url = EngineSettings::instance().FindString(s_urlSetting); url && !url->empty()) return *url;
  if (!GameServerConfigured()) return std::nullopt;
  return AsyncNetwork::JoinUrl(AsyncNetwork::instance().baseUrl(), s_defaultPath);
}

std::string EndingReport::Secret() const {
  if (!m_secret.empty()) return m_secret;
  // With no secret configured the header is still sent, with an empty value.
  return EngineSettings::instance().FindString(s_secretSetting).value_or("");
}

std::optional<HttpRequest> EndingReport::BuildRequest(const std::string& id) const {
  const std::optional<std::string> address = Address();
  if (!address) return std::nullopt;
  HttpRequest request;
  // An address that already has a query is extended: "ending" becomes "ending?id=good",
  // "ending?a=1" becomes "ending?a=1&id=good".
  request.url = *address + (address->find('?') == std::string::npos ? "?" : "&") + "id=" + Network::PercentEncode(id);
  request.headers.push_back(std::string(s_secretHeader) + ": " + Secret());
  request.timeoutSeconds = s_timeoutSeconds;
  return request;
}

void EndingReport::Send(const std::string& id) {
  std::optional<HttpRequest> request = BuildRequest(id);
  if (!request) return;
  Platform::Application::Current().StartTask(Report(std::move(*request)));
}

}  // namespace Quillmark
