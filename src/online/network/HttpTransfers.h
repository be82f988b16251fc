#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "online/network/HttpReply.h"

typedef void CURLM;

namespace Quillmark {

// Many HTTP exchanges at once on libcurl's multi interface, driven by Step() without ever waiting:
// the request component steps it once per frame. Connections to a server are kept and reused.
// Not thread-safe: one thread (the main thread) owns it.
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

  CURLM* m_multi;
  std::unordered_map<uint64_t, std::unique_ptr<Transfer>> m_transfers;
};

}  // namespace Quillmark
