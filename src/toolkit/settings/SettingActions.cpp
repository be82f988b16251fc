/*
 * Carries out the actions behind individual settings controls and remembers the window mode
 * between runs. A window toggle reads the current screen mode to set its own state; a change by
 * the player resizes the screen, stores the mode in the settings file and, if a scene is named,
 * loads it. SavedFullScreen reads that stored mode back without needing a component.
 */
#include "toolkit/settings/SettingActions.h"

#include <exception>

#include "engine/settings/Language.h"
#include "flow/scenes/Presentation.h"
#include "platform/Log.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/layout/Screen.h"
#include "toolkit/settings/SettingsFile.h"

namespace Quillmark {

void SetLang::Fields(Platform::FieldList<SetLang>& f) { QM_FIELD(f, language); }
void SetLang::Execute() { Language::instance().SetLanguage(language); }

void PCOnlySetting::Awake() {
  if (Presentation::kMobilePlatform) gameObject().SetActive(false);
}

void WindowedSetting::Fields(Platform::FieldList<WindowedSetting>& f) { QM_FIELD(f, initSceneName); }

bool WindowedSetting::IsAppFullScreen() {
  return Platform::Screen::fullScreenMode() == Platform::FullScreenMode::FullScreenWindow;
}

namespace {

// Has to stay equal to TextSpeeds::s_fileName and the default of SavedSettingsDef, so that they
// all use one file.
constexpr const char* s_settingsFile = "settings.bytes";

// Reads the whole table, replaces one key and writes it all back, so the other settings survive.
// The mode is stored as an int32_t because IntOf accepts no other type.
void KeepWindowMode(bool fullScreen) {
  const auto path = SettingsFile::PathOf(s_settingsFile);
  if (!path) return;
  Nrbf::Hashtable table = SettingsFile::Read(*path).value_or(Nrbf::Hashtable());
  table.Set(WindowedSetting::s_key, Nrbf::Value(static_cast<int32_t>(fullScreen ? 1 : 0)));
  SettingsFile::Write(*path, table);
}

}  // namespace

// Keeps "nothing stored" apart from "windowed": a missing file, key or int32_t gives nothing, 0
// gives false and any other number true.
std::optional<bool> WindowedSetting::SavedFullScreen() {
  const auto path = SettingsFile::PathOf(s_settingsFile);
  const auto table = path ? SettingsFile::Read(*path) : std::nullopt;
  const Nrbf::Value* stored = table ? table->Find(s_key) : nullptr;
  const auto mode = stored ? SettingsFile::IntOf(*stored, s_key) : std::nullopt;
  if (!mode) return std::nullopt;
  return *mode != 0;
}

void WindowedSetting::Awake() {
  m_toggle = GetComponent<Platform::Toggle>();
  if (Platform::Toggle* toggle = m_toggle.Get()) {
    // Toggle on means windowed, hence the negation. Setting it without notifying keeps this from
    // resizing the screen or writing the file.
    toggle->SetIsOnWithoutNotify(!IsAppFullScreen());
    m_listener = toggle->onValueChanged.Add([this](bool windowed) {
      if (windowed)
        SetWindowedMode();
      else
        SetFullScreenMode();
    });
  }
}

void WindowedSetting::OnEnable() {
  // The mode may have changed while the toggle was disabled, so it is read again.
  if (Platform::Toggle* toggle = m_toggle.Get()) toggle->SetIsOnWithoutNotify(!IsAppFullScreen());
}

void WindowedSetting::OnDestroy() {
  if (Platform::Toggle* toggle = m_toggle.Get()) toggle->onValueChanged.Remove(m_listener);
}

void WindowedSetting::SetWindowedMode() {
  const Platform::Resolution display = Platform::Screen::currentResolution();
  // Both sizes are cut to whole pixels: a display 1080 high gives 864, and 864 * 0.75 gives a
  // width of 648.
  const int height = static_cast<int>(display.height * 0.8f);
  const int width = static_cast<int>(height * 0.75f);
  Platform::Screen::SetResolution(width, height, Platform::FullScreenMode::Windowed);
  KeepWindowMode(false);
  if (!initSceneName.empty()) ResetGame();
}

void WindowedSetting::SetFullScreenMode() {
  const Platform::Resolution display = Platform::Screen::currentResolution();
  Platform::Screen::SetResolution(display.width, display.height, Platform::FullScreenMode::FullScreenWindow);
  KeepWindowMode(true);
  if (!initSceneName.empty()) ResetGame();
}

void WindowedSetting::ResetGame() {
  try {
    Platform::SceneManager::LoadScene(initSceneName);
  } catch (const std::exception& e) {
    Platform::Log::Error("The scene \"" + initSceneName + "\" cannot be loaded: " + e.what(), gameObject().name);
  }
}

}  // namespace Quillmark
