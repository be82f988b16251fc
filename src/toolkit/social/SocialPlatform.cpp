/*
 * Reads the achievement table from a packed resource and turns it into the name-to-identifier map
 * that adapters work with. LoadAchievementTable parses the resource afresh on each call and
 * reports problems in the log instead of throwing. LoadLocalAchievements picks the identifiers of
 * one platform from the result.
 */
#include "toolkit/social/SocialPlatform.h"

#include <exception>

#include "flow/save/DataManager.h"
#include "formats/nrbf/Collections.h"
#include "platform/Log.h"
#include "platform/resources/Assets.h"
#include "platform/resources/Resources.h"

namespace Helper::Social {

namespace {
constexpr const char* s_tablePath = "Data/achievements";
}

std::vector<Achievement> LoadAchievementTable() {
  std::vector<Achievement> table;
  try {
    const auto resource = Platform::Resources::Load<Platform::TextAsset>(s_tablePath);
    if (!resource) {
      Platform::Log::Error(std::string("File is missing : ") + s_tablePath, "SocialCenter");
      return table;
    }
    const Quillmark::Nrbf::Value root = Quillmark::DataManager::LoadBinaryData(resource->bytes());
    const Quillmark::Nrbf::ClassObject& container = root.AsClass();
    for (const Quillmark::Nrbf::Value& item : container.Get("objects").AsArray().items) {
      // Elements that are not class records are skipped, while an exception in reading a record
      // abandons the whole table.
      if (!item.IsClass()) continue;
      const Quillmark::Nrbf::ClassObject& record = item.AsClass();
      Achievement achievement{record.Get("name").AsString(), {}};
      for (const auto& entry : Quillmark::Nrbf::Dictionary::FromValue(record.Get("ids")).entries())
        if (entry.key.IsString() && entry.value.IsString())
          achievement.ids[entry.key.AsString()] = entry.value.AsString();
      table.push_back(std::move(achievement));
    }
  } catch (const std::exception& e) {
    Platform::Log::Error(std::string("The achievement table ") + s_tablePath + " cannot be read: " + e.what(),
                         "SocialCenter");
    // Drops the records read before the failure, so callers get a full table or an empty one.
    table.clear();
  }
  return table;
}

// Fills the map by name, so if a name occurs twice in the table the later record's identifier
// stays. With an empty table nothing is added, and an adapter that looks names up here then
// ignores every report.
void SocialPlatform::LoadLocalAchievements() {
  const std::string platform = GetPlatformName();
  for (const Achievement& achievement : LoadAchievementTable()) {
    const auto id = achievement.ids.find(platform);
    // An achievement without an identifier here is known by its name.
    m_localAchievements[achievement.name] = id != achievement.ids.end() ? id->second : achievement.name;
  }
}

}  // namespace Helper::Social
