/*
 * Renders DOT text to SVG by running Graphviz's dot as a child process. Input, output and dot's
 * error text pass through files in a scratch folder that is removed on return or on an exception.
 */
#include "tools/story/Graphviz.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <vector>

// POSIX leaves it to the program to declare environ.
extern char** environ;

namespace Quillmark::StoryTool {
namespace {

namespace fs = std::filesystem;

// A scratch folder of this run, removed with what dot wrote in it.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::random_device seed;
    m_path = fs::temp_directory_path() / ("quillmark-graph-" + std::to_string(seed()));
    fs::create_directories(m_path);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
  }
  // A copy would remove the same folder a second time, perhaps while the other is still using it.
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  fs::path operator/(const char* name) const { return m_path / name; }

 private:
  fs::path m_path;
};

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

std::string RenderSvg(const std::string& dot) {
  const ScratchFolder scratch;
  const fs::path input = scratch / "story.dot", output = scratch / "story.svg", errors = scratch / "dot.err";
  // The temporary stream closes at the end of this statement, so the input is fully written before
  // dot starts.
  std::ofstream(input, std::ios::binary) << dot;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<std::string> words = {"dot", "-Tsvg", "-o", output.string(), input.string()};
  std::vector<char*> argv;
  // The pointers lead into words, which must not change until the spawn is done.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, "dot", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0)
    throw std::runtime_error("--svg needs Graphviz's dot on the PATH (scripts/install-deps installs it)");
  int status = 0;
  // A signal can interrupt the wait before dot has ended.
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // The exit code is meaningful only after a normal exit, so death by a signal is tested first.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error("dot could not render the graph: " + ReadAll(errors));
  return ReadAll(output);
}

}  // namespace Quillmark::StoryTool
