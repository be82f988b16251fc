#pragma once
// The threads that hash passwords (Argon2id: about half a second and 64 MiB each), shared fairly
// between client addresses. Each address's requests wait in a line of their own and the threads
// serve the lines in turn, so that an address sending many requests delays its own and takes one
// turn in each round from the others. At most `capacity` requests wait in all. When that many
// wait, a request from an address whose line is shorter takes the place of the newest request of
// the longest line (which is refused); otherwise the newcomer is refused. Thread-safe.
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Quillmark::Server {

class PasswordQueue {
 public:
  // Exactly one of the two is called for every submitted job, on any thread.
  struct Job {
    std::function<void()> run;
    std::function<void()> refuse;
  };

  PasswordQueue(int threads, int capacity);
  // Refuses the jobs still waiting and waits for the running ones.
  ~PasswordQueue();
  PasswordQueue(const PasswordQueue&) = delete;
  PasswordQueue& operator=(const PasswordQueue&) = delete;

  // Queues `job` in the line of `address`. True when a job (this one or another address's) was
  // refused to make room.
  bool Submit(const std::string& address, Job job);

 private:
  void Work();

  const int m_capacity;
  std::mutex m_mutex;
  std::condition_variable m_ready;
  std::map<std::string, std::deque<Job>> m_lines;
  std::deque<std::string> m_turns;  // addresses with waiting jobs, in the order they are served
  size_t m_waiting = 0;
  int m_idle;  // threads not running a job
  bool m_stopping = false;
  std::vector<std::thread> m_threads;
};

}  // namespace Quillmark::Server
