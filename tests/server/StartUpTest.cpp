// The server as its operator meets it: mistakes on the command line, the version, a data folder and
// database only the server's user can read, a database that takes no writes, admin commands on a
// mistyped database, and `status` while writes fail.
#include <fcntl.h>
#include <libpq-fe.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "ApiFixture.h"
#include "Database.h"

namespace Quillmark::Server::Testing {
namespace {

namespace fs = std::filesystem;

struct Outcome {
  int exit = -1;
  std::string output;  // standard output and error together
};

Outcome RunServer(const std::string& args) {
  Outcome o;
  if (FILE* pipe = popen((std::string(QM_SERVER_BINARY) + " " + args + " 2>&1").c_str(), "r")) {
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) o.output.append(buffer, n);
    const int rc = pclose(pipe);
    o.exit = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }
  return o;
}

mode_t Mode(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Statements as the cluster's administrator, on its "postgres" database.
void Administer(const std::string& databaseUrl, const std::string& sql) {
  const std::string admin = databaseUrl.substr(0, databaseUrl.rfind('/') + 1) + "postgres";
  PGconn* conn = PQconnectdb(admin.c_str());
  ASSERT_EQ(PQstatus(conn), CONNECTION_OK) << PQerrorMessage(conn);
  PGresult* res = PQexec(conn, sql.c_str());
  EXPECT_TRUE(PQresultStatus(res) == PGRES_COMMAND_OK || PQresultStatus(res) == PGRES_TUPLES_OK)
      << sql << ": " << PQerrorMessage(conn);
  PQclear(res);
  PQfinish(conn);
}

std::string DatabaseName(const std::string& url) { return url.substr(url.rfind('/') + 1); }

// Makes the database take no writes (true) or take them again (false); the server's connections
// are cut, so that the ones it opens again have the new default.
void SetReadOnly(const std::string& url, bool readOnly) {
  const std::string name = DatabaseName(url);
  Administer(url, "ALTER DATABASE " + name + " SET default_transaction_read_only = " + (readOnly ? "on" : "off"));
  Administer(url, "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '" + name +
                      "' AND pid <> pg_backend_pid()");
}

// The immutable attribute: even root may then not write the file.
bool SetImmutable(const fs::path& file, bool on) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
  ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  ::close(fd);
  return ok;
}

TEST(CommandLine, MistakesAreConfigurationErrorsThatNameTheMember) {
  const std::string dir = TempDir("qm-cli");
  const std::string base = "--secret x --dataDir " + dir + " ";
  struct Case {
    std::string args;
    std::string named;  // what the message must name
  };
  const std::vector<Case> cases = {
      {"--bind 999.1.1.1", "bind"},
      {"--bind localhost", "bind"},
      {"--db mysql://user:hunter2@x/q", "db must be"},
      {"--db sqlite:", "db must be"},
      {"--workers 100000000", "workers"},
      {"--workers 0", "workers"},
      {"--maxBodyBytes 0", "maxBodyBytes"},
      {"--maxBodyBytes -1", "maxBodyBytes"},
      {"--port 99999", "port"},
      {"--port 80a", "port"},
      {"--ioThreads 1.5", "ioThreads"},
      {"--passwordMemBytes 16", "passwordMemBytes"},
      {R"(--signInPerAccount '{"count": 0, "windowSeconds": 60}')", "signInPerAccount.count"},
      {R"(--signInPerAccount '{"count": 5, "windowSeconds": -1}')", "signInPerAccount.windowSeconds"},
      {"--noSuchMember 1", "noSuchMember"},
      {"--config /no/such/file", "/no/such/file"},
  };
  for (const std::string command : {"", "migrate "})
    for (const Case& c : cases) {
      const Outcome o = RunServer(command + base + c.args);
      EXPECT_EQ(o.exit, 2) << c.args << "\n" << o.output;
      EXPECT_NE(o.output.find(c.named), std::string::npos) << c.args << "\n" << o.output;
      EXPECT_EQ(o.output.find("hunter2"), std::string::npos) << o.output;
    }
  // None of them made a database.
  EXPECT_FALSE(fs::exists(dir + "/quillmark.db"));
  EXPECT_EQ(RunServer("serve --dataDir " + dir + " --port 0").exit, 2);  // no secret
  fs::remove_all(dir);
}

TEST(CommandLine, TheVersionIsPrinted) {
  const Outcome o = RunServer("--version");
  EXPECT_EQ(o.exit, 0);
  EXPECT_EQ(o.output.rfind("quillmark-server ", 0), 0u) << o.output;
  EXPECT_NE(o.output.find("schema"), std::string::npos) << o.output;
}

// The data folder and the database files belong to the server's user alone, whatever the umask,
// and a folder and database left open by an older server are narrowed at start.
TEST(PrivateFiles, TheDataFolderAndTheDatabaseAreReadableByTheServersUserOnly) {
  struct Case {
    mode_t umask;
    bool existing;  // an older server's folder (0755) and database (0644) are there
  };
  for (const Case c : {Case{0, false}, Case{022, false}, Case{0277, false}, Case{022, true}}) {
    const std::string root = TempDir("qm-modes");
    const fs::path data = fs::path(root) / "data" / "inner";
    if (c.existing) {
      fs::create_directories(data);
      fs::permissions(data, fs::perms(0755));
      std::ofstream(data / "quillmark.db").close();
      fs::permissions(data / "quillmark.db", fs::perms(0644));
    }
    const mode_t before = ::umask(c.umask);
    std::unique_ptr<ServerProcess> server;
    try {
      server = std::make_unique<ServerProcess>(data.string(), "sqlite:" + (data / "quillmark.db").string());
    } catch (const std::exception& e) {
      ADD_FAILURE() << "umask " << c.umask << ": " << e.what();
    }
    ::umask(before);
    if (!server) continue;
    Client client(server->port());
    EXPECT_EQ(client
                  .Post("auth/register", {{"username", "alice"}, {"email", "a@example.org"}, {"password", "pw1234"}},
                        {}, {"X-Secret: " + Signature(kSecret, {"alice", "a@example.org", "pw1234"})})
                  .status,
              200);
    EXPECT_EQ(Mode(data), 0700u) << "umask " << c.umask;
    if (!c.existing) {
      EXPECT_EQ(Mode(data.parent_path()), 0700u) << "umask " << c.umask;
    }
    for (const char* file : {"quillmark.db", "quillmark.db-wal", "quillmark.db-shm"})
      EXPECT_EQ(Mode(data / file), 0600u) << file << ", umask " << c.umask;
    server.reset();
    fs::remove_all(root);
  }
}

using StartUpTest = ApiTest;

TEST_P(StartUpTest, ADatabaseThatTakesNoWritesIsRefusedAtStartNamingIt) {
  m_server.reset();
  const std::string file = m_db.substr(7);
  if (GetParam() == "sqlite") {
    if (!SetImmutable(file, true)) GTEST_SKIP() << "files cannot be made immutable here";
  } else {
    SetReadOnly(m_db, true);
  }
  const Outcome o = RunServer("--secret x --port 0 --dataDir " + m_dir + " --db " + m_db);
  if (GetParam() == "sqlite")
    SetImmutable(file, false);
  else
    SetReadOnly(m_db, false);
  EXPECT_EQ(o.exit, 1) << o.output;
  EXPECT_NE(o.output.find(GetParam() == "sqlite" ? file : DatabaseName(m_db)), std::string::npos) << o.output;
  EXPECT_EQ(o.output.find("listening"), std::string::npos) << o.output;
  // Writable again, it starts.
  Start({});
  EXPECT_EQ(Json(client().Get("status"))["status"], "ok");
}

TEST_P(StartUpTest, AdminCommandsNeverCreateADatabase) {
  const std::string wrong = GetParam() == "sqlite" ? "sqlite:" + m_dir + "/wrong/q.db"
                                                   : m_db.substr(0, m_db.rfind('/') + 1) + "no_such_database";
  for (const std::string command : {"news set fr Bonjour", "news clear fr", "reports endings", "reports bugs"}) {
    const Outcome o = RunServer(command + " --db " + wrong);
    EXPECT_EQ(o.exit, 1) << command << "\n" << o.output;
    EXPECT_NE(o.output.find(GetParam() == "sqlite" ? m_dir + "/wrong/q.db" : "no_such_database"), std::string::npos)
        << o.output;
  }
  if (GetParam() != "sqlite") return;
  EXPECT_FALSE(fs::exists(m_dir + "/wrong"));
  // migrate sets a database up, and the admin commands then work on it.
  EXPECT_EQ(RunServer("migrate --db " + wrong).exit, 0);
  EXPECT_EQ(Mode(m_dir + "/wrong/q.db"), 0600u);
  EXPECT_EQ(RunServer("news set fr Bonjour --db " + wrong).exit, 0);
}

// A write that fails for want of storage makes `status` say so until a write succeeds again; the log
// says why once, not once per failed request.
TEST_P(StartUpTest, StatusIsDegradedWhileWritesFail) {
  Register("alice");
  const fs::path wal = m_db.substr(7) + "-wal";
  rlimit limit{RLIM_INFINITY, RLIM_INFINITY};
  if (GetParam() == "sqlite") {
    // A file-size limit on the running server, between its logs' sizes and the write-ahead log's:
    // the logs still grow, the database cannot.
    const auto logs = std::max(fs::file_size(m_dir + "/server.log"), fs::file_size(m_dir + "/access.log"));
    limit.rlim_cur = logs + 32 * 1024;
    for (int i = 0; fs::file_size(wal) < limit.rlim_cur + 64 * 1024 && i < 100; ++i)
      Register("filler" + std::to_string(i));
    ASSERT_GT(fs::file_size(wal), limit.rlim_cur);
    ASSERT_EQ(prlimit(m_server->pid(), RLIMIT_FSIZE, &limit, nullptr), 0);
  } else {
    SetReadOnly(m_db, true);
  }
  for (const std::string name : {"bob", "carol", "dave"})
    EXPECT_EQ(RegisterRaw(name, name + "@example.org", "password").status, 500);
  auto status = client().Get("status");
  EXPECT_EQ(status.status, 503);
  EXPECT_EQ(Json(status)["status"], "degraded");
  EXPECT_EQ(client().Get("status").status, 503);
  // Reads still work.
  EXPECT_EQ(FlatMap(client().Get("account/exists", "emailOrUsername=alice&").body)["result"], "true");
  EXPECT_EQ(Count(m_server->Log(), "writes to the database fail"), 1u) << m_server->Log();

  if (GetParam() == "sqlite") {
    limit.rlim_cur = RLIM_INFINITY;
    ASSERT_EQ(prlimit(m_server->pid(), RLIMIT_FSIZE, &limit, nullptr), 0);
  } else {
    SetReadOnly(m_db, false);
  }
  status = client().Get("status");
  EXPECT_EQ(status.status, 200);
  EXPECT_EQ(Json(status)["status"], "ok");
  EXPECT_EQ(Count(m_server->Log(), "writes to the database succeed again"), 1u) << m_server->Log();
  EXPECT_EQ(Error(RegisterRaw("bob", "bob@example.org", "password")), "");
}

// What the process writes on its standard error while `f` runs.
template <class F>
std::string StandardError(F f) {
  const std::string path = TempDir("qm-stderr") + "/err";
  std::fflush(stderr);
  const int saved = ::dup(2), file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ::dup2(file, 2);
  f();
  std::fflush(stderr);
  ::dup2(saved, 2);
  ::close(saved);
  ::close(file);
  std::stringstream ss;
  ss << std::ifstream(path).rdbuf();
  fs::remove_all(fs::path(path).parent_path());
  return ss.str();
}

using PostgresLog = ApiTest;

// PostgreSQL's notices at start (tables that exist already) and its warning after a commit that
// failed (a ROLLBACK of a transaction that had ended) are not the operator's business.
TEST_P(PostgresLog, HoldsNoNoticesAndNoWarningAboutAnEndedTransaction) {
  Register("alice");
  m_server.reset();
  Start({});  // the schema is there now: its steps are skipped
  Register("bob");
  EXPECT_EQ(m_server->Log().find("NOTICE"), std::string::npos) << m_server->Log();
  EXPECT_EQ(m_server->Log().find("WARNING"), std::string::npos) << m_server->Log();

  auto db = OpenDatabase(m_db, 1);
  db->Transact(Access::Write,
               [](Session& s) { s.Exec("CREATE TABLE deferred (x INTEGER UNIQUE DEFERRABLE INITIALLY DEFERRED)"); });
  const std::string errors = StandardError([&] {
    for (int i = 0; i < 3; ++i)
      EXPECT_THROW(db->Transact(Access::Write,
                                [](Session& s) {
                                  // Checked at the commit, which fails and ends the transaction.
                                  s.Exec("INSERT INTO deferred (x) VALUES (1), (1)");
                                }),
                   ConstraintViolation);
  });
  EXPECT_EQ(errors, "");
  db->Transact(Access::Write, [](Session& s) { s.Exec("INSERT INTO deferred (x) VALUES (2)"); });
}

INSTANTIATE_TEST_SUITE_P(Backends, StartUpTest, ::testing::Values("sqlite", "postgresql"));
INSTANTIATE_TEST_SUITE_P(Backends, PostgresLog, ::testing::Values("postgresql"));

}  // namespace
}  // namespace Quillmark::Server::Testing
