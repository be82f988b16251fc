/*
 * Carries presentation events from the queue to the scene objects that act on them. Classes that
 * keep a target look it up when constructed; the others take it from their parameters or find it
 * on execution. Executing an event reads its typed parameters and calls the target, and a missing
 * target or required parameter makes it do nothing. MakeQueueEvents builds the set against which
 * the queue matches a posted hash.
 */
#include "flow/queue/QueueEvents.h"

#include <memory>

#include "engine/presentation/EventNames.h"
#include "engine/story/Story.h"
#include "flow/queue/QueueCallback.h"

namespace Quillmark {

namespace {

// The parameter at index when it holds a T; null otherwise (a malformed post does nothing).
template <class T>
const T* Param(const QueueParameters& parameters, size_t index) {
  // The index is tested first, so a post with too few parameters gives null just like one of the
  // wrong type.
  return index < parameters.size() ? parameters[index].Get<T>() : nullptr;
}

template <class T>
const T* ParamObject(const QueueParameters& parameters, size_t index) {
  // The type is checked in two steps: first that the parameter holds a shared pointer to the base
  // class, then what that points to. An empty pointer passes the first step and gives null from
  // dynamic_cast. The result is borrowed and takes no share in ownership.
  const auto* object = Param<std::shared_ptr<QueueParameterObject>>(parameters, index);
  return object ? dynamic_cast<const T*>(object->get()) : nullptr;
}

void ShowMessage(IMessageDisplay* display, const QueueParameters& parameters, bool thisPlayer) {
  const auto* message = Param<MessageData>(parameters, 0);
  if (!display || !message) return;
  // The parameters are const, and the kind of event, not the poster, decides whose line this is;
  // the flag is therefore set on a copy.
  MessageData shown = *message;
  shown.thisPlayer = thisPlayer;
  display->AddMessage(shown);
}

}  // namespace

AddSystemMessageQueueEvent::AddSystemMessageQueueEvent() : m_display(SceneTarget<IMessageDisplay>::FindByType()) {}
std::string_view AddSystemMessageQueueEvent::GetEventName() const { return EventName::AddSystemMessage; }
void AddSystemMessageQueueEvent::ExecuteEvent(const QueueParameters& parameters) {
  ShowMessage(m_display.Get(), parameters, false);
}

AddPlayerMessageQueueEvent::AddPlayerMessageQueueEvent() : m_display(SceneTarget<IMessageDisplay>::FindByType()) {}
std::string_view AddPlayerMessageQueueEvent::GetEventName() const { return EventName::AddPlayerMessage; }
void AddPlayerMessageQueueEvent::ExecuteEvent(const QueueParameters& parameters) {
  ShowMessage(m_display.Get(), parameters, true);
}

AddPictureQueueEvent::AddPictureQueueEvent() : m_display(SceneTarget<IMessageDisplay>::FindByType()) {}
std::string_view AddPictureQueueEvent::GetEventName() const { return EventName::AddPicture; }
void AddPictureQueueEvent::ExecuteEvent(const QueueParameters& parameters) {
  const auto* message = Param<MessageData>(parameters, 0);
  // Unlike the text events, this passes the message on as posted, with thisPlayer untouched.
  if (IMessageDisplay* display = m_display.Get(); display && message) display->AddPicture(*message);
}

ShowButtonsQueueEvent::ShowButtonsQueueEvent() : m_display(SceneTarget<IMessageDisplay>::FindByType()) {}
std::string_view ShowButtonsQueueEvent::GetEventName() const { return EventName::ShowButtons; }
void ShowButtonsQueueEvent::ExecuteEvent(const QueueParameters&) {
  if (IMessageDisplay* display = m_display.Get()) display->ShowButtons();
}

// Background and character share the ISceneryItem interface, so a search by type could not tell
// them apart; the scene object's name does, and must match the string here.
ChangeBackgroundQueueEvent::ChangeBackgroundQueueEvent()
    : m_background(SceneTarget<ISceneryItem>::FindOnObject("Background")) {}
std::string_view ChangeBackgroundQueueEvent::GetEventName() const { return EventName::ChangeBackground; }
void ChangeBackgroundQueueEvent::ExecuteEvent(const QueueParameters& parameters) {
  const auto* path = Param<std::string>(parameters, 0);
  if (ISceneryItem* background = m_background.Get(); background && path) background->Change(*path);
}

ChangeCharacterQueueEvent::ChangeCharacterQueueEvent()
    : m_character(SceneTarget<ISceneryItem>::FindOnObject("Character")) {}
std::string_view ChangeCharacterQueueEvent::GetEventName() const { return EventName::ChangeCharacter; }
void ChangeCharacterQueueEvent::ExecuteEvent(const QueueParameters& parameters) {
  const auto* path = Param<std::string>(parameters, 0);
  if (ISceneryItem* character = m_character.Get(); character && path) character->Change(*path);
}

ChangeMusicQueueEvent::ChangeMusicQueueEvent() : m_music(SceneTarget<IMusicManager>::FindByType()) {}
std::string_view ChangeMusicQueueEvent::GetEventName() const { return EventName::ChangeMusic; }
void ChangeMusicQueueEvent::ExecuteEvent(const QueueParameters& parameters) {
  const auto* path = Param<std::string>(parameters, 0);
  const auto* mode = Param<QueueEnum>(parameters, 1);
  // The path is required but the mode is optional: without a QueueEnum in second place it is 0,
  // which loops.
  if (IMusicManager* music = m_music.Get(); music && path) music->Change(*path, mode ? mode->value : 0);
}

PlaySoundQueueEvent::PlaySoundQueueEvent() : m_sounds(SceneTarget<ISoundManager>::FindByType()) {}
std::string_view PlaySoundQueueEvent::GetEventName() const { return EventName::PlaySound; }
void PlaySoundQueueEvent::ExecuteEvent(const QueueParameters& parameters) {
  const auto* name = Param<std::string>(parameters, 0);
  if (ISoundManager* sounds = m_sounds.Get(); sounds && name) sounds->Play(*name);
}

PlayKinematicQueueEvent::PlayKinematicQueueEvent() : m_cutscenes(SceneTarget<ICutsceneLoader>::FindByType()) {}
std::string_view PlayKinematicQueueEvent::GetEventName() const { return EventName::PlayKinematic; }
void PlayKinematicQueueEvent::ExecuteEvent(const QueueParameters& parameters) {
  const auto* path = Param<std::string>(parameters, 0);
  // While the loader keeps the queue paused, m_timer stands still, so the delay before a pending
  // event does not run down during the cutscene.
  if (ICutsceneLoader* cutscenes = m_cutscenes.Get(); cutscenes && path) cutscenes->Load(*path);
}

std::string_view EnableBackgroundPanelQueueEvent::GetEventName() const { return EventName::EnableBackgroundPanel; }
void EnableBackgroundPanelQueueEvent::ExecuteEvent(const QueueParameters& parameters) {
  // Looked up each time: the panel set may come and go with the scene's menus.
  const auto* id = Param<int32_t>(parameters, 0);
  if (IBackgroundPanels* panels = SceneTarget<IBackgroundPanels>::FindByType().Get(); panels && id)
    panels->EnablePanel(*id);
}

std::string_view ShowFeedbackEvent::GetEventName() const { return EventName::ShowFeedback; }
void ShowFeedbackEvent::ExecuteEvent(const QueueParameters& parameters) {
  // The event may have waited in the queue, so the reference is resolved here and skipped when it
  // gives null.
  if (const auto* object = Param<Platform::Ref<Platform::GameObject>>(parameters, 0))
    if (Platform::GameObject* target = object->Get()) target->SetActive(true);
}

std::string_view FlowAnimationEvent::GetEventName() const { return EventName::FlowAnimation; }
void FlowAnimationEvent::ExecuteEvent(const QueueParameters& parameters) {
  const auto* object = Param<std::shared_ptr<QueueParameterObject>>(parameters, 0);
  // ParamObject returns a pointer to const and Rewind is not const, so the cast is written out
  // here.
  if (auto* animation = object ? dynamic_cast<IRewindable*>(object->get()) : nullptr) animation->Rewind();
}

std::string_view LaunchEndingEvent::GetEventName() const { return EventName::LaunchEnding; }
void LaunchEndingEvent::ExecuteEvent(const QueueParameters& parameters) {
  // The listeners run inside the queue's Run; for events they leave pending, the wait is settled
  // after they return.
  if (const auto* callback = ParamObject<QueueCallback>(parameters, 0)) callback->Invoke();
}

MapSetActiveEvent::MapSetActiveEvent() : m_map(SceneTarget<Effects::IStoryMap>::FindByType()) {}
std::string_view MapSetActiveEvent::GetEventName() const { return EventName::MapSetActive; }
void MapSetActiveEvent::ExecuteEvent(const QueueParameters& parameters) {
  const auto* value = Param<bool>(parameters, 0);
  Effects::IStoryMap* map = m_map.Get();
  // Tests the pointer, not the flag: a posted false is a valid order to deactivate.
  if (!map || !value) return;
  if (*value)
    map->Activate();
  else
    map->Deactivate();
}

MapSetLayerEvent::MapSetLayerEvent() : m_map(SceneTarget<Effects::IStoryMap>::FindByType()) {}
std::string_view MapSetLayerEvent::GetEventName() const { return EventName::MapSetLayer; }
void MapSetLayerEvent::ExecuteEvent(const QueueParameters& parameters) {
  const auto* layer = Param<int32_t>(parameters, 0);
  if (Effects::IStoryMap* map = m_map.Get(); map && layer) map->SetLayer(*layer);
}

MapSetZoomActiveEvent::MapSetZoomActiveEvent() : m_map(SceneTarget<Effects::IStoryMap>::FindByType()) {}
std::string_view MapSetZoomActiveEvent::GetEventName() const { return EventName::MapSetZoomActive; }
void MapSetZoomActiveEvent::ExecuteEvent(const QueueParameters& parameters) {
  const auto* id = Param<std::string>(parameters, 0);
  const auto* value = Param<bool>(parameters, 1);
  // Both parameters are needed; there is no default for the flag, as there is for the music mode.
  if (Effects::IStoryMap* map = m_map.Get(); map && id && value) map->SetZoomActive(*id, *value);
}

AutoSelectionQueueEvent::AutoSelectionQueueEvent() : m_buttons(SceneTarget<IChoiceButtons>::FindByType()) {}
std::string_view AutoSelectionQueueEvent::GetEventName() const { return EventName::AutoSelection; }
void AutoSelectionQueueEvent::ExecuteEvent(const QueueParameters& parameters) {
  const auto* index = Param<int32_t>(parameters, 0);
  const Story* story = Story::current();
  IChoiceButtons* buttons = m_buttons.Get();
  if (!index || !story || !buttons) return;
  const auto& objects = story->fictionObjects();
  // The index counts from 0 in the story's object list: with 5 objects, 0 to 4 pass, while -1 and
  // 5 do nothing.
  if (*index < 0 || static_cast<size_t>(*index) >= objects.size()) return;
  // Tap gives false when no shown button has this line; the result is dropped and the queue
  // carries on.
  buttons->Tap(*objects[static_cast<size_t>(*index)]);
}

// A new event class must be added here, or its posts execute nothing. Run stops at the first
// matching hash, so of two classes with one name the later would stay idle. EventName::Wait and
// EventName::AfterChangeBackground have no class in this list; Run still records their hashes, so
// they act as timing markers alone. Constructors search the scene, so their targets must exist
// when this is called.
std::vector<std::unique_ptr<QueueEvent>> MakeQueueEvents() {
  std::vector<std::unique_ptr<QueueEvent>> events;
  events.push_back(std::make_unique<AddSystemMessageQueueEvent>());
  events.push_back(std::make_unique<AddPlayerMessageQueueEvent>());
  events.push_back(std::make_unique<AddPictureQueueEvent>());
  events.push_back(std::make_unique<ShowButtonsQueueEvent>());
  events.push_back(std::make_unique<ChangeBackgroundQueueEvent>());
  events.push_back(std::make_unique<ChangeCharacterQueueEvent>());
  events.push_back(std::make_unique<ChangeMusicQueueEvent>());
  events.push_back(std::make_unique<PlaySoundQueueEvent>());
  events.push_back(std::make_unique<PlayKinematicQueueEvent>());
  events.push_back(std::make_unique<EnableBackgroundPanelQueueEvent>());
  events.push_back(std::make_unique<ShowFeedbackEvent>());
  events.push_back(std::make_unique<FlowAnimationEvent>());
  events.push_back(std::make_unique<LaunchEndingEvent>());
  events.push_back(std::make_unique<MapSetActiveEvent>());
  events.push_back(std::make_unique<MapSetLayerEvent>());
  events.push_back(std::make_unique<MapSetZoomActiveEvent>());
  events.push_back(std::make_unique<AutoSelectionQueueEvent>());
  return events;
}

}  // namespace Quillmark
