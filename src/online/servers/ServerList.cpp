/*
 * Builds the server list from the engine settings, all or nothing: a value that is not a list, or
 * a single bad entry, throws and discards the servers read so far.
 */
#include "online/servers/ServerList.h"

#include "engine/settings/EngineSettings.h"
#include "formats/nrbf/Collections.h"

namespace Quillmark {

namespace {

// A missing member and one that is not a string both give an empty string, so callers test only
// for emptiness.
std::string Text(const Nrbf::ClassObject& record, std::string_view member) {
  const Nrbf::Value* value = record.Find(member);
  return value && value->IsString() ? value->AsString() : std::string();
}

}  // namespace

std::vector<Server> ReadServerList(const EngineSettings& settings) {
  std::vector<Server> servers;
  const Nrbf::Value* list = settings.Find("Servers");
  if (!list) return servers;
  std::vector<Nrbf::Value> items;
  try {
    items = Nrbf::ListItems(*list);
  } catch (const std::exception&) {
    throw SettingsError("the setting \"Servers\" is not a list of servers");
  }
  for (size_t i = 0; i < items.size(); ++i) {
    const Nrbf::ClassObject* record = items[i].IsClass() ? &items[i].AsClass() : nullptr;
    Server server;
    if (record) server = {Text(*record, "id"), Text(*record, "url"), Text(*record, "secret")};
    // Also catches an entry that is no class object, whose server was left without a url. An empty
    // id or secret passes.
    if (server.url.empty())
      throw SettingsError("entry " + std::to_string(i) + " of the setting \"Servers\" is not a server with a url");
    servers.push_back(std::move(server));
  }
  return servers;
}

}  // namespace Quillmark
