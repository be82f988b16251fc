#pragma once

#include <optional>

#include <cstdint>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/resources/Fields.h"
#include "platform/ui/Button.h"
#include "platform/ui/MenuAction.h"

namespace Quillmark {

// Switches the language to the index `language`.
class SetLang : public Platform::MenuAction {
 public:
  int32_t language = 0;
  void Execute() override;
  static void Fields(Platform::FieldList<SetLang>& f);
};

// Hides its object on phones.
class PCOnlySetting : public Platform::Component {
 protected:
  void Awake() override;
};

// The window-mode toggle: on is a window 0.8 of the display's height high and 0.75 as wide as high,
// off the whole display. The screens lay themselves out again for the new size, so the player stays
// where the toggle was; only a toggle given an `initSceneName` restarts the game at that scene.
class WindowedSetting : public Platform::Component {
 public:
  std::string initSceneName;

  static bool IsAppFullScreen();
  // The window mode is kept with the other settings, under "Window Mode" (0 windowed, 1 full
  // screen), so that the next start opens the window as it was left; nothing when none was chosen.
  static constexpr const char* s_key = "Window Mode";
  static std::optional<bool> SavedFullScreen();
  void SetWindowedMode();
  void SetFullScreenMode();
  void ResetGame();

  static void Fields(Platform::FieldList<WindowedSetting>& f);

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;

 private:
  Platform::Ref<Platform::Toggle> m_toggle;
  Platform::ListenerId m_listener = 0;
};

}  // namespace Quillmark
