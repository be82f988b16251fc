#pragma once
// Two (or more) game devices and one game server, all real processes: the server executable on a
// free loopback port with a fresh database, and `quillmark` runs that each have their own data
// folder, as two players on two machines would.
#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Run.h"
#include "support/ServerLauncher.h"

namespace E2e {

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
    m_server.Start(dir, argv, std::chrono::seconds(30));
    m_url = "http://127.0.0.1:" + std::to_string(m_server.port()) + "/";
    m_argv = std::move(argv);
  }
  ~GameServer() { m_server.Terminate(std::chrono::seconds(15)); }

  // The server killed at once, its requests open, as a crash ends it.
  void Crash() { m_server.Kill(); }
  // Started again after a crash, on the same port and database.
  void StartAgain() {
    std::vector<std::string> argv = m_argv;
    const auto port = std::find(argv.begin(), argv.end(), "--port");
    *(port + 1) = std::to_string(m_server.port());
    m_server.Start(m_folder.string(), argv, std::chrono::seconds(30));
  }

  const std::string& url() const { return m_url; }
  std::filesystem::path secretFile() const { return m_folder / "secret"; }
  // The options that point a command at this server.
  std::vector<std::string> Options() const {
    return {"--server-url", m_url, "--server-secret-file", secretFile().string()};
  }

 private:
  std::filesystem::path m_folder;
  Quillmark::Testing::ServerLauncher m_server;
  std::string m_url;
  std::vector<std::string> m_argv;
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
    for (const auto& option : Common()) arguments.push_back(option);
    return Run(QM_QUILLMARK, arguments, RunOptions().Typing(input).Limit(std::chrono::seconds(120)));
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
    return std::make_unique<Process>(argv, output(run), errors(run), RunOptions().Typing(input));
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

// The conversation these rows of a transcript show, in order.
inline std::vector<Line> Conversation(const std::vector<std::string>& rows) {
  std::vector<Line> lines;
  for (const std::string& row : rows) {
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

// The conversation a transcript shows, in order.
inline std::vector<Line> Conversation(const std::filesystem::path& transcript) {
  return Conversation(Lines(ReadFile(transcript)));
}

inline std::string Describe(const std::vector<Line>& lines) {
  std::string text;
  for (const Line& line : lines) text += (line.own ? "  > " : "    ") + line.speaker + ": " + line.text + "\n";
  return text;
}

}  // namespace E2e
