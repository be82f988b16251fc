#pragma once

#include <functional>
#include <string>
#include <vector>

#include "online/ui/NetworkAction.h"
#include "platform/core/AsyncOperation.h"
#include "platform/core/TaskHandle.h"

namespace Quillmark::Network {

// A request sent again and again until a subclass accepts a reply (then onResponse is raised with
// it) and, when infinite, again after that. Requests are sent only while the client is connected:
// a loop started before waits for the connection, and a sign-out drops the request in flight
// (its reply would be the previous account's) until the client is connected again. After an error the next request
// waits, 0.5 s the first time and twice as long each time after, at most 8 s; an accepted or unaccepted reply resets
// the wait. Disabling or destroying the component cancels the loop.
class NetworkLoop : public Helper::UI::NetworkAction {
 public:
  static constexpr double s_firstBackoff = 0.5;
  static constexpr double s_maxBackoff = 8.0;

  // Start looping by itself once the client is connected.
  bool launchAtStart = false;
  // Start over after each accepted reply.
  bool infinite = false;
  // Stored by Launch for the loop's users; the loop does not call it.
  std::function<void(const ServerResponse&)> callback;
  // A subclass has accepted a reply, which is `response`.
  bool done = false;
  ServerResponse response;

  virtual void Launch(std::function<void(const ServerResponse&)> callback, const std::vector<std::string>& parameters);
  void Execute() override;
  virtual void Cancel();
  // Sends one request whose reply goes to Callback; only called while connected.
  virtual void NetworkFunction() {}
  // Marks the request done; an error raises onError and makes the next request wait.
  void Callback(const std::string& error, const ServerResponse& response) override;

  bool isLooping() const { return m_loop.IsRunning(); }
  Platform::AsyncOperation& async() { return m_async; }
  // The wait before the next request after the errors so far.
  double backoff() const { return m_backoff; }

  template <class T>
  static void Fields(Platform::FieldList<T>& f) {
    NetworkAction::Fields(f);
    f.Add("launchAtStart", &NetworkLoop::launchAtStart);
    f.Add("infinite", &NetworkLoop::infinite);
  }

 protected:
  void Start() override;
  void OnDisable() override;
  // Sends the request of NetworkFunction; an endpoint that does not exist counts as an error.
  void SendRequest(std::string_view type, std::vector<std::string> values);

 private:
  void StartLoop();
  Platform::Task Loop();
  Platform::Task LaunchWhenConnected();

  Platform::AsyncOperation m_async;
  Platform::TaskHandle m_loop;
  double m_backoff = 0;
  bool m_failed = false;
};

// Waits for the partner's answer to an invitation this player sent; accepts a room id.
class CheckInvitation : public NetworkLoop {
 public:
  std::string id;
  void Launch(std::function<void(const ServerResponse&)> callback, const std::vector<std::string>& parameters) override;
  void NetworkFunction() override;
  void Callback(const std::string& error, const ServerResponse& response) override;
  static void Fields(Platform::FieldList<CheckInvitation>& f);
};

// Waits in the waiting room for a partner; accepts a room id.
class CheckWaitingRoom : public NetworkLoop {
 public:
  std::string id;
  void Launch(std::function<void(const ServerResponse&)> callback, const std::vector<std::string>& parameters) override;
  void NetworkFunction() override;
  void Callback(const std::string& error, const ServerResponse& response) override;
  static void Fields(Platform::FieldList<CheckWaitingRoom>& f);
};

// Listens for the server's notifications; accepts a reply whose "type" is not "none".
class ListenForNotifications : public NetworkLoop {
 public:
  void NetworkFunction() override;
  void Callback(const std::string& error, const ServerResponse& response) override;
};

}  // namespace Quillmark::Network
