#pragma once

namespace Platform {

// Whether the application has the input focus. The window frontend follows its window's focus; the
// terminal and headless frontends are always focused. Main thread only.
class Focus {
 public:
  static bool Has() { return s_focused; }
  static void Set(bool focused) { s_focused = focused; }

 private:
  static inline bool s_focused = true;
};

}  // namespace Platform
