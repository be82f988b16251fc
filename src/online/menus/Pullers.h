#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "online/endpoints/ReplyRecords.h"
#include "online/network/ServerResponse.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/resources/Fields.h"
#include "platform/ui/EventList.h"
#include "platform/ui/MenuAction.h"
#include "toolkit/lists/List.h"

namespace Helper::UI {

// Fetches one list from the game server. Enabled, it fetches at the end of the frame (each time it
// is enabled, or only at start with oneTimeOnly). Without a connection it reports "Not connected"
// one frame after the fetch. A fetch replaces one still in flight, whose late reply is dropped.
class NetworkPuller : public Platform::Component {
 public:
  static constexpr const char* s_notConnected = "Not connected";

  Platform::EventList<> onFetchData;
  Platform::EventList<const Quillmark::ServerResponse&> onServerResponse;
  Platform::EventList<const std::string&> onServerError;
  bool fetchOnEnable = true;
  bool oneTimeOnly = false;

  virtual void Fetch();
  // A fetch is due or awaits its answer: the list it fills is not ready to be read.
  bool fetching() const { return m_fetching; }
  void Callback(const std::string& error, const Quillmark::ServerResponse& response);
  virtual void OnServerResponse(const Quillmark::ServerResponse& response) { onServerResponse.Invoke(response); }
  virtual void OnServerError(const std::string& error) { onServerError.Invoke(error); }
  void OnNotConnectedError();

  template <class T>
  static void Fields(Platform::FieldList<T>& f) {
    f.Add("fetchOnEnable", &NetworkPuller::fetchOnEnable);
    f.Add("oneTimeOnly", &NetworkPuller::oneTimeOnly);
  }

 protected:
  // The endpoint asked; empty for a puller that sends nothing.
  virtual std::string_view Endpoint() const { return {}; }
  void Start() override;
  void OnEnable() override;
  void OnDestroy() override;

 private:
  Platform::Task FetchAtEndOfFrame();
  Platform::Task ReportNotConnected();

  bool m_fetching = false;
};

// A puller that fills a list with entries of the pool's template `m_prefab`.
class NetworkDataPuller : public NetworkPuller {
 public:
  std::string m_prefab;
  Platform::Ref<List> m_list;
  static constexpr const char* s_separator = "Separator";

  List* list() const { return m_list.Get(); }
  void Fetch() override;
  // Without a connection the list shows "Not connected" instead of nothing.
  void OnServerError(const std::string& error) override;
  // Adds `number` entries of m_prefab to the list.
  std::vector<ListItem*> InstantiateData(size_t number);
  // Adds a separator showing the interface text `key`.
  void AddSeparator(std::string_view key);

  template <class T>
  static void Fields(Platform::FieldList<T>& f) {
    NetworkPuller::Fields(f);
    f.Add("m_prefab", &NetworkDataPuller::m_prefab);
    f.Add("m_list", &NetworkDataPuller::m_list);
  }
};

// The confirmed friends, by the first letter of their names.
class FriendsPuller : public NetworkDataPuller {
 public:
  void OnServerResponse(const Quillmark::ServerResponse& response) override;
  static void Fields(Platform::FieldList<FriendsPuller>& f) { NetworkDataPuller::Fields(f); }

 protected:
  std::string_view Endpoint() const override { return "GetConfirmedFriends"; }
};

// Friend requests: those received, then those sent.
class FriendshipInvitationsPuller : public NetworkDataPuller {
 public:
  void OnServerResponse(const Quillmark::ServerResponse& response) override;
  static void Fields(Platform::FieldList<FriendshipInvitationsPuller>& f) { NetworkDataPuller::Fields(f); }

 protected:
  std::string_view Endpoint() const override { return "GetWaitingFriends"; }
};

// Game invitations: those received, then those sent.
class GameInvitationsPuller : public NetworkDataPuller {
 public:
  void OnServerResponse(const Quillmark::ServerResponse& response) override;
  static void Fields(Platform::FieldList<GameInvitationsPuller>& f) { NetworkDataPuller::Fields(f); }

 protected:
  std::string_view Endpoint() const override { return "GetInvitations"; }
};

// The rooms of this player.
class RoomsPuller : public NetworkDataPuller {
 public:
  void OnServerResponse(const Quillmark::ServerResponse& response) override;
  static void Fields(Platform::FieldList<RoomsPuller>& f) { NetworkDataPuller::Fields(f); }

 protected:
  std::string_view Endpoint() const override { return "GetRooms"; }
};

// Fetches `puller` again (for an event: after a change, the list is asked for anew).
class FetchAction : public Platform::MenuAction {
 public:
  Platform::Ref<NetworkPuller> puller;
  void Execute() override {
    if (puller) puller->Fetch();
  }
  static void Fields(Platform::FieldList<FetchAction>& f) { f.Add("puller", &FetchAction::puller); }
};

// Moves the received entries before the sent ones: each position in turn is swapped with every later
// entry while it holds a sent entry and the later one is received. The number of received entries.
template <class Entry, class IsSent>
size_t OrderReceivedFirst(std::vector<Entry>& entries, IsSent isSent) {
  for (size_t i = 0; i < entries.size(); ++i)
    for (size_t j = i; j < entries.size(); ++j)
      if (isSent(entries[i]) && !isSent(entries[j])) std::swap(entries[i], entries[j]);
  size_t received = 0;
  while (received < entries.size() && !isSent(entries[received])) ++received;
  return received;
}

// Friend names by their first character compared in upper case; names of the same first character
// by the whole name without regard to case.
void OrderFriendNames(std::vector<std::string>& names);

}  // namespace Helper::UI
