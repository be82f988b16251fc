#pragma once

#include <optional>
#include <string>
#include <vector>

#include "online/network/Server.h"

namespace Quillmark::Network {

// Round-trip times to the game servers, to choose the quickest. Blocking: run it on a worker
// thread (GetTheFatestServer does); it touches nothing but its arguments.
class Latency {
 public:
  // What a measure that fails counts, in milliseconds, and the longest a measure may take.
  static constexpr int s_failedMilliseconds = 5000;

  // The host of every server's URL, in list order. Throws std::invalid_argument naming the URL
  // when one cannot be parsed.
  static std::vector<std::string> GetDomains(const std::vector<Server>& servers);
  // One measure per server, one after the other, in list order.
  static std::vector<int> MeasurePingsOf(const std::vector<Server>& servers);
  // One ICMP echo to the server's host; where this system allows no unprivileged echo, the time of
  // a request to the server's status endpoint. A measure that fails counts s_failedMilliseconds.
  static int MeasurePingOf(const Server& server);
  // The index of the smallest time; the earlier of equal times. 0 for an empty list.
  static int SelectFatestAmongst(const std::vector<int>& responseTimes);

  // Makes every measure under way, and every later one, end at once as failed (the program is
  // ending). Any thread.
  static void Abandon();

  // The two ways of measuring; nothing when the way is not available.
  static std::optional<int> EchoMilliseconds(const std::string& host);
  static int StatusMilliseconds(const Server& server);
};

}  // namespace Quillmark::Network
