/*
 * Builds a player's bug report and posts it to the collector. Send has BuildRequest gather the
 * header, the settings and the save at once, then starts Post, a task that waits for the reply and
 * hands it to the callback. The save decides the form: with one the body is multipart, without one
 * it is URL-encoded, and the text fields are the same in both.
 */
#include "online/reports/BugReport.h"

#include <filesystem>

#include "engine/settings/EngineSettings.h"
#include "flow/save/DataManagerUtility.h"
#include "flow/save/SaveFile.h"
#include "online/network/AsyncNetwork.h"
#include "online/reports/AppVersion.h"
#include "online/reports/ReportExchange.h"
#include "online/servers/ServerFile.h"
#include "platform/Log.h"
#include "platform/system/DataFolders.h"

namespace Quillmark {

namespace {

constexpr std::string_view RunningPlatformName() {
#if defined(__linux__)
  return "Linux";
#elif defined(__APPLE__)
  return "OSX";
#elif defined(_WIN32)
  return "Windows";
#else
  return "Unknown";
#endif
}

// Request and callback are taken by value because the task outlives the call that starts it. The
// exchange lives in the task too, so dropping the task drops the transfer. The callback gets the
// body even when there is an error text.
Platform::Task Post(HttpRequest request, BugReport::Callback callback) {
  Reports::ReportExchange exchange;
  co_await exchange.Run(std::move(request));
  if (callback) callback(exchange.ErrorText(), exchange.reply().body);
}

}  // namespace

// The byte at `end` is the first one left out; if it continues a character, the cut moves back to
// where that character starts. "aé" takes three bytes, so a cut to two lands inside "é" and gives
// "a".
std::string BugReport::Cut(const std::string& text, size_t bytes) {
  if (text.size() <= bytes) return text;
  size_t end = bytes;
  // Back over continuation bytes (10xxxxxx) to the start of the character that would be split.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

std::string BugReport::Header() {
  return std::string(RunningPlatformName()) + " (" + std::string(ApplicationVersion()) + ") " + GetServer() + "\n\n";
}

std::string BugReport::GetServer() {
  if (!std::filesystem::exists(ServerFile::Path())) return "LOCAL";
  const auto& servers = AsyncNetwork::instance().servers();
  const std::optional<int> index = ServerFile::ReadIndex(servers);
  // An index can be missing or no longer fit the list: with three servers, 0 to 2 are accepted.
  if (!index || *index < 0 || *index >= static_cast<int>(servers.size())) return "UNKNOWN";
  return servers[static_cast<size_t>(*index)].id;
}

std::optional<std::vector<uint8_t>> BugReport::GetSaveData(const std::string& saveFile) {
  const std::filesystem::path path = Platform::DataFolders::PersistentPath() / saveFile;
  // A damaged save must not stop the report, so an exception becomes a warning and an empty
  // result. A save that is simply absent gives the same result without a warning.
  try {
    const auto table = SaveFile::Read(path);
    if (!table) return std::nullopt;
    return DataManagerUtility::Compress(DataManagerUtility::ConvertToBytesArray(**table));
  } catch (const std::exception& error) {
    Platform::Log::Warning(std::string("The bug report goes without its save: ") + error.what());
    return std::nullopt;
  }
}

std::string BugReport::Token() const { return EngineSettings::instance().FindString(s_tokenSetting).value_or(""); }

std::string BugReport::Url() const {
  // An empty setting counts as unset and falls back to the chosen server's address.
  if (auto url = EngineSettings::instance().FindString(s_urlSetting); url && !url->empty()) return *url;
  return AsyncNetwork::JoinUrl(AsyncNetwork::instance().baseUrl(), s_defaultPath);
}

HttpRequest BugReport::BuildRequest(const Bug& bug) const {
  const std::string header = Header();
  // The header counts towards the limit: with a header of 40 bytes the player's text keeps at most
  // 19960. The comparison keeps the unsigned subtraction from wrapping round to a huge size.
  const std::string content =
      header + Cut(bug.content, s_maxContent > header.size() ? s_maxContent - header.size() : 0);
  std::vector<std::pair<std::string, std::string>> fields = {{"token", Token()},
                                                             {"app", std::string(s_app)},
                                                             {"author", bug.author},
                                                             {"type", bug.online ? "True" : "False"},
                                                             {"title", Cut(bug.title, s_maxTitle)},
                                                             {"content", content}};
  // The address is optional, and the field is left out altogether when it is empty.
  if (!bug.email.empty()) fields.emplace_back("email", bug.email);

  HttpRequest request;
  request.post = true;
  request.url = Url();
  request.timeoutSeconds = s_timeoutSeconds;
  const auto save = GetSaveData(bug.saveFile);
  if (save) {
    Reports::MultipartForm form;
    for (const auto& [name, value] : fields) form.AddField(name, value);
    form.AddFile("file", "save.bytes", *save);
    request.body = form.Body();
    // The header repeats the boundary used in the body, so it is taken after the last part has
    // been added.
    request.headers.push_back(form.ContentTypeHeader());
  } else {
    request.body = Reports::UrlEncodedForm(fields);
    request.headers.push_back("Content-Type: application/x-www-form-urlencoded");
  }
  return request;
}

// The request is complete before the task starts, so `bug` need not outlive this call.
void BugReport::Send(const Bug& bug, Callback callback) { StartTask(Post(BuildRequest(bug), std::move(callback))); }

}  // namespace Quillmark
