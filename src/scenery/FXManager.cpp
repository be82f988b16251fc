/*
 * Resolves a clip name to a resource path through SceneryFolders, loads it on the spot and
 * forwards the clip to the pointer overload, which hands it to the AudioSource found in Awake.
 */
#include "scenery/FXManager.h"

#include <exception>

#include "platform/Log.h"
#include "platform/audio/AudioSource.h"
#include "platform/resources/Resources.h"
#include "scenery/SceneryFolders.h"

namespace Quillmark {

void FXManager::Awake() {
  m_source = GetComponent<Platform::AudioSource>();
  if (!m_source) Platform::Log::Error("The sound manager needs an AudioSource on its object", gameObject().name);
}

void FXManager::Play(const std::string& clipName) {
  const std::string path = SceneryFolders::Prefixed("Sounds Folder", clipName);
  // Loading may throw for an unreadable clip; catching here means a bad sound costs a log line and
  // the caller, such as a running cutscene, carries on.
  try {
    std::shared_ptr<const Platform::AudioClip> clip = Platform::Resources::Load<Platform::AudioClip>(path);
    if (!clip) {
      Platform::Log::Warning("No sound at " + path, gameObject().name);
      return;
    }
    Play(clip);
  } catch (const std::exception& e) {
    Platform::Log::Error(std::string("The sound cannot be read: ") + e.what(), gameObject().name);
  }
}

void FXManager::Play(const std::shared_ptr<const Platform::AudioClip>& clip) {
  if (clip && m_source) m_source->PlayOneShot(clip);
}

}  // namespace Quillmark
