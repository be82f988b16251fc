#pragma once
// Two (or more) game devices and one game server, all real processes: the server executable on a
// free loopback port with a fresh database, and `quillmark` runs that each have their own data
// folder, as two players on two machines would.
#include <curl/curl.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Run.h"

namespace E2e {

// A process started in the background with its output in files.
class Process {
 public:
  Process(const std::vector<std::string>& argv, const std::filesystem::path& out, const std::filesystem::path& err,
          const std::optional<std::string>& input = std::nullopt) {
    int pipeFds[2] = {-1, -1};
    if (input && ::pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
    m_pid = ::fork();
    if (m_pid == 0) {
      if (input) {
        ::dup2(pipeFds[0], 0);
        ::close(pipeFds[1]);
      } else {
        const int none = ::open("/dev/null", O_RDONLY);
        ::dup2(none, 0);
      }
      const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(o, 1);
      ::dup2(e, 2);
      std::vector<char*> args;
      for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      ::execv(args[0], args.data());
      _exit(127);
    }
    if (input) {
      ::close(pipeFds[0]);
      (void)!::write(pipeFds[1], input->data(), input->size());
      ::close(pipeFds[1]);
    }
  }
  ~Process() { Kill(); }
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  // The exit code, or -1 when it did not end in time (it is then killed) or ended by a signal.
  int Wait(std::chrono::seconds limit = std::chrono::seconds(300)) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (m_pid > 0) {
      int status = 0;
      if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      if (std::chrono::steady_clock::now() > until) {
        Kill();
        return -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
  }
  void Kill() {
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGKILL);
    int status = 0;
    ::waitpid(m_pid, &status, 0);
    m_pid = -1;
  }
  pid_t pid() const { return m_pid; }

 private:
  pid_t m_pid = -1;
};

// The body of the server's reply to a form posted to `url` with the bearer token (none when empty);
// an empty form is a GET.
inline std::string Post(const std::string& url, const std::string& form, const std::string& token) {
  CURL* curl = curl_easy_init();
  std::string body;
  curl_slist* headers =
      token.empty() ? nullptr : curl_slist_append(nullptr, ("Authorization: Bearer " + token).c_str());
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  if (!form.empty()) curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, form.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
  curl_easy_setopt(
      curl, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t count, void* user) {
        static_cast<std::string*>(user)->append(data, size * count);
        return size * count;
      });
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  curl_easy_perform(curl);
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  return body;
}

// The game server with a fresh SQLite database in its own folder; stopped when destroyed.
class GameServer {
 public:
  // `flags` are more options of the server (they win over the ones here).
  explicit GameServer(const std::filesystem::path& folder, const std::vector<std::string>& flags = {})
      : m_folder(folder) {
    std::filesystem::create_directories(folder);
    std::ofstream(secretFile()) << "e2e-secret\n";
    const std::string dir = folder.string();
    std::vector<std::string> argv{QM_SERVER_BINARY,
                                  "--dataDir",
                                  dir,
                                  "--port",
                                  "0",
                                  "--portFile",
                                  dir + "/port",
                                  "--secretFile",
                                  secretFile().string(),
                                  "--passwordOps",
                                  "1",
                                  "--passwordMemBytes",
                                  "8192",
                                  "--pollHoldSeconds",
                                  "2",
                                  "--shutdownGraceSeconds",
                                  "1",
                                  "--accessLog",
                                  dir + "/access.log"};
    argv.insert(argv.end(), flags.begin(), flags.end());
    m_process.emplace(argv, folder / "server.out", folder / "server.err");
    if (!WaitFor([this] { return std::filesystem::exists(m_folder / "port") && !ReadFile(m_folder / "port").empty(); },
                 std::chrono::seconds(30)))
      throw std::runtime_error("the server did not start: " + ReadFile(folder / "server.err"));
    std::string port = ReadFile(folder / "port");
    while (!port.empty() && (port.back() == '\n' || port.back() == ' ')) port.pop_back();
    m_url = "http://127.0.0.1:" + port + "/";
  }
  ~GameServer() {
    if (m_process && m_process->pid() > 0) {
      ::kill(m_process->pid(), SIGTERM);
      m_process->Wait(std::chrono::seconds(15));
    }
  }

  const std::string& url() const { return m_url; }
  std::filesystem::path secretFile() const { return m_folder / "secret"; }
  // The options that point a command at this server.
  std::vector<std::string> Options() const {
    return {"--server-url", m_url, "--server-secret-file", secretFile().string()};
  }

 private:
  std::filesystem::path m_folder;
  std::optional<Process> m_process;
  std::string m_url;
};

// One player's machine: a data folder of its own and the server it talks to.
class Device {
 public:
  Device(const GameServer& server, std::filesystem::path folder, std::string name)
      : m_server(server), m_folder(std::move(folder)), m_name(std::move(name)) {
    std::filesystem::create_directories(m_folder);
  }

  const std::string& name() const { return m_name; }
  std::string password() const { return m_name + "-password"; }
  std::filesystem::path data() const { return m_folder / "data"; }
  std::filesystem::path transcript(int run = 0) const {
    return m_folder / ("transcript" + std::to_string(run) + ".txt");
  }
  std::filesystem::path errors(int run = 0) const { return m_folder / ("play" + std::to_string(run) + ".err"); }

  // A command of the online client, run to its end; its password (when asked) on standard input.
  Outcome Command(std::vector<std::string> arguments, const std::optional<std::string>& input = std::nullopt) const {
    std::vector<std::string> argv = {QM_QUILLMARK};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    for (const auto& option : Common()) argv.push_back(option);
    const auto out = m_folder / "command.out";
    const auto err = m_folder / "command.err";
    Process process(argv, out, err, input);
    Outcome outcome;
    outcome.exitCode = process.Wait(std::chrono::seconds(120));
    outcome.out = ReadFile(out);
    outcome.err = ReadFile(err);
    return outcome;
  }
  Outcome Register() const {
    return Command({"account", "register", "--name", m_name, "--email", m_name + "@example.org", "--password-stdin"},
                   password() + "\n");
  }

  // `play --online --ui headless` with these options, in the background; run numbers its files.
  std::unique_ptr<Process> Play(std::vector<std::string> arguments, int run = 0) const {
    std::vector<std::string> options = {"--ui", "headless", "--transcript", transcript(run).string()};
    options.insert(options.end(), arguments.begin(), arguments.end());
    return PlayWith(options, run);
  }
  // `play --online` with these options (the frontend among them), its input given.
  std::unique_ptr<Process> PlayWith(const std::vector<std::string>& arguments, int run,
                                    const std::optional<std::string>& input = std::nullopt) const {
    std::vector<std::string> argv = {QM_QUILLMARK, "play", "--online"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    for (const auto& option : Common()) argv.push_back(option);
    return std::make_unique<Process>(argv, output(run), errors(run), input);
  }
  std::filesystem::path output(int run = 0) const { return m_folder / ("play" + std::to_string(run) + ".out"); }

  // The room the run played in, as it told on its standard error.
  std::string Room(int run = 0) const {
    const std::string err = ReadFile(errors(run));
    const std::string marker = "playing in room ";
    const size_t at = err.find(marker);
    if (at == std::string::npos) return {};
    const size_t end = err.find('\n', at);
    return err.substr(at + marker.size(), end - at - marker.size());
  }

 private:
  std::vector<std::string> Common() const {
    std::vector<std::string> options = m_server.Options();
    options.insert(options.end(), {"--resources", QM_RESOURCES, "--data-dir", data().string()});
    return options;
  }

  const GameServer& m_server;
  std::filesystem::path m_folder;
  std::string m_name;
};

// One displayed line of a transcript: who says it, what, and whether the device's own player did.
struct Line {
  std::string speaker;
  std::string text;
  bool own = false;
  bool operator==(const Line& other) const { return speaker == other.speaker && text == other.text; }
};

// The conversation a transcript shows, in order.
inline std::vector<Line> Conversation(const std::filesystem::path& transcript) {
  std::vector<Line> lines;
  for (const std::string& row : Lines(ReadFile(transcript))) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t tab; (tab = row.find('\t', start)) != std::string::npos; start = tab + 1)
      fields.push_back(row.substr(start, tab - start));
    fields.push_back(row.substr(start));
    if (fields.size() < 3) continue;
    if (fields[0] == "AddPlayerMessage" || fields[0] == "AddSystemMessage" || fields[0] == "AddPicture")
      lines.push_back({fields[1], fields[2], fields[0] == "AddPlayerMessage"});
  }
  return lines;
}

inline std::string Describe(const std::vector<Line>& lines) {
  std::string text;
  for (const Line& line : lines) text += (line.own ? "  > " : "    ") + line.speaker + ": " + line.text + "\n";
  return text;
}

}  // namespace E2e
