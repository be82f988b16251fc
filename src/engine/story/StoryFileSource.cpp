#include "engine/story/StoryFileSource.h"

#include <atomic>
#include <exception>
#include <memory>
#include <thread>

#include "engine/files/FileLoaderSource.h"
#include "platform/core/Awaitables.h"

namespace Quillmark {

namespace {

// One asynchronous load. Its owner frees it in the task's frame, joining the worker first, so a
// stopped task never leaves the worker writing to a story that is being destroyed.
// (Kept on the heap: locals of nested scopes across a suspension are unreliable in g++ 12.)
struct WorkerLoad {
  std::atomic<bool> busy = true;
  std::exception_ptr failure;
  std::thread worker;
  ~WorkerLoad() {
    if (worker.joinable()) worker.join();
  }
};

}  // namespace

Platform::Task StoryFileSource::LoadObjectsAsync(std::string file, int32_t lang, std::function<void()> before,
                                                 std::function<void(IStory::ObjectList)> after) {
  auto load = std::make_unique<WorkerLoad>();
  WorkerLoad* state = load.get();
  state->worker =
      std::thread([this, state, file = std::move(file), lang, before = std::move(before), after = std::move(after)] {
        try {
          if (before) before();
          auto objects = LoadObjects(file, lang);
          if (after) after(std::move(objects));
        } catch (...) {
          state->failure = std::current_exception();
        }
        state->busy.store(false, std::memory_order_release);
      });
  // Named, not a temporary inside co_await: g++ 12 destroys such temporaries twice.
  Platform::WaitUntil loaded([state] { return !state->busy.load(std::memory_order_acquire); });
  co_await loaded;
  state->worker.join();
  if (state->failure) std::rethrow_exception(state->failure);
}

StoryFileSource& StoryFileSource::Default() { return FileLoaderSource::Instance(); }

}  // namespace Quillmark
