#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/social/SocialPlatform.h"

namespace Helper::Social {

// The game service of this desktop build: the player is always signed in, and unlocked achievements
// are kept in the file "achievements.bytes" of the data folder. As with a store's service, the
// player's list is loaded after sign-in (on the next frame); reports made before it arrives wait for
// it instead of being lost.
class LocalSocialPlatform final : public SocialPlatform {
 public:
  static constexpr const char* s_fileName = "achievements.bytes";

  // `show` opens the achievements panel; `changed` is called after each unlock.
  LocalSocialPlatform(std::function<void()> show, std::function<void()> changed);
  ~LocalSocialPlatform() override;

  std::string GetPlatformName() const override { return "Local"; }
  bool AutoAuth() override { return true; }
  void Authenticate(std::function<void(bool)> callback) override;
  void ReportAchievement(const std::string& achievementName) override;
  void ShowAchievements() override;

  bool signedIn() const { return m_signedIn; }
  bool listLoaded() const { return m_achievements.has_value(); }
  // Identifier → percent completed, as stored; empty before the list is loaded.
  std::map<std::string, double> achievements() const {
    return m_achievements.value_or(std::map<std::string, double>{});
  }
  size_t pendingReports() const { return m_pending.size(); }

 private:
  void LoadList();
  void Unlock(const std::string& achievementName);
  std::filesystem::path FilePath() const;

  std::function<void()> m_show;
  std::function<void()> m_changed;
  bool m_signedIn = false;
  std::optional<std::map<std::string, double>> m_achievements;
  std::vector<std::string> m_pending;
  // Expires with the adapter, so a list load posted for the next frame finds it gone.
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace Helper::Social
