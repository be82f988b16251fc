#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/effects/SceneServices.h"
#include "platform/core/ProcessService.h"
#include "platform/resources/Fields.h"
#include "platform/ui/MenuAction.h"
#include "toolkit/social/SocialPlatform.h"

namespace Helper::Social {

// The one achievements service of the run, kept across scenes: it reports the stories' achievements
// (the CompleteAchievement effect finds it) to the platform adapter, once signed in. The adapter of
// this build is LocalSocialPlatform.
class SocialCenter : public Platform::ProcessService<SocialCenter>, public Quillmark::Effects::IAchievementReporter {
 public:
  static constexpr std::string_view s_objectName = "SocialCenter";

  bool isAuth() const { return m_isAuth; }
  ISocialPlatform* platform() const { return m_platform.get(); }
  // Replaces the adapter (tests); the sign-in state starts over.
  void SetPlatform(std::unique_ptr<ISocialPlatform> platform);

  void Authenticate(std::function<void()> onAuthSuccess = {});
  void ShowAchievements();
  // Nothing while signed out; an adapter's error is logged with the achievement's name.
  void ReportAchievement(const std::string& name) override;

 protected:
  void OnServiceAwake() override;
  void Start() override;

 private:
  std::unique_ptr<ISocialPlatform> m_platform;
  bool m_isAuth = false;
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

 public:
  ~SocialCenter() override { *m_alive = false; }
};

// Opens the achievements screen.
class OpenAchievementsAction : public Platform::MenuAction {
 public:
  void Execute() override { SocialCenter::instance().ShowAchievements(); }
};

// An object meant for some platforms only: kept for all platforms and for this build's own service.
class SocialObject : public Platform::Component {
 public:
  enum class Kind : int32_t { All = 0, GooglePlay = 1, GameCenter = 2, Steam = 3 };
  Kind kind = Kind::All;

  static void Fields(Platform::FieldList<SocialObject>& f);

 protected:
  void Awake() override;
};

}  // namespace Helper::Social
