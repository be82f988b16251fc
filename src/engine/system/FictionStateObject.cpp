/*
 * Gives participants their default behaviour: stored game data, a pending operation created on
 * first use, and instant consent.
 */
#include "engine/system/FictionStateObject.h"

namespace Quillmark {

Platform::AsyncOperation& FictionStateObject::async() {
  if (!m_async) m_async = std::make_unique<Platform::AsyncOperation>();
  return *m_async;
}

void FictionStateObject::SetGameData(int32_t player, bool online, Story* story) {
  m_player = player;
  m_online = online;
  m_story = story;
}

void FictionStateObject::OnSelect(IFictionObject* /*obj*/) {
  // Cleared before completion, because the selection reads the veto once its wait ends.
  m_cancel = false;
  m_error.clear();
  async().MarkAsCompleted();
}

}  // namespace Quillmark
