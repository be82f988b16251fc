#pragma once

#include <map>
#include <optional>
#include <stdexcept>
#include <string>

namespace Quillmark {

// The desktop's secret store: the Secret Service (org.freedesktop.secrets) on a D-Bus session
// bus, spoken over libdbus. A secret is kept in the default collection under a set of attributes
// that finds it again; the store is asked afresh at every call (no connection is kept). A locked
// collection, or one that would ask the user in a prompt, counts as a store that cannot be used
// now. Any thread.
class SecretStore {
 public:
  using Attributes = std::map<std::string, std::string>;

  // The store cannot be reached or refused the request; what() says why. `absent`: there is no
  // store at all (no session bus, or nothing on it answers for the store), so it holds nothing.
  struct Unavailable : std::runtime_error {
    explicit Unavailable(const std::string& why, bool noStore = false) : std::runtime_error(why), absent(noStore) {}
    bool absent;
  };

  // The store of the session bus named by DBUS_SESSION_BUS_ADDRESS; none without that variable.
  static SecretStore Session();
  explicit SecretStore(std::string address) : m_address(std::move(address)) {}

  // A bus to ask is known (whether a store answers there is known only by asking).
  bool Known() const { return !m_address.empty(); }

  // The secret under exactly these attributes, or nothing when the store holds none. Throws Unavailable.
  std::optional<std::string> Find(const Attributes& attributes) const;
  // Keeps `secret` under these attributes, replacing one there. Throws Unavailable.
  void Store(const Attributes& attributes, const std::string& label, const std::string& secret) const;
  // Removes the secrets under these attributes; none there is no error. Throws Unavailable.
  void Remove(const Attributes& attributes) const;

 private:
  std::string m_address;
};

}  // namespace Quillmark
