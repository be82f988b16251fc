/*
 * Turns a story file path into resource paths, loads the bytes and hands them to the decoder that
 * the current serialization mode selects. The synchronous loads go path, bytes, mode, decode, with
 * the decoding wrapped in Named so that its errors carry the resource name. The asynchronous load
 * awaits the resource in a frame task, then decodes and runs both callbacks on a worker thread,
 * and ends once the worker has reported back. The mode source is the one piece of state shared
 * between calls, and a mutex guards it.
 */
#include "engine/files/FileLoader.h"

#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/files/NrbfStoryCodec.h"
#include "engine/files/ProtobufManager.h"
#include "engine/files/ProtobufStoryCodec.h"
#include "engine/files/StoryFileError.h"
#include "platform/core/Awaitables.h"
#include "platform/resources/Resources.h"

namespace Quillmark {

namespace {

// Held just long enough to copy or replace s_modeSource, not while the source runs.
std::mutex s_modeMutex;
FileLoader::ModeSource s_modeSource;

// The last component of a story file path.
std::string NameOf(const std::string& file) {
  // "Act1/Intro" gives "Intro"; a path without a slash is its own name.
  const auto slash = file.rfind('/');
  return slash == std::string::npos ? file : file.substr(slash + 1);
}

// The objects resource as the missing-file message names it: without the language suffix.
std::string MissingObjectsPath(const std::string& file) { return "Files/" + file + "/" + NameOf(file) + ".bytes"; }

// An absent mode becomes the empty string, which matches neither known mode, so decoding then ends
// in UnknownMode.
std::string CurrentMode() {
  const auto mode = FileLoader::GetSerializationMode();
  return mode ? *mode : std::string();
}

[[noreturn]] void UnknownMode(const std::string& mode) {
  throw StoryFileError("Unknown serialization mode \"" + mode +
                       "\": the engine setting \"Serialization Mode\" must be \"Protobuf\" or \"NETBinary\"");
}

// Decodes in the given mode; errors name the resource.
template <class Decode>
auto Named(const std::string& resource, Decode&& decode) {
  // What leaves here is a new StoryFileError with the resource in front of the text; exceptions of
  // unrelated types pass through unchanged.
  try {
    return decode();
  } catch (const StoryFileError& e) {
    throw StoryFileError(resource + ": " + e.what());
  }
}

Infos DecodeInfos(std::span<const uint8_t> bytes, const std::string& mode) {
  if (mode == FileLoader::NETBinary) return NrbfStoryCodec::DecodeInfos(bytes);
  if (mode == FileLoader::Protobuf) {
    // Must come before the first decode, as it checks the schema the codec relies on. Once it has
    // succeeded, later calls return without repeating the work.
    ProtobufManager::Init();
    return ProtobufStoryCodec::DecodeInfos(bytes);
  }
  UnknownMode(mode);
}

ObjectsContainer DecodeObjects(std::span<const uint8_t> bytes, const std::string& mode) {
  if (mode == FileLoader::NETBinary) return ObjectsContainer{NrbfStoryCodec::DecodeObjects(bytes)};
  if (mode == FileLoader::Protobuf) {
    ProtobufManager::Init();
    return ObjectsContainer{ProtobufStoryCodec::DecodeObjects(bytes)};
  }
  UnknownMode(mode);
}

std::shared_ptr<const Platform::TextAsset> LoadBytes(const std::string& path, const std::string& missing) {
  auto asset = Platform::Resources::Load<Platform::TextAsset>(path);
  if (!asset) throw FileMissingError(missing);
  return asset;
}

}  // namespace

Infos FileLoader::LoadInfo(const std::string& file) {
  const std::string path = GetInfoPath(file);
  const auto asset = LoadBytes(path, path + ".bytes");
  const std::string mode = CurrentMode();
  return Named(path + ".bytes", [&] { return DecodeInfos(asset->bytes(), mode); });
}

IStory::ObjectList FileLoader::LoadFile(const std::string& file, int32_t lang) {
  const std::string path = GetFilePath(file, lang);
  const auto asset = LoadBytes(path, MissingObjectsPath(file));
  const std::string mode = CurrentMode();
  return Named(path + ".bytes", [&] { return DecodeObjects(asset->bytes(), mode).objects; });
}

IStory::ObjectList FileLoader::LoadFile(const FileParameters& param) { return LoadFile(param.path, param.lang); }

// There is no resource name to add here, so errors reach the caller without that prefix.
ObjectsContainer FileLoader::LoadFile(std::span<const uint8_t> bytes) { return DecodeObjects(bytes, CurrentMode()); }

Platform::Task FileLoader::LoadFileAsync(std::string file, int32_t lang, std::function<void()> preLoading,
                                         std::function<void(IStory::ObjectList)> callback) {
  return LoadFileAsync(FileParameters{std::move(file), lang}, std::move(preLoading), std::move(callback));
}

// The parameters are taken by value because the coroutine goes on using them after it has been
// suspended, when a caller's objects may be gone.
Platform::Task FileLoader::LoadFileAsync(FileParameters param, std::function<void()> preLoading,
                                         std::function<void(IStory::ObjectList)> callback) {
  const std::string path = GetFilePath(param.path, param.lang);
  const auto request = Platform::Resources::LoadAsync<Platform::TextAsset>(path);
  co_await *request;
  if (!request->error().empty()) throw StoryFileError(path + ".bytes: " + request->error());
  if (!request->asset()) throw FileMissingError(MissingObjectsPath(param.path));

  // One load's hand-over. The worker's last act is to clear the flag (release); the main thread
  // reads it (acquire), so everything the callback wrote is visible here once the flag reads clear.
  // Owned by the task's frame: a stopped task joins the worker before anything goes.
  struct Work {
    // Starts out true, so the wait below cannot end before the worker has run.
    std::atomic<bool> busy = true;
    std::exception_ptr failure;
    std::jthread worker;  // last, so it is joined first
  };
  const auto work = std::make_unique<Work>();
  Work* state = work.get();
  // The mode is read while the captures are built, so the mode source is called by the task and
  // not by the worker, and a later change of mode does not affect this load.
  state->worker = std::jthread([state, asset = request->asset(), mode = CurrentMode(), resource = path + ".bytes",
                                preLoading = std::move(preLoading), callback = std::move(callback)] {
    try {
      if (preLoading) preLoading();
      // Only the decoding is wrapped: an exception from preLoading or callback keeps its type and
      // text.
      auto container = Named(resource, [&] { return DecodeObjects(asset->bytes(), mode); });
      if (callback) callback(std::move(container.objects));
    } catch (...) {
      // An exception leaving a thread's function would end the program. It is stored before the
      // flag is cleared, so the task sees it as soon as the wait is over.
      state->failure = std::current_exception();
    }
    state->busy.store(false, std::memory_order_release);
  });
  // A named awaitable: g++ 12 destroys the captures of a temporary awaitable twice.
  Platform::WaitUntil workerDone([state] { return !state->busy.load(std::memory_order_acquire); });
  co_await workerDone;
  if (state->failure) std::rethrow_exception(state->failure);
}

// ("Act1/Intro", 2) gives "Files/Act1/Intro/Intro_2".
std::string FileLoader::GetFilePath(const std::string& file, int32_t lang) {
  return "Files/" + file + "/" + NameOf(file) + "_" + std::to_string(lang);
}

std::string FileLoader::GetInfoPath(const std::string& file) { return "Files/" + file + "/" + NameOf(file) + "_infos"; }

std::optional<std::string> FileLoader::GetSerializationMode() {
  ModeSource source;
  {
    std::lock_guard lock(s_modeMutex);
    source = s_modeSource;
  }
  // Called on the copy with the lock released, so a source may itself use these two functions
  // without deadlock. An absent result of an installed source is passed on and does not turn into
  // "Protobuf".
  return source ? source() : std::optional<std::string>(Protobuf);
}

void FileLoader::SetSerializationModeSource(ModeSource source) {
  std::lock_guard lock(s_modeMutex);
  s_modeSource = std::move(source);
}

}  // namespace Quillmark
