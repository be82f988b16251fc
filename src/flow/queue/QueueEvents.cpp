/*
 * Carries out the events the presentation queue runs, turning each event's parameters into a call
 * on its target. Queue::Run picks the instance whose hash matches, and QueueEvent::Execute leads
 * to ExecuteEvent here, which reads the parameters back into the event's record with Events::Read.
 * A record that does not read and an absent target both end in no action, and the queue moves on.
 * Targets looked up in the constructors must already be in the scene when MakeQueueEvents runs,
 * which is in Queue::Start.
 */
#include "flow/queue/QueueEvents.h"

#include <memory>

#include "engine/presentation/EventNames.h"
#include "engine/presentation/PresentationEvents.h"
#include "engine/story/Story.h"
#include "flow/queue/QueueCallback.h"

namespace Quillmark {

namespace {

// Shared by the two message events, which differ here only in the thisPlayer flag. The flag is set
// on a copy because the message belongs to the event's record and is const here; whatever value
// the poster left in it is overwritten.
void ShowMessage(IMessageDisplay* display, const MessageData& message, bool thisPlayer) {
  if (!display) return;
  MessageData shown = message;
  shown.thisPlayer = thisPlayer;
  display->AddMessage(shown);
}

}  // namespace

AddSystemMessageQueueEvent::AddSystemMessageQueueEvent() : m_display(SceneTarget<IMessageDisplay>::FindByType()) {}
std::string_view AddSystemMessageQueueEvent::GetEventName() const { return EventName::AddSystemMessage; }
void AddSystemMessageQueueEvent::ExecuteEvent(const QueueParameters& parameters) {
  if (const auto event = Events::Read<Events::AddSystemMessage>(parameters))
    ShowMessage(m_display.Get(), event->message, false);
}

AddPlayerMessageQueueEvent::AddPlayerMessageQueueEvent() : m_display(SceneTarget<IMessageDisplay>::FindByType()) {}
std::string_view AddPlayerMessageQueueEvent::GetEventName() const { return EventName::AddPlayerMessage; }
void AddPlayerMessageQueueEvent::ExecuteEvent(const QueueParameters& parameters) {
  if (const auto event = Events::Read<Events::AddPlayerMessage>(parameters))
    ShowMessage(m_display.Get(), event->message, true);
}

AddPictureQueueEvent::AddPictureQueueEvent() : m_display(SceneTarget<IMessageDisplay>::FindByType()) {}
std::string_view AddPictureQueueEvent::GetEventName() const { return EventName::AddPicture; }
void AddPictureQueueEvent::ExecuteEvent(const QueueParameters& parameters) {
  const auto event = Events::Read<Events::AddPicture>(parameters);
  if (IMessageDisplay* display = m_display.Get(); display && event) display->AddPicture(event->message);
}

ShowButtonsQueueEvent::ShowButtonsQueueEvent() : m_display(SceneTarget<IMessageDisplay>::FindByType()) {}
std::string_view ShowButtonsQueueEvent::GetEventName() const { return EventName::ShowButtons; }
void ShowButtonsQueueEvent::ExecuteEvent(const QueueParameters& parameters) {
  // The record's content is not used; reading it only rejects an event whose parameters do not
  // fit.
  if (!Events::Read<Events::ShowButtons>(parameters)) return;
  if (IMessageDisplay* display = m_display.Get()) display->ShowButtons();
}

// Looked up by object name, because the background and the character are both ISceneryItem and a
// search by type could not tell them apart.
ChangeBackgroundQueueEvent::ChangeBackgroundQueueEvent()
    : m_background(SceneTarget<ISceneryItem>::FindOnObject("Background")) {}
std::string_view ChangeBackgroundQueueEvent::GetEventName() const { return EventName::ChangeBackground; }
void ChangeBackgroundQueueEvent::ExecuteEvent(const QueueParameters& parameters) {
  const auto event = Events::Read<Events::ChangeBackground>(parameters);
  if (ISceneryItem* background = m_background.Get(); background && event) background->Change(event->path);
}

ChangeCharacterQueueEvent::ChangeCharacterQueueEvent()
    : m_character(SceneTarget<ISceneryItem>::FindOnObject("Character")) {}
std::string_view ChangeCharacterQueueEvent::GetEventName() const { return EventName::ChangeCharacter; }
void ChangeCharacterQueueEvent::ExecuteEvent(const QueueParameters& parameters) {
  const auto event = Events::Read<Events::ChangeCharacter>(parameters);
  if (ISceneryItem* character = m_character.Get(); character && event) character->Change(event->path);
}

ChangeMusicQueueEvent::ChangeMusicQueueEvent() : m_music(SceneTarget<IMusicManager>::FindByType()) {}
std::string_view ChangeMusicQueueEvent::GetEventName() const { return EventName::ChangeMusic; }
void ChangeMusicQueueEvent::ExecuteEvent(const QueueParameters& parameters) {
  const auto event = Events::Read<Events::ChangeMusic>(parameters);
  // The mode is passed on as its bare number: 0 loops the piece, 1 plays it once as an interlude.
  if (IMusicManager* music = m_music.Get(); music && event) music->Change(event->path, event->mode.value);
}

PlaySoundQueueEvent::PlaySoundQueueEvent() : m_sounds(SceneTarget<ISoundManager>::FindByType()) {}
std::string_view PlaySoundQueueEvent::GetEventName() const { return EventName::PlaySound; }
void PlaySoundQueueEvent::ExecuteEvent(const QueueParameters& parameters) {
  const auto event = Events::Read<Events::PlaySound>(parameters);
  if (ISoundManager* sounds = m_sounds.Get(); sounds && event) sounds->Play(event->sound);
}

PlayKinematicQueueEvent::PlayKinematicQueueEvent() : m_cutscenes(SceneTarget<ICutsceneLoader>::FindByType()) {}
std::string_view PlayKinematicQueueEvent::GetEventName() const { return EventName::PlayKinematic; }
void PlayKinematicQueueEvent::ExecuteEvent(const QueueParameters& parameters) {
  const auto event = Events::Read<Events::PlayKinematic>(parameters);
  // Loading pauses the queue until the cutscene is unloaded, so the events behind it wait. While
  // catching up, Queue::Update takes these events off the list without running them.
  if (ICutsceneLoader* cutscenes = m_cutscenes.Get(); cutscenes && event) cutscenes->Load(event->path);
}

std::string_view EnableBackgroundPanelQueueEvent::GetEventName() const { return EventName::EnableBackgroundPanel; }
void EnableBackgroundPanelQueueEvent::ExecuteEvent(const QueueParameters& parameters) {
  const auto event = Events::Read<Events::EnableBackgroundPanel>(parameters);
  // Looked up each time: the panel set may come and go with the scene's menus.
  if (IBackgroundPanels* panels = SceneTarget<IBackgroundPanels>::FindByType().Get(); panels && event)
    panels->EnablePanel(event->id);
}

std::string_view ShowFeedbackEvent::GetEventName() const { return EventName::ShowFeedback; }
void ShowFeedbackEvent::ExecuteEvent(const QueueParameters& parameters) {
  if (const auto event = Events::Read<Events::ShowFeedback>(parameters))
    if (Platform::GameObject* target = event->target.Get()) target->SetActive(true);
}

std::string_view FlowAnimationEvent::GetEventName() const { return EventName::FlowAnimation; }
void FlowAnimationEvent::ExecuteEvent(const QueueParameters& parameters) {
  const auto event = Events::Read<Events::FlowAnimation>(parameters);
  // The event carries its animation as a general parameter object. The cast gives null for an
  // empty pointer or for an object that is not an IRewindable, and the event then does nothing.
  if (auto* animation = event ? dynamic_cast<IRewindable*>(event->animation.get()) : nullptr) animation->Rewind();
}

std::string_view LaunchEndingEvent::GetEventName() const { return EventName::LaunchEnding; }
void LaunchEndingEvent::ExecuteEvent(const QueueParameters& parameters) {
  const auto event = Events::Read<Events::LaunchEnding>(parameters);
  // When the queue runs this event from its list, the event has already left the list and the next
  // head's mode is not yet computed. If A is pending and the callback inserts B at the head, the
  // list becomes B, A and the queue then works out the wait for B.
  if (const auto* callback = event ? dynamic_cast<const QueueCallback*>(event->callback.get()) : nullptr)
    callback->Invoke();
}

MapSetActiveEvent::MapSetActiveEvent() : m_map(SceneTarget<Effects::IStoryMap>::FindByType()) {}
std::string_view MapSetActiveEvent::GetEventName() const { return EventName::MapSetActive; }
void MapSetActiveEvent::ExecuteEvent(const QueueParameters& parameters) {
  const auto event = Events::Read<Events::MapSetActive>(parameters);
  Effects::IStoryMap* map = m_map.Get();
  if (!map || !event) return;
  if (event->active)
    map->Activate();
  else
    map->Deactivate();
}

MapSetLayerEvent::MapSetLayerEvent() : m_map(SceneTarget<Effects::IStoryMap>::FindByType()) {}
std::string_view MapSetLayerEvent::GetEventName() const { return EventName::MapSetLayer; }
void MapSetLayerEvent::ExecuteEvent(const QueueParameters& parameters) {
  const auto event = Events::Read<Events::MapSetLayer>(parameters);
  if (Effects::IStoryMap* map = m_map.Get(); map && event) map->SetLayer(event->layer);
}

MapSetZoomActiveEvent::MapSetZoomActiveEvent() : m_map(SceneTarget<Effects::IStoryMap>::FindByType()) {}
std::string_view MapSetZoomActiveEvent::GetEventName() const { return EventName::MapSetZoomActive; }
void MapSetZoomActiveEvent::ExecuteEvent(const QueueParameters& parameters) {
  const auto event = Events::Read<Events::MapSetZoomActive>(parameters);
  if (Effects::IStoryMap* map = m_map.Get(); map && event) map->SetZoomActive(event->id, event->active);
}

// Keeps the game rather than its story, so that each execution asks for the story the game has at
// that moment.
AutoSelectionQueueEvent::AutoSelectionQueueEvent(const FictionStateObject& game)
    : m_buttons(SceneTarget<IChoiceButtons>::FindByType()), m_game(game) {}
std::string_view AutoSelectionQueueEvent::GetEventName() const { return EventName::AutoSelection; }
void AutoSelectionQueueEvent::ExecuteEvent(const QueueParameters& parameters) {
  const auto event = Events::Read<Events::AutoSelection>(parameters);
  const Story* story = m_game.story();
  IChoiceButtons* buttons = m_buttons.Get();
  // All three are needed: the record for the index, the story to turn it into a line, and the
  // buttons to tap.
  if (!event || !story || !buttons) return;
  const auto& objects = story->fictionObjects();
  // The index is a position in the story's fictionObjects. With five objects, 0 to 4 go on, while
  // -1 and 5 end here; the sign is tested before the cast, so the cast sees no negative value.
  if (event->index < 0 || static_cast<size_t>(event->index) >= objects.size()) return;
  // Tap returns false when no button shows the line, and that result is not used: the selection
  // takes effect only if the line's button is already up when this event runs.
  buttons->Tap(*objects[static_cast<size_t>(event->index)]);
}

// The display and the choice buttons are the queue's declared requirements (Queue::Requires). The
// other targets are optional: a story that never changes the scenery, the music or the sounds,
// plays no cutscene and shows no map plays in a scene without them, and their events do nothing.
std::vector<std::unique_ptr<QueueEvent>> MakeQueueEvents(const FictionStateObject& game) {
  // An event class missing from this list is never executed, as Queue::Run looks only here. It
  // stops at the first matching hash, so of two classes with the same event name the later one
  // would stay idle. An event that matches none still reaches the Executed listeners and the
  // timing policy.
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
  events.push_back(std::make_unique<AutoSelectionQueueEvent>(game));
  return events;
}

}  // namespace Quillmark
