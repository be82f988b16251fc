/*
 * Finds the story files installed under a resource root, lists them for the menus and the command
 * line, and checks a chosen player against a story. ListStories does the disk walk whose result
 * InstallStoryList and RunStories each format in their own way, while CheckPlayer reads one
 * story's info directly. The story a new game starts with comes from the settings' "Loader Data"
 * record; --story overrides it in StoryToPlay, but not in the menus' list.
 */
#include "app/StoryList.h"

#include <algorithm>
#include <iomanip>
#include <stdexcept>

#include "app/GameStart.h"
#include "app/SavedGame.h"
#include "app/TerminalTexts.h"
#include "engine/files/FileLoader.h"
#include "engine/settings/EngineSettings.h"
#include "engine/settings/Language.h"
#include "flow/loader/GameLoaderData.h"
#include "flow/menus/StoryChoice.h"

namespace Quillmark::App {

namespace {

constexpr std::string_view kInfoSuffix = "_infos.bytes";

// The languages a story file is written in: its "<name>_<index>.bytes" files.
std::vector<std::string> LanguagesOf(const std::filesystem::path& folder, const std::string& name) {
  const Language& language = Language::instance();
  std::vector<std::string> names;
  // The number in the file name is the position in the settings' language list, so "Dawn_1.bytes"
  // adds the name at index 1, and the result keeps that list's order.
  for (int32_t i = 0; i < language.count(); ++i) {
    std::error_code error;
    if (std::filesystem::exists(folder / (name + "_" + std::to_string(i) + ".bytes"), error))
      names.push_back(language.GetLanguageNameAt(i));
  }
  return names;
}

}  // namespace

std::vector<StoryListing> ListStories(const std::filesystem::path& root) {
  std::vector<StoryListing> stories;
  const std::filesystem::path files = root / "Files";
  std::error_code error;
  // A root without a Files folder gives an empty list, not an error. An error while walking on to
  // the next entry ends the walk and keeps what was found so far.
  if (!std::filesystem::is_directory(files, error)) return stories;
  // A story may be installed as a link to where its author builds it.
  for (auto entry = std::filesystem::recursive_directory_iterator(
           files, std::filesystem::directory_options::follow_directory_symlink, error);
       !error && entry != std::filesystem::recursive_directory_iterator(); entry.increment(error)) {
    const std::string fileName = entry->path().filename().string();
    if (!entry->is_regular_file(error) || !fileName.ends_with(kInfoSuffix)) continue;
    const std::filesystem::path folder = entry->path().parent_path();
    const std::string name = fileName.substr(0, fileName.size() - kInfoSuffix.size());
    // A story file's resources sit in a folder of its own name.
    if (folder.filename() != name) continue;
    StoryListing story;
    // "Files/Demo/Dawn/Dawn_infos.bytes" becomes "Demo/Dawn", with forward slashes on any
    // platform.
    story.file = folder.lexically_relative(files).generic_string();
    try {
      story.players = FileLoader::LoadInfo(story.file).players;
    } catch (const std::exception&) {
      story.players = 0;
    }
    story.languages = LanguagesOf(folder, name);
    stories.push_back(std::move(story));
  }
  // Directory iteration has no specified order, so sorting keeps the list the same from run to
  // run.
  std::sort(stories.begin(), stories.end(),
            [](const StoryListing& a, const StoryListing& b) { return a.file < b.file; });
  return stories;
}

std::string StoryToPlay(const CommandLine& options) {
  if (!options.story.empty()) return options.story;
  const auto loaderData = EngineSettings::instance().FindRecord<GameLoaderData>("Loader Data");
  return loaderData ? loaderData->file : std::string();
}

void CheckPlayer(const CommandLine& options, const std::string& story) {
  // No --player, or a negative one, fits whatever the story holds, so its info is not read.
  if (!options.player || *options.player < 0) return;
  int32_t players = 0;
  try {
    players = FileLoader::LoadInfo(story).players;
  } catch (const std::exception&) {
    return;  // the game start names a story that is missing or unreadable
  }
  // Players count from 0: in a story for 2, the values 0 and 1 pass and 2 is refused.
  if (*options.player < players) return;
  throw std::runtime_error("--player " + std::to_string(*options.player) + " is not a player of " + story +
                           ": its players are 0 to " + std::to_string(players - 1) + ", or -1 for every player");
}

void InstallStoryList(const std::filesystem::path& root) {
  // The lister holds its own copy of root, so it can run after this call has returned, and it
  // reads the settings and the disk anew on each run.
  InstalledStories::SetLister([root] {
    const auto loaderData = EngineSettings::instance().FindRecord<GameLoaderData>("Loader Data");
    const std::string first = loaderData ? loaderData->file : std::string();
    std::vector<StoryOffer> offers;
    for (const StoryListing& story : ListStories(root)) {
      // With "Demo/Dawn" as the first story, "Demo/Night" is left out and "Demo/Dawn" itself
      // stays. Without a first story nothing is left out.
      if (story.file != first && !first.empty() && SavedGame::SameStory(story.file, first)) continue;
      std::string languages;
      for (const auto& language : story.languages) languages += (languages.empty() ? "" : ", ") + language;
      StoryOffer offer{story.file,
                       TerminalTexts::Say("Story offer", {story.file, std::to_string(story.players), languages})};
      if (story.file == first)
        offers.insert(offers.begin(), std::move(offer));
      else
        offers.push_back(std::move(offer));
    }
    return offers;
  });
}

int RunStories(const CommandLine& options, std::ostream& out) {
  RegisterComponents();
  PrepareServices(options);
  const auto stories = ListStories(options.resources);
  if (stories.empty()) {
    out << "no story files in \"" << options.resources.string() << "\" (Files/<story>/<name>_infos.bytes)\n";
    return 1;
  }
  const std::string first = StoryToPlay(options);
  size_t width = 0;
  // The longest name plus two sets the column: if that is "Demo/Night" with 10 characters,
  // "Demo/Dawn" is padded to 12 as well.
  for (const auto& story : stories) width = std::max(width, story.file.size());
  for (const auto& story : stories) {
    std::string languages;
    for (const auto& language : story.languages) languages += (languages.empty() ? "" : ", ") + language;
    out << std::left << std::setw(static_cast<int>(width) + 2) << story.file << story.players
        << (story.players == 1 ? " player   " : " players  ") << languages
        << (story.file == first ? "   (a new game starts here)" : "") << '\n';
  }
  return 0;
}

}  // namespace Quillmark::App
