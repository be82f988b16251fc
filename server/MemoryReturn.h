#pragma once
// Gives memory back to the system after a storm of connections. The allocator keeps what a storm
// freed for reuse, so a process that held many polls keeps its peak size long after they ended;
// once at least `storm` connections have closed since the peak and at most half of the peak is
// left, the free memory is returned. Thread-safe.
#include <atomic>

namespace Quillmark::Server {

class MemoryReturn {
 public:
  explicit MemoryReturn(int storm) : m_storm(storm) {}
  // A connection opened; `open` connections are open now.
  void Opened(int open);
  // Called now and then with the connections open now; returns whether memory was given back.
  bool Check(int open);

 private:
  const int m_storm;
  std::atomic<int> m_peak{0};
};

}  // namespace Quillmark::Server
