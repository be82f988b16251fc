#pragma once
// The data folder and the database files hold e-mail addresses, password hashes and saves: they
// are made readable by the server's user only (folders 0700, files 0600), whatever the umask.
#include <filesystem>
#include <string>

namespace Quillmark::Server {

// Creates `folder` and each missing folder above it with mode 0700. An existing `folder` loses what
// other users may do with it (the change is logged). Throws std::runtime_error naming the folder.
void MakePrivateFolder(const std::filesystem::path& folder);

// Creates the missing folders above `file` with mode 0700 (those that exist are left as they are)
// and `file` itself, empty, with mode 0600 when it is missing. An existing `file` and SQLite's
// companions of it ("-wal", "-shm", "-journal", which SQLite creates with the mode of the file) lose
// what other users may do with them (logged). Throws std::runtime_error naming the file.
void MakePrivateFile(const std::filesystem::path& file);

}  // namespace Quillmark::Server
