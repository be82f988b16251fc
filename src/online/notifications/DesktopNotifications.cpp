/*
 * Turns a message into one call of the desktop's notification service over D-Bus.
 * DisplayNotification reads the bus address on the calling thread and hands the rest to a worker,
 * where Notify opens a connection of its own, registers it, sends the call, waits for the answer
 * and closes the connection. Notify returns trouble as text, and the worker decides whether to log
 * it.
 */
#include "online/notifications/DesktopNotifications.h"

#include <dbus/dbus.h>

#include <atomic>
#include <cstdlib>

#include "platform/Log.h"
#include "platform/system/DataFolders.h"
#include "platform/system/WorkerPool.h"

namespace Quillmark {

namespace {

// Shared by the worker tasks, hence atomic. The first failure sets it and logs; exchange hands
// every later one the value true, so two workers failing together still leave one warning.
std::atomic<bool> s_warned{false};

// Pairs dbus_error_init with dbus_error_free, so a message allocated by libdbus is released on
// each way out of Notify.
struct Error {
  DBusError error;
  Error() { dbus_error_init(&error); }
  ~Error() { dbus_error_free(&error); }
  std::string Text(const char* what) const {
    return std::string(what) + (dbus_error_is_set(&error) ? std::string(": ") + error.message : std::string());
  }
};

bool AppendString(DBusMessageIter& iter, const std::string& text) {
  const char* value = text.c_str();
  return dbus_message_iter_append_basic(&iter, DBUS_TYPE_STRING, &value);
}

// The arguments of Notify: app name, replaced id, icon, summary, body, actions, hints, time-out.
bool AppendArguments(DBusMessage* call, const std::string& title, const std::string& message, const std::string& icon) {
  DBusMessageIter args, array;
  dbus_message_iter_init_append(call, &args);
  // Zero asks for a new notification instead of replacing an earlier one.
  const dbus_uint32_t replaces = 0;
  // -1 leaves the display time to the service; it is unrelated to s_callTimeout, which limits the
  // wait for the answer.
  const dbus_int32_t timeout = -1;
  if (!AppendString(args, title) || !dbus_message_iter_append_basic(&args, DBUS_TYPE_UINT32, &replaces) ||
      !AppendString(args, icon) || !AppendString(args, title) || !AppendString(args, message))
    return false;
  // Actions and hints are empty, but both arrays must still be opened and closed, or the argument
  // types would not match the method.
  if (!dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "s", &array) ||
      !dbus_message_iter_close_container(&args, &array))
    return false;
  if (!dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &array) ||
      !dbus_message_iter_close_container(&args, &array))
    return false;
  return dbus_message_iter_append_basic(&args, DBUS_TYPE_INT32, &timeout);
}

}  // namespace

std::string DesktopNotificationsController::IconUri() {
  return "file://" + (Platform::DataFolders::PersistentPath() / s_iconFile).string();
}

std::string DesktopNotificationsController::Notify(const std::string& address, const std::string& title,
                                                   const std::string& message, const std::string& icon) {
  // libdbus requires valid UTF-8 in string arguments, so other text is turned away before a
  // connection is opened.
  if (!dbus_validate_utf8(message.c_str(), nullptr) || !dbus_validate_utf8(title.c_str(), nullptr))
    return "the notification is not UTF-8 text";
  Error error;
  DBusConnection* bus = dbus_connection_open_private(address.c_str(), &error.error);
  if (!bus) return error.Text("the session bus cannot be reached");
  std::string result;
  // A connection opened by address has to register with the bus before it may send other messages.
  if (!dbus_bus_register(bus, &error.error)) {
    result = error.Text("the session bus refused this program");
  } else if (DBusMessage* call =
                 dbus_message_new_method_call("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                              "org.freedesktop.Notifications", "Notify")) {
    if (!AppendArguments(call, title, message, icon)) {
      result = "the notification cannot be built";
    } else if (DBusMessage* reply = dbus_connection_send_with_reply_and_block(bus, call, s_callTimeout, &error.error)) {
      dbus_message_unref(reply);
    } else {
      result = error.Text("the notification service did not take the notification");
    }
    dbus_message_unref(call);
  } else {
    result = "the notification cannot be built";
  }
  // A private connection belongs to its opener and must be closed before its last reference is
  // dropped.
  dbus_connection_close(bus);
  dbus_connection_unref(bus);
  return result;
}

void DesktopNotificationsController::DisplayNotification(const std::string& message) {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  // No desktop session: nobody to show it to.
  if (!address || !*address) return;
  // The task keeps its own copy of the address, because the text behind the getenv pointer can
  // change once this method has returned.
  Platform::WorkerPool::Shared().Run([address = std::string(address), message, icon = IconUri()] {
    const std::string error = Notify(address, s_title, message, icon);
    if (!error.empty() && !s_warned.exchange(true))
      Platform::Log::Warning("Desktop notifications are not shown: " + error);
  });
}

}  // namespace Quillmark
