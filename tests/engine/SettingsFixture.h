/*
 * Gives each settings test surroundings of its own: a temporary resource root, chosen locale
 * variables and a running application. The two guards save process-wide state in their
 * constructors and put it back in their destructors, so they must live as long as the test relies
 * on it. The fixture combines the resource root with an application and resets language and
 * verbosity at the end.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/settings/EngineSettings.h"
#include "engine/settings/EngineSettingsContainer.h"
#include "engine/settings/FictionLanguage.h"
#include "engine/settings/QuillmarkLogger.h"
#include "formats/nrbf/Collections.h"
#include "formats/nrbf/Writer.h"
#include "gtest/gtest.h"
#include "platform/core/Application.h"
#include "platform/resources/Resources.h"

namespace QuillmarkTest {

using namespace Quillmark;

inline Nrbf::Value StringList(const std::vector<std::string>& strings) {
  std::vector<Nrbf::Value> items;
  for (const auto& s : strings) items.push_back(Nrbf::Value::String(s));
  return Nrbf::MakeList(Nrbf::ElementType::String(), std::move(items));
}

// A resource root of this test only; the previous root comes back afterwards.
class ScopedResourceRoot {
 public:
  // The old root is read before SetRoot replaces it, which relies on m_previous being initialised
  // first. Process id and counter keep names apart: process 812 gets quillmark-settings-812-0,
  // then -1. Clearing the folder first removes leftovers of an earlier process with the same id.
  ScopedResourceRoot()
      : m_previous(Platform::Resources::root()),
        m_root(std::filesystem::temp_directory_path() /
               ("quillmark-settings-" + std::to_string(::getpid()) + "-" + std::to_string(s_counter++))) {
    std::filesystem::remove_all(m_root);
    std::filesystem::create_directories(m_root);
    Platform::Resources::SetRoot(m_root);
  }
  ~ScopedResourceRoot() {
    Platform::Resources::SetRoot(m_previous);
    // With an error code, a file that cannot be deleted does not throw out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
  }

  void Write(const std::string& relativePath, const std::string& content) const {
    const auto file = m_root / relativePath;
    std::filesystem::create_directories(file.parent_path());
    // The temporary stream closes at the end of the statement, so the content can be read once
    // Write returns.
    std::ofstream(file, std::ios::binary) << content;
  }
  void WriteSettings(const EngineSettingsContainer& settings) const {
    const auto bytes = Nrbf::Write(settings.ToValue());
    Write("Settings.bytes", std::string(bytes.begin(), bytes.end()));
  }
  const std::filesystem::path& root() const { return m_root; }

 private:
  static inline int s_counter = 0;
  std::filesystem::path m_previous;
  std::filesystem::path m_root;
};

// Sets the locale variables for one test and restores them afterwards.
class ScopedLocale {
 public:
  explicit ScopedLocale(std::map<std::string, std::string> values) {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
      const char* old = std::getenv(name);
      // The old value is copied because setenv may invalidate the pointer from getenv. An empty
      // optional means the variable was unset, which differs from set but empty.
      m_saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
      const auto value = values.find(name);
      if (value != values.end())
        ::setenv(name, value->second.c_str(), 1);
      else
        ::unsetenv(name);
    }
  }
  ~ScopedLocale() {
    for (const auto& [name, value] : m_saved) {
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> m_saved;
};

// An application with a resource root of its own; process-wide language and logger state is put
// back after each test.
class SettingsFixture : public ::testing::Test {
 protected:
  // This body runs before the members are destroyed, so the logger is still reached while the
  // application exists.
  ~SettingsFixture() override {
    FictionLanguage::SetIndex(0);
    QuillmarkLogger::instance().SetVerbose(false);
  }

  // Declared before the application, so the root is in place when it starts and is removed after
  // it has ended.
  ScopedResourceRoot resources;
  Platform::Application app;
};

}  // namespace QuillmarkTest
