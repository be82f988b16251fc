#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "online/network/Server.h"

namespace Quillmark {

// The chosen-server file "server" of the persistent folder. It holds the chosen server's id, so
// that reordering the server list keeps the choice; a file from an earlier version holding the
// server's index in decimal is still read. Main thread only (the persistent folder's rule).
class ServerFile {
 public:
  static constexpr const char* s_fileName = "server";

  static std::filesystem::path Path();
  // The index in `servers` that the file names: 0 when there is no file; nothing (and a warning in
  // the log) when its content is neither an id of the list nor a decimal integer.
  static std::optional<int> ReadIndex(const std::vector<Server>& servers);
  // Replaces the file's content with this id. Throws SaveFileError naming the file.
  static void Write(const std::string& id);
};

}  // namespace Quillmark
