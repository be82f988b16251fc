#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace Platform {

// Identifies one listener of an EventList so it can be removed again; 0 is never handed out.
using ListenerId = uint64_t;

// A list of callbacks raised together (the interface elements' events, the toolkit's listener lists).
// Listeners run in the order they were added. A listener added while the list is being raised waits
// for the next raise; one removed meanwhile is not called any more. Main thread only.
template <class... Args>
class EventList {
 public:
  using Listener = std::function<void(Args...)>;

  ListenerId Add(Listener listener) {
    const ListenerId id = ++m_lastId;
    m_entries.push_back({id, std::move(listener)});
    return id;
  }

  // False when no listener has that id (already removed, or never added here).
  bool Remove(ListenerId id) {
    for (auto& entry : m_entries) {
      if (entry.id == id && entry.listener) {
        entry.listener = nullptr;
        m_dirty = true;
        if (m_depth == 0) Compact();
        return true;
      }
    }
    return false;
  }

  void Clear() {
    for (auto& entry : m_entries) entry.listener = nullptr;
    m_dirty = true;
    if (m_depth == 0) Compact();
  }

  void Invoke(Args... args) {
    const size_t count = m_entries.size();
    ++m_depth;
    try {
      for (size_t i = 0; i < count; ++i) {
        // Copied: the listener may remove itself (and so free its own function) while it runs.
        if (Listener listener = m_entries[i].listener) listener(args...);
      }
    } catch (...) {
      Leave();
      throw;
    }
    Leave();
  }

  size_t Count() const {
    size_t n = 0;
    for (const auto& entry : m_entries) n += entry.listener ? 1 : 0;
    return n;
  }
  bool Empty() const { return Count() == 0; }

 private:
  struct Entry {
    ListenerId id;
    Listener listener;
  };

  void Leave() {
    if (--m_depth == 0 && m_dirty) Compact();
  }

  void Compact() {
    std::erase_if(m_entries, [](const Entry& e) { return !e.listener; });
    m_dirty = false;
  }

  std::vector<Entry> m_entries;
  ListenerId m_lastId = 0;
  int m_depth = 0;
  bool m_dirty = false;
};

}  // namespace Platform
