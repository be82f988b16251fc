#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/HeadlessFrontend.h"
#include "platform/backends/WindowFrontend.h"
#include "platform/core/Application.h"
#include "platform/ui/EventList.h"

namespace Quillmark::App {

// Plays like the headless frontend, on the simulated clock, and draws the window's pictures without
// a display: each time the picture has changed and come to rest (no animation moving it between two
// frames), and always just before the player's tap or choice, it is written as DIR/NNNN.png. The
// file DIR/frames.txt lists each picture with why it was taken ("tap", "buttons N" with N buttons
// offered, "popup", "change", "end") and the presentation events executed since the previous one,
// so tests find the pictures they check.
class OffscreenFrontend final : public Platform::Frontend {
 public:
  // Throws when the folder cannot be made or SDL cannot draw offscreen.
  OffscreenFrontend(std::filesystem::path folder, std::unique_ptr<HeadlessFrontend> player);
  ~OffscreenFrontend() override;

  void PollInput() override;
  void Render() override;

 private:
  // A digest of what the interface shows: texts, pictures, places and opacities.
  static uint64_t Picture();
  // Why the player is about to act ("tap", "buttons N", "popup", "end"); empty while it waits.
  static std::string PendingAction();
  bool Resting() const;
  void Save(const std::string& reason);
  void Follow();

  std::filesystem::path m_folder;
  std::unique_ptr<HeadlessFrontend> m_player;
  std::unique_ptr<Platform::WindowFrontend> m_window;
  std::ofstream m_index;
  int m_count = 0;
  uint64_t m_saved = 0;     // digest of the last picture written
  uint64_t m_previous = 0;  // digest of the last frame drawn
  uint64_t m_current = 0;
  float m_savedAt = 0;
  float m_restingSince = 0;  // game time since when the picture has not changed
  float m_wantedSince = -1;  // game time since when the player wants to act; -1 while not
  std::string m_lastReason;
  std::string m_events;  // executed since the last picture
  Platform::ListenerId m_listener = 0;
  bool m_following = false;
};

}  // namespace Quillmark::App
