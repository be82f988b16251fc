/*
 * Turns each turn of the story into queue events, draws messages and pictures into the flow, and
 * saves and rebuilds the conversation. MoveNext only posts events or fills the buttons; drawing
 * happens in AddMessage and AddPicture, which also record what they show in
 * m_messagesSinceLastSave. SaveData appends that record to the game data and empties it, and
 * Restore reads the data back and hands the flow heights instead of views.
 * m_countBeforeMessagesListUpdate keeps a message saved while still queued from being recorded
 * twice, and m_lastEntrySkin carries the speaker runs across live and restored entries. Awake must
 * come first, since widths are read through m_rectTransform.
 */
#include "display/UIManager.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "display/Buttons.h"
#include "display/Chunk.h"
#include "display/DisplaySettings.h"
#include "display/Feedbacks.h"
#include "display/Flow.h"
#include "display/MessageDataNrbf.h"
#include "display/MessagesCreator.h"
#include "engine/presentation/EventNames.h"
#include "engine/story/CustomPunchline.h"
#include "engine/story/Story.h"
#include "engine/texts/FictionTextRecovery.h"
#include "engine/texts/SpeakerNames.h"
#include "flow/queue/Queue.h"
#include "formats/nrbf/Collections.h"
#include "formats/nrbf/Error.h"
#include "platform/Hash.h"
#include "platform/Log.h"
#include "platform/core/Find.h"
#include "platform/core/GameObject.h"
#include "platform/layout/RectTransform.h"
#include "platform/layout/Screen.h"
#include "platform/resources/ComponentRegistry.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Button.h"
#include "platform/ui/ObjectPool.h"

namespace Quillmark {

namespace {

constexpr const char* s_messagesKey = "Messages";
// One item per entry of "Messages", in the same order: null, or the placeholder values the
// message's text resolved to when it was shown (placeholder and value, one after the other).
constexpr const char* s_placeholdersKey = "MessagePlaceholders";

// Flattens the pairs, so two placeholders become four strings: name, value, name, value. No
// placeholders gives null rather than an empty list, which PlaceholdersFromValue reads back as an
// empty set.
Nrbf::Value PlaceholdersToValue(const PlaceholderValues& values) {
  if (values.empty()) return nullptr;
  std::vector<Nrbf::Value> items;
  for (const auto& [placeholder, value] : values) {
    items.push_back(Nrbf::Value::String(placeholder));
    items.push_back(Nrbf::Value::String(value));
  }
  return Nrbf::MakeList(Nrbf::ElementType::String(), std::move(items));
}

PlaceholderValues PlaceholdersFromValue(const Nrbf::Value& value) {
  PlaceholderValues values;
  if (value.IsNull()) return values;
  const std::vector<Nrbf::Value> items = Nrbf::ListItems(value);
  // An odd count would leave the last placeholder without a value and make items[i + 1] read past
  // the end. Restore catches this error and names the entry in its own.
  if (items.size() % 2 != 0) throw Nrbf::Error("an odd number of strings: placeholders and values come in pairs");
  for (size_t i = 0; i < items.size(); i += 2) values.emplace_back(items[i].AsString(), items[i + 1].AsString());
  return values;
}

// The saved items, one per saved message: missing ones (older saves) are null.
std::vector<Nrbf::Value> SavedPlaceholders(const Nrbf::Hashtable& data, size_t messages) {
  std::vector<Nrbf::Value> items;
  if (const Nrbf::Value* saved = data.Find(s_placeholdersKey); saved && !saved->IsNull())
    items = Nrbf::ListItems(*saved);
  // Forces one item per message, padding with nulls or dropping extras. With five saved messages
  // and no saved placeholders this gives five nulls, so the placeholders SaveData appends next
  // start at index 5, level with their messages.
  items.resize(messages);
  return items;
}

// The first component among `root`'s descendants (itself excluded) implementing I.
template <class I>
I* FindInChildren(const Platform::GameObject& root, Platform::Ref<Platform::Component>& owner) {
  // Goes through the children one by one because the search must leave out `root`. The first
  // child's whole subtree is searched before the second child is looked at.
  for (size_t i = 0; i < root.childCount(); ++i)
    for (Platform::Component* c : root.GetChild(i).GetComponentsInChildren<Platform::Component>(true))
      if (auto* found = dynamic_cast<I*>(c)) {
        // The interface pointer alone cannot tell that its component has been destroyed, so the
        // component is kept in a Ref beside it for flow() and buttons() to check.
        owner = c;
        return found;
      }
  return nullptr;
}

Platform::ObjectPool* Pool() { return Platform::FindObjectOfType<Platform::ObjectPool>(true); }

bool IsTextType(const std::string& type) {
  return type == PunchlineText::TextType || type == PunchlineText::EffectTextType;
}

}  // namespace

// The hashes are computed once here; SaveData compares them with the hash of each queued event to
// pick out the messages still waiting.
UIManager::UIManager()
    : m_addSystemMessageHash(Platform::StringToHash(EventName::AddSystemMessage)),
      m_addPlayerMessageHash(Platform::StringToHash(EventName::AddPlayerMessage)),
      m_addPictureHash(Platform::StringToHash(EventName::AddPicture)) {}

void UIManager::Requires(Platform::RequirementList& requirements) {
  requirements.NeedUnder<IFlow>("flow (IFlow)");
  requirements.NeedUnder<IButtons>("button set (IButtons)");
}

void UIManager::Awake() {
  m_rectTransform = GetComponent<Platform::RectTransform>();
  // rectTransform() and ParentWidth() dereference this pointer unchecked, so a missing component
  // is added instead of being left null.
  if (!m_rectTransform) m_rectTransform = &gameObject().AddComponent<Platform::RectTransform>();
  m_flow = FindInChildren<IFlow>(gameObject(), m_flowComponent);
  // A missing flow or button set is logged but does not stop the scene; the methods that use them
  // test for null and skip their work.
  if (!m_flow) Platform::Log::Error("IFlow component is missing !", name());
  m_buttons = FindInChildren<IButtons>(gameObject(), m_buttonsComponent);
  if (!m_buttons) Platform::Log::Error("IButtons component is missing !", name());
  m_messagesSinceLastSave.clear();
}

void UIManager::OnEnable() {
  // Optional: without a message factory, text messages are recorded for saving but not displayed;
  // without a feedback container no feedback shows.
  m_creator = Platform::FindObjectOfType<MessagesCreator>(true);
  m_feedbacks = Platform::FindObjectOfType<FeedbacksContainer>(true);
}

// Null once the component is destroyed, when m_flow itself would still hold the old address. Use
// this rather than the field.
IFlow* UIManager::flow() const { return m_flowComponent.IsAlive() ? m_flow : nullptr; }

IButtons* UIManager::buttons() const { return m_buttonsComponent.IsAlive() ? m_buttons : nullptr; }

void UIManager::Initialize(const AdjustableObjectData& data) {
  const auto* managerData = dynamic_cast<const UIManagerData*>(&data);
  if (!managerData) throw std::invalid_argument("The display manager " + name() + " takes a UIManagerData record");
  Initialize(*managerData);
}

// Run this after OnEnable: AddFeedback needs the container found there, and without it each
// feedback is logged and destroyed.
void UIManager::Initialize(const UIManagerData& data) {
  m_margin = data.margin;
  if (!data.tapToHide) {
    // The tap area sits directly under the display manager; the choice buttons are not it.
    for (size_t i = 0; i < gameObject().childCount(); ++i)
      if (auto* tapArea = gameObject().GetChild(i).GetComponent<Platform::Button>()) {
        tapArea->interactable = false;
        break;
      }
  }
  AddFeedback(data.inputRequiredFeedback);
  for (const std::string& path : data.feedbacks) AddFeedback(path);
}

void UIManager::AddFeedback(const std::string& path) {
  // An empty path means no feedback is wanted, so a record may leave inputRequiredFeedback blank
  // without an error being logged.
  if (path.empty()) return;
  Platform::GameObject* mark = nullptr;
  try {
    mark = &Platform::Resources::Instantiate(path);
  } catch (const std::exception& e) {
    // The failure stays with this one feedback: Initialize goes on to the next path in its list.
    Platform::Log::Error("Feedback " + path + " cannot be made: " + e.what(), name());
    return;
  }
  IFeedback* feedback = nullptr;
  // The cast result is assigned on every pass, so after a loop without a match `feedback` is null,
  // whatever components came before.
  for (Platform::Component* c : mark->GetComponentsInChildren<Platform::Component>(true))
    if ((feedback = dynamic_cast<IFeedback*>(c))) break;
  FeedbacksContainer* container = m_feedbacks.Get();
  if (!feedback || !container) {
    Platform::Log::Error(
        "Feedback " + path + (feedback ? " has no feedback container to go to" : " has no feedback mark"), name());
    // The instance already exists at this point and nothing else would take it over, so it is
    // destroyed before leaving.
    Platform::Object::Destroy(mark);
    return;
  }
  container->Add(*feedback);
}

void UIManager::MoveNext(const std::vector<IFictionObject*>& objs, bool isThisPlayerTurn, bool autoSelect) {
  FictionStateObject::MoveNext(objs, isThisPlayerTurn, autoSelect);
  // True when every object is player input, so one object that is not clears it. An empty list
  // leaves it true.
  m_playerTurn = true;
  for (const IFictionObject* obj : objs)
    if (!obj->isPlayerInput()) {
      m_playerTurn = false;
      break;
    }
  Queue* queue = Queue::instance();
  if (autoSelect) {
    // Only the first object counts on an automatic turn; the rest of the list is not looked at.
    const auto* item = objs.empty() ? nullptr : dynamic_cast<const CustomPunchline*>(objs[0]);
    if (!queue) return;
    // Outside a player turn the line's mask must include this player. A line with `appears` off is
    // not shown in either case.
    if (item && (m_playerTurn || item->mask().AffectPlayer(m_player)) && item->appears) {
      MessageData message(item->GetTextData(), item->skin.value_or(""));
      if (m_playerTurn && isThisPlayerTurn)
        queue->Post(Events::AddPlayerMessage{std::move(message)});
      else
        queue->Post(Events::AddSystemMessage{std::move(message)});
    } else {
      // Posted when there is no line to show, so with a queue present an automatic turn puts
      // exactly one event in it.
      queue->Post(Events::None{});
    }
    return;
  }
  // While another player chooses, nothing is posted and the buttons keep their content.
  if (!isThisPlayerTurn) return;
  if (queue) queue->Post(Events::ShowButtons{});
  if (IButtons* column = buttons()) column->SetButtons(objs);
}

void UIManager::OnSelect(IFictionObject* obj) {
  FictionStateObject::OnSelect(obj);
  if (!m_justRecovered) return;
  // Cleared whatever was selected, so only the first selection after a restore can add its line
  // here directly instead of through the queue.
  m_justRecovered = false;
  if (const auto* line = dynamic_cast<const CustomPunchline*>(obj)) {
    const bool thisPlayer = m_story && m_player == static_cast<int32_t>(m_story->currentPlayer());
    AddMessage(MessageData(line->GetTextData(), line->skin.value_or(""), thisPlayer));
  }
}

// Draws, records, then notifies. Drawing is skipped without a message factory, but the other two
// steps still run, so listeners and the save get the line anyway.
void UIManager::AddMessage(const MessageData& message) {
  AddMessage(message.data.text, message.skin, message.thisPlayer);
  UpdateMessagesList(message);
  MessageShown.Invoke(message);
}

void UIManager::AddMessage(const std::string& text, const std::string& skin, bool thisPlayer) {
  if (m_creator.IsAlive()) InternalAddMessage(text, skin, thisPlayer);
}

void UIManager::AddPicture(const MessageData& message) {
  if (!m_creator.IsAlive()) return;
  InternalAddPicture(message.data.text, message.skin);
  UpdateMessagesList(message);
  MessageShown.Invoke(message);
}

void UIManager::ShowButtons() {
  if (IButtons* column = buttons()) column->Show(true);
}

// For skin "Bubble" and another player's line: "Bubble" if the creator has it, else "Bubble2" if
// it has that, else "Bubble" again. With no creator to ask, the numbered name is returned.
std::string UIManager::SkinFor(const std::string& skin, bool thisPlayer) const {
  const MessagesCreator* creator = m_creator.Get();
  if (creator && creator->Exists(skin)) return skin;
  const std::string perPlayer = skin + (thisPlayer ? "1" : "2");
  // A skin the creator has in neither form is told as the story wrote it.
  if (creator && !creator->Exists(perPlayer)) return skin;
  return perPlayer;
}

std::optional<std::string> UIManager::SpeakerLabel(const std::string& skin, const std::string& skinName) {
  const bool runStarts = skinName != m_lastEntrySkin;
  // Updated before any early return, so entries that get no label still count. Left-side lines
  // with skins A, A, B are labelled on the first and the third.
  m_lastEntrySkin = skinName;
  const MessagesCreator* creator = m_creator.Get();
  const Skin* drawn = creator ? creator->LoadTextSkin(skinName) : nullptr;
  // `drawn` is null whenever `creator` is, so it must be tested before the creator is dereferenced
  // at the end of this condition.
  if (!runStarts || !drawn || drawn->anchor != Anchor::Left || !creator->Exists(s_speakerSkin)) return std::nullopt;
  auto name = SpeakerName(skin);
  // Changes the first byte only: "anna" becomes "Anna". The cast is needed because toupper is
  // undefined for negative char values.
  if (name && !name->empty()) (*name)[0] = static_cast<char>(std::toupper(static_cast<unsigned char>((*name)[0])));
  return name;
}

int32_t UIManager::ParentWidth() const { return static_cast<int32_t>(m_rectTransform->rect().width); }

void UIManager::InternalAddMessage(const std::string& text, const std::string& skin, bool thisPlayer) {
  Platform::ObjectPool* pool = Pool();
  MessagesCreator* creator = m_creator.Get();
  IFlow* column = flow();
  Platform::GameObject* view = pool ? pool->Instantiate("Message") : nullptr;
  if (!view || !creator || !column) return;
  const std::string skinName = SkinFor(skin, thisPlayer);
  // The label is a separate "Message" view added first, which puts it above the bubble. If it
  // cannot be built, only its own view goes back to the pool and the message is still added.
  if (const auto speaker = SpeakerLabel(skin, skinName)) {
    Margin labelMargin;
    if (Platform::GameObject* label = pool->Instantiate("Message")) {
      if (Platform::RectTransform* labelBox =
              creator->Create(*label, *speaker, s_speakerSkin, ParentWidth(), labelMargin, true))
        column->AddObject(*labelBox, labelMargin, {"Message", s_speakerSkin});
      else
        pool->Destroy(label);
    }
  }
  Margin margin;
  Platform::RectTransform* box = creator->Create(*view, text, skinName, ParentWidth(), margin, true);
  if (!box) return pool->Destroy(view);
  column->AddObject(*box, margin, {"Message", skinName});
}

void UIManager::InternalAddPicture(const std::string& picture, const std::string& skin) {
  // Loaded before a view is taken from the pool, so a picture that cannot be found leaves the pool
  // and m_lastEntrySkin untouched.
  auto sprite = Platform::Resources::Load<Platform::Sprite>(picture);
  if (!sprite) return;
  Platform::ObjectPool* pool = Pool();
  MessagesCreator* creator = m_creator.Get();
  IFlow* column = flow();
  Platform::GameObject* view = pool ? pool->Instantiate("Picture") : nullptr;
  if (!view || !creator || !column) return;
  // A picture counts as an entry of the run: a text line that follows with the same skin name gets
  // no speaker label.
  m_lastEntrySkin = skin;
  Margin margin;
  Platform::RectTransform* box = creator->Create(*view, sprite, skin, ParentWidth(), margin, true);
  if (!box) return pool->Destroy(view);
  column->AddObject(*box, margin, {"Picture", skin, picture});
}

// Works in three passes: list the entries oldest first, measure from the newest back, then add
// them to the flow oldest first. SpeakerLabel depends on the order of the first pass.
void UIManager::RestoreEntries(const std::vector<MessageData>& messages) {
  MessagesCreator* creator = m_creator.Get();
  IFlow* column = flow();
  Platform::ObjectPool* pool = Pool();
  if (!creator || !column || !pool) return;
  struct Entry {
    IFlow::Infos infos;  // "Message" or "Picture", skin, text or picture path
    std::shared_ptr<const Platform::Sprite> sprite;
  };
  std::vector<Entry> entries;
  entries.reserve(messages.size());
  for (const MessageData& message : messages) {
    if (IsTextType(message.data.type)) {
      const std::string skinName = SkinFor(message.skin, message.thisPlayer);
      if (const auto speaker = SpeakerLabel(message.skin, skinName))
        entries.push_back({{"Message", s_speakerSkin, *speaker}, nullptr});
      entries.push_back({{"Message", skinName, message.data.text}, nullptr});
    } else if (message.data.type == PunchlineText::PictureType) {
      auto sprite = Platform::Resources::Load<Platform::Sprite>(message.data.text);
      // Skipped before m_lastEntrySkin changes, as in InternalAddPicture, so the labels after it
      // come out as they did live.
      if (!sprite) continue;
      m_lastEntrySkin = message.skin;
      entries.push_back({{"Picture", message.skin, message.data.text}, std::move(sprite)});
    }
  }

  // One pooled view serves as a scratch pad for measuring every text and is returned at the end.
  // Pictures are measured without it, and texts count as height 0 if the pool gives none.
  Platform::GameObject* view = pool->Instantiate("Message");
  const int32_t width = ParentWidth();
  const auto measure = [&](const Entry& entry, Margin& margin) {
    if (entry.sprite) return creator->LightCreate(*entry.sprite, entry.infos[1], width, margin);
    return view ? creator->LightCreate(*view, entry.infos[2], entry.infos[1], width, margin) : 0.0f;
  };
  // Measured from the end: what the screen shows at once and the screen above it.
  const float measuredReach = 2.0f * static_cast<float>(Platform::Screen::height()) + 2.0f * Chunk::m_safetyMargin;
  std::vector<std::pair<float, Margin>> heights(entries.size());
  size_t firstMeasured = entries.size();
  // The entry that crosses the limit is still measured. With a screen 1000 high and a safety
  // margin of 100 the limit is 2200, so entries of 120 each stop after the 19th, at 2280.
  for (float reach = 0; firstMeasured > 0 && reach < measuredReach;) {
    auto& [height, margin] = heights[--firstMeasured];
    height = measure(entries[firstMeasured], margin);
    reach += margin.top + height + margin.bottom;
  }
  // The least height of a text is one line of its skin (none for an empty text): the same for
  // every text of that skin, measured once.
  struct LeastHeights {
    std::string skin;
    float empty = 0;
    float oneLine = 0;
    Margin margin;
  };
  std::vector<LeastHeights> least;
  const auto leastHeight = [&](const Entry& entry, Margin& margin) {
    const std::string& skin = entry.infos[1];
    auto known = std::find_if(least.begin(), least.end(), [&](const LeastHeights& l) { return l.skin == skin; });
    if (known == least.end()) {
      LeastHeights measured;
      measured.skin = skin;
      if (view) {
        measured.empty = creator->LightCreate(*view, "", skin, width, measured.margin);
        measured.oneLine = creator->LightCreate(*view, "M", skin, width, measured.margin);
      }
      // The insertion may move the vector's storage, so `known` is taken again from its return
      // value.
      known = least.insert(least.end(), std::move(measured));
    }
    margin = known->margin;
    return entry.infos[2].empty() ? known->empty : known->oneLine;
  };
  for (size_t i = 0; i < entries.size(); ++i) {
    const Entry& entry = entries[i];
    if (i >= firstMeasured) {
      column->RestoreObject(heights[i].first, heights[i].second, entry.infos, false);
    } else if (entry.sprite) {
      // Pictures further back are measured exactly too, so they are passed as final (false),
      // unlike the texts below, whose least height is flagged for later measuring (true).
      Margin margin;
      const float height = measure(entry, margin);
      column->RestoreObject(height, margin, entry.infos, false);
    } else {
      Margin margin;
      const float height = leastHeight(entry, margin);
      column->RestoreObject(height, margin, entry.infos, true);
    }
  }
  if (view) pool->Destroy(view);
}

void UIManager::UpdateMessagesList(const MessageData& message) {
  // A positive count means SaveData already recorded this message while it was queued. Each one
  // shown uses up one count, and recording resumes at zero.
  if (m_countBeforeMessagesListUpdate > 0) {
    --m_countBeforeMessagesListUpdate;
    return;
  }
  m_messagesSinceLastSave.push_back(message.Clone());
}

void UIManager::SaveData(Nrbf::Hashtable& data) {
  // These point into the queue's own events, so the queue must not change before they are cloned
  // below.
  std::vector<const MessageData*> pending;
  if (const Queue* queue = Queue::instance())
    for (const QueueObject& evt : queue->queue())
      if (evt.hash == m_addPlayerMessageHash || evt.hash == m_addSystemMessageHash || evt.hash == m_addPictureHash)
        if (const MessageData* message = evt.parameters.empty() ? nullptr : evt.parameters[0].Get<MessageData>())
          pending.push_back(message);
  // The last pending message is left to be recorded when it is displayed.
  for (size_t i = static_cast<size_t>(m_countBeforeMessagesListUpdate); i + 1 < pending.size(); ++i) {
    m_messagesSinceLastSave.push_back(pending[i]->Clone());
    ++m_countBeforeMessagesListUpdate;
  }
  // Texts are not saved, since Restore reads them again from the story's texts. A picture keeps
  // its text because that is the path it is loaded from.
  for (MessageData& message : m_messagesSinceLastSave)
    if (IsTextType(message.data.type)) message.data.text.clear();

  // The list this manager wrote last is taken as it is: saved values are never changed, and it is
  // already in the form written. A list from elsewhere (a save read from its file) is read and
  // written again in that form.
  std::vector<Nrbf::Value> items;
  if (const Nrbf::Value* existing = data.Find(s_messagesKey); existing && !existing->IsNull())
    items = Nrbf::ListItems(existing->get() == m_savedMessages.get()
                                ? *existing
                                : MessageDataNrbf::FromMessages(MessageDataNrbf::ToMessages(*existing)));
  // Sized to the old messages before the new ones are added; both lists then grow by one item per
  // new message, which keeps their indexes matched.
  std::vector<Nrbf::Value> placeholders = SavedPlaceholders(data, items.size());
  for (const MessageData& message : m_messagesSinceLastSave)
    placeholders.push_back(PlaceholdersToValue(message.data.resolved));
  for (Nrbf::Value& item : Nrbf::ListItems(MessageDataNrbf::FromMessages(m_messagesSinceLastSave)))
    items.push_back(std::move(item));
  // Kept so that the next save can recognise this list by its address and skip converting it.
  m_savedMessages = MessageDataNrbf::MakeMessageList(std::move(items));
  data.Set(s_messagesKey, m_savedMessages);
  data.Set(s_placeholdersKey, Nrbf::MakeList(Nrbf::ElementType::Object(), std::move(placeholders)));
  // Everything is now in the game data; keeping it here would write it again at the next save.
  m_messagesSinceLastSave.clear();
}

void UIManager::Restore(const Nrbf::Hashtable& data, const IStory* story) {
  std::vector<MessageData> messages;
  if (const Nrbf::Value* saved = data.Find(s_messagesKey); saved && !saved->IsNull()) {
    try {
      messages = MessageDataNrbf::ToMessages(*saved);
    } catch (const Nrbf::Error& e) {
      throw std::runtime_error(std::string("The saved \"Messages\" cannot be read: ") + e.what());
    }
  }
  try {
    const std::vector<Nrbf::Value> placeholders = SavedPlaceholders(data, messages.size());
    // Set before the texts are read, so that SetTextOf receives each line together with the values
    // it was shown with.
    for (size_t i = 0; i < messages.size(); ++i) messages[i].data.resolved = PlaceholdersFromValue(placeholders[i]);
  } catch (const Nrbf::Error& e) {
    throw std::runtime_error(std::string("The saved \"") + s_placeholdersKey + "\" cannot be read: " + e.what());
  }
  // These point into `messages`, which must not grow or move until the texts have been filled in.
  std::vector<PunchlineText*> texts;
  for (MessageData& message : messages)
    if (message.data.type != PunchlineText::PictureType) texts.push_back(&message.data);
  if (!texts.empty()) FictionTextRecovery::SetTextOf(texts, story);
  // Comes after the texts are filled in, because the heights depend on them, and before `messages`
  // is moved away.
  RestoreEntries(messages);
  m_restored = std::move(messages);
  m_justRecovered = true;
}

}  // namespace Quillmark
