/*
 * Runs a request loop as a coroutine. Loop calls NetworkFunction, which sends through SendRequest,
 * and then waits until Callback completes m_async or the connection ends. Callback and Loop share
 * m_failed, done and response: a subclass's Callback only records an accepted reply, and Loop
 * raises onResponse for it on its next pass. Starting goes through StartLoop, which cancels the
 * previous run first, so two loops never share this state.
 */
#include "online/ui/NetworkLoop.h"

#include <algorithm>

#include "engine/settings/Language.h"
#include "online/network/NetworkData.h"
#include "platform/core/Awaitables.h"

namespace Quillmark::Network {

namespace {

bool Connected() { return NetworkData::instance().connected; }

// A room id, not the "null" a held poll answers when its hold ends.
bool IsRoomId(const std::string& error, const ServerResponse& response) {
  return error.empty() && !response.Text().empty() && response.Text() != "null";
}

}  // namespace

void NetworkLoop::Start() {
  if (launchAtStart) StartTask(LaunchWhenConnected());
}

Platform::Task NetworkLoop::LaunchWhenConnected() {
  Platform::WaitUntil connected(&Connected);
  co_await connected;
  // Execute rather than StartLoop, so that the button is disabled as it is by a click.
  Execute();
}

void NetworkLoop::OnDisable() { Cancel(); }

void NetworkLoop::Execute() {
  NetworkAction::Execute();
  StartLoop();
}

// Unlike Execute, this leaves the button as it is. The parameters matter only to the overrides,
// which take their id from them.
void NetworkLoop::Launch(std::function<void(const ServerResponse&)> onAccepted, const std::vector<std::string>&) {
  callback = std::move(onAccepted);
  StartLoop();
}

void NetworkLoop::StartLoop() {
  Cancel();
  m_backoff = s_firstBackoff;
  m_loop = StartTask(Loop());
}

void NetworkLoop::Cancel() {
  m_loop.Stop();
  // Stopping the coroutine does not withdraw its request. A late reply would still reach Callback
  // and could complete the wait of the next run.
  if (auto* network = AsyncNetwork::TryInstance()) network->CancelRequests(*this);
}

Platform::Task NetworkLoop::Loop() {
  // Clears what an earlier run accepted, or its old response would be raised again before anything
  // is sent.
  done = false;
  while (true) {
    if (done) {
      onResponse.Invoke(response);
      co_await Platform::NextFrame{};
      if (!infinite) co_return;
      done = false;
      continue;
    }
    if (!Connected()) {
      Platform::WaitUntil connected(&Connected);
      co_await connected;
    }
    // Both resets come before the send, because SendRequest completes m_async and sets m_failed at
    // once for an unknown endpoint.
    m_async.Start();
    m_failed = false;
    NetworkFunction();
    Platform::WaitUntil answered([this] { return !m_async.keepWaiting() || !Connected(); });
    co_await answered;
    // A reply that has arrived counts even if the connection ended in the meantime. Only an
    // unanswered request is dropped, and m_backoff stays as it was.
    if (m_async.keepWaiting()) {
      // Signed out meanwhile: the reply would belong to the account that left.
      AsyncNetwork::instance().CancelRequests(*this);
      continue;
    }
    if (m_failed) {
      // The wait comes before the doubling, so errors in a row wait 0.5, 1, 2, 4, 8 and then 8 s
      // each time.
      co_await Platform::WaitSeconds(m_backoff);
      m_backoff = std::min(m_backoff * 2, s_maxBackoff);
    } else {
      m_backoff = s_firstBackoff;
    }
  }
}

// Does not call NetworkAction::Callback, which would raise onResponse for unaccepted replies too,
// such as the "null" of a held poll.
void NetworkLoop::Callback(const std::string& error, const ServerResponse&) {
  m_async.MarkAsCompleted();
  if (error.empty()) return;
  m_failed = true;
  onError.Invoke(error);
}

void NetworkLoop::SendRequest(std::string_view type, std::vector<std::string> values) {
  // With id 0 no callback will come, so the request is completed here; otherwise Loop would wait
  // until the connection ends. onError is not raised in this case.
  if (MakeRequest(type, std::move(values)) == 0) {
    m_failed = true;
    m_async.MarkAsCompleted();
  }
}

void CheckInvitation::Fields(Platform::FieldList<CheckInvitation>& f) {
  NetworkLoop::Fields(f);
  QM_FIELD(f, id);
}

void CheckInvitation::Launch(std::function<void(const ServerResponse&)> onAccepted,
                             const std::vector<std::string>& parameters) {
  if (!parameters.empty()) id = parameters[0];
  NetworkLoop::Launch(std::move(onAccepted), parameters);
}

void CheckInvitation::NetworkFunction() { SendRequest("CheckInvitation", {id}); }

void CheckInvitation::Callback(const std::string& error, const ServerResponse& reply) {
  NetworkLoop::Callback(error, reply);
  if (!IsRoomId(error, reply)) return;
  done = true;
  response = reply;
}

void CheckWaitingRoom::Fields(Platform::FieldList<CheckWaitingRoom>& f) {
  NetworkLoop::Fields(f);
  QM_FIELD(f, id);
}

void CheckWaitingRoom::Launch(std::function<void(const ServerResponse&)> onAccepted,
                              const std::vector<std::string>& parameters) {
  // Without parameters the id is emptied, whereas CheckInvitation::Launch keeps the one it has.
  id = parameters.empty() ? std::string() : parameters[0];
  NetworkLoop::Launch(std::move(onAccepted), parameters);
}

void CheckWaitingRoom::NetworkFunction() { SendRequest("CheckWaitingRoom", {id}); }

void CheckWaitingRoom::Callback(const std::string& error, const ServerResponse& reply) {
  NetworkLoop::Callback(error, reply);
  if (!IsRoomId(error, reply)) return;
  done = true;
  response = reply;
}

void ListenForNotifications::NetworkFunction() {
  SendRequest("ListenForNotifications", {Language::instance().langAbbreviation()});
}

void ListenForNotifications::Callback(const std::string& error, const ServerResponse& reply) {
  NetworkLoop::Callback(error, reply);
  if (!error.empty()) return;
  const FlatMap* map = reply.Map();
  if (!map) return;
  const auto type = map->find("type");
  // Leaving done false makes the loop ask again, without a wait since this is no error.
  if (type == map->end() || type->second == "none") return;
  done = true;
  response = reply;
}

}  // namespace Quillmark::Network
