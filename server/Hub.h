#pragma once
// Wake-ups for held long-polls. A held request registers a waiter on the topics it depends on
// ("room:ID", "user:ID", "invitation:ID", "lobby:ID"); a commit that changes one publishes the topic
// and every waiter on it is woken to read the database again. Thread-safe.
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace Quillmark::Server {

class Hub {
 public:
  using Wake = std::function<void()>;
  using Id = unsigned long long;

  // `wake` runs on the publishing thread and must only schedule work (it may not block).
  // `topics` are kept until the waiter unsubscribes: a held poll passes its own, not a copy.
  Id Subscribe(std::vector<std::string> topics, Wake wake);
  void Unsubscribe(Id id);
  void Publish(const std::string& topic);
  // Wakes every waiter: after a lost notification channel (they re-read) or at shutdown.
  void PublishAll();
  size_t Waiters() const;

 private:
  struct Entry {
    std::vector<std::string> topics;
    Wake wake;
  };
  mutable std::mutex m_mutex;
  Id m_next = 1;
  std::map<Id, Entry> m_entries;
  std::map<std::string, std::set<Id>> m_byTopic;
};

// Where the request handlers announce their commits. The local form wakes this process's waiters;
// the PostgreSQL form also tells every other server instance.
class Publisher {
 public:
  virtual ~Publisher() = default;
  virtual void Publish(const std::vector<std::string>& topics) = 0;
};

class LocalPublisher final : public Publisher {
 public:
  explicit LocalPublisher(Hub& hub) : m_hub(hub) {}
  void Publish(const std::vector<std::string>& topics) override {
    for (const auto& t : topics) m_hub.Publish(t);
  }

 private:
  Hub& m_hub;
};

}  // namespace Quillmark::Server
