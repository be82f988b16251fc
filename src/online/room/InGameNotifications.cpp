/*
 * Sends one prepared notification when a player-input object is selected in an online game outside
 * this player's turn. Start builds the message, MoveNext records whose turn it is, and OnSelect
 * reads that flag, so it judges by the latest MoveNext.
 */
#include "online/room/InGameNotifications.h"

#include "engine/story/IFictionObject.h"
#include "flow/texts/HardCodedMessages.h"

namespace Quillmark {

void InGameNotifications::Start() {
  m_newMessage = Notification{s_type, HardCodedMessages::GetMessage("New message received")};
}

void InGameNotifications::MoveNext(const std::vector<IFictionObject*>& objects, bool isThisPlayerTurn,
                                   bool autoSelect) {
  FictionStateObject::MoveNext(objects, isThisPlayerTurn, autoSelect);
  m_isThisPlayerTurn = isThisPlayerTurn;
}

void InGameNotifications::OnSelect(IFictionObject* obj) {
  FictionStateObject::OnSelect(obj);
  if (online() && obj && obj->isPlayerInput() && !m_isThisPlayerTurn)
    NotificationsCenter::instance().Send(m_newMessage.type, m_newMessage.message);
}

}  // namespace Quillmark
