#include "toolkit/settings/SettingActions.h"

#include <exception>

#include "engine/settings/Language.h"
#include "flow/scenes/Presentation.h"
#include "platform/Log.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/layout/Screen.h"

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

void WindowedSetting::Awake() {
  m_toggle = GetComponent<Platform::Toggle>();
  if (Platform::Toggle* toggle = m_toggle.Get()) {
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
  if (Platform::Toggle* toggle = m_toggle.Get()) toggle->SetIsOnWithoutNotify(!IsAppFullScreen());
}

void WindowedSetting::OnDestroy() {
  if (Platform::Toggle* toggle = m_toggle.Get()) toggle->onValueChanged.Remove(m_listener);
}

void WindowedSetting::SetWindowedMode() {
  const Platform::Resolution display = Platform::Screen::currentResolution();
  const int height = static_cast<int>(display.height * 0.8f);
  const int width = static_cast<int>(height * 0.75f);
  Platform::Screen::SetResolution(width, height, Platform::FullScreenMode::Windowed);
  ResetGame();
}

void WindowedSetting::SetFullScreenMode() {
  const Platform::Resolution display = Platform::Screen::currentResolution();
  Platform::Screen::SetResolution(display.width, display.height, Platform::FullScreenMode::FullScreenWindow);
  ResetGame();
}

void WindowedSetting::ResetGame() {
  try {
    Platform::SceneManager::LoadScene(initSceneName);
  } catch (const std::exception& e) {
    Platform::Log::Error("The scene \"" + initSceneName + "\" cannot be loaded: " + e.what(), gameObject().name);
  }
}

}  // namespace Quillmark
