#pragma once

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace Quillmark::App {

// A story file found in the resource root: "Files/<file>/<name>_infos.bytes" with one
// "<name>_<language index>.bytes" per language it is written in.
struct StoryListing {
  std::string file;  // as --story takes it: "Demo/Night"
  int32_t players = 0;
  std::vector<std::string> languages;  // names from the settings' language list
};

// Every story file of the resource root, sorted by file. Needs the services prepared (settings,
// languages). A file whose info cannot be read is listed with 0 players.
std::vector<StoryListing> ListStories(const std::filesystem::path& root);

// Gives the menus the stories a new game can start: the settings' story first, then each story
// file of the resource root that is not another file of that story (a story is entered by its start
// file, and played from file to file), labelled with its players and languages.
void InstallStoryList(const std::filesystem::path& root);

// `quillmark stories`: one line per story file, the one a new game starts with marked.
int RunStories(const CommandLine& options, std::ostream& out);

// The story file a game started with these options plays: --story, else the settings' "Loader Data".
std::string StoryToPlay(const CommandLine& options);

// Refuses a --player the story has no place for; throws std::runtime_error naming the value.
void CheckPlayer(const CommandLine& options, const std::string& story);

}  // namespace Quillmark::App
