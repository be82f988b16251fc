/*
 * Sends named requests to the chosen game server and delivers their replies once per frame.
 * MakeRequest looks up an endpoint, Add records the request in m_requests and Send builds the HTTP
 * call; Update later collects replies, which pass through Complete to Finish. A reply reporting an
 * expired token is held back while one shared sign-in renewal runs, then the request is sent
 * again. The entry in m_requests decides whether a request is still alive: once erased, later
 * replies, renewals and errors for its id are ignored.
 */
#include "online/network/AsyncNetwork.h"

#include <algorithm>
#include <utility>

#include "engine/settings/EngineSettings.h"
#include "engine/settings/QuillmarkLogger.h"
#include "online/endpoints/Endpoints.h"
#include "online/network/NetworkData.h"
#include "online/network/RequestSignature.h"
#include "online/servers/ServerList.h"
#include "platform/Log.h"

namespace Quillmark {

namespace {

// Joins percent-encoded pairs, so a=1 and b=2 give "a=1&b=2". Encoding both sides keeps an '&' or
// '=' inside a value from being read as a separator.
std::string EncodeForm(const Network::Form& form) {
  std::string body;
  for (const auto& [name, value] : form) {
    if (!body.empty()) body += '&';
    body += Network::PercentEncode(name) + "=" + Network::PercentEncode(value);
  }
  return body;
}

}  // namespace

// Endpoints are created before any request can be made, because each request keeps a raw pointer
// to one owned by m_queries.
void AsyncNetwork::OnServiceAwake() {
  m_transfers = std::make_unique<HttpTransfers>();
  m_queries = Network::MakeEndpoints();
  ReadServerList();
}

void AsyncNetwork::OnServiceDestroy() {
  m_requests.clear();
  m_transfers.reset();
}

// A fault while reading is logged and leaves the server list and address as they were, so startup
// continues.
void AsyncNetwork::ReadServerList() {
  try {
    SetServers(Quillmark::ReadServerList(EngineSettings::instance()));
  } catch (const std::exception& fault) {
    Platform::Log::Error(fault.what());
  }
  if (m_servers.empty())
    Platform::Log::Error(
        "The engine settings list no game server (\"Servers\"): without a server chosen by its address, requests go "
        "to " +
        m_baseUrl);
}

// The first server becomes the default. The flag is cleared after SwitchServer because UseServer
// sets it, and a default does not count as a choice.
void AsyncNetwork::SetServers(std::vector<Server> servers) {
  m_servers = std::move(servers);
  SwitchServer(0);
  m_serverChosen = false;
}

// Out-of-range indexes are clamped: with three servers, 7 selects index 2 and -1 selects index 0.
// An empty list changes nothing.
void AsyncNetwork::SwitchServer(int idx) {
  if (m_servers.empty()) return;
  const int last = static_cast<int>(m_servers.size()) - 1;
  UseServer(m_servers[static_cast<size_t>(std::clamp(idx, 0, last))]);
}

// An unknown id keeps the current server.
void AsyncNetwork::SwitchServer(const std::string& id) {
  const auto found = std::find_if(m_servers.begin(), m_servers.end(), [&](const Server& s) { return s.id == id; });
  if (found != m_servers.end()) UseServer(*found);
}

void AsyncNetwork::UseServer(const Server& server) {
  m_baseUrl = server.url;
  m_secret = server.secret;
  m_serverChosen = true;
}

// Address and secret must both match, since two entries may share an address. The first match
// wins; -1 means the current server is not in the list.
int AsyncNetwork::serverIndex() const {
  for (size_t i = 0; i < m_servers.size(); ++i)
    if (m_servers[i].url == m_baseUrl && m_servers[i].secret == m_secret) return static_cast<int>(i);
  return -1;
}

// Clears the local sign-in state without telling the server or cancelling pending requests.
void AsyncNetwork::Disconnect() {
  NetworkData& data = NetworkData::instance();
  data.token.clear();
  data.refresh.clear();
  data.connected = false;
}

Network::Query* AsyncNetwork::GetQuery(std::string_view type) const {
  for (const auto& query : m_queries)
    if (query->GetName() == type) return query.get();
  return nullptr;
}

// Adds a slash only where the base lacks one: "host/api" and "host/api/" with "rooms" both give
// "host/api/rooms". An empty base gives "/rooms".
std::string AsyncNetwork::JoinUrl(std::string_view base, std::string_view path) {
  std::string url(base);
  if (url.empty() || url.back() != '/') url += '/';
  url += path;
  return url;
}

// The type is given without its "Query_" prefix. An unknown type returns 0 and its callback is
// never called.
RequestId AsyncNetwork::MakeRequest(std::string_view type, RequestCallback callback,
                                    std::vector<std::string> parameters, const Platform::Component* owner) {
  Network::Query* query = GetQuery("Query_" + std::string(type));
  if (!query) {
    if (QuillmarkLogger::IsVerbose())
      QuillmarkLogger::Log("Network", "No endpoint named " + std::string(type), QuillmarkLogger::Strong);
    return 0;
  }
  return Add(*query, std::move(parameters), std::move(callback), owner);
}

RequestId AsyncNetwork::Add(Network::Query& query, std::vector<std::string> values, RequestCallback callback,
                            const Platform::Component* owner) {
  const RequestId id = ++m_lastId;
  Request& request = m_requests[id];
  request.query = &query;
  request.values = std::move(values);
  request.callback = std::move(callback);
  // Recorded separately because an empty owner reference alone cannot tell a request made without
  // an owner from one whose owner has been freed.
  request.owned = owner != nullptr;
  request.owner = owner;
  Send(id, request);
  return id;
}

// Also used to repeat a request after a renewal, so it reads the stored values without consuming
// them and takes the server and token afresh each time.
void AsyncNetwork::Send(RequestId id, Request& request) {
  Network::Query& query = *request.query;
  const Network::Payload payload = query.GeneratePayload(request.values);
  HttpRequest http;
  http.url = JoinUrl(m_baseUrl, query.GetPath());
  http.post = query.GetMethod() == "POST";
  if (http.post) {
    if (payload.form) http.body = EncodeForm(*payload.form);
    http.headers.emplace_back("Content-Type: application/x-www-form-urlencoded");
  } else {
    http.url += "?" + payload.query;
  }
  // Remembered so that an expired reply can be compared with the current token, showing whether
  // another request has renewed it since.
  request.sentToken = NetworkData::instance().token;
  if (query.RequireAuth()) http.headers.push_back("Authorization: Bearer " + request.sentToken);
  // The signature covers the request's values, not the encoded body or query string.
  if (query.RequireSecret()) http.headers.push_back("X-Secret: " + Network::RequestSignature(m_secret, request.values));
  http.timeoutSeconds = query.GetTimeout();
  try {
    m_transfers->Start(id, http);
  } catch (const std::exception& fault) {
    // Reported on the next frame, as any reply is, so the caller is not called back from inside
    // MakeRequest.
    m_unsent.emplace_back(id, std::string("The request cannot be sent: ") + fault.what());
  }
}

// Requests of vanished owners go first, so their replies are not processed.
void AsyncNetwork::Update() {
  DropDeadOwners();
  if (m_requests.empty()) return;
  // The list is swapped out before the loop because a callback may make a request that fails to
  // start; that one waits for the next frame.
  for (auto& [id, error] : std::exchange(m_unsent, {})) Finish(id, error, {});
  for (const auto& [id, reply] : m_transfers->Step()) Complete(id, reply);
}

bool AsyncNetwork::OwnerGone(const Request& request) {
  if (!request.owned) return false;
  // Marked for destruction counts as gone: the owner is freed at the end of this frame.
  const Platform::Component* owner = request.owner.Get();
  return !owner || owner->IsDestroying();
}

// Drops such requests silently: the transfer is cancelled and the callback is not called.
void AsyncNetwork::DropDeadOwners() {
  for (auto it = m_requests.begin(); it != m_requests.end();) {
    if (OwnerGone(it->second)) {
      m_transfers->Cancel(it->first);
      it = m_requests.erase(it);
    } else {
      ++it;
    }
  }
}

void AsyncNetwork::Complete(RequestId id, const HttpReply& reply) {
  // An earlier callback of this frame may have cancelled it.
  const auto found = m_requests.find(id);
  if (found == m_requests.end()) return;
  Request& request = found->second;
  ServerResponseWrapper wrapper;
  request.query->HandleResponse(reply, wrapper);
  // Renew can finish and erase the request before returning, for instance when no credential is
  // left, so `request` must not be used after it returns true.
  if (wrapper.error == s_expiredToken && Renew(id, request)) return;
  if (!wrapper.error.empty() && QuillmarkLogger::IsVerbose())
    QuillmarkLogger::Log("Network", std::string(request.query->GetName()) + ": " + wrapper.error,
                         QuillmarkLogger::None);
  Finish(id, wrapper.error, wrapper.response);
}

// Returns false once the request has used its renewals, and the expired-token error then reaches
// the caller. The count keeps a server that rejects each new token from causing an endless repeat.
bool AsyncNetwork::Renew(RequestId id, Request& request) {
  if (request.renewals >= s_maxRenewals) return false;
  ++request.renewals;
  // The lambda holds the id, not the request, because the request may be cancelled while the
  // renewal is under way.
  RenewSignIn(request.sentToken, [this, id](bool renewed) {
    const auto found = m_requests.find(id);
    if (found == m_requests.end()) return;
    if (renewed)
      Send(id, found->second);
    else
      Finish(id, std::string(s_expiredToken), {});
  });
  return true;
}

// Requests that expire together share one renewal: the first starts it and the others join
// m_awaitingRenewal. `then` receives true when the request should be sent again and false when it
// should fail.
void AsyncNetwork::RenewSignIn(const std::string& expired, std::function<void(bool renewed)> then) {
  NetworkData& data = NetworkData::instance();
  // Another request renewed the token since this one left: repeat with the new one.
  if (!data.token.empty() && data.token != expired) return then(true);
  m_awaitingRenewal.push_back(std::move(then));
  // A non-zero id is not enough, since the renewal itself may have been cancelled; it must still
  // be among the requests, or a new one is started.
  if (m_renewal != 0 && m_requests.contains(m_renewal)) return;
  // The refresh credential first: signing out everywhere or changing the password revokes it, and a
  // password this run still holds must not undo that. The password renews only where the server
  // gave no refresh credential.
  const bool byPassword = data.refresh.empty() && !data.password.empty();
  Network::Query* query = GetQuery(byPassword ? "Query_Authenticate" : "Query_RenewSignIn");
  if (!query || (!byPassword && data.refresh.empty())) {
    // A token restored from the stored credentials of a server that gives no refresh credential.
    Disconnect();
    onSignInRequired.Invoke();
    return EndRenewal(false);
  }
  std::vector<std::string> values =
      byPassword ? std::vector<std::string>{data.username, data.password} : std::vector<std::string>{data.refresh};
  // The renewal has no owner because it serves several requests and must outlive the component
  // behind any one of them. Even a failed start is reported on a later frame, so the callback
  // cannot reset m_renewal before this assignment.
  m_renewal = Add(
      *query, std::move(values),
      [this](const std::string& error, const ServerResponse&) {
        m_renewal = 0;
        if (error.empty() && m_keepSignIn) m_keepSignIn();
        if (error == s_refreshRefused) {
          Disconnect();
          onSignInRequired.Invoke();
        }
        // A renewal that failed otherwise (no reply, a wrong password) lets the requests try again:
        // they come back here while they have renewals left.
        EndRenewal(error != s_refreshRefused);
      },
      nullptr);
}

// Swapped out first because a waiting request may come straight back and queue for another renewal
// while the loop runs.
void AsyncNetwork::EndRenewal(bool renewed) {
  for (auto& waiting : std::exchange(m_awaitingRenewal, {})) waiting(renewed);
}

// The entry is erased before the callback runs, so the callback can cancel or make requests
// without disturbing this one, and a second Finish for the same id does nothing.
void AsyncNetwork::Finish(RequestId id, const std::string& error, const ServerResponse& response) {
  const auto found = m_requests.find(id);
  if (found == m_requests.end()) return;
  RequestCallback callback = std::move(found->second.callback);
  // Checked again here because a callback earlier in the same frame may have destroyed the owner.
  const bool ownerGone = OwnerGone(found->second);
  m_requests.erase(found);
  if (!callback || ownerGone) return;
  // An exception stays with its own request, so the remaining replies of the frame are still
  // delivered.
  try {
    callback(error, response);
  } catch (const std::exception& fault) {
    Platform::Log::Error(std::string("A request's callback failed: ") + fault.what());
  }
}

// The callback is not called. An unknown or finished id is ignored.
void AsyncNetwork::CancelRequest(RequestId id) {
  if (m_requests.erase(id)) m_transfers->Cancel(id);
}

void AsyncNetwork::CancelRequests(const Platform::Component& owner) {
  for (auto it = m_requests.begin(); it != m_requests.end();) {
    if (it->second.owned && it->second.owner.Get() == &owner) {
      m_transfers->Cancel(it->first);
      it = m_requests.erase(it);
    } else {
      ++it;
    }
  }
}

// Drops everything without calling back. Forgetting the waiting list and m_renewal lets the next
// expired token start a fresh renewal; m_transfers is null before the service wakes and after it
// is destroyed.
void AsyncNetwork::KillAllRequests() {
  m_requests.clear();
  m_unsent.clear();
  m_awaitingRenewal.clear();
  m_renewal = 0;
  if (m_transfers) m_transfers->CancelAll();
}

}  // namespace Quillmark
