/*
 * Changes the music by loading a clip in a coroutine, giving it to the idle player and
 * cross-fading to that player. Change starts LoadMusic, which calls ApplyChange to swap the roles
 * of the two players; for an interlude, WatchInterlude calls ApplyChange again when the clip has
 * ended. m_current tells which player is heard, and m_currentClip is the looping path that is
 * saved.
 */
#include "scenery/MusicManager.h"

#include <memory>
#include <stdexcept>

#include "formats/nrbf/Collections.h"
#include "formats/nrbf/Value.h"
#include "platform/Log.h"
#include "platform/animation/AnimationSettings.h"
#include "platform/animation/VolumeFade.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/AsyncOperation.h"
#include "platform/resources/Fields.h"
#include "platform/resources/Resources.h"
#include "scenery/MusicManagerData.h"

namespace Quillmark {

namespace {

constexpr std::string_view kSavedKey = "AudioClip";

// A player without a clip counts as playing another music.
bool Holds(const Platform::AudioSource* source, const Platform::AudioClip& clip) {
  // Clips are compared by name, not by pointer, so another load of the same clip still matches.
  return source && source->clip && source->clip->name == clip.name;
}

}  // namespace

void MusicManager::Fields(Platform::FieldList<MusicManager>& fields) {
  fields.Add("source1", &MusicManager::m_source1);
  fields.Add("source2", &MusicManager::m_source2);
}

void MusicManager::Awake() {
  if (!m_source1 || !m_source2) {
    Platform::Log::Error("The music manager needs its two players, source1 and source2", gameObject().name);
    return;
  }
  m_fade1 = m_source1->GetComponent<Platform::VolumeFade>();
  m_fade2 = m_source2->GetComponent<Platform::VolumeFade>();
  if (!m_fade1 || !m_fade2)
    Platform::Log::Error("Each music player needs a VolumeFade on its object", gameObject().name);
  // The first change therefore goes from player 1 to player 2, the direction in which the fades
  // play forwards.
  m_current = m_source1;
}

void MusicManager::Initialize(const AdjustableObjectData& data) {
  const auto* settings = dynamic_cast<const MusicManagerData*>(&data);
  if (!settings) throw std::invalid_argument("The music manager takes a MusicManagerData record");
  Platform::AnimationSettings fade;
  // Both fades get the same duration so that one player is fully in when the other is out.
  fade.Set("Duration", settings->crossFadeDuration);
  if (m_fade1) m_fade1->Initialize(fade);
  if (m_fade2) m_fade2->Initialize(fade);
}

void MusicManager::Change(const std::string& path, int32_t mode) {
  Change(path, mode == static_cast<int32_t>(Mode::Interlude) ? Mode::Interlude : Mode::Loop);
}

void MusicManager::Change(const std::string& path, Mode mode) {
  // Stopped before the load starts, so that an interlude ending meanwhile does not bring the old
  // loop back.
  m_interludeWatch.Stop();
  StartTask(LoadMusic(path, mode));
}

// The path is taken by value because the coroutine outlives the call that started it.
Platform::Task MusicManager::LoadMusic(std::string path, Mode mode) {
  const auto request = Platform::Resources::LoadAsync<Platform::AudioClip>(path);
  co_await *request;
  const std::shared_ptr<const Platform::AudioClip> clip = request->asset();
  if (!clip) {
    if (request->error().empty()) Platform::Log::Warning("No music at " + path, gameObject().name);
    co_return;
  }
  Platform::AudioSource* next = Other();
  if (!next || Holds(m_current.Get(), *clip)) co_return;
  // A load that lands after another change took over cancels that change's interlude too.
  m_interludeWatch.Stop();
  // Clip and loop flag must be set before ApplyChange, which starts this player.
  next->clip = clip;
  next->loop = mode == Mode::Loop;
  ApplyChange();
  if (mode == Mode::Loop) {
    m_currentClip = path;
  } else {
    // Started after ApplyChange, since the watch takes the current player as the interlude's. The
    // saved path stays that of the loop, so a save made during an interlude records the loop.
    m_interludeWatch = StartTask(WatchInterlude());
  }
}

Platform::Task MusicManager::WatchInterlude() {
  const Platform::Ref<Platform::AudioSource> interlude = m_current;
  Platform::WaitUntil ended([interlude] { return !interlude || !interlude->isPlaying(); });
  co_await ended;
  // The other player still holds the loop's clip, so swapping back is enough and nothing is
  // loaded.
  ApplyChange();
}

Platform::AudioSource* MusicManager::Other() const {
  return m_current == m_source1 ? m_source2.Get() : m_source1.Get();
}

void MusicManager::ApplyChange() {
  if (!m_fade1 || !m_fade2 || !m_source1 || !m_source2) return;
  // From player 1 both fades play, and from player 2 both rewind. The incoming player starts
  // before the fades do, and the outgoing one is stopped by the callback on its own fade; the
  // callback checks its reference because the player may be gone by then.
  if (m_current == m_source1) {
    m_source2->Play();
    m_fade1->Play([source = m_source1] {
      if (source) source->Stop();
    });
    m_fade2->Play();
    m_current = m_source2;
  } else {
    m_source1->Play();
    m_fade1->Rewind();
    m_fade2->Rewind([source = m_source2] {
      if (source) source->Stop();
    });
    m_current = m_source1;
  }
}

void MusicManager::LoadData(const Nrbf::Hashtable& data) {
  const Nrbf::Value* saved = data.Find(kSavedKey);
  if (!saved || !saved->IsString()) return;
  // Kept before the clip is loaded, so a missing or unreadable clip does not lose the path at the
  // next save.
  m_currentClip = saved->AsString();
  std::shared_ptr<const Platform::AudioClip> clip;
  try {
    clip = Platform::Resources::Load<Platform::AudioClip>(*m_currentClip);
  } catch (const std::exception& e) {
    Platform::Log::Error(std::string("The saved music cannot be read: ") + e.what(), gameObject().name);
    return;
  }
  if (!clip) {
    Platform::Log::Warning("The saved music is missing: " + *m_currentClip, gameObject().name);
    return;
  }
  if (Holds(m_current.Get(), *clip) || !m_source1) return;
  m_source1->clip = clip;
  m_source1->loop = true;
  m_source1->Play();
}

void MusicManager::SaveData(Nrbf::Hashtable& data) {
  data.Set(kSavedKey, m_currentClip ? Nrbf::Value::String(*m_currentClip) : Nrbf::Value());
}

}  // namespace Quillmark
