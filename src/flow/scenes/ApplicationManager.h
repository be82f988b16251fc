#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/ProcessService.h"

namespace Platform {
class AudioMixer;
class SceneLoadOperation;
}  // namespace Platform

namespace Quillmark {

// Changes scenes behind the black plane, with the master volume faded along with it, through the
// scene "Loading" when there is one. Made on first use as the kept object "Application"; it does
// per-frame work only while a change runs. One change at a time: a change asked for during another
// starts a new fade on the same plane and the earlier change is dropped.
class ApplicationManager : public Platform::ProcessService<ApplicationManager> {
 public:
  static constexpr std::string_view s_objectName = "Application";
  static constexpr std::string_view s_loadingScene = "Loading";
  static constexpr float s_silence = -80;
  static constexpr float s_fadeIn = 0.5f;
  static constexpr float s_fadeOut = 0.5f;
  static constexpr float s_fadeOutAfterLoading = 1.0f;

  void LoadScene(const std::string& name) { LoadScene(name, true); }
  // A scene that cannot be loaded is logged as an error, the player is told in the popup, and the
  // screen fades back to what it showed (the scene shown before, when the loading scene stood in).
  void LoadScene(const std::string& name, bool async);
  // The running asynchronous load's progress; 0 when none runs.
  float progress() const;
  // A change is running (from the start of its fade to the end of the fade back).
  bool isChanging() const { return enabled(); }

 protected:
  void OnServiceAwake() override;
  void Update() override;
  void OnDisable() override;

 private:
  void Change(const std::string& name, bool async, uint64_t change);
  Platform::Task LoadThroughLoadingScene(std::string name, std::string shown, uint64_t change);
  // Logs the failure, puts back the scene shown before the change (when there is one to go back to)
  // and tells the player.
  void Failed(const std::string& name, const std::string& error, const std::string& shown);
  void Reveal(float duration, uint64_t change);
  void SetMasterVolume(float decibels);

  std::shared_ptr<Platform::SceneLoadOperation> m_async;
  Platform::AudioMixer* m_audioMixer = nullptr;
  uint64_t m_change = 0;
};

}  // namespace Quillmark
