// Whole online games of the demo story: one real server, pairs of real game processes meeting in
// the waiting room and playing to an ending with --autoplay on both sides. Reports how many games
// ended with the same conversation on both devices (each room's seed is the server's draw).
// Options: --games N (200), --pairs N (4, games played at once).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "OnlineDevices.h"

namespace {

// Defaults that main may replace before the benchmark runs; both stay at 1 or more, as the batch
// loop steps by s_pairs and the averages divide by s_games.
int s_games = 200;
int s_pairs = 4;

struct Side {
  std::string room;
  std::vector<E2e::Line> conversation;
  bool ended = false;
  int exitCode = -1;
  // Uploads the server refused because the partner had moved first (each then replayed).
  int refused = 0;
};

// Counts matches that do not overlap: "aa" in "aaaa" is found at 0 and 2, giving 2. The searched
// text must not be empty, or the position would never advance.
int Count(const std::string& text, const std::string& what) {
  int count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++count;
  return count;
}

void BM_OnlineGames(benchmark::State& state) {
  for (auto _ : state) {
    E2e::ScratchFolder folder;
    E2e::GameServer server(folder / "server");
    std::vector<std::unique_ptr<E2e::Device>> devices;
    // Accounts are registered once, before the clock starts, and the devices are reused by every
    // batch; the run number tells their games apart.
    for (int i = 0; i < 2 * s_pairs; ++i) {
      devices.push_back(
          std::make_unique<E2e::Device>(server, folder / ("device" + std::to_string(i)), "player" + std::to_string(i)));
      if (devices.back()->Register().exitCode != 0) {
        state.SkipWithError("an account could not be registered");
        return;
      }
    }
    // Grouped by room because the waiting room decides who meets whom, so two neighbouring devices
    // need not be partners.
    std::map<std::string, std::vector<Side>> rooms;
    int run = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int played = 0; played < s_games; played += s_pairs) {
      // The last batch may be smaller: 10 games with 4 pairs are played as 4, 4 and 2.
      const int batch = std::min(s_pairs, s_games - played);
      std::vector<std::unique_ptr<E2e::Process>> processes;
      // The whole batch is started before anything is waited for; a device waited for too early
      // could be left without a partner.
      for (int pair = 0; pair < batch; ++pair)
        for (int side = 0; side < 2; ++side)
          processes.push_back(devices[static_cast<size_t>(2 * pair + side)]->Play(
              {"--random", "--player", std::to_string(side), "--autoplay"}, run));
      for (int i = 0; i < 2 * batch; ++i) {
        const E2e::Device& device = *devices[static_cast<size_t>(i)];
        Side result;
        // Wait comes before the files are read, so the transcript and the error output are
        // complete.
        result.exitCode = processes[static_cast<size_t>(i)]->Wait();
        result.room = device.Room(run);
        result.conversation = E2e::Conversation(device.transcript(run));
        const auto rows = E2e::Lines(E2e::ReadFile(device.transcript(run)));
        result.ended = !rows.empty() && rows.back() == "DeadEnd\ttrue";
        result.refused = Count(E2e::ReadFile(device.errors(run)), "Already been updated");
        rooms[result.room].push_back(std::move(result));
      }
      ++run;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    int same = 0, ended = 0, failed = 0, refused = 0;
    for (const auto& [room, sides] : rooms) {
      // Devices that found no room share the empty key, and even two of them do not make a game.
      const bool whole = !room.empty() && sides.size() == 2 && sides[0].exitCode == 0 && sides[1].exitCode == 0;
      if (!whole) {
        // Counts devices, not games: a room with a single side adds 1.
        failed += static_cast<int>(sides.size());
        continue;
      }
      if (sides[0].ended && sides[1].ended) ++ended;
      refused += sides[0].refused + sides[1].refused;
      // Two empty conversations are equal too, so they are ruled out first.
      if (!sides[0].conversation.empty() && sides[0].conversation == sides[1].conversation) ++same;
    }
    state.counters["games"] = static_cast<double>(s_games);
    state.counters["rooms_both_ended"] = ended;
    state.counters["rooms_same_conversation"] = same;
    state.counters["devices_failed"] = failed;
    state.counters["refused_updates_replayed"] = refused;
    // Time per batch: 200 games in 4 pairs are 50 batches, so 1,000 seconds give 20 per game.
    state.counters["seconds_per_game"] = seconds * s_pairs / s_games;
    if (same != s_games) state.SkipWithError("not every game showed the same conversation on both devices");
  }
}
// One iteration already plays all the games, and the work happens in other processes, so
// wall-clock time is what counts.
BENCHMARK(BM_OnlineGames)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--help" || argument == "-h") {
      std::cout << "usage: bench_online_games [--games N] [--pairs N] [benchmark options]\n"
                   "  Two devices per pair play the demo through a server of their own, meeting in the\n"
                   "  waiting room and playing to an ending with --autoplay on both sides.\n"
                   "  --games N   games to play in all (default 200)\n"
                   "  --pairs N   games played at once (default 4)\n"
                   "  and the options of Google Benchmark (--benchmark_format=json, ...), below:\n\n";
      // Passed on as well, so that the library prints its own options below this text.
      rest.push_back(argv[i]);
      continue;
    }
    // Without a value after it the option goes on to the library. Text that is no number reads as
    // 0 and is raised to 1.
    if ((argument == "--games" || argument == "--pairs") && i + 1 < argc) {
      (argument == "--games" ? s_games : s_pairs) = std::max(1, std::atoi(argv[++i]));
      continue;
    }
    rest.push_back(argv[i]);
  }
  int count = static_cast<int>(rest.size());
  benchmark::Initialize(&count, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
