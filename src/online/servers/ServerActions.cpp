#include "online/servers/ServerActions.h"

#include <algorithm>

#include "online/network/AsyncNetwork.h"
#include "online/servers/Latency.h"
#include "online/servers/ServerFile.h"
#include "platform/Log.h"
#include "platform/core/MainThread.h"
#include "platform/core/Ref.h"
#include "platform/system/WorkerPool.h"

using Quillmark::AsyncNetwork;
using Quillmark::Server;
using Quillmark::ServerFile;
using Quillmark::Network::Latency;

void SwitchServer::Execute() { AsyncNetwork::instance().SwitchServer(m_idx); }

void SaveServerIntoFile::Execute() {
  const std::vector<Server>& servers = AsyncNetwork::instance().servers();
  if (servers.empty()) {
    Platform::Log::Warning("No server list: the choice of server is not stored", name());
    return;
  }
  const int last = static_cast<int>(servers.size()) - 1;
  try {
    ServerFile::Write(servers[static_cast<size_t>(std::clamp(m_idx, 0, last))].id);
  } catch (const std::exception& fault) {
    Platform::Log::Error(fault.what(), name());
  }
}

void SetServerFromFile::Execute() {
  AsyncNetwork& network = AsyncNetwork::instance();
  if (const std::optional<int> index = ServerFile::ReadIndex(network.servers())) network.SwitchServer(*index);
}

void GetServerIdFromFile::Execute() {
  if (const std::optional<int> index = ServerFile::ReadIndex(AsyncNetwork::instance().servers()))
    onIdFound.Invoke(*index);
}

void ServerSetting::Awake() {
  m_dropdown = GetComponent<Platform::Dropdown>();
  if (Platform::Dropdown* dropdown = m_dropdown.Get())
    m_listener = dropdown->onValueChanged.Add([this](int index) { Choose(index); });
}

void ServerSetting::OnEnable() {
  Platform::Dropdown* dropdown = m_dropdown.Get();
  if (!dropdown) return;
  const AsyncNetwork& network = AsyncNetwork::instance();
  std::vector<std::string> ids;
  for (const Server& server : network.servers()) ids.push_back(server.id);
  dropdown->ClearOptions();
  dropdown->AddOptions(ids);
  dropdown->SetValueWithoutNotify(network.serverIndex());
}

void ServerSetting::OnDestroy() {
  if (Platform::Dropdown* dropdown = m_dropdown.Get()) dropdown->onValueChanged.Remove(m_listener);
}

void ServerSetting::Choose(int index) {
  AsyncNetwork& network = AsyncNetwork::instance();
  const std::vector<Server>& servers = network.servers();
  if (index < 0 || index >= static_cast<int>(servers.size()) || index == network.serverIndex()) return;
  network.Disconnect();
  network.SwitchServer(index);
  try {
    ServerFile::Write(servers[static_cast<size_t>(index)].id);
  } catch (const std::exception& fault) {
    Platform::Log::Error(fault.what(), name());
  }
}

namespace Quillmark::Network {

namespace {

// The thread the measures run on, made on first use. At exit a measure under way is abandoned
// (it ends within a fraction of a second) and joined, so it never outlives the program's statics.
class MeasureThread {
 public:
  static Platform::WorkerPool& Pool() {
    static MeasureThread s_thread;
    return s_thread.m_pool;
  }
  ~MeasureThread() { Latency::Abandon(); }

 private:
  Platform::WorkerPool m_pool{1};
};

// The quickest server's index, or nothing (logged) when a URL cannot be parsed.
std::optional<int> Fastest(const std::vector<Server>& servers) {
  try {
    Latency::GetDomains(servers);
    return Latency::SelectFatestAmongst(Latency::MeasurePingsOf(servers));
  } catch (const std::exception& fault) {
    Platform::Log::Error(std::string("The servers cannot be measured: ") + fault.what());
    return std::nullopt;
  }
}

}  // namespace

void GetTheFatestServer::Execute() {
  if (m_measuring) return;
  m_measuring = true;
  // The worker keeps only its own copy of the list and hands the index back through the main
  // thread's queue, so leaving the menu does not wait for it.
  MeasureThread::Pool().Run(
      [servers = AsyncNetwork::instance().servers(), self = Platform::Ref<GetTheFatestServer>(this)] {
        const std::optional<int> index = Fastest(servers);
        Platform::MainThread::Post([self, index] {
          GetTheFatestServer* live = self.Get();
          if (!live) return;
          live->m_measuring = false;
          if (index) live->onFatestServerFound.Invoke(*index);
        });
      });
}

void GetTheFatestServerSync::Execute() {
  if (const std::optional<int> index = Fastest(AsyncNetwork::instance().servers())) onFatestServerFound.Invoke(*index);
}

}  // namespace Quillmark::Network
