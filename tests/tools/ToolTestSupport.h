/*
 * Gives the story tool's tests a throwaway folder, whole-file reading and writing, the project's
 * source paths and a ready story header. A test declares a TempDir first, builds paths with its /
 * operator, and loses the folder when the object goes out of scope.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace Quillmark::StoryTool::Testing {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    std::random_device seed;
    m_path = std::filesystem::temp_directory_path() / ("qm-tool-test-" + std::to_string(seed()));
    std::filesystem::create_directories(m_path);
  }
  ~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
  }
  // A copy would remove the same folder a second time, while the other object still uses it.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return m_path; }
  std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

 private:
  std::filesystem::path m_path;
};

inline void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  // Binary mode keeps line ends as given, so texts compare byte for byte.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline std::filesystem::path SourceDir() { return QM_SOURCE_DIR; }
inline std::filesystem::path DemoDir() { return SourceDir() / "content" / "stories" / "demo"; }

// A two-player, two-language story header for sources written in tests.
inline std::string Header(const std::string& file = "Test/Story") {
  return "file: " + file + "\nplayers: 2\nlanguages: [English, French]\nobjects:\n";
}

}  // namespace Quillmark::StoryTool::Testing
