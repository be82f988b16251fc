#include "engine/story/StoryFileSource.h"

#include <atomic>
#include <exception>
#include <memory>
#include <stdexcept>
#include <thread>

#include "platform/core/Awaitables.h"

namespace Quillmark {

namespace {

class MissingLoader final : public StoryFileSource {
 public:
  int16_t LoadPlayers(const std::string& file) override { Fail(file); }
  IStory::ObjectList LoadObjects(const std::string& file, int32_t) override { Fail(file); }

 private:
  [[noreturn]] static void Fail(const std::string& file) {
    throw std::runtime_error("Cannot load story file " + file + ": no story file loader is available");
  }
};

}  // namespace

Platform::Task StoryFileSource::LoadObjectsAsync(std::string file, int32_t lang, std::function<void()> before,
                                                 std::function<void(IStory::ObjectList)> after) {
  struct Shared {
    std::atomic<bool> busy = true;
    std::exception_ptr failure;
  };
  auto shared = std::make_shared<Shared>();
  {
    // Joined when the task's frame goes, so a stopped task never leaves the worker writing to a
    // story that is being destroyed.
    std::jthread worker([this, shared, file = std::move(file), lang, before = std::move(before),
                         after = std::move(after)] {
      try {
        if (before) before();
        auto objects = LoadObjects(file, lang);
        if (after) after(std::move(objects));
      } catch (...) {
        shared->failure = std::current_exception();
      }
      shared->busy.store(false, std::memory_order_release);
    });
    co_await Platform::WaitUntil([shared] { return !shared->busy.load(std::memory_order_acquire); });
  }
  if (shared->failure) std::rethrow_exception(shared->failure);
}

StoryFileSource& StoryFileSource::Default() {
  static MissingLoader s_loader;
  return s_loader;
}

}  // namespace Quillmark
