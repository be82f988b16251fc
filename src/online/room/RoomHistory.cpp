/*
 * Turns a room's dash-separated history into punchline indices. Both public functions split the
 * text with Entries and convert it with Parse; NewMoves first works out from the counters where to
 * begin. The entries are views into the caller's text, so they must not outlive it.
 */
#include "online/room/RoomHistory.h"

#include <charconv>
#include <optional>
#include <string>

namespace Quillmark::RoomHistory {

namespace {

std::string_view Trim(std::string_view text) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

std::vector<std::string_view> Entries(std::string_view history) {
  history = Trim(history);
  // Only one closing dash goes: "3-8-" gives two entries, while "3--" gives "3" and an empty one.
  if (history.ends_with('-')) history.remove_suffix(1);
  std::vector<std::string_view> entries;
  if (history.empty()) return entries;
  size_t start = 0;
  for (;;) {
    const size_t dash = history.find('-', start);
    entries.push_back(history.substr(start, dash == std::string_view::npos ? dash : dash - start));
    if (dash == std::string_view::npos) break;
    start = dash + 1;
  }
  return entries;
}

std::optional<std::vector<int32_t>> Parse(const std::vector<std::string_view>& entries, size_t from) {
  std::vector<int32_t> moves;
  for (size_t i = from; i < entries.size(); ++i) {
    const std::string_view entry = entries[i];
    // Skipped only here, so an empty entry still holds its place when NewMoves counts positions.
    if (entry.empty()) continue;
    int32_t index = 0;
    const auto [end, error] = std::from_chars(entry.data(), entry.data() + entry.size(), index);
    // The whole entry must be a number that fits; one bad entry discards the entire result.
    if (error != std::errc() || end != entry.data() + entry.size() || index < 0) return std::nullopt;
    moves.push_back(index);
  }
  return moves;
}

}  // namespace

std::vector<int32_t> NewMoves(std::string_view history, int32_t lastRequestId, int32_t requestId) {
  const std::vector<std::string_view> entries = Entries(history);
  const int64_t count = static_cast<int64_t>(entries.size());
  // With "3-8-12-" and a counter going from 5 to 7, start is 5 + 3 - 7 = 1, which gives 8 and 12.
  int64_t start = static_cast<int64_t>(lastRequestId) + count - requestId;
  if (start < 0) start = 0;
  if (start >= count) return {};
  return Parse(entries, static_cast<size_t>(start)).value_or(std::vector<int32_t>{});
}

std::vector<int32_t> AllMoves(std::string_view history) {
  return Parse(Entries(history), 0).value_or(std::vector<int32_t>{});
}

}  // namespace Quillmark::RoomHistory
