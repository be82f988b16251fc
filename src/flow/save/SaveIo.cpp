#include "flow/save/SaveIo.h"

#include "platform/system/WorkerPool.h"

namespace Quillmark::SaveIo {

namespace {

Platform::WorkerPool& Worker() {
  // One thread: the order of the queue is the order on disk. Destroyed at exit after its queue drains,
  // so a save made just before quitting is still written.
  static Platform::WorkerPool s_worker(1);
  return s_worker;
}

}  // namespace

void Run(std::function<void()> job) { Worker().Run(std::move(job)); }

void WaitIdle() { Worker().WaitIdle(); }

}  // namespace Quillmark::SaveIo
