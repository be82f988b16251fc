/*
 * Runs a scene change as a chain: fade to black, load, fade back. LoadScene takes a new number
 * from m_change and the later steps compare theirs with it, so that a superseded change does not
 * reveal the screen or disable the service under the newer one. With a loading scene the load
 * continues in a task over several frames; otherwise it happens within Change. The service stays
 * enabled while a change runs, which lets Update tie the volume to the plane.
 */
#include "flow/scenes/ApplicationManager.h"

#include <exception>

#include "flow/popup/Popup.h"
#include "flow/scenes/PlaneFader.h"
#include "flow/texts/HardCodedMessages.h"
#include "platform/Log.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/Awaitables.h"
#include "platform/core/SceneManager.h"

namespace Quillmark {

void ApplicationManager::OnServiceAwake() {
  m_audioMixer = &Platform::AudioMixer::Default();
  SetEnabled(false);
}

void ApplicationManager::LoadScene(const std::string& name, bool async) {
  SetEnabled(true);
  const uint64_t change = ++m_change;
  PlaneFader::instance().FadeIn(s_fadeIn, [this, name, async, change] { Change(name, async, change); });
}

void ApplicationManager::Change(const std::string& name, bool async, uint64_t change) {
  if (change != m_change) return;
  // Taken before any load, since afterwards the active scene may be the loading scene.
  const std::string shown = Platform::SceneManager::GetActiveScene().name();
  try {
    if (async && Platform::SceneManager::CanLoad(s_loadingScene)) {
      Platform::SceneManager::LoadScene(s_loadingScene);
      StartTask(LoadThroughLoadingScene(name, shown, change));
      return;
    }
    Platform::SceneManager::LoadScene(name);
  } catch (const std::exception& e) {
    Failed(name, e.what(), {});
  }
  Reveal(s_fadeOut, change);
}

Platform::Task ApplicationManager::LoadThroughLoadingScene(std::string name, std::string shown, uint64_t change) {
  // The loading scene gets a frame before the real load starts; a newer change may begin
  // meanwhile, hence the check that follows.
  co_await Platform::NextFrame{};
  if (change != m_change) co_return;
  try {
    m_async = Platform::SceneManager::LoadSceneAsync(name);
  } catch (const std::exception& e) {
    Failed(name, e.what(), shown);
    Reveal(s_fadeOutAfterLoading, change);
    co_return;
  }
  const auto operation = m_async;
  co_await *operation;
  if (!operation->error().empty()) Failed(name, operation->error(), shown);
  // A newer change may have put its own operation in m_async during the wait; clearing that one
  // would make progress() report 0.
  if (m_async == operation) m_async.reset();
  Reveal(s_fadeOutAfterLoading, change);
}

void ApplicationManager::Failed(const std::string& name, const std::string& error, const std::string& shown) {
  Platform::Log::Error("The scene \"" + name + "\" cannot be loaded: " + error, std::string(s_objectName));
  try {
    // Goes back neither to the loading scene nor to the scene that has just failed.
    if (!shown.empty() && shown != s_loadingScene && shown != name && Platform::SceneManager::CanLoad(shown))
      Platform::SceneManager::LoadScene(shown);
    Popup::instance().Activate(HardCodedMessages::GetMessage("Scene not loaded"));
  } catch (const std::exception& e) {
    Platform::Log::Error("After a scene that could not be loaded: " + std::string(e.what()), std::string(s_objectName));
  }
}

void ApplicationManager::Reveal(float duration, uint64_t change) {
  if (change != m_change) return;
  PlaneFader::instance().FadeOut(duration, [this, change] {
    if (change == m_change) SetEnabled(false);
  });
}

float ApplicationManager::progress() const { return m_async ? m_async->progress() : 0.0f; }

void ApplicationManager::Update() {
  const float black = PlaneFader::TryInstance() ? PlaneFader::TryInstance()->progress() : 0;
  // Linear in decibels: plane progress 0 gives 0 dB, 0.5 gives -40 and 1 gives -80.
  SetMasterVolume(s_silence + (0 - s_silence) * (1 - black));
}

// Puts the volume back to 0 dB, because Update no longer adjusts it once the service is disabled.
void ApplicationManager::OnDisable() { SetMasterVolume(0); }

void ApplicationManager::SetMasterVolume(float decibels) {
  if (m_audioMixer) m_audioMixer->SetFloat("MasterVolume", decibels);
}

}  // namespace Quillmark
