#pragma once

#include <unistd.h>

#include <sys/wait.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace E2e {

// A folder of its own for one test (data folders, transcripts), removed afterwards.
class ScratchFolder {
 public:
  ScratchFolder()
      : m_path(std::filesystem::temp_directory_path() /
               ("quillmark-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(s_counter++))) {
    std::filesystem::remove_all(m_path);
    std::filesystem::create_directories(m_path);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
  }
  std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

 private:
  static inline int s_counter = 0;
  std::filesystem::path m_path;
};

inline std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

struct Outcome {
  int exitCode = -1;
  std::string out;
  std::string err;
};

inline std::string Quote(const std::string& argument) {
  std::string quoted = "'";
  for (char c : argument) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Runs a program with the arguments, standard input closed; `environment` ("NAME=value ...", quoted
// as the shell needs) is set for it alone.
inline Outcome Run(const std::string& program, const std::vector<std::string>& arguments,
                   const std::string& environment = "") {
  static int s_run = 0;
  const auto base = std::filesystem::temp_directory_path() /
                    ("quillmark-e2e-run-" + std::to_string(::getpid()) + "-" + std::to_string(s_run++));
  std::string command = environment + (environment.empty() ? "" : " ") + Quote(program);
  for (const auto& argument : arguments) command += " " + Quote(argument);
  command += " </dev/null >" + Quote(base.string() + ".out") + " 2>" + Quote(base.string() + ".err");
  const int status = std::system(command.c_str());
  Outcome outcome;
  outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  outcome.out = ReadFile(base.string() + ".out");
  outcome.err = ReadFile(base.string() + ".err");
  std::filesystem::remove(base.string() + ".out");
  std::filesystem::remove(base.string() + ".err");
  return outcome;
}

// Runs the real game executable; the sound of the frontends that play it goes to SDL's dummy
// driver unless the environment names another, so tests need no sound device.
inline Outcome RunQuillmark(const std::vector<std::string>& arguments) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 0);
  return Run(QM_QUILLMARK, arguments);
}

// Polls until `done` holds or the limit passes; whether it held.
template <class Done>
bool WaitFor(Done done, std::chrono::seconds limit = std::chrono::seconds(120)) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace E2e
