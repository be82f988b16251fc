// The credentials' key in the desktop's secret store: a private session bus (dbus-daemon) with a
// small stand-in for the Secret Service on it, and the fallback to the key file where there is no
// store.
#include <dbus/dbus.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "online/account/Credentials.h"
#include "online/account/SecretStore.h"
#include "platform/Log.h"

namespace {

using Quillmark::Credentials;
using Quillmark::SecretStore;
namespace fs = std::filesystem;

// The part of the Secret Service the game uses, kept in memory: sessions, items with attributes,
// secrets. With `locked` set, every item is locked and a new one would need a prompt.
class StandInSecretService {
 public:
  // Attributes act as the item's identity: SearchItems and CreateItem compare the whole map, so
  // keys saved for two data folders, which differ in their "folder" attribute, are two items.
  struct Item {
    SecretStore::Attributes attributes;
    std::string secret;
  };

  // Opens a private connection, so that this side never shares one with the clients in the same
  // process. Serving begins only when opening, registering and taking the name left no error;
  // otherwise ready() is false and no thread exists.
  explicit StandInSecretService(const std::string& address) {
    DBusError error;
    dbus_error_init(&error);
    m_bus = dbus_connection_open_private(address.c_str(), &error);
    // Each step runs only if the one before it succeeded, so a failed step's error is still set
    // when m_ready is worked out.
    if (m_bus && dbus_bus_register(m_bus, &error))
      dbus_bus_request_name(m_bus, "org.freedesktop.secrets", DBUS_NAME_FLAG_DO_NOT_QUEUE, &error);
    m_ready = m_bus && !dbus_error_is_set(&error);
    dbus_error_free(&error);
    // Started in the body, after the member initialisers: the mutex and the map are declared below
    // the thread but already exist when Serve uses them.
    if (m_ready) m_thread = std::thread([this] { Serve(); });
  }
  // The order matters: Serve uses m_bus until it returns, so the thread is joined before the
  // connection goes. A private connection must be closed before its last reference is dropped.
  ~StandInSecretService() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
    if (m_bus) {
      dbus_connection_close(m_bus);
      dbus_connection_unref(m_bus);
    }
  }

  bool ready() const { return m_ready; }
  // Set by the test's thread while the service thread reads it, hence atomic. It can change
  // between calls, and stored items stay as they are.
  std::atomic<bool> locked{false};
  // Hands out a copy taken under the lock, so a test can look at it while calls are still being
  // answered. The order is that of the item paths as text, not of creation.
  std::vector<Item> Items() {
    std::lock_guard lock(m_mutex);
    std::vector<Item> items;
    for (const auto& [path, item] : m_items) items.push_back(item);
    return items;
  }

 private:
  // Waits at most 20 ms for traffic, which bounds how long the destructor waits for an idle
  // service. One read can bring several messages, so the queue is emptied before the next wait;
  // messages other than method calls are dropped.
  void Serve() {
    while (!m_stop) {
      dbus_connection_read_write(m_bus, 20);
      while (DBusMessage* call = dbus_connection_pop_message(m_bus)) {
        if (dbus_message_get_type(call) == DBUS_MESSAGE_TYPE_METHOD_CALL) Answer(call);
        dbus_message_unref(call);
      }
    }
  }

  // Expects `iter` to stand on an array of string pairs. An empty array has no dictionary entry to
  // stop at and gives an empty map.
  static SecretStore::Attributes ReadAttributes(DBusMessageIter& iter) {
    SecretStore::Attributes attributes;
    DBusMessageIter array, entry;
    dbus_message_iter_recurse(&iter, &array);
    while (dbus_message_iter_get_arg_type(&array) == DBUS_TYPE_DICT_ENTRY) {
      dbus_message_iter_recurse(&array, &entry);
      // Both pointers point into the message, which Serve releases after the answer; the
      // assignment to the map makes the copies that outlive it.
      const char* name = nullptr;
      const char* value = nullptr;
      dbus_message_iter_get_basic(&entry, &name);
      dbus_message_iter_next(&entry);
      dbus_message_iter_get_basic(&entry, &value);
      attributes[name] = value;
      dbus_message_iter_next(&array);
    }
    return attributes;
  }

  // libdbus wants the address of the variable holding the pointer, not the text itself, hence the
  // local.
  static void AppendPath(DBusMessageIter& iter, const std::string& path) {
    const char* value = path.c_str();
    dbus_message_iter_append_basic(&iter, DBUS_TYPE_OBJECT_PATH, &value);
  }

  // The element type is named up front, so an empty list still writes a typed empty array and the
  // reply keeps its signature.
  static void AppendPaths(DBusMessageIter& iter, const std::vector<std::string>& paths) {
    DBusMessageIter array;
    dbus_message_iter_open_container(&iter, DBUS_TYPE_ARRAY, "o", &array);
    for (const std::string& path : paths) AppendPath(array, path);
    dbus_message_iter_close_container(&iter, &array);
  }

  static void AppendBytes(DBusMessageIter& iter, const std::string& bytes) {
    DBusMessageIter array;
    dbus_message_iter_open_container(&iter, DBUS_TYPE_ARRAY, "y", &array);
    const char* data = bytes.data();
    dbus_message_iter_append_fixed_array(&array, DBUS_TYPE_BYTE, &data, static_cast<int>(bytes.size()));
    dbus_message_iter_close_container(&iter, &array);
  }

  // Runs on the service thread and sends one reply for each call. The branches fill in the reply's
  // arguments in the order the protocol sets; a method without a branch gets a reply with none.
  void Answer(DBusMessage* call) {
    const std::string method = dbus_message_get_member(call);
    const std::string path = dbus_message_get_path(call);
    DBusMessage* reply = dbus_message_new_method_return(call);
    DBusMessageIter in, out;
    dbus_message_iter_init(call, &in);
    dbus_message_iter_init_append(reply, &out);
    // Held until the reply is sent, so Items() sees the state before a call or after it, never
    // half of a CreateItem.
    std::lock_guard lock(m_mutex);
    if (method == "OpenSession") {
      DBusMessageIter variant;
      const char* empty = "";
      dbus_message_iter_open_container(&out, DBUS_TYPE_VARIANT, "s", &variant);
      dbus_message_iter_append_basic(&variant, DBUS_TYPE_STRING, &empty);
      dbus_message_iter_close_container(&out, &variant);
      // The counter is shared with the items: if a session is opened first it is s1, and the first
      // item created after it is i2.
      AppendPath(out, "/org/freedesktop/secrets/session/s" + std::to_string(++m_next));
    } else if (method == "SearchItems") {
      // The match is on equal maps, so an item with one attribute more than was asked for is not
      // found.
      const SecretStore::Attributes wanted = ReadAttributes(in);
      std::vector<std::string> found;
      for (const auto& [item, data] : m_items)
        if (data.attributes == wanted) found.push_back(item);
      // The reply has two lists, unlocked items and then locked ones. With one match, the lists
      // are that item and nothing, or with `locked` set, nothing and that item.
      AppendPaths(out, locked ? std::vector<std::string>{} : found);
      AppendPaths(out, locked ? found : std::vector<std::string>{});
    } else if (method == "CreateItem") {
      // The arguments are a dictionary of properties, the secret's structure and a replace flag.
      // The flag is not read: an item with equal attributes is always overwritten.
      Item item;
      DBusMessageIter properties, entry, variant, secret, bytes;
      dbus_message_iter_recurse(&in, &properties);
      while (dbus_message_iter_get_arg_type(&properties) == DBUS_TYPE_DICT_ENTRY) {
        dbus_message_iter_recurse(&properties, &entry);
        const char* name = nullptr;
        dbus_message_iter_get_basic(&entry, &name);
        dbus_message_iter_next(&entry);
        dbus_message_iter_recurse(&entry, &variant);
        // The value is wrapped in a variant, so ReadAttributes gets the iterator inside it. Other
        // properties are passed over.
        if (std::string(name) == "org.freedesktop.Secret.Item.Attributes") item.attributes = ReadAttributes(variant);
        dbus_message_iter_next(&properties);
      }
      dbus_message_iter_next(&in);
      dbus_message_iter_recurse(&in, &secret);
      // Two steps skip the session path and the parameters, which leaves the iterator on the
      // secret's bytes.
      dbus_message_iter_next(&secret);
      dbus_message_iter_next(&secret);
      dbus_message_iter_recurse(&secret, &bytes);
      const char* data = nullptr;
      int size = 0;
      // Inside an empty array there is no byte to stand on; `data` then stays null and `size` 0,
      // and the secret is stored empty.
      if (dbus_message_iter_get_arg_type(&bytes) == DBUS_TYPE_BYTE)
        dbus_message_iter_get_fixed_array(&bytes, &data, &size);
      item.secret.assign(data ? data : "", static_cast<size_t>(size));
      // Nothing is stored here. The path "/" stands for no item, and the second path names the
      // prompt that would have to be completed first.
      if (locked) {
        AppendPath(out, "/");
        AppendPath(out, "/org/freedesktop/secrets/prompt/p1");
      } else {
        std::string itemPath;
        // Reusing the path keeps one item for each set of attributes: saving twice for the same
        // folder leaves one item with the later secret.
        for (const auto& [existing, data2] : m_items)
          if (data2.attributes == item.attributes) itemPath = existing;
        if (itemPath.empty()) itemPath = "/org/freedesktop/secrets/collection/login/i" + std::to_string(++m_next);
        m_items[itemPath] = item;
        AppendPath(out, itemPath);
        AppendPath(out, "/");
      }
    } else if (method == "GetSecret") {
      DBusMessageIter secret;
      const char* type = "application/octet-stream";
      // A structure's signature comes from what is appended to it, so null is passed here, unlike
      // for the arrays and the variant.
      dbus_message_iter_open_container(&out, DBUS_TYPE_STRUCT, nullptr, &secret);
      AppendPath(secret, "/org/freedesktop/secrets/session/s1");
      AppendBytes(secret, "");
      AppendBytes(secret, m_items.count(path) ? m_items[path].secret : "");
      dbus_message_iter_append_basic(&secret, DBUS_TYPE_STRING, &type);
      dbus_message_iter_close_container(&out, &secret);
    } else if (method == "Delete") {
      // Delete is called on the item itself, so the call's path is the key. The "/" in the reply
      // says that no prompt is needed.
      m_items.erase(path);
      AppendPath(out, "/");
    }
    // Sending takes a reference of its own, so ours can be dropped below; the flush writes the
    // reply out before the next wait.
    dbus_connection_send(m_bus, reply, nullptr);
    dbus_connection_flush(m_bus);
    dbus_message_unref(reply);
  }

  DBusConnection* m_bus = nullptr;
  bool m_ready = false;
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
  // Guards m_items, which the service thread changes and Items() reads from the test's thread.
  std::mutex m_mutex;
  std::map<std::string, Item> m_items;
  int m_next = 0;
};

// A session bus of the test's own: dbus-daemon on a socket in the test's folder.
class PrivateBus {
 public:
  explicit PrivateBus(const fs::path& folder) : m_address("unix:path=" + (folder / "bus").string()) {
    m_pid = ::fork();
    if (m_pid == 0) {
      ::execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nopidfile", ("--address=" + m_address).c_str(),
               static_cast<char*>(nullptr));
      // Reached only if the daemon could not be started. `_exit` ends the child without running
      // the test program's own exit handlers a second time.
      _exit(127);
    }
    // The socket's file comes before the daemon answers on it: on a loaded machine a client can
    // be refused in between. Ready is when a client can register.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!Answers() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!Answers()) ADD_FAILURE() << "dbus-daemon did not start (scripts/install-deps installs it)";
  }
  ~PrivateBus() {
    // After a failed fork the id is -1, and a signal sent to -1 would go to every process this
    // user may signal. Otherwise the wait below reaps the daemon before the folder is removed.
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGTERM);
    ::waitpid(m_pid, nullptr, 0);
  }
  const std::string& address() const { return m_address; }

 private:
  // Registering needs an answer from the daemon, so it proves more than an open socket does. Each
  // try uses a new private connection and closes it again.
  bool Answers() const {
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* client = dbus_connection_open_private(m_address.c_str(), &error);
    const bool registered = client && dbus_bus_register(client, &error);
    dbus_error_free(&error);
    if (client) {
      dbus_connection_close(client);
      dbus_connection_unref(client);
    }
    return registered;
  }

  std::string m_address;
  pid_t m_pid = -1;
};

class SecretStoreTest : public ::testing::Test {
 protected:
  // The process id keeps test programs running side by side apart; the folder is cleared first in
  // case an earlier run left one of the same name.
  SecretStoreTest() : folder(fs::temp_directory_path() / ("qm-secrets-" + std::to_string(::getpid()))) {
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  // A test's bus and service are locals and are gone by now, so the socket's folder outlives the
  // daemon using it.
  ~SecretStoreTest() override { fs::remove_all(folder); }

  const std::string token = "0a1b2c3d4e5f60718293a4b5c6d7e8f90a1b2c3d4e5f60718293a4b5c6d7e8f9";
  fs::path folder;
};

TEST_F(SecretStoreTest, WithoutAStoreTheKeyStaysInItsFile) {
  PrivateBus bus(folder);
  // No session bus at all, and a session bus where no store answers.
  for (const std::string& address : {std::string(), bus.address()}) {
    // The two addresses differ in length, so each round gets its own folder and cannot find the
    // other's key.
    const fs::path data = folder / ("data" + std::to_string(address.size()));
    Platform::LogCapture log;
    Credentials credentials(data, SecretStore(address));
    credentials.SaveToken(token);
    credentials.SaveRefresh("refresh-credential");
    EXPECT_TRUE(fs::exists(credentials.keyPath())) << address;
    // A new object on the same folder has to read the key back from disk.
    EXPECT_EQ(Credentials(data, SecretStore(address)).LoadToken(), token) << address;
    // The log says where the key is, once: when the file is made.
    const auto entries = log.Entries();
    // Two saves and a load by a second object have needed the key by now, and still only one entry
    // may name its file.
    EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                            [&](const Platform::LogEntry& entry) {
                              return entry.text.find("No desktop secret store") != std::string::npos &&
                                     entry.text.find(credentials.keyPath().string()) != std::string::npos;
                            }),
              1)
        << address;
    credentials.Remove();
    EXPECT_FALSE(fs::exists(credentials.keyPath())) << address;
  }
}

TEST_F(SecretStoreTest, TheKeyIsKeptInTheStoreAndGoesWithTheSignOut) {
  PrivateBus bus(folder);
  // Declared after the bus, so it is destroyed first and disconnects while the daemon still runs.
  StandInSecretService service(bus.address());
  ASSERT_TRUE(service.ready());
  const fs::path data = folder / "data";
  Credentials credentials(data, SecretStore(bus.address()));
  credentials.SaveToken(token);
  credentials.SaveRefresh("refresh-credential");
  EXPECT_FALSE(fs::exists(credentials.keyPath())) << "the key is in the store, not beside the token";
  // An ASSERT, because the lines below index the first item.
  ASSERT_EQ(service.Items().size(), 1u);
  EXPECT_EQ(service.Items()[0].secret.size(), 32u);
  EXPECT_EQ(service.Items()[0].attributes.at("folder"), fs::absolute(data).lexically_normal().string());
  // Another start finds it there.
  const Credentials again(data, SecretStore(bus.address()));
  EXPECT_EQ(again.LoadToken(), token);
  EXPECT_EQ(again.LoadRefresh(), "refresh-credential");
  // Another data folder has a key of its own.
  Credentials(folder / "other", SecretStore(bus.address())).SaveToken("other");
  EXPECT_EQ(service.Items().size(), 2u);
  EXPECT_EQ(again.LoadToken(), token);

  credentials.Remove();
  EXPECT_FALSE(credentials.Exists());
  // With one item left, index 0 can only be the other folder's, which the attribute then confirms.
  ASSERT_EQ(service.Items().size(), 1u) << "signing out removes this folder's key only";
  EXPECT_EQ(service.Items()[0].attributes.at("folder"), fs::absolute(folder / "other").lexically_normal().string());
}

TEST_F(SecretStoreTest, AnOlderKeyFileIsMovedIntoTheStore) {
  const fs::path data = folder / "data";
  // No bus runs yet, so the key can only go to its file; the check below makes sure that there is
  // something to move.
  Credentials(data, SecretStore("")).SaveToken(token);
  ASSERT_TRUE(fs::exists(data / Credentials::s_keyFileName));

  PrivateBus bus(folder);
  StandInSecretService service(bus.address());
  ASSERT_TRUE(service.ready());
  const Credentials credentials(data, SecretStore(bus.address()));
  EXPECT_EQ(credentials.LoadToken(), token);
  EXPECT_FALSE(fs::exists(credentials.keyPath()));
  EXPECT_EQ(service.Items().size(), 1u);
  // The file is gone by now, so a new object can open the token only with the key from the store.
  EXPECT_EQ(Credentials(data, SecretStore(bus.address())).LoadToken(), token);
}

TEST_F(SecretStoreTest, ALockedStoreLeavesTheKeyInItsFile) {
  PrivateBus bus(folder);
  StandInSecretService service(bus.address());
  ASSERT_TRUE(service.ready());
  // Set before the first save, so the key never had a chance to enter the store.
  service.locked = true;
  const fs::path data = folder / "data";
  Credentials credentials(data, SecretStore(bus.address()));
  credentials.SaveToken(token);
  EXPECT_TRUE(fs::exists(credentials.keyPath()));
  EXPECT_EQ(credentials.LoadToken(), token);
  // Unlocked later: the file's key goes into the store and still opens the token.
  service.locked = false;
  // The same object is used on purpose: a load is enough to move the key, with no new save or
  // restart.
  EXPECT_EQ(credentials.LoadToken(), token);
  EXPECT_FALSE(fs::exists(credentials.keyPath()));
  EXPECT_EQ(service.Items().size(), 1u);
}

}  // namespace
