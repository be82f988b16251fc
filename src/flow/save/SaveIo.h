#pragma once

#include <functional>

namespace Quillmark::SaveIo {

/// Runs `job` on the one thread that does the file work of saves, after every job queued before it:
/// saves reach the disk in the order they were made, so an older one never lands over a newer one.
/// The job must not touch game state; it hands results back with Platform::MainThread::Post.
void Run(std::function<void()> job);

/// Blocks until every queued job has finished (before a synchronous file operation, and in tests).
void WaitIdle();

}  // namespace Quillmark::SaveIo
