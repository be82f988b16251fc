/*
 * Runs the game server executable as a separate process for the online tests and posts forms to it
 * with libcurl. The constructor makes a temporary folder, builds the command line around it and
 * starts the server; the destructor resumes and stops the server before it deletes that folder.
 * The path of the executable is fixed at build time by QM_SERVER_BINARY. Without that macro
 * Available returns false and the constructor throws, so ask Available first.
 */
#include "LiveServer.h"

#include <curl/curl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>

namespace Quillmark::Testing {

namespace fs = std::filesystem;

namespace {

// libcurl may deliver one reply in several pieces, hence the append. Returning a count other than
// the one given would make it abort the transfer.
size_t Collect(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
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
  // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable string;
  // afterwards it holds the real folder name.
  std::string pattern = (fs::temp_directory_path() / "qm-online-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  m_dir = pattern;
  // Every test client comes from the same loopback address, so the limits are set far above what a
  // test run needs.
  const std::string limit = R"({"count": 100000, "windowSeconds": 60})";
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
  // Extra flags go after the defaults, which may already hold the same flag, as with
  // --signInPerAccount.
  args.insert(args.end(), extra.begin(), extra.end());
  m_server.Start(m_dir, args, std::chrono::seconds(30));
#endif
}

LiveServer::~LiveServer() {
  // A paused server answers no SIGTERM.
  m_server.Resume();
  m_server.Terminate(std::chrono::seconds(10));
  // The error_code overload keeps a failed deletion from throwing out of the destructor.
  std::error_code ignored;
  if (!m_dir.empty()) fs::remove_all(m_dir, ignored);
}

int LiveServer::FreePort() { return Testing::FreePort(); }

std::string LiveServer::url() const { return "http://127.0.0.1:" + std::to_string(port()) + "/"; }

}  // namespace Quillmark::Testing

namespace Quillmark::Testing {

// Values are escaped but names are sent as given, so {"login", "alice"} and {"password",
// "a-guess"} become login=alice&password=a-guess. The call blocks until the reply is in or 30
// seconds pass, and returns whatever body arrived, which is empty when there was no reply.
std::string LiveServer::Post(const std::string& path, const std::vector<std::pair<std::string, std::string>>& fields,
                             const std::string& token) const {
  CURL* curl = curl_easy_init();
  std::string form;
  for (const auto& [name, value] : fields) {
    char* escaped = curl_easy_escape(curl, value.data(), static_cast<int>(value.size()));
    form += (form.empty() ? "" : "&") + name + "=" + escaped;
    curl_free(escaped);
  }
  const std::string target = url() + path;
  curl_slist* headers = curl_slist_append(nullptr, ("Authorization: Bearer " + token).c_str());
  std::string body;
  curl_easy_setopt(curl, CURLOPT_URL, target.c_str());
  // libcurl keeps only a pointer to the form and to the header list, so both have to outlive
  // curl_easy_perform.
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
