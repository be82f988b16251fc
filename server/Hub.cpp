/*
 * Keeps two maps in step under one mutex, waiters by id and ids by topic, so that publishing a
 * topic finds its waiters without scanning the rest.
 */
#include "Hub.h"

namespace Quillmark::Server {

Hub::Id Hub::Subscribe(std::vector<std::string> topics, Wake wake) {
  std::lock_guard lock(m_mutex);
  Id id = m_next++;
  for (const auto& t : topics) m_byTopic[t].insert(id);
  m_entries.emplace(id, Entry{std::move(topics), std::move(wake)});
  return id;
}

void Hub::Unsubscribe(Id id) {
  std::lock_guard lock(m_mutex);
  auto it = m_entries.find(id);
  if (it == m_entries.end()) return;
  for (const auto& t : it->second.topics) {
    auto topic = m_byTopic.find(t);
    // A topic listed twice may already be gone on its second pass.
    if (topic == m_byTopic.end()) continue;
    topic->second.erase(id);
    // Otherwise each topic once waited on would leave an empty set behind.
    if (topic->second.empty()) m_byTopic.erase(topic);
  }
  m_entries.erase(it);
}

void Hub::Publish(const std::string& topic) {
  std::vector<Wake> wakes;
  {
    std::lock_guard lock(m_mutex);
    auto it = m_byTopic.find(topic);
    if (it == m_byTopic.end()) return;
    for (Id id : it->second) wakes.push_back(m_entries.at(id).wake);
  }
  // Runs unlocked, so a callback may call the hub without deadlock; one copied above can still run
  // after its Unsubscribe has returned.
  for (auto& w : wakes) w();
}

void Hub::PublishAll() {
  std::vector<Wake> wakes;
  {
    std::lock_guard lock(m_mutex);
    for (auto& [_, e] : m_entries) wakes.push_back(e.wake);
  }
  for (auto& w : wakes) w();
}

size_t Hub::Waiters() const {
  std::lock_guard lock(m_mutex);
  return m_entries.size();
}

}  // namespace Quillmark::Server
