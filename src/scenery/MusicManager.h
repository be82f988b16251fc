#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/settings/IAdjustableObject.h"
#include "engine/system/IGameDataHolder.h"
#include "flow/queue/PresentationTargets.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/TaskHandle.h"

namespace Platform {
template <class T>
class FieldList;
class AudioSource;
class VolumeFade;
}  // namespace Platform

namespace Quillmark {

// The story's music: two players that alternate, each with a volume fade, so that every change
// cross-fades from the player that holds the current music to the other one. A looping change
// replaces the music that is saved; an interlude plays once, then the previous loop comes back from
// its beginning. The scene sets the players up so that playing both fades moves the sound from
// player 1 to player 2 and rewinding them moves it back.
class MusicManager : public Platform::Component,
                     public IMusicManager,
                     public IGameDataHolder,
                     public IAdjustableObject {
 public:
  enum class Mode : int32_t { Loop = 0, Interlude = 1 };

  static void Fields(Platform::FieldList<MusicManager>& fields);  // authored fields of templates

  // Takes a MusicManagerData: both fades last its crossFadeDuration.
  void Initialize(const AdjustableObjectData& data) override;

  // Loads the clip at path over the next frames and cross-fades to it, unless it is already the
  // current music. mode 0 loops, 1 plays once as an interlude; other values count as a loop.
  void Change(const std::string& path, int32_t mode) override;
  void Change(const std::string& path, Mode mode);

  // "AudioClip": the path of the looping music.
  void LoadData(const Nrbf::Hashtable& data) override;
  void SaveData(Nrbf::Hashtable& data) override;

  // The player holding the current music; the path of the looping music, none until one is set.
  Platform::AudioSource* current() const { return m_current.Get(); }
  const std::optional<std::string>& currentClip() const { return m_currentClip; }

 protected:
  void Awake() override;

 private:
  Platform::Task LoadMusic(std::string path, Mode mode);
  Platform::Task WatchInterlude();
  // Cross-fades from the current player to the other one, which becomes current.
  void ApplyChange();
  Platform::AudioSource* Other() const;

  Platform::Ref<Platform::AudioSource> m_source1;
  Platform::Ref<Platform::AudioSource> m_source2;
  Platform::Ref<Platform::VolumeFade> m_fade1;
  Platform::Ref<Platform::VolumeFade> m_fade2;
  Platform::Ref<Platform::AudioSource> m_current;
  std::optional<std::string> m_currentClip;
  Platform::TaskHandle m_interludeWatch;
};

}  // namespace Quillmark
