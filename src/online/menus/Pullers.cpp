/*
 * Asks the server for a list and turns the reply into entries. Fetch announces itself, cancels the
 * earlier request and sends the endpoint's question; Callback then passes the outcome to
 * OnServerResponse or OnServerError. The list pullers clear their list before asking and call the
 * base handler before filling it, so listeners of onServerResponse run while the new entries are
 * not there yet. m_fetching tells readers of the list whether an answer is still due.
 */
#include "online/menus/Pullers.h"

#include <algorithm>
#include <cctype>

#include "online/menus/MenuValues.h"
#include "online/network/AsyncNetwork.h"
#include "online/network/NetworkData.h"
#include "platform/core/Awaitables.h"

namespace Helper::UI {

using Quillmark::AsyncNetwork;
using Quillmark::NetworkData;
using Quillmark::ServerResponse;

void NetworkPuller::Start() {
  if (fetchOnEnable && oneTimeOnly) Fetch();
}

void NetworkPuller::OnEnable() {
  if (fetchOnEnable && !oneTimeOnly) {
    // Set before the wait, so that fetching() is already true between enabling and the end of the
    // frame.
    m_fetching = true;
    StartTask(FetchAtEndOfFrame());
  }
}

void NetworkPuller::OnDestroy() {
  if (auto* network = AsyncNetwork::TryInstance()) network->CancelRequests(*this);
}

Platform::Task NetworkPuller::FetchAtEndOfFrame() {
  co_await Platform::EndOfFrame{};
  Fetch();
}

Platform::Task NetworkPuller::ReportNotConnected() {
  // The delay lets Fetch return before the error is raised, so a caller does not get it in the
  // middle of its own call.
  co_await Platform::NextFrame{};
  m_fetching = false;
  OnNotConnectedError();
}

void NetworkPuller::Fetch() {
  onFetchData.Invoke();
  // Done before the connection check, so an older reply cannot arrive after a fetch that found no
  // connection.
  if (auto* network = AsyncNetwork::TryInstance()) network->CancelRequests(*this);
  if (!NetworkData::instance().connected) {
    m_fetching = true;
    StartTask(ReportNotConnected());
    return;
  }
  // With an empty endpoint nothing is sent, and neither a response nor an error follows.
  m_fetching = !Endpoint().empty();
  if (!m_fetching) return;
  AsyncNetwork::instance().MakeRequest(
      Endpoint(), [this](const std::string& error, const ServerResponse& response) { Callback(error, response); }, {},
      this);
}

void NetworkPuller::Callback(const std::string& error, const ServerResponse& response) {
  // Cleared before the handlers run: they see the fetch as over, and one that fetches again keeps
  // the flag it sets.
  m_fetching = false;
  if (error.empty())
    OnServerResponse(response);
  else
    OnServerError(error);
}

void NetworkPuller::OnNotConnectedError() { OnServerError(s_notConnected); }

void NetworkDataPuller::Fetch() {
  // Emptied before the base step, so old entries do not stay on show while the answer is awaited
  // or when there is no connection.
  if (m_list) m_list->Clear();
  NetworkPuller::Fetch();
}

// The result can be shorter than `number`, and is empty without a list. Callers therefore loop
// over the returned items, not over their records.
std::vector<ListItem*> NetworkDataPuller::InstantiateData(size_t number) {
  std::vector<ListItem*> items;
  if (!m_list) return items;
  for (size_t i = 0; i < number; ++i)
    if (ListItem* item = m_list->Add(m_prefab)) items.push_back(item);
  return items;
}

void NetworkDataPuller::OnServerError(const std::string& error) {
  NetworkPuller::OnServerError(error);
  // An empty list would say there is nothing; there is no telling without the connection.
  if (error == s_notConnected) AddSeparator(s_notConnected);
}

void NetworkDataPuller::AddSeparator(std::string_view key) {
  if (!m_list) return;
  // The text is passed as a std::string because Separator::Initialize takes exactly that type out
  // of the std::any.
  if (ListItem* separator = m_list->Add(s_separator)) separator->Initialize(InterfaceText(std::string(key)));
}

void OrderFriendNames(std::vector<std::string>& names) {
  auto lower = [](const std::string& name) {
    std::string out = name;
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
  };
  auto first = [](const std::string& name) {
    return name.empty() ? 0 : std::toupper(static_cast<unsigned char>(name[0]));
  };
  // "bob", "Anna", "alice" become "alice", "Anna", "bob". The upper-case first character matters
  // for signs between the two cases in ASCII: "_max" comes after "zoe", as '_' is 95 and 'Z' 90.
  // Names differing only in case keep the server's order, and an empty name comes first.
  std::stable_sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
    if (first(a) != first(b)) return first(a) < first(b);
    return lower(a) < lower(b);
  });
}

void FriendsPuller::OnServerResponse(const ServerResponse& response) {
  NetworkPuller::OnServerResponse(response);
  const auto* reply = response.Get<Quillmark::Network::ConfirmedFriends>();
  if (!reply || reply->friends.empty()) return;
  // Sorted in a copy, as the reply is read-only here.
  std::vector<std::string> names = reply->friends;
  OrderFriendNames(names);
  const auto items = InstantiateData(names.size());
  for (size_t i = 0; i < items.size(); ++i) items[i]->Initialize(names[i]);
}

void RoomsPuller::OnServerResponse(const ServerResponse& response) {
  NetworkPuller::OnServerResponse(response);
  const auto* reply = response.Get<Quillmark::Network::Rooms>();
  if (!reply) return;
  const auto items = InstantiateData(reply->rooms.size());
  for (size_t i = 0; i < items.size(); ++i) items[i]->Initialize(reply->rooms[i]);
}

namespace {

// Fills the list: "Received" and its entries, then "Sent" and the others.
template <class Entry>
void FillReceivedThenSent(NetworkDataPuller& puller, std::vector<Entry> entries, bool Entry::*sent) {
  // `entries` is a copy, so the swaps leave the reply alone. They can change the order among sent
  // entries: S1, S2, R1 becomes R1, S2, S1 with `received` 1, so add(0, 1) fills the first group
  // and add(1, 3) the second. A group without entries gets no heading.
  const size_t received = OrderReceivedFirst(entries, [sent](const Entry& e) { return e.*sent; });
  auto add = [&](size_t from, size_t to) {
    const auto items = puller.InstantiateData(to - from);
    for (size_t i = 0; i < items.size(); ++i) items[i]->Initialize(entries[from + i]);
  };
  if (received > 0) {
    puller.AddSeparator("Received");
    add(0, received);
  }
  if (received < entries.size()) {
    puller.AddSeparator("Sent");
    add(received, entries.size());
  }
}

}  // namespace

void FriendshipInvitationsPuller::OnServerResponse(const ServerResponse& response) {
  NetworkPuller::OnServerResponse(response);
  const auto* reply = response.Get<Quillmark::Network::WaitingFriends>();
  if (!reply || reply->friends.empty()) return;
  // `invited` serves as the sent flag here: requests that have it set are listed under "Sent".
  FillReceivedThenSent(*this, reply->friends, &Quillmark::Network::WaitingFriends::Data::invited);
}

void GameInvitationsPuller::OnServerResponse(const ServerResponse& response) {
  NetworkPuller::OnServerResponse(response);
  const auto* reply = response.Get<Quillmark::Network::Invitations>();
  if (!reply || reply->invitations.empty()) return;
  FillReceivedThenSent(*this, reply->invitations, &Quillmark::Network::Invitations::Data::sent);
}

}  // namespace Helper::UI
