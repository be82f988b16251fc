/*
 * Imitates an online achievement service with a local file. Signing in succeeds at once, but the
 * list of unlocked achievements is loaded by a task posted to the main thread, and reports wait in
 * m_pending until then. After that, a report is looked up in m_localAchievements, which maps the
 * names still to be unlocked to their identifiers, and a new one is written to disk before memory
 * is updated.
 */
#include "toolkit/social/LocalSocialPlatform.h"

#include <algorithm>
#include <exception>

#include "flow/save/DataManager.h"
#include "formats/nrbf/Collections.h"
#include "platform/Log.h"
#include "platform/core/MainThread.h"
#include "platform/system/DataFolders.h"

namespace Helper::Social {

namespace {
constexpr const char* s_context = "SocialCenter";
constexpr double kComplete = 100;
}  // namespace

LocalSocialPlatform::LocalSocialPlatform(std::function<void()> show, std::function<void()> changed)
    : m_show(std::move(show)), m_changed(std::move(changed)) {
  LoadLocalAchievements();
}

LocalSocialPlatform::~LocalSocialPlatform() { *m_alive = false; }

std::filesystem::path LocalSocialPlatform::FilePath() const {
  return Platform::DataFolders::PersistentPath() / s_fileName;
}

void LocalSocialPlatform::Authenticate(std::function<void(bool)> callback) {
  if (m_signedIn) {
    if (callback) callback(true);
    return;
  }
  // Set before the callback runs, so that a report made from inside the callback is queued and not
  // dropped.
  m_signedIn = true;
  if (callback) callback(true);
  std::weak_ptr<bool> alive = m_alive;
  Platform::MainThread::Post([this, alive] {
    // The flag is tested before any member is touched, because the task may run after this object
    // is destroyed.
    if (const auto living = alive.lock(); living && *living) LoadList();
  });
}

void LocalSocialPlatform::LoadList() {
  std::map<std::string, double> list;
  try {
    if (const auto root = Quillmark::DataManager::LoadBinaryData(FilePath()))
      for (const auto& entry : Quillmark::Nrbf::Hashtable::FromValue(*root).entries()) {
        if (!entry.key.IsString()) continue;
        // Only percentages stored as double are taken over; other entries are left out of the
        // list.
        if (const double* percent = entry.value.Get<double>()) list[entry.key.AsString()] = *percent;
      }
  } catch (const std::exception& e) {
    Platform::Log::Error("The unlocked achievements \"" + FilePath().string() + "\" cannot be read: " + e.what(),
                         s_context);
  }
  // Must come before the replay below: while m_achievements is empty, ReportAchievement would put
  // each name back in the queue.
  m_achievements = std::move(list);
  std::vector<std::string> pending;
  pending.swap(m_pending);
  for (const std::string& name : pending) ReportAchievement(name);
}

void LocalSocialPlatform::ReportAchievement(const std::string& achievementName) {
  if (!m_signedIn) return;
  if (!m_achievements) {
    // A name reported several times before the list arrives is queued once.
    if (std::find(m_pending.begin(), m_pending.end(), achievementName) == m_pending.end())
      m_pending.push_back(achievementName);
    return;
  }
  const auto local = m_localAchievements.find(achievementName);
  // The name is unknown or was already unlocked, since finished names are erased from this map.
  if (local == m_localAchievements.end()) return;
  const auto known = m_achievements->find(local->second);
  if (known != m_achievements->end() && known->second >= kComplete) {
    // Already complete in the loaded list: dropping the name ends later reports at the lookup
    // above, without writing the file.
    m_localAchievements.erase(local);
    return;
  }
  Unlock(achievementName);
}

// Needs a loaded list and a name still in m_localAchievements, both checked by ReportAchievement.
// The whole list is written again with this entry at 100, so partial percentages of others are
// kept.
void LocalSocialPlatform::Unlock(const std::string& achievementName) {
  const std::string id = m_localAchievements.at(achievementName);
  Quillmark::Nrbf::Hashtable table;
  for (const auto& [key, percent] : *m_achievements) table.Set(key, Quillmark::Nrbf::Value(percent));
  table.Set(id, Quillmark::Nrbf::Value(kComplete));
  try {
    std::error_code ignored;
    std::filesystem::create_directories(FilePath().parent_path(), ignored);
    Quillmark::DataManager::SaveBinaryData(FilePath(), table.ToValue());
  } catch (const std::exception& e) {
    // Not marked: the next report tries again.
    Platform::Log::Error("The achievement " + achievementName + " cannot be stored: " + e.what(), s_context);
    return;
  }
  (*m_achievements)[id] = kComplete;
  m_localAchievements.erase(achievementName);
  // Called last, when the file and both maps already agree on the unlock.
  if (m_changed) m_changed();
}

void LocalSocialPlatform::ShowAchievements() {
  if (m_signedIn && m_show) m_show();
}

}  // namespace Helper::Social
