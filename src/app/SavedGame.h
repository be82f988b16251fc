#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace Quillmark::App {

// The offline game saved in the data folder, as the command line handles it: which story it holds,
// and starting over. A new game never destroys the old save before it has one of its own: the old
// file waits as "offline.save.bak" until the new game's first save is written, and comes back when
// the new game never got that far. Where the old game was left ("offline.resume") waits and comes
// back with it.
namespace SavedGame {

std::filesystem::path SavePath();
std::filesystem::path BackupPath();
// Where the game set aside as the backup was left.
std::filesystem::path PointBackupPath();

// Puts the files in order after a run, or at start after a run that was killed: a backup beside a
// save is the game that was replaced, and goes; a backup alone is the game to go on with, and
// returns. Throws std::filesystem::filesystem_error naming the file when a rename fails.
void Settle();

// The story file the save stands in ("Demo/Dawn"); nothing when there is no save, or none that can
// be read: resuming it reports what is wrong, in the game loader's words.
std::optional<std::string> StoryFile();

// Whether two story files belong to one story: the files of a story share their folder
// ("Demo/Night" and "Demo/Dawn"); a file outside any folder is a story of its own.
bool SameStory(const std::string& file, const std::string& other);

// Sets the save aside as the backup (replacing an older one), so that the next game starts anew.
void StartOver();

}  // namespace SavedGame

}  // namespace Quillmark::App
