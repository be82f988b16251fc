#pragma once
// The schema, as numbered steps applied once each, in order, inside transactions; the same steps for
// SQLite and PostgreSQL.
#include "Database.h"

namespace Quillmark::Server {

// Applies the steps that the database lacks; returns how many were applied.
int Migrate(Database& db);
// The newest step's number; a database at a higher number was written by a newer server.
int SchemaVersion();
// Writes one row of its own to the database (the time of the probe); throws DatabaseError when the
// database takes no writes (read-only, full, no right to write).
void ProbeWrite(Database& db);

}  // namespace Quillmark::Server
