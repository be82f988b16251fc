/*
 * Keeps one process-wide index and calls the listeners when it changes, in order of subscription
 * because handles only grow.
 */
#include "engine/settings/FictionLanguage.h"

#include <vector>

namespace Quillmark {

int32_t FictionLanguage::s_index = 0;
std::map<int, FictionLanguage::Listener> FictionLanguage::s_onChangeLang;
int FictionLanguage::s_nextHandle = 0;

void FictionLanguage::SetIndex(int32_t value) {
  if (value == s_index) return;
  // Stored before the calls, so a listener that reads index() sees the new value.
  s_index = value;
  // A listener may unsubscribe while being told: call a snapshot.
  std::vector<Listener> listeners;
  // A listener removed during the round is still called in it.
  for (const auto& [handle, listener] : s_onChangeLang) listeners.push_back(listener);
  for (const auto& listener : listeners) listener(value);
}

int FictionLanguage::AddOnChangeLang(Listener listener) {
  const int handle = s_nextHandle++;
  s_onChangeLang.emplace(handle, std::move(listener));
  return handle;
}

void FictionLanguage::RemoveOnChangeLang(int handle) { s_onChangeLang.erase(handle); }

}  // namespace Quillmark
