#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "formats/nrbf/Collections.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/resources/Fields.h"
#include "toolkit/settings/Setting.h"

namespace Quillmark {

// The settings screen's store: at start it gives each managed setting the value stored under its
// object's name, then saves every setting whenever one of them changes. Settings whose objects share
// a name share one entry.
class GameSettingsManager : public Platform::Component {
 public:
  // A plain file name of the data folder.
  std::string m_filePath;
  std::vector<Platform::Ref<Setting>> m_settings;

  void Load();
  // Also while the manager is disabled.
  void Save();

  const std::optional<std::filesystem::path>& path() const { return m_path; }

  static void Fields(Platform::FieldList<GameSettingsManager>& f);

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  std::optional<std::filesystem::path> m_path;
  std::optional<Nrbf::Hashtable> m_dictionary;
  std::vector<std::pair<Platform::Ref<Setting>, Platform::ListenerId>> m_listeners;
};

}  // namespace Quillmark
