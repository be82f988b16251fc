#include "Migrations.h"

#include <chrono>
#include <string>
#include <vector>

namespace Quillmark::Server {

namespace {

struct Step {
  int version;
  std::vector<const char*> statements;
};

// "{blob}" is the binary column type of the dialect.
const std::vector<Step>& Steps() {
  static const std::vector<Step> steps = {
      {1,
       {
           "CREATE TABLE users (id TEXT PRIMARY KEY, username TEXT NOT NULL, username_key TEXT NOT NULL UNIQUE,"
           " email TEXT NOT NULL, email_key TEXT NOT NULL UNIQUE, password_hash TEXT NOT NULL, created BIGINT NOT "
           "NULL)",
           "CREATE TABLE tokens (token_hash TEXT PRIMARY KEY, user_id TEXT NOT NULL, expires BIGINT NOT NULL)",
           "CREATE INDEX tokens_user ON tokens (user_id)",
           "CREATE TABLE password_resets (code_hash TEXT PRIMARY KEY, user_id TEXT NOT NULL, expires BIGINT NOT NULL)",
           "CREATE TABLE friendships (requester TEXT NOT NULL, addressee TEXT NOT NULL, confirmed INTEGER NOT NULL,"
           " created BIGINT NOT NULL, PRIMARY KEY (requester, addressee))",
           "CREATE INDEX friendships_addressee ON friendships (addressee)",
           "CREATE TABLE invitations (id TEXT PRIMARY KEY, sender TEXT NOT NULL, recipient TEXT NOT NULL,"
           " avatar_name TEXT NOT NULL, avatar_number INTEGER NOT NULL, game_file TEXT NOT NULL, room_id TEXT,"
           " created BIGINT NOT NULL)",
           "CREATE INDEX invitations_sender ON invitations (sender)",
           "CREATE INDEX invitations_recipient ON invitations (recipient)",
           "CREATE TABLE lobby (id TEXT PRIMARY KEY, user_id TEXT NOT NULL, avatar_name TEXT NOT NULL,"
           " avatar_number INTEGER NOT NULL, game_file TEXT NOT NULL, room_id TEXT, seen BIGINT NOT NULL,"
           " created BIGINT NOT NULL)",
           "CREATE INDEX lobby_waiting ON lobby (game_file, avatar_number)",
           "CREATE TABLE rooms (id TEXT PRIMARY KEY, game_file TEXT NOT NULL, seed BIGINT NOT NULL,"
           " counter BIGINT NOT NULL, save {blob}, hash TEXT NOT NULL, created BIGINT NOT NULL, updated BIGINT NOT "
           "NULL)",
           "CREATE TABLE room_players (room_id TEXT NOT NULL, player_number INTEGER NOT NULL, user_id TEXT NOT NULL,"
           " username TEXT NOT NULL, avatar_name TEXT NOT NULL, left_room INTEGER NOT NULL, seen_counter BIGINT NOT "
           "NULL,"
           " PRIMARY KEY (room_id, player_number))",
           "CREATE INDEX room_players_user ON room_players (user_id)",
           "CREATE TABLE moves (room_id TEXT NOT NULL, counter BIGINT NOT NULL, punchline BIGINT NOT NULL,"
           " hash TEXT NOT NULL, user_id TEXT NOT NULL, PRIMARY KEY (room_id, counter))",
           "CREATE TABLE notifications (id TEXT PRIMARY KEY, user_id TEXT NOT NULL, type TEXT NOT NULL,"
           " subject TEXT NOT NULL, room_id TEXT, created BIGINT NOT NULL)",
           "CREATE INDEX notifications_user ON notifications (user_id, created)",
           "CREATE TABLE devices (device_id TEXT PRIMARY KEY, user_id TEXT NOT NULL, created BIGINT NOT NULL)",
           "CREATE TABLE news (lang TEXT PRIMARY KEY, message TEXT NOT NULL, updated BIGINT NOT NULL)",
           "CREATE TABLE bug_reports (id TEXT PRIMARY KEY, app TEXT NOT NULL, author TEXT NOT NULL, email TEXT NOT "
           "NULL,"
           " online INTEGER NOT NULL, title TEXT NOT NULL, content TEXT NOT NULL, save {blob}, address TEXT NOT NULL,"
           " created BIGINT NOT NULL)",
           "CREATE TABLE ending_counts (ending_id TEXT PRIMARY KEY, count BIGINT NOT NULL)",
       }},
      // The daily quota of bug reports counts their bytes per player and per address.
      {2,
       {
           "ALTER TABLE bug_reports ADD COLUMN author_key TEXT NOT NULL DEFAULT ''",
           "ALTER TABLE bug_reports ADD COLUMN size BIGINT NOT NULL DEFAULT 0",
           "CREATE INDEX bug_reports_author ON bug_reports (author_key, created)",
           "CREATE INDEX bug_reports_address ON bug_reports (address, created)",
       }},
      // A device that signed in before holds a key (stored as its hash) that sets its sign-ins apart
      // from strangers' guesses; and a row that the server writes to prove that it can.
      {3,
       {
           "CREATE TABLE device_keys (key_hash TEXT PRIMARY KEY, user_id TEXT NOT NULL, created BIGINT NOT NULL,"
           " used BIGINT NOT NULL)",
           "CREATE INDEX device_keys_user ON device_keys (user_id, used)",
           "CREATE TABLE write_probe (id INTEGER PRIMARY KEY, written BIGINT NOT NULL)",
           "INSERT INTO write_probe (id, written) VALUES (1, 0)",
       }},
      // A seat is looked up by room and user: without this index PostgreSQL scans the table, and a
      // serializable scan of the whole table conflicts with every other room's moves.
      {4,
       {
           "CREATE INDEX room_players_room_user ON room_players (room_id, user_id)",
       }},
      // A device renews its sign-in with a refresh credential, stored as its hash beside the token
      // issued with it; each use replaces both.
      {5,
       {
           "CREATE TABLE refresh_tokens (refresh_hash TEXT PRIMARY KEY, user_id TEXT NOT NULL, token_hash TEXT NOT "
           "NULL, expires BIGINT NOT NULL)",
           "CREATE INDEX refresh_tokens_user ON refresh_tokens (user_id)",
           "CREATE INDEX refresh_tokens_token ON refresh_tokens (token_hash)",
       }},
      // A room whose story one of its players saw to its end is finished (kept for the lists).
      {6,
       {
           "ALTER TABLE rooms ADD COLUMN finished INTEGER NOT NULL DEFAULT 0",
       }},
  };
  return steps;
}

// Replaces each marker in the statement. The loop ends because neither type name contains the
// marker, which is 6 characters long.
std::string ForDialect(std::string text, std::string_view dialect) {
  const std::string blob = dialect == "postgresql" ? "BYTEA" : "BLOB";
  for (size_t pos; (pos = text.find("{blob}")) != std::string::npos;) text.replace(pos, 6, blob);
  return text;
}

}  // namespace

int SchemaVersion() { return Steps().back().version; }

void ProbeWrite(Database& db) {
  // A new value each time: a row rewritten as it was may not reach the disk at all.
  const std::int64_t now =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  db.Transact(Access::Write, [now](Session& s) { s.Exec("UPDATE write_probe SET written = ? WHERE id = 1", {now}); });
}

// A fresh database gets both steps and the result is 2; one at version 1 gets only step 2 and the
// result is 1; one at version 2 is left as it is and the result is 0.
int Migrate(Database& db) {
  int applied = 0;
  db.Transact(Access::Schema, [&](Session& s) {
    // Transact may run this body again after a failed attempt, so the count restarts here;
    // otherwise steps that were rolled back would be counted too.
    applied = 0;
    // The lock comes before the version is read. Two servers starting together would otherwise
    // both see the old version and both try to create the same tables.
    db.LockSchema(s);
    s.Exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
    auto rows = s.Exec("SELECT MAX(version) FROM schema_version").rows;
    // MAX over an empty table gives one row holding NULL, which counts as version 0, so every step
    // is then due.
    int current = rows.empty() || rows[0].Null(0) ? 0 : static_cast<int>(rows[0].Int(0));
    if (current > SchemaVersion())
      throw DatabaseError("the database schema (version " + std::to_string(current) +
                          ") is newer than this server (version " + std::to_string(SchemaVersion()) + ")");
    for (const Step& step : Steps()) {
      if (step.version <= current) continue;
      for (const char* statement : step.statements) s.Exec(ForDialect(statement, db.Dialect()));
      // Each step adds its own row, and MAX above picks the newest. The row is written in the same
      // transaction as the step's statements, so a rollback takes back both.
      s.Exec("INSERT INTO schema_version (version) VALUES (?)", {std::int64_t{step.version}});
      ++applied;
    }
  });
  return applied;
}

}  // namespace Quillmark::Server
