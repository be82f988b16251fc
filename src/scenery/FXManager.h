#pragma once

#include <memory>
#include <string>

#include "flow/queue/PresentationTargets.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Platform {
struct AudioClip;
class AudioSource;
}  // namespace Platform

namespace Quillmark {

// The scene's sound-effect player: plays sounds once over whatever plays, through the AudioSource
// on its object, so overlapping sounds mix.
class FXManager : public Platform::Component, public ISoundManager {
 public:
  // Plays the clip at the engine setting "Sounds Folder" followed by clipName, loaded now; a name
  // that names no clip plays nothing (a warning names the path).
  void Play(const std::string& clipName) override;
  // Nothing for no clip.
  void Play(const std::shared_ptr<const Platform::AudioClip>& clip);

 protected:
  void Awake() override;

 private:
  Platform::Ref<Platform::AudioSource> m_source;
};

}  // namespace Quillmark
