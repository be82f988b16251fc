/*
 * Replaces, reads and copies whole files through POSIX calls. Write puts the bytes in a temporary
 * file in the target's folder, syncs and closes it, renames it over the target and then syncs the
 * folder; that order keeps a crash from leaving a partial target. Read checks type and size on the
 * open file before loading it, and Copy chains the two. Descriptor closes files on normal and
 * throwing paths alike.
 */
#include "platform/system/AtomicFile.h"

#include "platform/system/SaveFileError.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

namespace Platform::AtomicFile {

namespace {

std::string SystemError(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

/// Closes the descriptor on every exit path.
class Descriptor {
 public:
  explicit Descriptor(int fd) : m_fd(fd) {}
  ~Descriptor() {
    if (m_fd >= 0) {
      ::close(m_fd);
    }
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return m_fd; }
  /// Closes now, reporting the error that a deferred write may only show here.
  bool Close() {
    // The member is cleared before the call, so the destructor does not close the same number
    // again, even when this close fails.
    const int fd = m_fd;
    m_fd = -1;
    return ::close(fd) == 0;
  }

 private:
  int m_fd;
};

// For saves/slot.json in process 4242 the first name is saves/.slot.json.tmp4242-0. Sharing the
// target's folder lets rename replace it in one step, and the process id and atomic counter keep
// concurrent writers apart.
std::filesystem::path TemporaryBeside(const std::filesystem::path& path) {
  static std::atomic<unsigned> s_counter{0};
  return path.parent_path() /
         ("." + path.filename().string() + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(s_counter++));
}

// One write may accept fewer bytes than asked: if 4 of 10 go through, the next call starts at
// offset 4 with 6 left. An interrupted call is repeated.
void WriteAll(int fd, std::span<const std::uint8_t> bytes, const std::filesystem::path& path) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      throw SaveFileError(path, SystemError("write failed"));
    }
    done += static_cast<std::size_t>(n);
  }
}

void SyncFolder(const std::filesystem::path& folder) {
  Descriptor dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) {
    // The rename is done; a folder that cannot be flushed only weakens durability, not integrity.
    ::fsync(dir.get());
  }
}

}  // namespace

void Write(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  std::error_code ec;
  if (!path.parent_path().empty()) {
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) {
      throw SaveFileError(path, "cannot create its folder: " + ec.message());
    }
  }
  const std::filesystem::path temporary = TemporaryBeside(path);
  try {
    Descriptor file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (file.get() < 0) {
      throw SaveFileError(path, SystemError("cannot create a file beside it"));
    }
    WriteAll(file.get(), bytes, path);
    // Must precede the rename, or after a crash the new name could refer to data that had not
    // reached the device.
    if (::fsync(file.get()) != 0) {
      throw SaveFileError(path, SystemError("flush failed"));
    }
    if (!file.Close()) {
      throw SaveFileError(path, SystemError("close failed"));
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
      throw SaveFileError(path, SystemError("cannot replace it"));
    }
  } catch (...) {
    ::unlink(temporary.c_str());
    throw;
  }
  SyncFolder(path.parent_path());
}

std::optional<std::vector<std::uint8_t>> Read(const std::filesystem::path& path, std::size_t maxSize) {
  Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) {
    if (errno == ENOENT) {
      return std::nullopt;
    }
    throw SaveFileError(path, SystemError("cannot open it"));
  }
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) {
    throw SaveFileError(path, SystemError("cannot inspect it"));
  }
  // A folder can be opened read-only without an error, so it is turned away here.
  if (!S_ISREG(info.st_mode)) {
    throw SaveFileError(path, "not a regular file");
  }
  if (static_cast<std::uint64_t>(info.st_size) > maxSize) {
    throw SaveFileError(path, "file of " + std::to_string(info.st_size) + " bytes is larger than the " +
                                  std::to_string(maxSize) + " bytes allowed");
  }
  // The size is fixed at this point; bytes appended to the file later are not read.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.st_size));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::read(file.get(), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n < 0) {
      throw SaveFileError(path, SystemError("read failed"));
    }
    if (n == 0) {
      // Shrunk while being read: keep what is there; the decoder judges it.
      bytes.resize(done);
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  return bytes;
}

// The source is read completely before writing starts, and Read's default size limit applies to
// it.
bool Copy(const std::filesystem::path& from, const std::filesystem::path& to) {
  auto bytes = Read(from);
  if (!bytes) {
    return false;
  }
  Write(to, *bytes);
  return true;
}

}  // namespace Platform::AtomicFile
