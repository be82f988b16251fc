/*
 * Offers two ways to wait: After leaves the caller free, while Sleep holds up its thread.
 */
#include "online/room/Delay.h"

#include <chrono>
#include <thread>

#include "platform/core/Application.h"
#include "platform/core/Awaitables.h"

namespace Quillmark::Delay {

namespace {

// Both parameters are taken by value, so the coroutine keeps its own copy of `then`.
Platform::Task Later(double seconds, std::function<void()> then) {
  co_await Platform::WaitSeconds(seconds);
  then();
}

}  // namespace

void After(double seconds, std::function<void()> then) {
  Platform::Application::Current().StartTask(Later(seconds, std::move(then)));
}

void Sleep(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

}  // namespace Quillmark::Delay
