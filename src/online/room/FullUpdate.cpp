/*
 * Uploads a room's file to the game server as a multipart form and reads the new request counter
 * and the partner's moves from the JSON reply. Run drives the attempts through the send and sleep
 * functions it is given, renews the token at most once after a 401, and sorts the last reply into
 * an Outcome. Attempt makes one upload and SignIn one login; each uses its own Easy, which holds
 * everything libcurl needs for a single request. Transfers block the calling thread.
 */
#include "online/room/FullUpdate.h"

#include <curl/curl.h>

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "online/network/AsyncNetwork.h"
#include "online/network/CurlGlobal.h"
#include "platform/Log.h"

namespace Quillmark {

namespace {

// A reply may come in several pieces, hence the append. Returning anything but the full byte count
// makes libcurl abort the transfer.
size_t CollectBody(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

// libcurl gives the status code but not its reason phrase: it is read from the status line.
size_t CollectStatusLine(char* data, size_t size, size_t count, void* user) {
  // libcurl calls this once per header line. When a transfer brings several status lines, as with
  // an interim "100 Continue", the last one overwrites the others.
  const std::string line(data, size * count);
  if (line.starts_with("HTTP/")) {
    std::string status = line;
    while (!status.empty() && (status.back() == '\r' || status.back() == '\n')) status.pop_back();
    *static_cast<std::string*>(user) = status;
  }
  return size * count;
}

// The reason phrase in the form the request layer uses for status errors: "HTTP/1.1 500 Internal ...".
std::string Reason(long status, const std::string& statusLine) {
  // The phrase is what follows the second space: "HTTP/1.1 404 Not Found" gives "Not Found". A
  // line without one, such as "HTTP/2 404", ends as "HTTP/1.1 404", since the prefix is fixed.
  std::string phrase;
  if (const size_t code = statusLine.find(' '); code != std::string::npos)
    if (const size_t space = statusLine.find(' ', code + 1); space != std::string::npos)
      phrase = statusLine.substr(space + 1);
  return "HTTP/1.1 " + std::to_string(status) + (phrase.empty() ? "" : " " + phrase);
}

// Owns the handle, header list, form and reply buffers of one request. The caller sets the body
// and its own headers, then calls Perform once, which moves the reply's body out.
struct Easy {
  // The comma operator makes the global set-up run before the first handle is made.
  CURL* curl = (EnsureCurlInitialised(), curl_easy_init());
  curl_slist* headers = nullptr;
  curl_mime* mime = nullptr;
  std::string body;
  std::string statusLine;
  Easy() {
    if (!curl) throw std::runtime_error("libcurl cannot make a client");
  }
  // The form and list may still be null here; libcurl's free functions accept that.
  ~Easy() {
    curl_mime_free(mime);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
  }
  FullUpdate::Reply Perform(const std::string& url) {
    // libcurl would wait for "100 Continue" on a big body.
    headers = curl_slist_append(headers, "Expect:");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // libcurl keeps this pointer without copying the list, so the list must stay alive until the
    // transfer has ended.
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, CollectBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, CollectStatusLine);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &statusLine);
    // Keeps libcurl from using signals for its timeouts, which is not safe in a program with
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, FullUpdate::s_timeLimitSeconds);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 10L);
    FullUpdate::Reply reply;
    const CURLcode code = curl_easy_perform(curl);
    // The status is not filled in on this path, and a partly received body is dropped.
    if (code != CURLE_OK) {
      reply.transportError = curl_easy_strerror(code);
      return reply;
    }
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    reply.reason = Reason(reply.status, statusLine);
    reply.body = std::move(body);
    return reply;
  }
};

void AddPart(curl_mime* mime, const char* name, const std::string& value) {
  curl_mimepart* part = curl_mime_addpart(mime);
  curl_mime_name(part, name);
  // libcurl copies the bytes, so the temporary strings passed by Attempt may die right after the
  // call.
  curl_mime_data(part, value.data(), value.size());
}

}  // namespace

FullUpdate::Reply FullUpdate::Attempt(const Request& request) {
  Easy easy;
  easy.mime = curl_mime_init(easy.curl);
  AddPart(easy.mime, "id", request.room);
  AddPart(easy.mime, "requestId", std::to_string(request.requestId));
  AddPart(easy.mime, "punchlineId", std::to_string(request.punchlineId));
  AddPart(easy.mime, "hash", request.hash);
  curl_mimepart* file = curl_mime_addpart(easy.mime);
  curl_mime_name(file, "file");
  curl_mime_data(file, reinterpret_cast<const char*>(request.file.data()), request.file.size());
  curl_mime_filename(file, request.room.c_str());
  curl_easy_setopt(easy.curl, CURLOPT_MIMEPOST, easy.mime);
  easy.headers = curl_slist_append(easy.headers, ("Authorization: Bearer " + request.token).c_str());
  Reply reply = easy.Perform(AsyncNetwork::JoinUrl(request.baseUrl, "room/fullupdate"));
  if (!reply.transportError.empty())
    Platform::Log::Error("Error occured during full update request : " + reply.transportError);
  return reply;
}

std::optional<std::string> FullUpdate::SignIn(const std::string& baseUrl, const std::string& login,
                                              const std::string& password, const std::string& deviceKey) {
  Easy easy;
  std::string form;
  // Escaping keeps a value from breaking the form apart: the password "a&b" travels as "a%26b".
  for (const auto& [name, value] :
       {std::pair<const char*, const std::string&>{"login", login}, {"password", password}, {"deviceKey", deviceKey}}) {
    char* escaped = curl_easy_escape(easy.curl, value.data(), static_cast<int>(value.size()));
    if (!escaped) return std::nullopt;
    form += std::string(form.empty() ? "" : "&") + name + "=" + escaped;
    curl_free(escaped);
  }
  curl_easy_setopt(easy.curl, CURLOPT_POST, 1L);
  // The size must be set before the next option, which copies that many bytes at once.
  curl_easy_setopt(easy.curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(form.size()));
  curl_easy_setopt(easy.curl, CURLOPT_COPYPOSTFIELDS, form.c_str());
  const Reply reply = easy.Perform(AsyncNetwork::JoinUrl(baseUrl, "auth/signin"));
  if (!reply.success()) return std::nullopt;
  // With exceptions off, malformed text yields a discarded value, which fails the is_object test
  // below.
  const nlohmann::json json = nlohmann::json::parse(reply.body, nullptr, false);
  if (!json.is_object() || !json.contains("token") || !json["token"].is_string()) return std::nullopt;
  return json["token"].get<std::string>();
}

void FullUpdate::ReadBody(const std::string& body, Outcome& outcome) {
  const nlohmann::json json = nlohmann::json::parse(body, nullptr, false);
  if (!json.is_object()) throw std::runtime_error("the full update's reply is not a JSON object");
  try {
    // The counter and the flag are required; the moves may be absent or null, which means none.
    // Fields are written one by one, so after a throw the outcome may be partly filled and its
    // error has to be looked at first.
    outcome.requestId = json.at("requestId").get<int32_t>();
    outcome.updated = json.at("updated").get<bool>();
    outcome.partnerMoves.clear();
    if (const auto moves = json.find("lastestPunchlineIds"); moves != json.end() && !moves->is_null())
      outcome.partnerMoves = moves->get<std::vector<int32_t>>();
  } catch (const nlohmann::json::exception& e) {
    throw std::runtime_error(std::string("the full update's reply cannot be read: ") + e.what());
  }
}

// The request is a copy because a renewed token replaces the one in it for all later attempts.
FullUpdate::Outcome FullUpdate::Run(Request request, const Sleep& sleep, const Send& send) {
  Outcome outcome;
  Reply reply;
  bool renewed = false;
  double wait = 0.5;
  for (int attempt = 0; attempt < s_attempts; ++attempt) {
    if (attempt > 0) {
      // The pauses double: 0.5 seconds before the second attempt, 1 before the third, 2 before a
      // fourth.
      sleep(wait);
      wait *= 2;
    }
    reply = send(request);
    if (reply.status == 401 && !renewed) {
      // Set before trying, so a failed renewal is not repeated; the 401 then leaves the loop below
      // as a refusal.
      renewed = true;
      std::optional<std::string> token;
      // The request layer's renewal keeps the stored sign-in and honours a revoked refresh
      // credential; the password kept in memory serves only callers without one.
      if (request.renew)
        token = request.renew(request.token);
      else if (!request.login.empty() && !request.password.empty())
        token = SignIn(request.baseUrl, request.login, request.password, request.deviceKey);
      if (token) {
        request.token = *token;
        outcome.newToken = *token;
        // Sent again at once, without a pause and without using up an attempt. If this one meets a
        // 500, the loop goes on with the new token.
        reply = send(request);
      }
    }
    // Only a missing reply or a server failure may go better next time; a refusal is final.
    if (reply.status != 0 && reply.status < 500) break;
  }
  if (reply.status == 0) {
    outcome.error = "An error has occured";
    outcome.unanswered = true;
    return outcome;
  }
  if (!reply.success()) {
    outcome.error = reply.reason;
    // A server failure that outlasted the attempts counts as unanswered, like no reply at all; a
    // refusal such as 403 does not.
    outcome.unanswered = reply.status >= 500;
    outcome.signInRequired = reply.status == 401;
    return outcome;
  }
  try {
    ReadBody(reply.body, outcome);
  } catch (const std::exception& e) {
    // A successful status with an unreadable body is reported as an error too, but is not sent
    // again.
    outcome.error = e.what();
  }
  return outcome;
}

}  // namespace Quillmark
