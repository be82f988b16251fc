/*
 * Times how quickly servers answer, by an ICMP echo where the system grants the socket and by an
 * HTTP request otherwise. A measure that fails or runs out of time yields the same ceiling of 5000
 * ms, so results can be compared without a separate error case. The s_abandoned flag is shared
 * between threads and is looked at before a measure, between waits for an echo and during a
 * transfer.
 */
#include "online/servers/Latency.h"

#include <curl/curl.h>
#include <netdb.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <stdexcept>

#include "online/network/AsyncNetwork.h"
#include "online/network/CurlGlobal.h"

namespace Quillmark::Network {

namespace {

using Clock = std::chrono::steady_clock;

// Atomic because Abandon may be called while another thread measures. Nothing here clears it, so
// abandoning is final.
std::atomic<bool> s_abandoned{false};

// How long a wait on the echo socket lasts before it looks at s_abandoned again.
constexpr int kSliceMilliseconds = 100;

int MillisecondsSince(Clock::time_point start) {
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// Owns the descriptor and closes it on every return path; copying is deleted because two owners
// would close it twice.
class Socket {
 public:
  explicit Socket(int fd) : m_fd(fd) {}
  ~Socket() {
    if (m_fd >= 0) close(m_fd);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int fd() const { return m_fd; }

 private:
  int m_fd;
};

// libcurl takes any count other than the full size as a write error, so the whole body is reported
// as consumed.
size_t Discard(char*, size_t size, size_t count, void*) { return size * count; }

// A nonzero result makes libcurl abort the transfer.
int StopWhenAbandoned(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) { return s_abandoned ? 1 : 0; }

}  // namespace

std::vector<std::string> Latency::GetDomains(const std::vector<Server>& servers) {
  std::vector<std::string> hosts;
  EnsureCurlInitialised();
  for (const Server& server : servers) {
    CURLU* url = curl_url();
    char* host = nullptr;
    const bool parsed = url && curl_url_set(url, CURLUPART_URL, server.url.c_str(), 0) == CURLUE_OK &&
                        curl_url_get(url, CURLUPART_HOST, &host, 0) == CURLUE_OK;
    std::string name = parsed ? host : "";
    // Both clean-up calls accept null, so they serve the failed cases as well, and they run before
    // the throw. The host was copied into `name` first.
    curl_free(host);
    curl_url_cleanup(url);
    if (!parsed || name.empty()) throw std::invalid_argument("the server URL \"" + server.url + "\" has no host");
    hosts.push_back(std::move(name));
  }
  return hosts;
}

void Latency::Abandon() { s_abandoned = true; }

std::vector<int> Latency::MeasurePingsOf(const std::vector<Server>& servers) {
  std::vector<int> times;
  times.reserve(servers.size());
  for (const Server& server : servers) times.push_back(MeasurePingOf(server));
  return times;
}

int Latency::MeasurePingOf(const Server& server) {
  if (s_abandoned) return s_failedMilliseconds;
  const std::vector<std::string> host = GetDomains({server});
  // Only a missing echo socket leads to the HTTP request. A host that leaves the echo unanswered
  // has a value, 5000, and is not tried again.
  if (std::optional<int> echo = EchoMilliseconds(host.front())) return *echo;
  return StatusMilliseconds(server);
}

std::optional<int> Latency::EchoMilliseconds(const std::string& host) {
  // An unprivileged echo socket; many systems allow none (net.ipv4.ping_group_range).
  Socket socket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP));
  if (socket.fd() < 0) return std::nullopt;
  // Started before the name lookup, so a lookup of 300 ms leaves 4700 ms for the echo and counts
  // in the result.
  const auto start = Clock::now();
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return s_failedMilliseconds;
  icmphdr echo{};
  // Linux fills in the identifier and checksum on such a socket, so the other fields can stay
  // zero.
  echo.type = ICMP_ECHO;
  echo.un.echo.sequence = htons(1);
  const bool sent = sendto(socket.fd(), &echo, sizeof echo, 0, found->ai_addr, found->ai_addrlen) >= 0;
  freeaddrinfo(found);
  if (!sent) return s_failedMilliseconds;
  while (true) {
    const int left = s_failedMilliseconds - MillisecondsSince(start);
    if (left <= 0) return s_failedMilliseconds;
    if (s_abandoned) return s_failedMilliseconds;
    pollfd wait{socket.fd(), POLLIN, 0};
    // The shorter of the two limits applies: after 4950 ms only 50 are left, so the poll lasts 50
    // and not 100.
    const int ready = poll(&wait, 1, std::min(left, kSliceMilliseconds));
    if (ready < 0) return s_failedMilliseconds;
    if (ready == 0) continue;
    icmphdr reply{};
    // A short or different message is dropped, and the loop waits on with the time that remains.
    if (recv(socket.fd(), &reply, sizeof reply, 0) >= static_cast<ssize_t>(sizeof reply) &&
        reply.type == ICMP_ECHOREPLY)
      return MillisecondsSince(start);
  }
}

int Latency::StatusMilliseconds(const Server& server) {
  EnsureCurlInitialised();
  CURL* curl = curl_easy_init();
  if (!curl) return s_failedMilliseconds;
  const std::string url = AsyncNetwork::JoinUrl(server.url, "status") + "?";
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  // Keeps libcurl from using signals for its timeouts, which does not suit a worker thread.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(s_failedMilliseconds));
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Discard);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, StopWhenAbandoned);
  // libcurl calls the progress function only when this is 0; without it an abandoned transfer
  // would run until its timeout.
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  const auto start = Clock::now();
  long status = 0;
  if (curl_easy_perform(curl) == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  const int elapsed = MillisecondsSince(start);
  curl_easy_cleanup(curl);
  // A failed transfer leaves `status` at 0 and so counts as 5000. Redirects are not followed, so a
  // 302 is itself taken as the answer.
  return status >= 200 && status < 400 ? std::min(elapsed, s_failedMilliseconds) : s_failedMilliseconds;
}

int Latency::SelectFatestAmongst(const std::vector<int>& responseTimes) {
  int best = 0;
  // The strict comparison keeps the earlier of equals: 40, 25, 25 gives index 1.
  for (size_t i = 1; i < responseTimes.size(); ++i)
    if (responseTimes[i] < responseTimes[static_cast<size_t>(best)]) best = static_cast<int>(i);
  return best;
}

}  // namespace Quillmark::Network
