#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "online/network/Server.h"

namespace Quillmark {

// The chosen-server file "server" of the persistent folder. It holds the chosen server's id, so
// that reordering the server list keeps the choice; a file from an earlier version holding the
// server's index in decimal is still read. A server outside the list, chosen by its address when
// the player registered or signed in, is kept in "server-address" beside it: the address, then the
// path of the file holding the server's secret (never the secret itself). Choosing a server of the
// list removes it. Main thread only (the persistent folder's rule).
class ServerFile {
 public:
  static constexpr const char* s_fileName = "server";
  static constexpr const char* s_addressFileName = "server-address";

  struct Address {
    std::string url;
    std::filesystem::path secretFile;
  };

  static std::filesystem::path Path();
  // The index in `servers` that the file names: 0 when there is no file; nothing (and a warning in
  // the log) when its content is neither an id of the list nor a decimal integer.
  static std::optional<int> ReadIndex(const std::vector<Server>& servers);
  // Replaces the file's content with this id, and forgets a server chosen by its address. Throws
  // SaveFileError naming the file.
  static void Write(const std::string& id);
  // The server chosen by its address; nothing when there is none, or (with a warning in the log
  // naming the file) when the file holds no address and secret file.
  static std::optional<Address> ReadAddress();
  // Remembers this address for the next runs. Throws SaveFileError naming the file.
  static void WriteAddress(const Address& address);
};

}  // namespace Quillmark
