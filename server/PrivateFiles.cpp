#include "PrivateFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <stdexcept>

namespace Quillmark::Server {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Fail(const std::string& what, const fs::path& path) {
  throw std::runtime_error("cannot " + what + " " + path.string() + ": " + std::strerror(errno));
}

// mkdir and open apply the umask, which may have taken the owner's own bits away too: a path just
// made gets `mode` exactly.
void SetMode(const fs::path& path, mode_t mode) {
  if (::chmod(path.c_str(), mode) != 0) Fail("set the mode of", path);
}

// An existing path keeps what its owner may do and loses what others may. Not being allowed to
// (a file of another user) is said, not fatal: the server ran that way before.
void Narrow(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || (st.st_mode & 077) == 0) return;
  const mode_t before = st.st_mode & 07777, after = before & 07700;
  if (::chmod(path.c_str(), after) != 0) {
    std::cerr << "quillmark-server: warning: " << path.string() << " is open to other users (mode 0" << std::oct
              << before << std::dec << ") and cannot be narrowed: " << std::strerror(errno) << "\n";
    return;
  }
  std::cerr << "quillmark-server: " << path.string() << " was open to other users (mode 0" << std::oct << before
            << "): now 0" << after << std::dec << "\n";
}

// Makes the missing folders of `folder`, outermost first, each 0700.
void MakeMissingFolders(const fs::path& folder) {
  if (folder.empty() || fs::exists(folder)) return;
  MakeMissingFolders(folder.parent_path());
  if (::mkdir(folder.c_str(), 0700) != 0) {
    if (errno != EEXIST) Fail("create the folder", folder);
    return;  // made by someone else at the same moment
  }
  SetMode(folder, 0700);
}

}  // namespace

void MakePrivateFolder(const fs::path& folder) {
  if (fs::exists(folder))
    Narrow(folder);
  else
    MakeMissingFolders(folder);
}

void MakePrivateFile(const fs::path& file) {
  MakeMissingFolders(file.parent_path());
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) {
    ::close(fd);
    SetMode(file, 0600);
  } else if (errno != EEXIST) {
    Fail("create", file);
  }
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) Narrow(file.string() + suffix);
}

}  // namespace Quillmark::Server
