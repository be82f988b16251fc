#include "Config.h"

#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

namespace Quillmark::Server {

namespace {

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
    } else if constexpr (std::is_arithmetic_v<T>) {
      out = it->is_string() ? static_cast<T>(std::stoll(it->get<std::string>())) : it->get<T>();
    } else {
      out = it->get<T>();
    }
  } catch (const std::exception&) {
    throw std::invalid_argument(std::string("configuration member \"") + name + "\" has a wrong value");
  }
}

void TakeLimit(const nlohmann::json& json, const char* name, RateLimit& out) {
  auto it = json.find(name);
  if (it == json.end()) return;
  if (!it->is_object() || !it->contains("count") || !it->contains("windowSeconds"))
    throw std::invalid_argument(std::string("configuration member \"") + name +
                                "\" needs {\"count\": N, \"windowSeconds\": S}");
  out = {(*it)["count"].get<int>(), (*it)["windowSeconds"].get<int>()};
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
  Take(json, "port", c.port);
  Take(json, "portFile", c.portFile);
  Take(json, "secret", c.secret);
  Take(json, "bugToken", c.bugToken);
  Take(json, "endingSecret", c.endingSecret);
  Take(json, "tokenLifetimeSeconds", c.tokenLifetimeSeconds);
  Take(json, "pollHoldSeconds", c.pollHoldSeconds);
  Take(json, "maxHeaderBytes", c.maxHeaderBytes);
  Take(json, "maxBodyBytes", c.maxBodyBytes);
  Take(json, "maxSaveBytes", c.maxSaveBytes);
  Take(json, "ioThreads", c.ioThreads);
  Take(json, "workers", c.workers);
  Take(json, "dbConnections", c.dbConnections);
  Take(json, "passwordOps", c.passwordOps);
  Take(json, "passwordMemBytes", c.passwordMemBytes);
  TakeLimit(json, "signInPerAddress", c.signInPerAddress);
  TakeLimit(json, "signInPerAccount", c.signInPerAccount);
  TakeLimit(json, "registerPerAddress", c.registerPerAddress);
  TakeLimit(json, "existsPerAddress", c.existsPerAddress);
  TakeLimit(json, "bugsPerAddress", c.bugsPerAddress);
  Take(json, "bugBytesPerDay", c.bugBytesPerDay);
  Take(json, "passwordThreads", c.passwordThreads);
  Take(json, "passwordQueue", c.passwordQueue);
  Take(json, "headerTimeoutSeconds", c.headerTimeoutSeconds);
  Take(json, "maxConnectionsPerAddress", c.maxConnectionsPerAddress);
  Take(json, "maxPollsPerAccount", c.maxPollsPerAccount);
  Take(json, "news", c.news);
  Take(json, "versions", c.versions);
  Take(json, "publicUrl", c.publicUrl);
  Take(json, "smtpUrl", c.smtpUrl);
  Take(json, "smtpUser", c.smtpUser);
  Take(json, "smtpPasswordFile", c.smtpPasswordFile);
  Take(json, "mailFrom", c.mailFrom);
  Take(json, "accessLog", c.accessLog);
  Take(json, "shutdownGraceSeconds", c.shutdownGraceSeconds);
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

  if (c.port < 0 || c.port > 65535) throw std::invalid_argument("port must be between 0 and 65535");
  if (c.pollHoldSeconds < 1 || c.pollHoldSeconds > 29)
    throw std::invalid_argument("pollHoldSeconds must be between 1 and 29 (the client gives up at 30)");
  if (c.tokenLifetimeSeconds < 1) throw std::invalid_argument("tokenLifetimeSeconds must be positive");
  if (c.ioThreads < 1 || c.workers < 1 || c.dbConnections < 1)
    throw std::invalid_argument("ioThreads, workers and dbConnections must be at least 1");
  if (c.passwordThreads < 1 || c.passwordQueue < 0)
    throw std::invalid_argument("passwordThreads must be at least 1 and passwordQueue at least 0");
  if (c.headerTimeoutSeconds < 1 || c.maxConnectionsPerAddress < 1 || c.maxPollsPerAccount < 1)
    throw std::invalid_argument(
        "headerTimeoutSeconds, maxConnectionsPerAddress and maxPollsPerAccount must be at least 1");
  for (const auto* l :
       {&c.signInPerAddress, &c.signInPerAccount, &c.registerPerAddress, &c.existsPerAddress, &c.bugsPerAddress})
    if (l->count < 1 || l->windowSeconds < 1)
      throw std::invalid_argument("rate limits need a positive count and window");
  // Instances on one SQLite file cannot wake each other's held polls: each would answer its polls
  // only at the end of their hold for moves the others accepted.
  if (c.reusePort && c.DatabaseUrl().rfind("sqlite:", 0) == 0)
    throw std::invalid_argument(
        "reusePort needs a PostgreSQL database (db): instances sharing a port on one SQLite file cannot wake each "
        "other's polls");
  return c;
}

std::string Config::DatabaseUrl() const { return db.empty() ? "sqlite:" + dataDir + "/quillmark.db" : db; }

Config ParseConfig(const std::vector<std::string>& args) {
  nlohmann::json json = nlohmann::json::object();
  nlohmann::json flags = nlohmann::json::object();
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a.rfind("--", 0) != 0 || a.size() < 3) throw std::invalid_argument("unexpected argument: " + a);
    std::string name = a.substr(2), value;
    if (auto eq = name.find('='); eq != std::string::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
    } else {
      if (i + 1 >= args.size()) throw std::invalid_argument("--" + name + " needs a value");
      value = args[++i];
    }
    if (name == "config") {
      std::ifstream in(value);
      if (!in) throw std::invalid_argument("cannot read the configuration file " + value);
      try {
        nlohmann::json file = nlohmann::json::parse(in);
        if (!file.is_object()) throw std::invalid_argument("x");
        json.update(file);
      } catch (const std::exception&) {
        throw std::invalid_argument("the configuration file " + value + " is not a JSON object");
      }
      continue;
    }
    // Structured members (rate limits, lists) take JSON text; others take the text as it is.
    nlohmann::json parsed = nlohmann::json::parse(value, nullptr, false);
    flags[name] = !parsed.is_discarded() && (parsed.is_object() || parsed.is_array()) ? parsed : nlohmann::json(value);
  }
  json.update(flags);
  return Config::FromJson(json);
}

}  // namespace Quillmark::Server
