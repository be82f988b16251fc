#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace Quillmark::RoomHistory {

// The moves to replay from a room poll's history ("3-8-12-": the punchline indices of every move
// of the room, oldest first) when the room's counter went from `lastRequestId` to `requestId`: the
// newest requestId - lastRequestId entries, in order, empty entries skipped. When the counter moved
// by more than the history holds, every entry is replayed; a history that does not parse as
// decimal indices gives nothing.
std::vector<int32_t> NewMoves(std::string_view history, int32_t lastRequestId, int32_t requestId);

// Every entry of the history, in order (for a game that replays the whole room); empty entries
// skipped; nothing when an entry is not a decimal index.
std::vector<int32_t> AllMoves(std::string_view history);

}  // namespace Quillmark::RoomHistory
