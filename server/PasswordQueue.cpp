#include "PasswordQueue.h"

#include <algorithm>
#include <optional>

namespace Quillmark::Server {

// The threads count as idle from the start, so that a job submitted before they first wait is taken.
PasswordQueue::PasswordQueue(int threads, int capacity) : m_capacity(capacity), m_idle(threads) {
  for (int i = 0; i < threads; ++i) m_threads.emplace_back([this] { Work(); });
}

PasswordQueue::~PasswordQueue() {
  std::vector<Job> left;
  {
    std::lock_guard lock(m_mutex);
    m_stopping = true;
    for (auto& [_, line] : m_lines)
      for (Job& job : line) left.push_back(std::move(job));
    m_lines.clear();
    m_turns.clear();
    m_waiting = 0;
  }
  m_ready.notify_all();
  for (Job& job : left) job.refuse();
  for (std::thread& t : m_threads) t.join();
}

bool PasswordQueue::Submit(const std::string& address, Job job) {
  std::optional<Job> refused;
  bool queued = false;
  {
    std::lock_guard lock(m_mutex);
    queued = !m_stopping;
    // An idle thread takes a job at once: only beyond those does a job wait.
    if (queued && m_waiting >= static_cast<size_t>(m_capacity + m_idle)) {
      auto mine = m_lines.find(address);
      const size_t myLength = mine == m_lines.end() ? 0 : mine->second.size();
      auto longest = std::max_element(m_lines.begin(), m_lines.end(),
                                      [](const auto& a, const auto& b) { return a.second.size() < b.second.size(); });
      // Only when the lines end up fairer, not merely swapped; the longest line keeps one at least.
      if (longest != m_lines.end() && longest->second.size() > myLength + 1) {
        refused = std::move(longest->second.back());
        longest->second.pop_back();
        --m_waiting;
      } else {
        queued = false;
      }
    }
    if (queued) {
      auto& line = m_lines[address];
      if (line.empty()) m_turns.push_back(address);
      line.push_back(std::move(job));
      ++m_waiting;
    }
  }
  if (queued)
    m_ready.notify_one();
  else
    refused = std::move(job);
  if (refused) refused->refuse();
  return refused.has_value();
}

void PasswordQueue::Work() {
  std::unique_lock lock(m_mutex);
  for (;;) {
    m_ready.wait(lock, [this] { return m_stopping || !m_turns.empty(); });
    if (m_stopping) return;
    --m_idle;
    std::string address = std::move(m_turns.front());
    m_turns.pop_front();
    auto line = m_lines.find(address);
    Job job = std::move(line->second.front());
    line->second.pop_front();
    --m_waiting;
    if (line->second.empty())
      m_lines.erase(line);
    else
      m_turns.push_back(std::move(address));  // its next job waits for the other lines' turns
    lock.unlock();
    job.run();
    lock.lock();
    ++m_idle;
  }
}

}  // namespace Quillmark::Server
