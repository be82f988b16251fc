/*
 * Gives the save tests a disk folder of their own, raw access to file bytes, a filled table to
 * store and a way to wait for background work. A test typically writes through the save code,
 * calls FinishSaveWork, and only then looks at the folder, because the files and the callbacks are
 * produced on another thread.
 */
#pragma once

#include "flow/save/GameDataTable.h"
#include "flow/save/SaveIo.h"

#include "formats/nrbf/Collections.h"
#include "platform/core/Application.h"
#include "platform/core/MainThread.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace QuillmarkTest {

using namespace Quillmark;

/// A persistent folder of this test only, removed afterwards.
class ScopedFolder {
 public:
  ScopedFolder()
      : m_path(std::filesystem::temp_directory_path() /
               ("quillmark-save-" + std::to_string(::getpid()) + "-" + std::to_string(s_counter++))) {
    // A killed run can leave a folder behind, and a later process may get the same pid, so the
    // path is emptied first.
    std::filesystem::remove_all(m_path);
    std::filesystem::create_directories(m_path);
  }
  ~ScopedFolder() {
    // The error_code overload reports failure without throwing, which matters because an exception
    // leaving a destructor ends the program.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
  }
  ScopedFolder(const ScopedFolder&) = delete;
  ScopedFolder& operator=(const ScopedFolder&) = delete;

  const std::filesystem::path& path() const { return m_path; }
  std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

 private:
  static inline int s_counter = 0;
  std::filesystem::path m_path;
};

// A file that cannot be opened gives an empty vector, the same as an empty file.
inline std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  // The temporary stream closes at the end of this statement, so the bytes are readable on return.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

/// A table with the kinds of entry a game stores: numbers, names, a message list of game records,
/// flags, string lists and the random state.
inline std::shared_ptr<GameDataTable> SampleTable(int messages = 3) {
  using namespace Quillmark::Nrbf;
  const std::string library(kGameLibrary);
  auto messageType = std::make_shared<const ClassType>(
      ClassType{"Quillmark.MessageData",
                library,
                {{"skin", TypeRef::String()}, {"thisPlayer", TypeRef::Primitive(PrimitiveType::Boolean)}},
                true,
                false});
  std::vector<Value> list;
  for (int i = 0; i < messages; ++i) {
    // The flag alternates, so three messages carry true, false, true.
    list.emplace_back(std::make_shared<ClassObject>(
        messageType, std::vector<Value>{Value::String("bubble " + std::to_string(i)), i % 2 == 0}));
  }
  auto table = std::make_shared<GameDataTable>();
  table->Set("Turns", 7);
  table->Set("Name1", Value::String("Benedict"));
  table->Set("Name2", Value::String("Martin"));
  table->Set("Messages", MakeList(ElementType::GameClass("Quillmark.MessageData"), std::move(list)));
  table->Set("MapActive", true);
  table->Set("MapActiveItems", MakeList(ElementType::String(), {Value::String("harbour"), Value::String("cliff")}));
  table->Set("RandomState", ArrayObject::Single(TypeRef::Primitive(PrimitiveType::Int32), {1, -2, 3, -4}));
  return table;
}

/// Runs the save thread's queue dry, then what it posted back to the main thread.
inline void FinishSaveWork() {
  // The order matters: draining first would miss callbacks that the save thread posts while
  // finishing.
  SaveIo::WaitIdle();
  Platform::MainThread::Drain();
}

}  // namespace QuillmarkTest
