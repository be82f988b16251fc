#pragma once

#include <vector>

#include "online/network/Server.h"

namespace Quillmark {

class EngineSettings;

// The servers of the engine setting "Servers" (a list of Quillmark.Network.Server records), in
// order; empty when the setting is missing. Throws SettingsError naming the entry when an entry is
// not such a record or lacks its url.
std::vector<Server> ReadServerList(const EngineSettings& settings);

}  // namespace Quillmark
