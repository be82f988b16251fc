#pragma once

#include <string>

namespace Quillmark::App {

// How a run ended, told by whoever ended it; main turns it into the exit status.
struct RunStatus {
  std::string error;  // empty: the run ended as asked
  // The player asked, at the end of the story, for a new game.
  bool playAgain = false;
  // The player asked, at the end of the story, for the main menu.
  bool openMenus = false;

  void Fail(std::string why) {
    if (error.empty()) error = std::move(why);
  }
};

}  // namespace Quillmark::App
