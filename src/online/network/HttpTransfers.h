#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "online/network/HttpReply.h"

typedef void CURLM;

namespace Quillmark {

// Many HTTP exchanges at once on libcurl's multi interface, driven by Step() without ever waiting:
// the request component steps it once per frame. libcurl tells which sockets it waits on and when
// its next time-out falls; Step asks the system (one epoll call) which of them are ready and hands
// only those to libcurl, so a frame with many held requests costs what their activity costs.
// Connections to a server are kept and reused. Not thread-safe: one thread (the main thread) owns it.
class HttpTransfers {
 public:
  // Replies larger than this are cut and reported as a transport failure.
  static constexpr size_t s_maxReplyBytes = 64u << 20;

  HttpTransfers();
  ~HttpTransfers();
  HttpTransfers(const HttpTransfers&) = delete;
  HttpTransfers& operator=(const HttpTransfers&) = delete;

  // Starts an exchange under the caller's id (unique among those in flight). Nothing is sent
  // before the next Step.
  void Start(uint64_t id, const HttpRequest& request);
  // Drops an exchange in flight; its reply never comes. No effect for an unknown id.
  void Cancel(uint64_t id);
  void CancelAll();
  // Sends and receives what the sockets allow now; returns the exchanges that ended, with their
  // replies, in the order they ended.
  std::vector<std::pair<uint64_t, HttpReply>> Step();
  size_t inFlight() const { return m_transfers.size(); }

 private:
  struct Transfer;
  void Remove(uint64_t id);
  void Collect(std::vector<std::pair<uint64_t, HttpReply>>& done);
  static int OnSocket(void* easy, int socket, int what, void* self, void* socketData);
  static int OnTimer(CURLM* multi, long milliseconds, void* self);

  CURLM* m_multi;
  int m_epoll;
  // When libcurl wants to be called for its time-outs; none when it has asked for nothing.
  std::optional<std::chrono::steady_clock::time_point> m_timer;
  std::unordered_map<uint64_t, std::unique_ptr<Transfer>> m_transfers;
};

}  // namespace Quillmark
