#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "flow/menus/MenuEvent.h"
#include "online/notifications/NotificationsCenter.h"
#include "platform/animation/ShowHideAnimation.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/TaskHandle.h"
#include "platform/resources/Fields.h"
#include "platform/resources/Resources.h"
#include "platform/ui/FieldCodecs.h"
#include "platform/ui/Text.h"

namespace Quillmark {

// What a tap on a banner of one notification type does.
struct NotificationAction {
  std::string notifType;
  MenuEvent onNotificationClick;
};

// The in-game banner: each notification of the center is shown for `m_lifeTime` seconds. A banner
// that arrives while one is showing waits until that one has been rewound; one waits at most, a newer
// one takes its place. The banner `m_notif` is a child of the displayer's object (it is shown and
// hidden; the displayer keeps running) and a tap on its button runs the type's action.
class InGameNotificationsDisplayer : public Platform::Component {
 public:
  Platform::Ref<Platform::ShowHideAnimation> m_pop;
  float m_lifeTime = 3;
  Platform::Ref<Platform::Text> m_text;
  Platform::Ref<Platform::GameObject> m_notif;
  Platform::Ref<Platform::AudioSource> source;
  std::shared_ptr<const Platform::AudioClip> poping;
  std::vector<NotificationAction> m_actions;

  void Add(const std::string& type, const std::string& message);
  void Add(const std::string& message, std::function<void()> onClick);
  void Show();
  void Hide();
  void Click();
  // The tap action of the first entry of that type; empty when none matches.
  std::function<void()> GetActions(const std::string& type);

  bool isShowing() const { return m_enabled; }
  bool hasWaiting() const { return m_hasWaiting; }

  static void Fields(Platform::FieldList<InGameNotificationsDisplayer>& f);

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  void ShowWaiting();
  Platform::Task HideLater();

  bool m_enabled = false;
  bool m_hasWaiting = false;
  std::string m_waitingMessage;
  std::function<void()> m_waitingAction;
  std::function<void()> m_onClick;
  Platform::TaskHandle m_timer;
  Platform::ListenerId m_subscription = 0;
  Platform::ListenerId m_clickListener = 0;
};

// Raises onNotificationReceived for each notification of its type, while enabled.
class NotificationListener : public Platform::Component {
 public:
  std::string notifType;
  MenuEvent onNotificationReceived;

  static void Fields(Platform::FieldList<NotificationListener>& f);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  Platform::ListenerId m_subscription = 0;
};

// Asks the platform, once at start, to let the program show notifications.
class AskUserPermissionToShowNotifications : public Platform::Component {
 protected:
  void Start() override;
};

}  // namespace Quillmark

template <>
struct Platform::FieldCodec<Quillmark::NotificationAction> {
  static void Read(const nlohmann::json& j, Quillmark::NotificationAction& out, FieldContext& context) {
    if (!j.is_object()) throw FieldError("expects {\"notifType\": ..., \"onNotificationClick\": [...]}");
    if (auto type = j.find("notifType"); type != j.end()) FieldCodec<std::string>::Read(*type, out.notifType, context);
    if (auto click = j.find("onNotificationClick"); click != j.end())
      FieldCodec<Quillmark::MenuEvent>::Read(*click, out.onNotificationClick, context);
  }
};
