#pragma once
// Running the real programs (the game, the story tool, the server) from the end-to-end tests: one
// way to start a process, feed it, wait for it and kill it.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <sys/wait.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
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

// Waits for the child `pid` to end, calling `meanwhile` between two looks (it may wait itself); its
// exit code (-1 when a signal ended it), or none when it has not ended within the limit.
template <class Meanwhile>
std::optional<int> AwaitExit(pid_t pid, std::chrono::seconds limit, Meanwhile meanwhile) {
  const auto until = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (std::chrono::steady_clock::now() > until) return std::nullopt;
    meanwhile();
  }
}

// How Run starts a program, said as `RunOptions().Environment("COLUMNS=80").Typing("q\n")`.
struct RunOptions {
  std::vector<std::string> environment;  // "NAME=value", added to the program's own
  std::optional<std::string> input;      // typed on its standard input; closed when none
  bool keepTyping = false;               // its input stays open after `input`, for Process::Type
  bool errorsInOut = false;              // standard error into `out`, interleaved as a terminal shows them
  std::chrono::seconds limit = std::chrono::seconds(300);  // then it is killed and the exit code is -1

  RunOptions& Environment(std::string variable) {
    environment.push_back(std::move(variable));
    return *this;
  }
  RunOptions& Typing(std::optional<std::string> text) {
    input = std::move(text);
    return *this;
  }
  RunOptions& KeepTyping() {
    keepTyping = true;
    if (!input) input = "";
    return *this;
  }
  RunOptions& ErrorsInOut() {
    errorsInOut = true;
    return *this;
  }
  RunOptions& Limit(std::chrono::seconds seconds) {
    limit = seconds;
    return *this;
  }
};

// A program started in the background: its output in files (standard error into the output file
// when `err` is empty or the options say so), and the environment and input the options give.
// Killed when dropped.
class Process {
 public:
  Process(const std::vector<std::string>& argv, const std::filesystem::path& out, const std::filesystem::path& err,
          const RunOptions& options = {}) {
    int pipeFds[2] = {-1, -1};
    if (options.input && ::pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
    m_pid = ::fork();
    if (m_pid == 0) {
      if (options.input) {
        ::dup2(pipeFds[0], 0);
        ::close(pipeFds[1]);
      } else {
        const int none = ::open("/dev/null", O_RDONLY);
        ::dup2(none, 0);
      }
      const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(o, 1);
      if (err.empty() || options.errorsInOut) {
        ::dup2(o, 2);
      } else {
        const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(e, 2);
      }
      for (const auto& variable : options.environment) {
        const size_t equals = variable.find('=');
        ::setenv(variable.substr(0, equals).c_str(), equals == std::string::npos ? "" : variable.c_str() + equals + 1,
                 1);
      }
      std::vector<char*> args;
      for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      ::execv(args[0], args.data());
      _exit(127);
    }
    if (options.input) {
      ::close(pipeFds[0]);
      m_in = pipeFds[1];
      Type(*options.input);
      if (!options.keepTyping) CloseInput();
    }
  }
  ~Process() {
    CloseInput();
    Kill();
  }
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  // The exit code, or -1 when it did not end in time (it is then killed) or ended by a signal.
  int Wait(std::chrono::seconds limit = std::chrono::seconds(300)) {
    if (m_pid <= 0) return -1;
    const auto code = AwaitExit(m_pid, limit, [] { std::this_thread::sleep_for(std::chrono::milliseconds(10)); });
    if (!code) {
      Kill();
      return -1;
    }
    m_pid = -1;
    return *code;
  }
  // SIGKILL (no handler runs), then waits for it; whether it was still running (or not yet waited for).
  bool Kill() {
    if (m_pid <= 0) return false;
    const bool running = ::kill(m_pid, SIGKILL) == 0;
    int status = 0;
    ::waitpid(m_pid, &status, 0);
    m_pid = -1;
    return running;
  }
  pid_t pid() const { return m_pid; }

  // More on its standard input (started with KeepTyping), and the end of it.
  void Type(const std::string& text) {
    if (m_in >= 0) (void)!::write(m_in, text.data(), text.size());
  }
  void CloseInput() {
    if (m_in >= 0) ::close(m_in);
    m_in = -1;
  }

 private:
  pid_t m_pid = -1;
  int m_in = -1;
};

// Runs a program with the arguments to its end.
inline Outcome Run(const std::string& program, const std::vector<std::string>& arguments,
                   const RunOptions& options = {}) {
  static int s_run = 0;
  const auto base = std::filesystem::temp_directory_path() /
                    ("quillmark-e2e-run-" + std::to_string(::getpid()) + "-" + std::to_string(s_run++));
  const std::filesystem::path out = base.string() + ".out";
  const std::filesystem::path err =
      options.errorsInOut ? std::filesystem::path() : std::filesystem::path(base.string() + ".err");
  std::vector<std::string> argv = {program};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  Outcome outcome;
  {
    Process process(argv, out, err, options);
    outcome.exitCode = process.Wait(options.limit);
  }
  outcome.out = ReadFile(out);
  std::filesystem::remove(out);
  if (!err.empty()) {
    outcome.err = ReadFile(err);
    std::filesystem::remove(err);
  }
  return outcome;
}

// Runs the real game executable; the sound of the frontends that play it goes to SDL's dummy
// driver unless the environment names another, so tests need no sound device.
inline Outcome RunQuillmark(const std::vector<std::string>& arguments, const RunOptions& options = {}) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 0);
  return Run(QM_QUILLMARK, arguments, options);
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
