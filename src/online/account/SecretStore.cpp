/*
 * Talks to the desktop's secret store over D-Bus, by the freedesktop Secret Service protocol.
 * Find, Store and Remove each hold a Conversation for the length of one call; it connects, opens a
 * session and closes both when it goes out of scope. Requests are built with the Append helpers,
 * in the order and types the remote method expects, and replies are read with the Read helpers,
 * which check a type and step to the next argument. Failures surface as SecretStore::Unavailable,
 * where a second argument of true tells a store that does not exist from one that failed.
 */
#include "online/account/SecretStore.h"

#include <dbus/dbus.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace Quillmark {

namespace {

constexpr const char* s_service = "org.freedesktop.secrets";
constexpr const char* s_servicePath = "/org/freedesktop/secrets";
constexpr const char* s_serviceInterface = "org.freedesktop.Secret.Service";
// An alias that the store resolves to the user's default collection, so no collection name is
// assumed.
constexpr const char* s_defaultCollection = "/org/freedesktop/secrets/aliases/default";
constexpr const char* s_collectionInterface = "org.freedesktop.Secret.Collection";
constexpr const char* s_itemInterface = "org.freedesktop.Secret.Item";
constexpr const char* s_sessionInterface = "org.freedesktop.Secret.Session";
constexpr int s_callTimeout = 10000;  // milliseconds; a store that is starting up may be slow

using Message = std::unique_ptr<DBusMessage, decltype(&dbus_message_unref)>;

// Owns a DBusError, which libdbus wants initialised before use and freed afterwards. Describe
// copies the message into a string, so the text outlives this object when the exception unwinds
// the stack.
struct Error {
  DBusError error;
  Error() { dbus_error_init(&error); }
  ~Error() { dbus_error_free(&error); }
  [[noreturn]] void Throw(const std::string& what) const { throw SecretStore::Unavailable(Describe(*this, what)); }
  static std::string Describe(const Error& e, const std::string& what) {
    return what + (dbus_error_is_set(&e.error) ? std::string(": ") + e.error.message : "");
  }
};

std::string Describe(const Error& e, const std::string& what) { return Error::Describe(e, what); }

// The append calls of libdbus fail only for want of memory, hence the single message.
void Check(bool appended) {
  if (!appended) throw SecretStore::Unavailable("out of memory building a request to the secret store");
}

// libdbus takes the address of the pointer, not the pointer itself. A D-Bus string must be UTF-8
// without zero bytes, so a random key has to go through AppendBytes instead.
void AppendString(DBusMessageIter& iter, const std::string& text) {
  const char* value = text.c_str();
  Check(dbus_message_iter_append_basic(&iter, DBUS_TYPE_STRING, &value));
}

void AppendPath(DBusMessageIter& iter, const std::string& path) {
  const char* value = path.c_str();
  Check(dbus_message_iter_append_basic(&iter, DBUS_TYPE_OBJECT_PATH, &value));
}

// Sends an explicit length, so zero bytes inside a key survive; an empty string becomes an empty
// array.
void AppendBytes(DBusMessageIter& iter, const std::string& bytes) {
  DBusMessageIter array;
  Check(dbus_message_iter_open_container(&iter, DBUS_TYPE_ARRAY, "y", &array));
  const char* data = bytes.data();
  Check(dbus_message_iter_append_fixed_array(&array, DBUS_TYPE_BYTE, &data, static_cast<int>(bytes.size())));
  Check(dbus_message_iter_close_container(&iter, &array));
}

// Writes the type a{ss}. Each entry must be closed on the array before the next is opened, and the
// array on its parent last.
void AppendAttributes(DBusMessageIter& iter, const SecretStore::Attributes& attributes) {
  DBusMessageIter array;
  Check(dbus_message_iter_open_container(&iter, DBUS_TYPE_ARRAY, "{ss}", &array));
  for (const auto& [name, value] : attributes) {
    DBusMessageIter entry;
    Check(dbus_message_iter_open_container(&array, DBUS_TYPE_DICT_ENTRY, nullptr, &entry));
    AppendString(entry, name);
    AppendString(entry, value);
    Check(dbus_message_iter_close_container(&array, &entry));
  }
  Check(dbus_message_iter_close_container(&iter, &array));
}

// The next argument of a reply, which must be of `type`.
void Expect(DBusMessageIter& iter, int type) {
  // Past the last argument libdbus reports an invalid type, so a reply that is too short is caught
  // here too.
  if (dbus_message_iter_get_arg_type(&iter) != type)
    throw SecretStore::Unavailable("the secret store answered in an unexpected form");
}

// Steps past the argument, so calls in a row read successive ones. The result is a copy, since
// `value` points into the message and dies with it.
std::string ReadPath(DBusMessageIter& iter) {
  Expect(iter, DBUS_TYPE_OBJECT_PATH);
  const char* value = nullptr;
  dbus_message_iter_get_basic(&iter, &value);
  dbus_message_iter_next(&iter);
  return value ? value : "";
}

std::vector<std::string> ReadPaths(DBusMessageIter& iter) {
  Expect(iter, DBUS_TYPE_ARRAY);
  DBusMessageIter array;
  dbus_message_iter_recurse(&iter, &array);
  std::vector<std::string> paths;
  while (dbus_message_iter_get_arg_type(&array) == DBUS_TYPE_OBJECT_PATH) paths.push_back(ReadPath(array));
  dbus_message_iter_next(&iter);
  return paths;
}

std::string ReadBytes(DBusMessageIter& iter) {
  Expect(iter, DBUS_TYPE_ARRAY);
  DBusMessageIter array;
  dbus_message_iter_recurse(&iter, &array);
  const char* data = nullptr;
  int size = 0;
  // An empty array has no byte element, so the call is skipped, and null with size 0 gives an
  // empty string.
  if (dbus_message_iter_get_arg_type(&array) == DBUS_TYPE_BYTE) dbus_message_iter_get_fixed_array(&array, &data, &size);
  dbus_message_iter_next(&iter);
  return std::string(data ? data : "", static_cast<size_t>(size));
}

// A change that needs the user to answer a prompt of the store: this program shows none.
void NoPrompt(const std::string& prompt) {
  // In this protocol the path "/" means that no prompt is needed; anything else is a prompt the
  // user would have to answer before the change happens.
  if (prompt != "/") throw SecretStore::Unavailable("the secret store is locked and asks the user to unlock it");
}

// One conversation with the store: a private connection and a session with plain transfer (the
// session bus is this user's own), both closed at the end.
class Conversation {
 public:
  explicit Conversation(const std::string& address) {
    Error error;
    // A private connection may be closed by its owner, while one shared within the process must
    // not be.
    m_bus = dbus_connection_open_private(address.c_str(), &error.error);
    if (!m_bus) throw SecretStore::Unavailable(Describe(error, "the session bus cannot be reached"), true);
    // With this flag set, libdbus ends the whole process when the bus goes away.
    dbus_connection_set_exit_on_disconnect(m_bus, false);
    if (!dbus_bus_register(m_bus, &error.error)) {
      Close();
      error.Throw("the session bus refused this program");
    }
    // A constructor that throws gets no destructor call, so the connection has to be closed here
    // before the error goes on.
    try {
      OpenSession();
    } catch (const SecretStore::Unavailable&) {
      Close();
      throw;
    }
  }
  ~Conversation() {
    if (!m_session.empty()) {
      // An exception leaving a destructor would end the program, so a failed Close call is
      // dropped.
      try {
        Send(NewCall(m_session, s_sessionInterface, "Close"));
      } catch (const SecretStore::Unavailable&) {
        // The session ends with the connection anyway.
      }
    }
    Close();
  }
  Conversation(const Conversation&) = delete;
  Conversation& operator=(const Conversation&) = delete;

  const std::string& session() const { return m_session; }

  // The "plain" algorithm takes an empty string as its input. The reply holds a variant and then
  // the session's path; the variant is stepped over, since plain transfer has nothing to
  // negotiate.
  void OpenSession() {
    Message call = NewCall(s_servicePath, s_serviceInterface, "OpenSession");
    DBusMessageIter args, variant;
    dbus_message_iter_init_append(call.get(), &args);
    AppendString(args, "plain");
    Check(dbus_message_iter_open_container(&args, DBUS_TYPE_VARIANT, "s", &variant));
    AppendString(variant, "");
    Check(dbus_message_iter_close_container(&args, &variant));
    Message reply = Send(std::move(call));
    DBusMessageIter out;
    dbus_message_iter_init(reply.get(), &out);
    Expect(out, DBUS_TYPE_VARIANT);
    dbus_message_iter_next(&out);
    m_session = ReadPath(out);
  }

  static Message NewCall(const std::string& path, const char* interface, const char* method) {
    Message call(dbus_message_new_method_call(s_service, path.c_str(), interface, method), &dbus_message_unref);
    if (!call) throw SecretStore::Unavailable("out of memory building a request to the secret store");
    return call;
  }

  // Blocks the calling thread for up to 10 seconds. Both a timeout and an error reply come back as
  // null with `error` filled in. The request is taken by value, so it is released on return.
  Message Send(Message call) {
    Error error;
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(m_bus, call.get(), s_callTimeout, &error.error);
    if (!reply) {
      // Nobody owns the service's name and the bus cannot start it: there is no store, as opposed
      // to one that failed.
      if (dbus_error_has_name(&error.error, DBUS_ERROR_SERVICE_UNKNOWN))
        throw SecretStore::Unavailable("no secret store runs on the session bus", true);
      error.Throw("the secret store did not answer");
    }
    return Message(reply, &dbus_message_unref);
  }

  // The unlocked items under these attributes; throws when only locked ones are there.
  std::vector<std::string> Items(const SecretStore::Attributes& attributes) {
    Message call = NewCall(s_servicePath, s_serviceInterface, "SearchItems");
    DBusMessageIter args;
    dbus_message_iter_init_append(call.get(), &args);
    AppendAttributes(args, attributes);
    Message reply = Send(std::move(call));
    DBusMessageIter out;
    dbus_message_iter_init(reply.get(), &out);
    std::vector<std::string> unlocked = ReadPaths(out);
    const std::vector<std::string> locked = ReadPaths(out);
    // Any text but "/" makes NoPrompt throw. With 0 unlocked and 1 locked item, returning an empty
    // list would read as "no key", and Credentials would make a second one beside the locked key;
    // with 1 of each, the unlocked one is returned.
    if (unlocked.empty() && !locked.empty()) NoPrompt("locked");
    return unlocked;
  }

 private:
  // libdbus requires a private connection to be closed before its last reference is dropped.
  void Close() {
    dbus_connection_close(m_bus);
    dbus_connection_unref(m_bus);
    m_bus = nullptr;
  }

  DBusConnection* m_bus = nullptr;
  std::string m_session;
};

}  // namespace

// Only reads the address; the bus is not contacted until Find, Store or Remove is called.
SecretStore SecretStore::Session() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  return SecretStore(address ? address : "");
}

std::optional<std::string> SecretStore::Find(const Attributes& attributes) const {
  if (!Known()) throw Unavailable("there is no session bus", true);
  Conversation store(m_address);
  const std::vector<std::string> items = store.Items(attributes);
  if (items.empty()) return std::nullopt;
  Message call = Conversation::NewCall(items.front(), s_itemInterface, "GetSecret");
  DBusMessageIter args;
  dbus_message_iter_init_append(call.get(), &args);
  // The store hands out a secret in the form agreed for a session, so the request must name the
  // one this conversation opened.
  AppendPath(args, store.session());
  Message reply = store.Send(std::move(call));
  DBusMessageIter out, secret;
  dbus_message_iter_init(reply.get(), &out);
  Expect(out, DBUS_TYPE_STRUCT);
  dbus_message_iter_recurse(&out, &secret);
  // A secret is a structure of session path, parameters, value and content type. The first two are
  // read just to step past them, the third is the result, and the last is left unread.
  ReadPath(secret);
  ReadBytes(secret);
  return ReadBytes(secret);
}

void SecretStore::Store(const Attributes& attributes, const std::string& label, const std::string& secret) const {
  if (!Known()) throw Unavailable("there is no session bus", true);
  Conversation store(m_address);
  Message call = Conversation::NewCall(s_defaultCollection, s_collectionInterface, "CreateItem");
  DBusMessageIter args, properties, entry, variant, value;
  dbus_message_iter_init_append(call.get(), &args);
  // The properties are a dictionary from names to variants, so each entry nests a string and a
  // variant. The signature given to a variant must match what is appended inside it: "s" for the
  // label, "a{ss}" for the attributes.
  Check(dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &properties));
  Check(dbus_message_iter_open_container(&properties, DBUS_TYPE_DICT_ENTRY, nullptr, &entry));
  AppendString(entry, "org.freedesktop.Secret.Item.Label");
  Check(dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "s", &variant));
  AppendString(variant, label);
  Check(dbus_message_iter_close_container(&entry, &variant));
  Check(dbus_message_iter_close_container(&properties, &entry));
  Check(dbus_message_iter_open_container(&properties, DBUS_TYPE_DICT_ENTRY, nullptr, &entry));
  AppendString(entry, "org.freedesktop.Secret.Item.Attributes");
  Check(dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "a{ss}", &variant));
  AppendAttributes(variant, attributes);
  Check(dbus_message_iter_close_container(&entry, &variant));
  Check(dbus_message_iter_close_container(&properties, &entry));
  Check(dbus_message_iter_close_container(&args, &properties));
  Check(dbus_message_iter_open_container(&args, DBUS_TYPE_STRUCT, nullptr, &value));
  AppendPath(value, store.session());
  // The same structure that Find reads, in the same order; the parameters stay empty because the
  // session is plain.
  AppendBytes(value, "");
  AppendBytes(value, secret);
  AppendString(value, "application/octet-stream");
  Check(dbus_message_iter_close_container(&args, &value));
  // Replaces an item with equal attributes, so storing again does not pile up keys. The type
  // matters: libdbus reads a boolean as a 4-byte dbus_bool_t, not as a C++ bool.
  const dbus_bool_t replace = true;
  Check(dbus_message_iter_append_basic(&args, DBUS_TYPE_BOOLEAN, &replace));
  Message reply = store.Send(std::move(call));
  DBusMessageIter out;
  dbus_message_iter_init(reply.get(), &out);
  // The reply holds the item's path and then a prompt's. The first is read only to reach the
  // second, which tells whether the item was really made.
  ReadPath(out);
  NoPrompt(ReadPath(out));
}

// Deletes each unlocked match; with no match it succeeds without doing anything. A deletion that
// needs a prompt throws and ends the loop.
void SecretStore::Remove(const Attributes& attributes) const {
  if (!Known()) throw Unavailable("there is no session bus", true);
  Conversation store(m_address);
  for (const std::string& item : store.Items(attributes)) {
    Message reply = store.Send(Conversation::NewCall(item, s_itemInterface, "Delete"));
    DBusMessageIter out;
    dbus_message_iter_init(reply.get(), &out);
    NoPrompt(ReadPath(out));
  }
}

}  // namespace Quillmark
