/*
 * Runs a server executable as a child process and talks to it over loopback HTTP. The constructor
 * makes a temporary folder, forks and executes the server with its output sent to a log there,
 * then polls for the port file that the server writes once it has a port. The process id ties the
 * rest together: the signalling methods and the destructor act only while it is positive, and
 * reaping the child through Kill sets it back to -1. Post is a separate blocking path that uses
 * only the port, so it works beside the client under test.
 */
#include "LiveServer.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace Quillmark::Testing {

namespace fs = std::filesystem;

namespace {

// libcurl may call this several times for one reply, so the pieces are appended. It must return
// the number of bytes it was given, as any other count makes libcurl abort the transfer.
size_t Collect(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

// A file that cannot be opened reads as an empty string, not as an error. The constructor relies
// on this while the port file does not exist yet.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

bool LiveServer::Available() {
#ifdef QM_SERVER_BINARY
  return fs::exists(QM_SERVER_BINARY);
#else
  return false;
#endif
}

LiveServer::LiveServer(const std::vector<std::string>& extra) {
#ifndef QM_SERVER_BINARY
  (void)extra;
  throw std::runtime_error("this build has no game server");
#else
  // mkdtemp replaces the six X characters in place, so it needs a writable buffer. m_dir is set
  // only once the folder exists, because the destructor removes whatever m_dir names.
  std::string pattern = (fs::temp_directory_path() / "qm-online-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  m_dir = pattern;
  // One high limit serves all three rate options: every account in a test comes from the same
  // loopback address, and 100000 requests in 60 seconds leaves room for that.
  const std::string limit = R"({"count": 100000, "windowSeconds": 60})";
  // Port 0 lets the system pick a free port, which comes back through the port file. The 2 second
  // poll hold sets how long a waiting request stays open, and tests that sleep past a held poll
  // depend on it. The 1 second shutdown grace fits well inside the 10 seconds the destructor
  // waits.
  std::vector<std::string> args = {QM_SERVER_BINARY,
                                   "--dataDir",
                                   m_dir,
                                   "--db",
                                   "sqlite:" + m_dir + "/q.db",
                                   "--port",
                                   "0",
                                   "--portFile",
                                   m_dir + "/port",
                                   "--secret",
                                   s_secret,
                                   "--passwordOps",
                                   "1",
                                   "--passwordMemBytes",
                                   "8192",
                                   "--pollHoldSeconds",
                                   "2",
                                   "--shutdownGraceSeconds",
                                   "1",
                                   "--accessLog",
                                   "",
                                   "--signInPerAddress",
                                   limit,
                                   "--signInPerAccount",
                                   limit,
                                   "--registerPerAddress",
                                   limit};
  args.insert(args.end(), extra.begin(), extra.end());
  m_pid = fork();
  if (m_pid == 0) {
    // Standard output and standard error are both pointed at the log before execv, since open
    // descriptors carry over to the new program. Log can then show why a start failed.
    const int out = open((m_dir + "/server.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    dup2(out, 1);
    dup2(out, 2);
    // execv needs an array that ends in a null pointer. The pointers refer to the strings in args,
    // which stay alive in the child until the program is replaced.
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached only when execv fails. _exit leaves without running the exit handlers or flushing
    // the buffers copied from the test process; the parent then sees the child as exited.
    _exit(127);
  }
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < until) {
    // The server writes the file whole under another name and renames it into place.
    const std::string port = ReadFile(m_dir + "/port");
    if (!port.empty()) {
      m_port = std::stoi(port);
      return;
    }
    int status;
    // With WNOHANG the call returns 0 while the child runs and its id once it has exited. This
    // reports a failed start at once instead of after the full 30 seconds.
    if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
      m_pid = -1;
      throw std::runtime_error("the server exited at start: " + Log());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // The destructor does not run for an object whose constructor throws, so the child has to be
  // ended here.
  Kill();
  throw std::runtime_error("the server did not start in time: " + Log());
#endif
}

LiveServer::~LiveServer() {
  if (m_pid > 0) {
    // A paused process would not act on SIGTERM until continued, so it is woken first; on a
    // running one SIGCONT changes nothing.
    kill(m_pid, SIGCONT);
    kill(m_pid, SIGTERM);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int status;
    while (waitpid(m_pid, &status, WNOHANG) != m_pid) {
      if (std::chrono::steady_clock::now() > until) {
        // Kill also reaps the child, so the loop must end here rather than wait for it again.
        Kill();
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  // The folder goes only after the process has ended, as the server keeps its database and log
  // there. The error_code overload keeps a failed removal from throwing out of a destructor.
  std::error_code ignored;
  if (!m_dir.empty()) fs::remove_all(m_dir, ignored);
}

int LiveServer::FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The zeroed address has port 0, so the kernel chooses one, and getsockname reads back which.
  // The socket never listens and is closed before returning, so another process could take the
  // port afterwards.
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

std::string LiveServer::url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/"; }

// SIGKILL also ends a paused process. The blocking wait reaps it, and the -1 turns later calls to
// Kill, Pause and Resume, and the destructor's shutdown, into no-ops.
void LiveServer::Kill() {
  if (m_pid <= 0) return;
  kill(m_pid, SIGKILL);
  int status;
  waitpid(m_pid, &status, 0);
  m_pid = -1;
}

void LiveServer::Pause() {
  if (m_pid > 0) kill(m_pid, SIGSTOP);
}

void LiveServer::Resume() {
  if (m_pid > 0) kill(m_pid, SIGCONT);
}

std::string LiveServer::Log() const { return ReadFile(m_dir + "/server.log"); }

}  // namespace Quillmark::Testing

namespace Quillmark::Testing {

// Blocks until the reply is complete or 30 seconds pass. The HTTP status is not looked at, so a
// refusal's body is returned like any other; when the connection fails the result is empty.
std::string LiveServer::Post(const std::string& path, const std::vector<std::pair<std::string, std::string>>& fields,
                             const std::string& token) const {
  CURL* curl = curl_easy_init();
  std::string form;
  for (const auto& [name, value] : fields) {
    char* escaped = curl_easy_escape(curl, value.data(), static_cast<int>(value.size()));
    // Values are escaped and names are used as given. For example, avatarName "Ben" and gameFile
    // "Demo/Night" become "avatarName=Ben&gameFile=Demo%2FNight".
    form += (form.empty() ? "" : "&") + name + "=" + escaped;
    curl_free(escaped);
  }
  const std::string target = url() + path;
  curl_slist* headers = curl_slist_append(nullptr, ("Authorization: Bearer " + token).c_str());
  std::string body;
  curl_easy_setopt(curl, CURLOPT_URL, target.c_str());
  // Setting the fields also makes the request a POST. libcurl keeps only the pointer, so form must
  // outlive curl_easy_perform; the header list is likewise freed only after it.
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, form.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
  curl_easy_perform(curl);
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  return body;
}

}  // namespace Quillmark::Testing
