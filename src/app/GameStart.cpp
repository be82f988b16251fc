/*
 * Takes the program from parsed options to a running game scene in three steps. Component types
 * are registered by name, the resource root and settings are checked and read, then the game's
 * parameters are set and the scene is loaded. The steps hand results on through shared state (the
 * resource root, the engine, player and language settings), not return values, so their order
 * matters. The checks for folder, settings, language, story and scene throw std::runtime_error
 * with the offending value in the message.
 */
#include "app/GameStart.h"

#include <array>
#include <filesystem>
#include <stdexcept>
#include <string_view>

#include "app/GameSession.h"
#include "app/SeededDataManager.h"
#include "display/DisplayComponents.h"
#include "engine/files/FileLoader.h"
#include "engine/settings/EngineSettings.h"
#include "engine/settings/Language.h"
#include "engine/settings/PlayerSettings.h"
#include "engine/system/GameSystemComponents.h"
#include "flow/FlowComponents.h"
#include "flow/loader/GameLoaderData.h"
#include "flow/loader/LoaderComponents.h"
#include "online/OnlineComponents.h"
#include "online/room/RoomComponents.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/resources/ComponentRegistry.h"
#include "platform/resources/Resources.h"
#include "platform/ui/FontFace.h"
#include "platform/ui/InterfaceComponents.h"
#include "scenery/SceneryComponents.h"
#include "toolkit/ToolkitComponents.h"
#include "toolkit/settings/StartupSettings.h"

namespace Quillmark::App {

namespace {

// Takes the path without its extension and tries ".bytes" only, which is why the error messages
// below append that suffix themselves.
bool ResourceExists(std::string_view path) {
  static constexpr std::array<std::string_view, 1> s_bytes = {".bytes"};
  return Platform::Resources::Locate(path, "", s_bytes).has_value();
}

std::string LanguageList(const Language& language) {
  std::string names;
  for (int32_t i = 0; i < language.count(); ++i) names += (i ? ", " : "") + language.GetLanguageNameAt(i);
  return names;
}

}  // namespace

void RegisterComponents() {
  Platform::RegisterInterfaceComponents();
  RegisterGameSystemComponents();
  RegisterFlowComponents();
  RegisterLoaderComponents();
  RegisterDisplayComponents();
  RegisterSceneryComponents();
  RegisterToolkitComponents();
  RegisterOnlineComponents();
  RegisterRoomComponents();
  // The game scene carries its session, so that a reloaded game keeps what the frontends follow.
  Platform::ComponentRegistry::Shared().Register<GameSession>("GameSession");
}

void PrepareServices(const CommandLine& options) {
  const std::filesystem::path& root = options.resources;
  // With an error code, is_directory returns false instead of throwing on an unreadable path, so
  // the user gets the message below.
  std::error_code error;
  if (!std::filesystem::is_directory(root, error))
    throw std::runtime_error("the resource root \"" + root.string() +
                             "\" is not a folder: build the content (make play) or give --resources DIR");
  // Set before the first ResourceExists call, because lookups name resources without a folder.
  Platform::Resources::SetRoot(root);
  Platform::FontFace::SetDefaultFolder(root / "Fonts");
  if (!ResourceExists(EngineSettings::s_resourcePath))
    throw std::runtime_error("the resource root \"" + root.string() + "\" has no engine settings (" +
                             std::string(EngineSettings::s_resourcePath) + ".bytes)");
  EngineSettings& settings = EngineSettings::instance();
  // The file was located above, so an empty field list here means it could not be read, not that
  // it is absent.
  if (settings.fields().empty())
    throw std::runtime_error("the engine settings \"" + (root / "Settings.bytes").string() + "\" could not be read");
  // The player's settings hold for every command; an option given for this run wins over them.
  ApplySettingsFile({});
  // Comes after the saved settings so that --lang wins over them. Without the option the language
  // stays as it is.
  Language& language = Language::instance();
  if (!options.lang.empty() && !language.SetLanguage(options.lang))
    throw std::runtime_error("--lang \"" + options.lang + "\" is not a language of the settings (" +
                             LanguageList(language) + ")");
}

GameSession& OpenGameScene(const CommandLine& options) {
  EngineSettings& settings = EngineSettings::instance();
  const auto loaderData = settings.FindRecord<GameLoaderData>("Loader Data");
  if (!loaderData) throw std::runtime_error("the engine settings have no \"Loader Data\" to start a game with");
  // Options that were not given keep the record's own story and player. The check below runs on
  // whichever story results, so a wrong default is reported too.
  if (!options.story.empty()) loaderData->file = options.story;
  if (!ResourceExists(FileLoader::GetInfoPath(loaderData->file)))
    throw std::runtime_error("story \"" + loaderData->file + "\" is not in the resource root \"" +
                             options.resources.string() + "\" (no " + FileLoader::GetInfoPath(loaderData->file) +
                             ".bytes)");
  if (options.player) loaderData->player = *options.player;

  PlayerSettings& players = PlayerSettings::instance();
  players.Add("Online", Nrbf::Value(options.online.online));
  // Taken from the record after the override above, so both places name the same player.
  players.Add("Player", Nrbf::Value(loaderData->player));

  if (!Platform::SceneManager::CanLoad(s_gameScene))
    throw std::runtime_error("the resource root \"" + options.resources.string() + "\" has no game scene (scenes/" +
                             s_gameScene + ".json)");
  Platform::Scene& scene = Platform::SceneManager::LoadScene(s_gameScene);
  GameSession* session = GameSession::instance();
  // A scene file may already carry a session, so one is created only when loading produced none.
  if (!session) session = &Platform::GameObject::Create("Session", scene).AddComponent<GameSession>();
  if (options.seed) session->gameObject().AddComponent<FixedSeed>(*options.seed);
  return *session;
}

}  // namespace Quillmark::App
