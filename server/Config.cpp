#include "Config.h"

#include <arpa/inet.h>

#include <charconv>
#include <climits>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

namespace Quillmark::Server {

namespace {

// Strips newlines, carriage returns and spaces from the end, since editors usually add a final
// newline that would otherwise become part of the secret. Leading blanks are kept. An unreadable
// file throws, while an empty one gives an empty string.
std::string ReadSecretFile(const std::string& path, const std::string& member) {
  std::ifstream in(path);
  if (!in) throw std::invalid_argument(member + ": cannot read " + path);
  std::stringstream ss;
  ss << in.rdbuf();
  std::string text = ss.str();
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  return text;
}

template <class T>
void Take(const nlohmann::json& json, const char* name, T& out) {
  auto it = json.find(name);
  if (it == json.end()) return;
  try {
    if constexpr (std::is_same_v<T, std::string>) {
      out = it->is_string() ? it->get<std::string>() : it->dump();
    } else {
      out = it->get<T>();
    }
  } catch (const std::exception&) {
    throw std::invalid_argument(std::string("configuration member \"") + name + "\" has a wrong value");
  }
}

// A whole number, from JSON or from the text of a flag, within [min, max]: anything else (a
// fraction, trailing letters, a value that would wrap around) names the member and its range.
std::int64_t Number(const nlohmann::json& value, const std::string& name, std::int64_t min, std::int64_t max) {
  std::int64_t n = 0;
  bool ok = false;
  if (value.is_number_integer() && !(value.is_number_unsigned() && value.get<std::uint64_t>() > INT64_MAX)) {
    n = value.get<std::int64_t>();
    ok = true;
  } else if (value.is_string()) {
    const std::string& text = value.get_ref<const std::string&>();
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    ok = error == std::errc{} && end == text.data() + text.size() && !text.empty();
  }
  if (!ok || n < min || n > max)
    throw std::invalid_argument(name + " must be a whole number from " + std::to_string(min) + " to " +
                                std::to_string(max) + ", not " +
                                (value.is_string() ? value.get<std::string>() : value.dump()));
  return n;
}

template <class T>
void TakeNumber(const nlohmann::json& json, const char* name, T& out, std::int64_t min, std::int64_t max) {
  auto it = json.find(name);
  if (it != json.end()) out = static_cast<T>(Number(*it, name, min, max));
}

constexpr std::int64_t kYear = 365LL * 24 * 3600;
constexpr std::int64_t kGiB = 1LL << 30;

void TakeLimit(const nlohmann::json& json, const char* name, RateLimit& out) {
  auto it = json.find(name);
  if (it == json.end()) return;
  if (!it->is_object() || !it->contains("count") || !it->contains("windowSeconds"))
    throw std::invalid_argument(std::string("configuration member \"") + name +
                                "\" needs {\"count\": N, \"windowSeconds\": S}");
  out = {static_cast<int>(Number((*it)["count"], std::string(name) + ".count", 1, 1000000)),
         static_cast<int>(Number((*it)["windowSeconds"], std::string(name) + ".windowSeconds", 1, kYear))};
}

// An IP address to listen on (names are not looked up: "localhost" may be either family).
bool IsAddress(const std::string& text) {
  unsigned char buffer[sizeof(in6_addr)];
  return inet_pton(AF_INET, text.c_str(), buffer) == 1 || inet_pton(AF_INET6, text.c_str(), buffer) == 1;
}

}  // namespace

Config Config::FromJson(const nlohmann::json& json) {
  if (!json.is_object()) throw std::invalid_argument("the configuration must be a JSON object");
  // A misspelt member would otherwise be ignored without a word.
  static const std::set<std::string> known = {"dataDir",
                                              "db",
                                              "bind",
                                              "port",
                                              "portFile",
                                              "secret",
                                              "secretFile",
                                              "bugToken",
                                              "bugTokenFile",
                                              "endingSecret",
                                              "endingSecretFile",
                                              "tokenLifetimeSeconds",
                                              "pollHoldSeconds",
                                              "maxHeaderBytes",
                                              "maxBodyBytes",
                                              "maxSaveBytes",
                                              "ioThreads",
                                              "workers",
                                              "dbConnections",
                                              "passwordOps",
                                              "passwordMemBytes",
                                              "signInPerAddress",
                                              "signInPerAccount",
                                              "signInPerDevice",
                                              "resetConfirmPerAddress",
                                              "registerPerAddress",
                                              "existsPerAddress",
                                              "bugsPerAddress",
                                              "bugBytesPerDay",
                                              "passwordThreads",
                                              "passwordQueue",
                                              "headerTimeoutSeconds",
                                              "maxConnectionsPerAddress",
                                              "maxPollsPerAccount",
                                              "news",
                                              "versions",
                                              "publicUrl",
                                              "smtpUrl",
                                              "smtpUser",
                                              "smtpPasswordFile",
                                              "mailFrom",
                                              "accessLog",
                                              "shutdownGraceSeconds",
                                              "trustForwardedFor",
                                              "reusePort"};
  for (const auto& [name, _] : json.items())
    if (!known.count(name)) throw std::invalid_argument("unknown configuration member \"" + name + "\"");
  Config c;
  Take(json, "dataDir", c.dataDir);
  Take(json, "db", c.db);
  Take(json, "bind", c.bind);
  TakeNumber(json, "port", c.port, 0, 65535);
  Take(json, "portFile", c.portFile);
  Take(json, "secret", c.secret);
  Take(json, "bugToken", c.bugToken);
  Take(json, "endingSecret", c.endingSecret);
  TakeNumber(json, "tokenLifetimeSeconds", c.tokenLifetimeSeconds, 1, 10 * kYear);
  TakeNumber(json, "pollHoldSeconds", c.pollHoldSeconds, 1, 29);  // the client gives up at 30
  TakeNumber(json, "maxHeaderBytes", c.maxHeaderBytes, 1024, 1 << 20);
  TakeNumber(json, "maxBodyBytes", c.maxBodyBytes, 1024, kGiB);
  TakeNumber(json, "maxSaveBytes", c.maxSaveBytes, 1024, kGiB);
  TakeNumber(json, "ioThreads", c.ioThreads, 1, 256);
  TakeNumber(json, "workers", c.workers, 1, 4096);
  TakeNumber(json, "dbConnections", c.dbConnections, 1, 1024);
  TakeNumber(json, "passwordOps", c.passwordOps, 1, 100);
  TakeNumber(json, "passwordMemBytes", c.passwordMemBytes, 8192, 4 * kGiB);
  TakeLimit(json, "signInPerAddress", c.signInPerAddress);
  TakeLimit(json, "signInPerAccount", c.signInPerAccount);
  TakeLimit(json, "signInPerDevice", c.signInPerDevice);
  TakeLimit(json, "resetConfirmPerAddress", c.resetConfirmPerAddress);
  TakeLimit(json, "registerPerAddress", c.registerPerAddress);
  TakeLimit(json, "existsPerAddress", c.existsPerAddress);
  TakeLimit(json, "bugsPerAddress", c.bugsPerAddress);
  TakeNumber(json, "bugBytesPerDay", c.bugBytesPerDay, 0, kGiB);
  TakeNumber(json, "passwordThreads", c.passwordThreads, 1, 256);
  TakeNumber(json, "passwordQueue", c.passwordQueue, 0, 100000);
  TakeNumber(json, "headerTimeoutSeconds", c.headerTimeoutSeconds, 1, 600);
  TakeNumber(json, "maxConnectionsPerAddress", c.maxConnectionsPerAddress, 1, 1000000);
  TakeNumber(json, "maxPollsPerAccount", c.maxPollsPerAccount, 1, 100000);
  Take(json, "news", c.news);
  Take(json, "versions", c.versions);
  Take(json, "publicUrl", c.publicUrl);
  Take(json, "smtpUrl", c.smtpUrl);
  Take(json, "smtpUser", c.smtpUser);
  Take(json, "smtpPasswordFile", c.smtpPasswordFile);
  Take(json, "mailFrom", c.mailFrom);
  Take(json, "accessLog", c.accessLog);
  TakeNumber(json, "shutdownGraceSeconds", c.shutdownGraceSeconds, 0, 600);
  std::string trust;
  Take(json, "trustForwardedFor", trust);
  if (!trust.empty() && trust != "true" && trust != "false")
    throw std::invalid_argument("trustForwardedFor must be true or false");
  c.trustForwardedFor = trust == "true";
  std::string reusePort;
  Take(json, "reusePort", reusePort);
  if (!reusePort.empty() && reusePort != "true" && reusePort != "false")
    throw std::invalid_argument("reusePort must be true or false");
  c.reusePort = reusePort == "true";
  std::string secretFile, bugTokenFile, endingSecretFile;
  Take(json, "secretFile", secretFile);
  Take(json, "bugTokenFile", bugTokenFile);
  Take(json, "endingSecretFile", endingSecretFile);
  if (!secretFile.empty()) c.secret = ReadSecretFile(secretFile, "secretFile");
  if (!bugTokenFile.empty()) c.bugToken = ReadSecretFile(bugTokenFile, "bugTokenFile");
  if (!endingSecretFile.empty()) c.endingSecret = ReadSecretFile(endingSecretFile, "endingSecretFile");

  if (!IsAddress(c.bind))
    throw std::invalid_argument("bind must be an IP address to listen on (127.0.0.1, 0.0.0.0, ::), not \"" + c.bind +
                                "\"");
  const std::string url = c.DatabaseUrl();
  if (!(url.rfind("sqlite:", 0) == 0 && url.size() > 7) && url.rfind("postgresql://", 0) != 0 &&
      url.rfind("postgres://", 0) != 0)
    throw std::invalid_argument("db must be sqlite:PATH or postgresql://..., not " + c.DatabaseName());
  // Instances on one SQLite file cannot wake each other's held polls: each would answer its polls
  // only at the end of their hold for moves the others accepted.
  if (c.reusePort && url.rfind("sqlite:", 0) == 0)
    throw std::invalid_argument(
        "reusePort needs a PostgreSQL database (db): instances sharing a port on one SQLite file cannot wake each "
        "other's polls");
  return c;
}

// An explicit db is used unchanged and dataDir then plays no part in the result. With the defaults
// this gives "sqlite:quillmark-data/quillmark.db".
std::string Config::DatabaseUrl() const { return db.empty() ? "sqlite:" + dataDir + "/quillmark.db" : db; }

std::string Config::DatabaseName() const {
  std::string url = DatabaseUrl();
  // postgresql://user:password@host/...?password=...: the password is left out, and so are the
  // connection parameters.
  url = url.substr(0, url.find('?'));
  const size_t scheme = url.find("://");
  if (scheme == std::string::npos) return url;
  const size_t at = url.find('@', scheme + 3), colon = url.find(':', scheme + 3);
  if (at != std::string::npos && colon < at && url.find('/', scheme + 3) > at) url.erase(colon, at - colon);
  return url;
}

Config ParseConfig(const std::vector<std::string>& args) {
  nlohmann::json json = nlohmann::json::object();
  // Flags are collected apart from the file contents, so they win wherever they stand: "--port
  // 9000 --config a.json" keeps 9000 even if the file sets a port.
  nlohmann::json flags = nlohmann::json::object();
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // The size test refuses a bare "--", which would leave an empty name.
    if (a.rfind("--", 0) != 0 || a.size() < 3) throw std::invalid_argument("unexpected argument: " + a);
    std::string name = a.substr(2), value;
    // Splits at the first '=', so the value may contain more of them: "--db=x?a=b" gives the name
    // "db" and the value "x?a=b". "--db=" gives an empty value.
    if (auto eq = name.find('='); eq != std::string::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
    } else {
      if (i + 1 >= args.size()) throw std::invalid_argument("--" + name + " needs a value");
      // Steps over the value, so the loop does not read it as a flag. It is taken as it stands,
      // even if it begins with "--".
      value = args[++i];
    }
    if (name == "config") {
      std::ifstream in(value);
      if (!in) throw std::invalid_argument("cannot read the configuration file " + value);
      try {
        nlohmann::json file = nlohmann::json::parse(in);
        // This text is never shown: the catch below turns it into the same message as a parse
        // error.
        if (!file.is_object()) throw std::invalid_argument("x");
        // With several --config flags, a later file replaces members of an earlier one. The merge
        // is by top-level member, so a news object replaces the earlier one entirely.
        json.update(file);
      } catch (const std::exception&) {
        throw std::invalid_argument("the configuration file " + value + " is not a JSON object");
      }
      // "config" itself must not be stored, as FromJson would refuse it as an unknown member.
      continue;
    }
    // Structured members (rate limits, lists) take JSON text; others take the text as it is.
    nlohmann::json parsed = nlohmann::json::parse(value, nullptr, false);
    // Parsing decides just whether the text is an object or array. Scalars keep their spelling, so
    // a secret of 1e3 stays "1e3" and does not turn into a number. A repeated flag keeps its last
    // value.
    flags[name] = !parsed.is_discarded() && (parsed.is_object() || parsed.is_array()) ? parsed : nlohmann::json(value);
  }
  json.update(flags);
  return Config::FromJson(json);
}

}  // namespace Quillmark::Server
