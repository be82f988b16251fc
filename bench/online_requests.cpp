// The online client's request layer on loopback against the real server: requests per second
// through the layer (frames stepped as fast as they go) against raw libcurl on the same endpoint
// with the same number in flight, in the same run; and what a frame costs while 1,000 held polls
// are in flight, against an idle frame.

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <sys/resource.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "LiveServer.h"
#include "online/network/AsyncNetwork.h"
#include "online/network/NetworkData.h"
#include "platform/Log.h"
#include "platform/core/Application.h"

namespace {

using namespace Quillmark;
using Clock = std::chrono::steady_clock;

constexpr int s_inFlight = 16;
constexpr int s_requests = 3000;
constexpr int s_heldPolls = 1000;

// Held polls need a descriptor each, in this process and in the server it starts.
void RaiseDescriptorLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
  }
}

Testing::LiveServer& Server() {
  static std::unique_ptr<Testing::LiveServer> server = [] {
    RaiseDescriptorLimit();
    // Polls held longer than any measure here, so they stay in flight; all from one account and
    // one address, which the server's defaults would turn away.
    return std::make_unique<Testing::LiveServer>(std::vector<std::string>{
        "--pollHoldSeconds", "29", "--maxPollsPerAccount", "5000", "--maxConnectionsPerAddress", "5000"});
  }();
  return *server;
}

size_t Discard(char*, size_t size, size_t count, void*) { return size * count; }

// Raw libcurl: the same GET, the same number in flight, the multi handle waiting on its sockets.
double RawRequestsPerSecond(const std::string& url) {
  CURLM* multi = curl_multi_init();
  int started = 0, done = 0;
  auto add = [&] {
    CURL* easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, 10L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, Discard);
    curl_multi_add_handle(multi, easy);
    ++started;
  };
  const auto start = Clock::now();
  for (int i = 0; i < s_inFlight; ++i) add();
  while (done < s_requests) {
    int running = 0;
    curl_multi_perform(multi, &running);
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
      if (message->msg != CURLMSG_DONE) continue;
      CURL* easy = message->easy_handle;
      curl_multi_remove_handle(multi, easy);
      curl_easy_cleanup(easy);
      ++done;
      if (started < s_requests) add();
    }
    curl_multi_wait(multi, nullptr, 0, 0, nullptr);
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  curl_multi_cleanup(multi);
  return s_requests / seconds;
}

// Through the layer: the status endpoint, frames stepped back to back.
double LayerRequestsPerSecond(Platform::Application& app) {
  AsyncNetwork& network = AsyncNetwork::instance();
  int started = 0, done = 0, failed = 0;
  std::function<void()> add = [&] {
    ++started;
    network.MakeRequest("CheckStatus", [&](const std::string& error, const ServerResponse&) {
      ++done;
      failed += error.empty() ? 0 : 1;
      if (started < s_requests) add();
    });
  };
  const auto start = Clock::now();
  for (int i = 0; i < s_inFlight; ++i) add();
  while (done < s_requests) app.Step();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (failed) throw std::runtime_error(std::to_string(failed) + " requests failed");
  return s_requests / seconds;
}

void BM_RequestsLayerAgainstRawCurl(benchmark::State& state) {
  Platform::LogCapture quiet;
  Platform::Application app;
  AsyncNetwork::instance().SetServers({{"bench", Server().url(), Testing::LiveServer::s_secret}});
  const std::string url = Server().url() + "status?";
  double raw = 0, layer = 0;
  for (auto _ : state) {
    raw += RawRequestsPerSecond(url);
    layer += LayerRequestsPerSecond(app);
  }
  const auto runs = static_cast<double>(state.iterations());
  state.counters["raw_per_s"] = raw / runs;
  state.counters["layer_per_s"] = layer / runs;
  state.counters["layer/raw"] = layer / raw;
}
BENCHMARK(BM_RequestsLayerAgainstRawCurl)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// One frame of an application whose only work is the request layer, with `polls` held polls in
// flight.
void BM_FrameWithHeldPolls(benchmark::State& state) {
  Platform::LogCapture quiet;
  Platform::Application app;
  AsyncNetwork& network = AsyncNetwork::instance();
  network.SetServers({{"bench", Server().url(), Testing::LiveServer::s_secret}});
  const int polls = static_cast<int>(state.range(0));
  static int s_accounts = 0;
  const std::string name = "bench" + std::to_string(++s_accounts);
  bool ready = false;
  std::string lobby;
  network.MakeRequest("Create",
                      [&](const std::string&, const ServerResponse&) {
                        network.MakeRequest("EnterWaitingRoom",
                                            [&](const std::string& error, const ServerResponse& response) {
                                              if (!error.empty()) throw std::runtime_error(error);
                                              lobby = response.Text();
                                              ready = true;
                                            },
                                            {"Ann", "0", "Demo/Night"});
                      },
                      {name, name + "@example.org", "password1"});
  while (!ready) app.Step();
  int answered = 0;
  for (int i = 0; i < polls; ++i)
    network.MakeRequest("CheckWaitingRoom", [&](const std::string&, const ServerResponse&) { ++answered; }, {lobby});
  // Let every poll reach the server and be held.
  const auto settle = Clock::now() + std::chrono::seconds(3);
  while (Clock::now() < settle) app.Step();
  for (auto _ : state) app.Step();
  state.counters["in_flight"] = static_cast<double>(network.requestsInFlight());
  state.counters["answered_early"] = answered;
  if (answered > 0) state.SkipWithError("some polls were answered before the frames were measured");
  network.KillAllRequests();
}
BENCHMARK(BM_FrameWithHeldPolls)->Arg(0)->Arg(s_heldPolls)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
