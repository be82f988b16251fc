#pragma once

#include <vector>

#include "engine/system/FictionStateObject.h"
#include "online/notifications/NotificationsCenter.h"

namespace Quillmark {

// The participant that tells the notifications center when a line of the partner is played in an
// online game ("new_message", "New message received").
class InGameNotifications : public FictionStateObject {
 public:
  static constexpr const char* s_type = "new_message";

  void MoveNext(const std::vector<IFictionObject*>& objects, bool isThisPlayerTurn, bool autoSelect) override;
  void OnSelect(IFictionObject* obj) override;

 protected:
  void Start() override;

 private:
  bool m_isThisPlayerTurn = false;
  Notification m_newMessage;
};

}  // namespace Quillmark
