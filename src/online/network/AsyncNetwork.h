#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "online/network/HttpTransfers.h"
#include "online/network/Query.h"
#include "online/network/Server.h"
#include "online/network/ServerResponse.h"
#include "platform/core/ProcessService.h"
#include "platform/core/Ref.h"
#include "platform/ui/EventList.h"

namespace Quillmark {

// Identifies one request; 0 is never handed out.
using RequestId = uint64_t;

// The only road to the game server: one per process, on the kept scene object "Network", made on
// first use. A request names an endpoint and its values; it is built, sent and decoded without
// blocking the frame (libcurl's multi interface is stepped once per frame in Update), and its
// callback runs later on the main thread. Any number may be in flight; callbacks run in the order
// replies complete. Main thread only.
class AsyncNetwork : public Platform::ProcessService<AsyncNetwork> {
 public:
  static constexpr std::string_view s_objectName = "Network";
  // The base URL until a server list is read: this machine's development server.
  static constexpr std::string_view s_developmentUrl = "http://127.0.0.1:8080/";
  static constexpr std::string_view s_expiredToken = "Expired Authorization token";
  // The server's answer to a refresh credential it no longer accepts (spent, revoked, unknown).
  static constexpr std::string_view s_refreshRefused = "Invalid refresh credential";
  // How often one request is signed in again and repeated before its callback gets s_expiredToken.
  static constexpr int s_maxRenewals = 3;

  // Starts a request of the endpoint "Query_" + type with these values (in the endpoint's
  // parameter order) and returns at once. The callback (which may be empty) is called once, later,
  // unless the request is cancelled. With an owner the request is that component's: it is
  // cancelled when the owner is destroyed, and CancelRequests(owner) cancels it. An unknown
  // endpoint sends nothing, never calls back and returns 0.
  RequestId MakeRequest(std::string_view type, RequestCallback callback, std::vector<std::string> parameters = {},
                        const Platform::Component* owner = nullptr);
  // The description whose class name is exactly type ("Query_GetInfo"), or null.
  Network::Query* GetQuery(std::string_view type) const;

  // Cancelled requests never call back.
  void CancelRequest(RequestId id);
  void CancelRequests(const Platform::Component& owner);
  // Stops every request in flight of every owner, re-authentications included.
  void KillAllRequests();
  size_t requestsInFlight() const { return m_requests.size(); }

  // The server list (the engine setting "Servers" when it is loaded) and the chosen server.
  const std::vector<Server>& servers() const { return m_servers; }
  void SetServers(std::vector<Server> servers);
  // Chooses entry idx of the list, clamped into it; nothing when the list is empty.
  void SwitchServer(int idx);
  // Chooses the first entry with this id; an unknown id changes nothing.
  void SwitchServer(const std::string& id);
  // Chooses a server that is not in the list (its address and secret given by the player).
  void UseServer(const Server& server);
  const std::string& baseUrl() const { return m_baseUrl; }
  // A server was chosen (SwitchServer, UseServer), not only entry 0 taken by default.
  bool serverChosen() const { return m_serverChosen; }
  // Index of the chosen server in the list, -1 when it is not one of them.
  int serverIndex() const;

  // Forgets the token and its refresh credential: NetworkData.token and refresh are cleared and
  // connected set to false. Requests in flight are not touched.
  void Disconnect();

  // Renews the sign-in whose token `expired` is: at once when another renewal has already replaced
  // that token; else one renewal for everything waiting on it, by the password of this run when
  // one is held, by the refresh credential otherwise. `then(true)` once NetworkData holds a token
  // to repeat with, `then(false)` when none could be had. Main thread only.
  void RenewSignIn(const std::string& expired, std::function<void(bool renewed)> then);
  // Called after each renewal that gave a new token, so the stored sign-in follows it (the refresh
  // credential it replaced is spent). One keeper; a second call replaces the first.
  void KeepRenewedSignIn(std::function<void()> keep) { m_keepSignIn = std::move(keep); }

  // Raised when a token expired and nothing can renew it (no password held, and no refresh
  // credential or one the server refused): the connection is dropped and the player must sign in.
  Platform::EventList<> onSignInRequired;

  // The request URL of an endpoint under a base URL: base and path joined by one "/", then for a
  // "GET" "?" and the query string.
  static std::string JoinUrl(std::string_view base, std::string_view path);

 protected:
  void OnServiceAwake() override;
  void Update() override;
  void OnServiceDestroy() override;

 private:
  struct Request {
    Network::Query* query = nullptr;
    std::vector<std::string> values;
    RequestCallback callback;
    Platform::Ref<const Platform::Component> owner;
    bool owned = false;
    int renewals = 0;
    std::string sentToken;  // the token the last try carried
  };

  RequestId Add(Network::Query& query, std::vector<std::string> values, RequestCallback callback,
                const Platform::Component* owner);
  void Send(RequestId id, Request& request);
  void Complete(RequestId id, const HttpReply& reply);
  // Renews the sign-in, then repeats the request; false when it was renewed too often already.
  bool Renew(RequestId id, Request& request);
  void EndRenewal(bool renewed);
  void Finish(RequestId id, const std::string& error, const ServerResponse& response);
  static bool OwnerGone(const Request& request);
  void DropDeadOwners();
  void ReadServerList();

  std::string m_baseUrl{s_developmentUrl};
  std::string m_secret;
  bool m_serverChosen = false;
  std::vector<Server> m_servers;
  std::vector<std::unique_ptr<Network::Query>> m_queries;
  std::unique_ptr<HttpTransfers> m_transfers;
  std::unordered_map<RequestId, Request> m_requests;
  std::vector<std::pair<RequestId, std::string>> m_unsent;  // requests libcurl refused, with why
  RequestId m_renewal = 0;                                  // the request that renews the sign-in
  std::vector<std::function<void(bool)>> m_awaitingRenewal;
  std::function<void()> m_keepSignIn;
  RequestId m_lastId = 0;
};

}  // namespace Quillmark
