#pragma once

namespace Platform {

// An interface piece that covers the game (an in-game menu) holds the keyboard while it is open:
// the controls underneath that read keys themselves ask `open()` first. Main thread only.
class Modal {
 public:
  static void Open() noexcept { ++s_holders; }
  static void Close() noexcept {
    if (s_holders > 0) --s_holders;
  }
  static bool open() noexcept { return s_holders > 0; }

 private:
  static inline int s_holders = 0;
};

}  // namespace Platform
