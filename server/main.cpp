// quillmark-server: the game server. Commands: serve (the default), migrate, news.
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "AccessLog.h"
#include "AdminCommands.h"
#include "Api.h"
#include "Config.h"
#include "Database.h"
#include "HttpServer.h"
#include "Hub.h"
#include "MailSender.h"
#include "Mailer.h"
#include "Migrations.h"
#include "PostgresPublisher.h"
#include "PrivateFiles.h"

namespace qs = Quillmark::Server;

namespace {

// Goes to standard output with exit code 0 when help is asked for, and to standard error with exit
// code 2 when the command or its words are not understood.
const char* kUsage =
    "usage: quillmark-server [serve] [--config FILE] [--NAME VALUE ...]\n"
    "       quillmark-server --version\n"
    "       quillmark-server migrate [--config FILE] [--db URL]\n"
    "       quillmark-server news set LANG TEXT [--config FILE] [--db URL]\n"
    "       quillmark-server news clear LANG [--config FILE] [--db URL]\n"
    "       quillmark-server reports endings|bugs [--db URL]\n"
    "       quillmark-server reports bug ID FILE [--db URL]   (the report's saved game, compressed)\n"
    "Every member of the configuration file can be given as a flag, e.g. --db sqlite:/var/lib/quillmark/quillmark.db,\n"
    "--db postgresql://user@host/quillmark, --bind 127.0.0.1, --port 8080, --secretFile PATH. See docs/server.md.\n";

// The serve and migrate commands pass Missing::Create; news and reports pass Missing::Refuse, as
// they work on a database that is already there.
std::unique_ptr<qs::Database> Open(const qs::Config& config, qs::Missing missing) {
  return qs::OpenDatabase(config.DatabaseUrl(), static_cast<size_t>(config.dbConnections), missing);
}

// Every held poll and every connection takes a descriptor: use all the hard limit allows.
void RaiseDescriptorLimit() {
  rlimit limit{};
  // Failing here or in setrlimit is not fatal: the server goes on with the limit it has. A process
  // may raise its soft limit up to the hard one without privileges, for example from 1024 to 4096.
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == limit.rlim_max) return;
  const rlim_t before = limit.rlim_cur;
  limit.rlim_cur = limit.rlim_max;
  if (setrlimit(RLIMIT_NOFILE, &limit) == 0)
    std::cerr << "quillmark-server: descriptor limit raised from " << before << " to " << limit.rlim_cur << "\n";
}

// Returns 2 without a secret and 0 once Run returns; other failures leave as exceptions for main
// to turn into an exit code. The objects below hold references to earlier ones, so their order of
// declaration is also what keeps each alive until its users are destroyed.
int Serve(const qs::Config& config) {
  if (config.secret.empty()) {
    std::cerr << "quillmark-server: no server secret: set \"secret\" or \"secretFile\" (the same value the game's "
                 "server list holds)\n";
    return 2;
  }
  if (config.publicUrl.empty())
    std::cerr << "quillmark-server: warning: \"publicUrl\" is not set, so the links in password-reset mails lead "
                 "nowhere; set it to the address players reach this server at\n";
  // Comes before the outbox is set up, whose path lies inside this folder.
  qs::MakePrivateFolder(config.dataDir);
  RaiseDescriptorLimit();
  // A file grown past the process's size limit is a failed write, told by `status`, not a crash.
  std::signal(SIGXFSZ, SIG_IGN);
  std::unique_ptr<qs::Database> db;
  try {
    db = Open(config, qs::Missing::Create);
    qs::Migrate(*db);
    // A database that cannot be written would pass every read and answer 500 to every move.
    qs::ProbeWrite(*db);
  } catch (const qs::DatabaseError& e) {
    // Adds the database's name to the bare error; main prints it and exits with 1.
    throw std::runtime_error("the database " + config.DatabaseName() + " cannot be used: " + e.what());
  }
  qs::Hub hub;
  std::unique_ptr<qs::Publisher> publisher;
  // The PostgreSQL publisher also gets the database URL; with any other dialect, events go through
  // the local publisher, which is given the hub alone.
  if (db->Dialect() == "postgresql")
    publisher = std::make_unique<qs::PostgresPublisher>(config.DatabaseUrl(), hub);
  else
    publisher = std::make_unique<qs::LocalPublisher>(hub);
  const std::string outbox = config.dataDir + "/outbox";
  std::unique_ptr<qs::MailSender> sender;
  if (!config.smtpUrl.empty()) sender = std::make_unique<qs::MailSender>(outbox, qs::SmtpDelivery(config));
  // The callback holds a reference to sender, so sender must be declared before the mailer. It
  // stays null when smtpUrl is empty, and the callback then does nothing.
  qs::OutboxMailer mailer(outbox, config.mailFrom, [&sender] {
    if (sender) sender->Wake();
  });
  qs::Api api(config, *db, *publisher, mailer);
  qs::AccessLog log(config.accessLog);
  qs::HttpServer server(config, api, hub, log);
  const unsigned short port = server.Listen();
  if (!config.portFile.empty()) {
    // Written under another name and then renamed, so whoever waits for the port file never reads
    // it half written. The unnamed stream is closed at the end of its statement, before the
    // rename. This runs after Listen, whose returned port is the one recorded.
    const std::string temporary = config.portFile + ".tmp";
    std::ofstream(temporary) << port << "\n";
    std::filesystem::rename(temporary, config.portFile);
  }
  std::cerr << "quillmark-server: listening on " << config.bind << ":" << port << " (" << db->Dialect() << ")\n";
  server.Run(true);
  std::cerr << "quillmark-server: stopped\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string command = "serve";
  // rfind with position 0 can match only at the start, so this is a prefix test: an argument list
  // that opens with a flag such as --port keeps the default command, serve.
  if (!args.empty() && args[0].rfind("--", 0) != 0) {
    command = args[0];
    args.erase(args.begin());
  }
  if (command == "help" || (!args.empty() && (args[0] == "--help" || args[0] == "-h"))) {
    std::cout << kUsage;
    return 0;
  }
  if (command == "version" || (!args.empty() && args[0] == "--version")) {
    // Answered before the configuration is parsed, so a bad configuration cannot get in the way.
    std::cout << "quillmark-server " << QM_SERVER_VERSION << " (database schema " << qs::SchemaVersion() << ")\n";
    return 0;
  }
  std::vector<std::string> words;
  // Words count only up to the first flag: "news set en Hello --db URL" leaves set, en and Hello
  // here, and --db URL for ParseConfig.
  while (!args.empty() && args[0].rfind("--", 0) != 0) {
    words.push_back(args[0]);
    args.erase(args.begin());
  }
  try {
    const qs::Config config = qs::ParseConfig(args);
    // A stray word after serve or migrate matches no branch and ends at the usage text with exit
    // code 2.
    if (command == "serve" && words.empty()) return Serve(config);
    if (command == "migrate" && words.empty()) {
      auto db = Open(config, qs::Missing::Create);
      const int applied = qs::Migrate(*db);
      std::cout << "schema at version " << qs::SchemaVersion() << " (" << applied << " step(s) applied)\n";
      return 0;
    }
    if (command == "news" || command == "reports") {
      auto db = Open(config, qs::Missing::Refuse);
      // Brings the schema up to date first, so the command's queries meet the tables this program
      // expects.
      qs::Migrate(*db);
      const bool known = command == "news" ? qs::NewsCommand(*db, words) : qs::ReportsCommand(*db, words, std::cout);
      if (known) return 0;
    }
    std::cerr << kUsage;
    return 2;
  } catch (const std::invalid_argument& e) {
    // This handler must stay above the one for std::exception, which is a base of
    // std::invalid_argument and would otherwise take these errors and turn exit code 2 into 1.
    std::cerr << "quillmark-server: " << e.what() << "\n";
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "quillmark-server: " << e.what() << "\n";
    return 1;
  }
}
