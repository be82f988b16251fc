/*
 * Connects the game to one achievement platform and remembers whether the player is signed in.
 * Requests to show achievements go through Authenticate first, whereas reports are passed on only
 * once sign-in has succeeded. The local platform calls back into the two panel functions here.
 */
#include "toolkit/social/SocialCenter.h"

#include <exception>

#include "platform/Log.h"
#include "platform/core/Find.h"
#include "platform/core/GameObject.h"
#include "toolkit/social/AchievementsPanel.h"
#include "toolkit/social/LocalSocialPlatform.h"

namespace Helper::Social {

namespace {

// Optional: only the menus that show achievements have a panel.
void ShowPanel() {
  if (AchievementsPanel* panel = Platform::FindObjectOfType<AchievementsPanel>(true)) panel->Show();
}

// A panel that is not found needs nothing, as it refreshes itself when enabled.
void RefreshPanel() {
  if (AchievementsPanel* panel = Platform::FindObjectOfType<AchievementsPanel>()) panel->Refresh();
}

}  // namespace

void SocialCenter::OnServiceAwake() { m_platform = std::make_unique<LocalSocialPlatform>(ShowPanel, RefreshPanel); }

void SocialCenter::SetPlatform(std::unique_ptr<ISocialPlatform> platform) {
  m_platform = std::move(platform);
  // The sign-in belonged to the previous platform, so the next Authenticate has to ask the new
  // one.
  m_isAuth = false;
}

void SocialCenter::Start() {
  if (m_platform && m_platform->AutoAuth()) Authenticate();
}

void SocialCenter::Authenticate(std::function<void()> onAuthSuccess) {
  if (m_isAuth) {
    if (onAuthSuccess) onAuthSuccess();
    return;
  }
  // Without a platform the callback is not called at all.
  if (!m_platform) return;
  std::weak_ptr<bool> alive = m_alive;
  m_platform->Authenticate([this, alive, onAuthSuccess = std::move(onAuthSuccess)](bool success) {
    // The platform may answer later, when this object is gone, so the flag is checked before any
    // member is used.
    if (const auto living = alive.lock(); !living || !*living) return;
    m_isAuth = success;
    if (success && onAuthSuccess) onAuthSuccess();
  });
}

void SocialCenter::ShowAchievements() {
  Authenticate([this] {
    if (m_platform) m_platform->ShowAchievements();
  });
}

void SocialCenter::ReportAchievement(const std::string& name) {
  // Reports made before sign-in are dropped here; only later ones reach the platform's own queue.
  if (!m_isAuth || !m_platform) return;
  try {
    m_platform->ReportAchievement(name);
  } catch (const std::exception& e) {
    Platform::Log::Error("Error when reporting achievement " + name + " " + e.what(), std::string(s_objectName));
  }
}

void SocialObject::Fields(Platform::FieldList<SocialObject>& f) { QM_FIELD(f, kind); }

void SocialObject::Awake() {
  if (kind != Kind::All && kind != Kind::GooglePlay) gameObject().SetActive(false);
}

}  // namespace Helper::Social
