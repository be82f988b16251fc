/*
 * Runs HTTP exchanges on one libcurl multi handle, with an epoll instance and a deadline that
 * libcurl keeps up to date through OnSocket and OnTimer. Start fills an easy handle and adds it;
 * Step passes ready sockets and a passed deadline to libcurl, which fills the Transfer's reply
 * through OnBody and OnHeader. Collect then hands finished replies over. An easy handle must leave
 * the multi handle before its Transfer is destroyed, so Remove and CancelAll detach first.
 */
#include "online/network/HttpTransfers.h"

#include <curl/curl.h>
#include <sys/epoll.h>
#include <unistd.h>

#include <array>
#include <stdexcept>
#include <string>

#include "online/network/CurlGlobal.h"

namespace Quillmark {

struct HttpTransfers::Transfer {
  uint64_t id = 0;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  std::string body;  // kept alive while libcurl sends it
  HttpReply reply;
  bool tooLarge = false;

  ~Transfer() {
    curl_slist_free_all(headers);
    if (easy) curl_easy_cleanup(easy);
  }

  static size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* self = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    // The limit is tested before appending: a body of exactly 67108864 bytes passes, one more byte
    // fails. Returning 0 instead of the byte count makes libcurl abort the transfer with a write
    // error.
    if (self->reply.body.size() + bytes > s_maxReplyBytes) {
      self->tooLarge = true;
      return 0;
    }
    self->reply.body.append(data, bytes);
    return bytes;
  }

  // libcurl gives the status code but not the reason phrase: read it from the status line. A
  // later status line (after "100 Continue") replaces an earlier one.
  static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* self = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    std::string_view line(data, bytes);
    if (line.starts_with("HTTP/")) {
      self->reply.reason.clear();
      // For "HTTP/1.1 404 Not Found" the spaces stand at 8 and 12, so the text from 13 on is kept.
      // Without a second space the reason stays empty.
      const size_t code = line.find(' ');
      const size_t reason = code == std::string_view::npos ? code : line.find(' ', code + 1);
      if (reason != std::string_view::npos) {
        std::string_view text = line.substr(reason + 1);
        while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.remove_suffix(1);
        self->reply.reason = std::string(text);
      }
    }
    return bytes;
  }
};

HttpTransfers::HttpTransfers() {
  EnsureCurlInitialised();
  m_epoll = epoll_create1(EPOLL_CLOEXEC);
  if (m_epoll < 0) throw std::runtime_error("no epoll instance for the network transfers");
  m_multi = curl_multi_init();
  // The destructor does not run when a constructor throws, so the epoll descriptor is closed by
  // hand.
  if (!m_multi) {
    close(m_epoll);
    throw std::runtime_error("libcurl cannot make a multi handle");
  }
  curl_multi_setopt(m_multi, CURLMOPT_SOCKETFUNCTION, &HttpTransfers::OnSocket);
  curl_multi_setopt(m_multi, CURLMOPT_SOCKETDATA, this);
  curl_multi_setopt(m_multi, CURLMOPT_TIMERFUNCTION, &HttpTransfers::OnTimer);
  curl_multi_setopt(m_multi, CURLMOPT_TIMERDATA, this);
}

// The epoll descriptor closes last because curl_multi_cleanup shuts the kept connections and may
// still call OnSocket, which uses it.
HttpTransfers::~HttpTransfers() {
  CancelAll();
  curl_multi_cleanup(m_multi);
  close(m_epoll);
}

int HttpTransfers::OnSocket(void*, int socket, int what, void* self, void*) {
  const int epoll = static_cast<HttpTransfers*>(self)->m_epoll;
  if (what == CURL_POLL_REMOVE) {
    epoll_ctl(epoll, EPOLL_CTL_DEL, socket, nullptr);
    return 0;
  }
  epoll_event event{};
  event.data.fd = socket;
  event.events = (what & CURL_POLL_IN ? EPOLLIN : 0u) | (what & CURL_POLL_OUT ? EPOLLOUT : 0u);
  // No record is kept of which sockets are registered: changing the entry is tried first, and
  // adding it when that fails.
  if (epoll_ctl(epoll, EPOLL_CTL_MOD, socket, &event) != 0) epoll_ctl(epoll, EPOLL_CTL_ADD, socket, &event);
  return 0;
}

// Holds one deadline for the whole multi handle; each call replaces the former. A negative value
// means no time-out is wanted, and 0 gives a moment the next Step has already reached.
int HttpTransfers::OnTimer(CURLM*, long milliseconds, void* self) {
  auto& timer = static_cast<HttpTransfers*>(self)->m_timer;
  if (milliseconds < 0)
    timer.reset();
  else
    timer = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  return 0;
}

void HttpTransfers::Start(uint64_t id, const HttpRequest& request) {
  auto transfer = std::make_unique<Transfer>();
  transfer->id = id;
  transfer->easy = curl_easy_init();
  if (!transfer->easy) throw std::runtime_error("libcurl cannot make a transfer");
  CURL* easy = transfer->easy;
  curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_TIMEOUT, request.timeoutSeconds);
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer.get());
  curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
  if (request.post) {
    // libcurl copies the URL but not the POST data, so the body is copied into the Transfer, which
    // lives as long as the exchange.
    transfer->body = request.body;
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(transfer->body.size()));
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, transfer->body.data());
  }
  // The server answers at once; waiting for "100 Continue" would only add a round trip.
  transfer->headers = curl_slist_append(transfer->headers, "Expect:");
  for (const std::string& header : request.headers)
    transfer->headers = curl_slist_append(transfer->headers, header.c_str());
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers);

  // A repeated id drops the earlier exchange first; otherwise emplace would keep the old entry and
  // destroy the new Transfer while its easy handle is still in the multi handle.
  Cancel(id);
  if (curl_multi_add_handle(m_multi, easy) != CURLM_OK) throw std::runtime_error("libcurl refused a transfer");
  m_transfers.emplace(id, std::move(transfer));
}

void HttpTransfers::Remove(uint64_t id) {
  const auto found = m_transfers.find(id);
  if (found == m_transfers.end()) return;
  curl_multi_remove_handle(m_multi, found->second->easy);
  m_transfers.erase(found);
}

void HttpTransfers::Cancel(uint64_t id) { Remove(id); }

void HttpTransfers::CancelAll() {
  for (auto& [id, transfer] : m_transfers) curl_multi_remove_handle(m_multi, transfer->easy);
  m_transfers.clear();
}

std::vector<std::pair<uint64_t, HttpReply>> HttpTransfers::Step() {
  std::vector<std::pair<uint64_t, HttpReply>> done;
  if (m_transfers.empty()) return done;
  int running = 0;
  std::array<epoll_event, 256> events;
  int ready = 0;
  // The wait time of 0 makes epoll_wait return at once. A full array of 256 events may mean that
  // more are waiting, so it is asked again; fewer, or -1 on failure, ends the loop.
  do {
    ready = epoll_wait(m_epoll, events.data(), static_cast<int>(events.size()), 0);
    for (int i = 0; i < ready; ++i) {
      const uint32_t flags = events[static_cast<size_t>(i)].events;
      const int mask = (flags & EPOLLIN ? CURL_CSELECT_IN : 0) | (flags & EPOLLOUT ? CURL_CSELECT_OUT : 0) |
                       (flags & (EPOLLERR | EPOLLHUP) ? CURL_CSELECT_ERR : 0);
      curl_multi_socket_action(m_multi, events[static_cast<size_t>(i)].data.fd, mask, &running);
    }
  } while (ready == static_cast<int>(events.size()));
  if (m_timer && std::chrono::steady_clock::now() >= *m_timer) {
    // Cleared before the call because libcurl may set a new deadline through OnTimer during it,
    // which a later reset would wipe out.
    m_timer.reset();
    curl_multi_socket_action(m_multi, CURL_SOCKET_TIMEOUT, 0, &running);
  }
  Collect(done);
  return done;
}

void HttpTransfers::Collect(std::vector<std::pair<uint64_t, HttpReply>>& done) {
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(m_multi, &queued)) {
    if (message->msg != CURLMSG_DONE) continue;
    Transfer* transfer = nullptr;
    curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
    if (!transfer) continue;
    HttpReply reply = std::move(transfer->reply);
    const CURLcode result = message->data.result;
    // Tested before the result code: a body cut by OnBody ends as a write error, which would
    // otherwise be reported as an unreachable server.
    if (transfer->tooLarge) {
      reply.transportError = "The server's reply is too large";
    } else if (result == CURLE_OPERATION_TIMEDOUT) {
      reply.transportError = "The server did not answer in time";
    } else if (result != CURLE_OK) {
      reply.transportError = std::string("Cannot reach the server: ") + curl_easy_strerror(result);
    } else {
      curl_easy_getinfo(message->easy_handle, CURLINFO_RESPONSE_CODE, &reply.status);
    }
    if (!reply.transportError.empty()) {
      reply.status = 0;
      reply.body.clear();
    }
    done.emplace_back(transfer->id, std::move(reply));
    // Remove comes last: it destroys the Transfer and makes libcurl's message invalid, so
    // everything needed has been taken from both by now.
    Remove(transfer->id);
  }
}

}  // namespace Quillmark
