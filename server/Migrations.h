#pragma once
// The schema, as numbered steps applied once each, in order, inside transactions; the same steps for
// SQLite and PostgreSQL.
#include "Database.h"

namespace Quillmark::Server {

// Applies the steps that the database lacks; returns how many were applied.
int Migrate(Database& db);
// The newest step's number; a database at a higher number was written by a newer server.
int SchemaVersion();

}  // namespace Quillmark::Server
