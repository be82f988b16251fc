#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/OnlineOptions.h"

namespace Quillmark::App {

// Menus: no command word, the start scene.
enum class Command { Menus, Play, QuickTest, Stories, Account, Friends };
enum class Frontend { Terminal, Window, Headless, Offscreen };
// How the terminal runs the conversation: in real time, or a press of Enter for each message.
enum class Pace { RealTime, Tap };

// What the command line asks for. Parsing never exits: errors come back as text for main to print.
struct CommandLine {
  Command command = Command::Menus;
  Frontend frontend = Frontend::Terminal;
  std::filesystem::path resources = "resources";
  std::optional<std::filesystem::path> dataDir;
  // A story file as a resource path ("Demo/Night"); empty: the one the settings name.
  std::string story;
  // The local player; -1 plays every side.
  std::optional<int32_t> player;
  std::string lang;
  std::optional<int32_t> seed;
  // Button indices, 0-based, used in order; then the run stops.
  std::optional<std::vector<int>> choose;
  bool autoplay = false;
  // headless, offscreen: the run stops, as q does, at the first moment the player is asked to act
  // after the presentation event `event` has run `count` times ("ChangeBackground:2").
  struct StopAfter {
    std::string event;
    int count = 1;
  };
  std::optional<StopAfter> stopAfter;
  std::optional<std::filesystem::path> transcript;
  // offscreen: the folder that receives a PNG file for each new picture of the game.
  std::optional<std::filesystem::path> screenshots;
  // How popups are answered when nobody is there to answer them.
  bool answerYes = true;
  // Starts a new game even when a save exists; the old save is kept aside until the new one is written.
  bool newGame = false;
  Pace pace = Pace::RealTime;
  // The terminal leaves out music, sounds, characters, the map and cutscenes.
  bool quietScenery = false;
  bool help = false;
  // quicktest: the story file to try.
  std::string quickTestFile;
  // account, friends and play --online.
  OnlineOptions online;
};

struct ParseResult {
  CommandLine options;
  std::string error;  // empty when the command line is valid
};

ParseResult ParseCommandLine(const std::vector<std::string>& arguments);
std::string Usage();

// A resource path that stays inside the resource root: relative, no ".." part, no empty part.
bool IsSafeResourcePath(const std::string& path);

}  // namespace Quillmark::App
