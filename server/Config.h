#pragma once
// Everything an operator sets: read from a JSON file and command-line flags (a flag "--name value"
// overrides the member "name" of the file). Plain values with defaults.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace Quillmark::Server {

struct RateLimit {
  int count;
  int windowSeconds;
};

struct Config {
  std::string dataDir = "quillmark-data";
  std::string db;  // empty: sqlite:<dataDir>/quillmark.db
  std::string bind = "127.0.0.1";
  int port = 8080;
  std::string portFile;      // when set, the bound port is written there (port 0 = any)
  std::string secret;        // signs registration and password-reset requests
  std::string bugToken;      // the bug-report form's access token
  std::string endingSecret;  // the ending report's shared value
  std::int64_t tokenLifetimeSeconds = 30LL * 24 * 3600;
  int pollHoldSeconds = 25;  // below the client's 30 s limit, so a held reply arrives
  size_t maxHeaderBytes = 16 * 1024;
  size_t maxBodyBytes = 4 * 1024 * 1024;
  size_t maxSaveBytes = 16 * 1024 * 1024;  // inflated size of one uploaded save
  int ioThreads = 4;
  int workers = 32;  // they wait on the database, and more of them waiting means larger commit groups
  int dbConnections = 16;
  unsigned long long passwordOps = 2;  // libsodium's interactive Argon2id cost
  size_t passwordMemBytes = 64 * 1024 * 1024;
  RateLimit signInPerAddress{20, 60};
  RateLimit signInPerAccount{10, 60};  // sign-ins without a device key of the account
  RateLimit signInPerDevice{5, 60};    // sign-ins with one, per key: apart from the account's
  RateLimit resetConfirmPerAddress{20, 3600};
  RateLimit registerPerAddress{10, 3600};
  RateLimit existsPerAddress{120, 60};  // the game checks names while the player types
  RateLimit bugsPerAddress{10, 3600};
  size_t bugBytesPerDay = 8 * 1024 * 1024;  // bug-report bytes per account (the author) and per address
  int passwordThreads = 2;                  // Argon2id runs here, never on the handler threads
  int passwordQueue = 32;                   // waiting beyond the running ones: "Too many attempts"
  int headerTimeoutSeconds = 10;            // from a request's first byte to the end of its headers
  int maxConnectionsPerAddress = 500;       // not applied behind a proxy (trustForwardedFor)
  int maxPollsPerAccount = 8;               // a new held poll beyond it answers the account's oldest
  std::map<std::string, std::string> news;
  std::vector<std::string> versions;
  std::string publicUrl;  // how players reach this server (password-reset links)
  std::string smtpUrl;    // e.g. smtps://mail.example.org:465; empty: outbox folder
  std::string smtpUser;
  std::string smtpPasswordFile;
  std::string mailFrom = "noreply@localhost";
  std::string accessLog = "-";     // "-" is standard error, "" is off
  bool trustForwardedFor = false;  // behind a reverse proxy: the client is the last X-Forwarded-For entry
  bool reusePort = false;          // several instances on one PostgreSQL share the port (SO_REUSEPORT)
  int shutdownGraceSeconds = 5;

  // Throws std::invalid_argument naming the member and what it needs.
  static Config FromJson(const nlohmann::json& json);
  std::string DatabaseUrl() const;
  // The database as messages name it: its address without a password.
  std::string DatabaseName() const;
};

// Builds the configuration from the arguments after the command (flags, "--config FILE").
Config ParseConfig(const std::vector<std::string>& args);

}  // namespace Quillmark::Server
