#pragma once

#include <string>

namespace Quillmark {

// Makes an online room's save ("<room>.save" in the data folder) the offline game: it is renamed over
// "offline.save" in one step, so a failure leaves the previous offline game in place rather than no
// game at all, and its checkpoints go with it (MoveRoomCheckpointsToOffline). Returns the error
// text, empty on success (a room id that is not a plain file name, a room without a save, a disk
// that refuses).
std::string ConvertRoomSaveToOffline(const std::string& roomId);

// Renames the room's checkpoints ("<room>_<name>.checkpoint") to the offline game's
// ("offline_<name>.checkpoint"), replacing those of the same name, so that the game resumes from
// them offline. Returns the error text of the first that cannot be moved, empty when all were.
std::string MoveRoomCheckpointsToOffline(const std::string& roomId);

}  // namespace Quillmark
