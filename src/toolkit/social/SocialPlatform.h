#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Helper::Social {

// One achievement of the table "Data/achievements": its name in the stories and its identifier on
// each platform.
struct Achievement {
  std::string name;
  std::map<std::string, std::string> ids;
};

// The achievement table; empty (with an error in the log) when the resource is missing or unreadable.
std::vector<Achievement> LoadAchievementTable();

// A platform's game service for achievements.
class ISocialPlatform {
 public:
  virtual ~ISocialPlatform() = default;
  // Signs in automatically at start.
  virtual bool AutoAuth() = 0;
  virtual void Authenticate(std::function<void(bool)> callback) = 0;
  virtual void ReportAchievement(const std::string& achievementName) = 0;
  virtual void ShowAchievements() = 0;
};

// The part every adapter shares: the achievements not yet reported in this run, by name, with their
// identifier on this platform (from the table, when the adapter is made).
class SocialPlatform : public ISocialPlatform {
 public:
  virtual std::string GetPlatformName() const = 0;
  const std::map<std::string, std::string>& localAchievements() const { return m_localAchievements; }

 protected:
  // Reads the table; call from the adapter's constructor (the platform name is virtual).
  void LoadLocalAchievements();

  std::map<std::string, std::string> m_localAchievements;
};

}  // namespace Helper::Social
