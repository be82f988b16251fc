#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/EventList.h"

#include "display/Skins.h"
#include "engine/settings/IAdjustableObject.h"
#include "engine/story/MessageData.h"
#include "engine/system/FictionStateObject.h"
#include "engine/system/IGameDataHolder.h"
#include "flow/queue/PresentationTargets.h"
#include "formats/nrbf/Value.h"
#include "platform/core/Ref.h"

namespace Platform {
class RequirementList;
class GameObject;
class RectTransform;
}  // namespace Platform

namespace Quillmark {

class FeedbacksContainer;
class IButtons;
class IFlow;
class MessagesCreator;
class UIManagerData;

// The display manager's face to the presentation events and the rest of the scene.
class IUIManager : public IMessageDisplay {
 public:
  virtual Platform::RectTransform& rectTransform() const = 0;
  virtual IFlow* flow() const = 0;
  virtual IButtons* buttons() const = 0;
};

// The presentation side of the game loop: turns each turn's objects into message, button and "None"
// events, shows what those events bring (through the message factory, into the flow), and keeps the
// list of displayed messages in the game data ("Messages") so a resumed game shows the whole
// conversation again, measured without building views.
class UIManager : public FictionStateObject, public IUIManager, public IGameDataHolder, public IAdjustableObject {
 public:
  UIManager();

  // The flow the messages go into and the buttons the choices show on.
  static void Requires(Platform::RequirementList& requirements);

  Platform::RectTransform& rectTransform() const override { return *m_rectTransform; }
  IFlow* flow() const override;
  IButtons* buttons() const override;
  FeedbacksContainer* feedbacks() const { return m_feedbacks.Get(); }
  int32_t margin() const { return m_margin; }
  bool playerTurn() const { return m_playerTurn; }
  bool justRecovered() const { return m_justRecovered; }
  // Displayed or pending since the last save, in display order.
  const std::vector<MessageData>& messagesSinceLastSave() const { return m_messagesSinceLastSave; }
  // The conversation of a restored game with its texts read again in the current language (text
  // frontends show it); empty for a new game.
  const std::vector<MessageData>& restoredConversation() const { return m_restored; }
  // Raised with each message and picture as it is shown (text frontends print them).
  Platform::EventList<const MessageData&> MessageShown;
  int32_t countBeforeMessagesListUpdate() const { return m_countBeforeMessagesListUpdate; }

  // Takes a UIManagerData; another record is an error (std::invalid_argument).
  void Initialize(const AdjustableObjectData& data) override;
  virtual void Initialize(const UIManagerData& data);
  // Instantiates the feedback template at `path` and hands its mark to the feedback container; a
  // missing template or one without a mark is logged with its path.
  void AddFeedback(const std::string& path);

  // Throws std::runtime_error naming the entry when "Messages" cannot be read; whatever was
  // measured before stays. The saved lines read their texts again against the story restored
  // (without one, placeholders not kept with a line read against none).
  void LoadData(const Nrbf::Hashtable& data) override { Restore(data, nullptr); }
  void LoadData(const Nrbf::Hashtable& data, const IStory& story) override { Restore(data, &story); }
  void SaveData(Nrbf::Hashtable& data) override;

  void AddMessage(const MessageData& message) override;
  virtual void AddMessage(const std::string& text, const std::string& skin, bool thisPlayer);
  void AddPicture(const MessageData& message) override;
  void ShowButtons() override;

  void MoveNext(const std::vector<IFictionObject*>& objs, bool isThisPlayerTurn, bool autoSelect) override;
  void OnSelect(IFictionObject* obj) override;

 protected:
  virtual void Restore(const Nrbf::Hashtable& data, const IStory* story);
  void Awake() override;
  void OnEnable() override;

  virtual void InternalAddMessage(const std::string& text, const std::string& skin, bool thisPlayer);
  virtual void InternalAddPicture(const std::string& picture, const std::string& skin);
  // Puts the restored messages into the flow without views: the entries nearest the end, two
  // screens of them, are measured; the others take their least height, measured by the flow when
  // the reader scrolls near them.
  void RestoreEntries(const std::vector<MessageData>& messages);

  // The skin to draw with: as given when a text skin has that name, else with "1" (local player)
  // or "2" appended.
  std::string SkinFor(const std::string& skin, bool thisPlayer) const;
  // Someone else's line that starts a run of their lines is named above its bubble, as messaging
  // apps do: the name to show there, or nothing. Every entry, shown or measured, passes here in
  // order, so a restored conversation is named as the live one was.
  std::optional<std::string> SpeakerLabel(const std::string& skin, const std::string& skinName);
  static constexpr const char* s_speakerSkin = "Speaker Name";
  int32_t ParentWidth() const;
  void UpdateMessagesList(const MessageData& message);

  Platform::RectTransform* m_rectTransform = nullptr;
  Platform::Ref<FeedbacksContainer> m_feedbacks;
  Platform::Ref<MessagesCreator> m_creator;
  Platform::Ref<Platform::Component> m_flowComponent;
  IFlow* m_flow = nullptr;
  Platform::Ref<Platform::Component> m_buttonsComponent;
  IButtons* m_buttons = nullptr;
  int32_t m_margin = 0;
  bool m_playerTurn = false;
  int32_t m_addSystemMessageHash;
  int32_t m_addPlayerMessageHash;
  int32_t m_addPictureHash;
  std::vector<MessageData> m_messagesSinceLastSave;
  // The "Messages" list of the last save, which the next one extends.
  Nrbf::Value m_savedMessages;
  std::vector<MessageData> m_restored;
  int32_t m_countBeforeMessagesListUpdate = 0;
  bool m_justRecovered = false;
  // The skin of the last entry of the conversation.
  std::string m_lastEntrySkin;
};

}  // namespace Quillmark
