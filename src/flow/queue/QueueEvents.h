/*
 * Declares the executors that MakeQueueEvents creates and the queue then owns. Callers enter
 * through the public QueueEvent::Execute, which calls the protected ExecuteEvent; GetEventName
 * supplies the name whose hash Queue::Run compares with a posted event's. Classes that drive the
 * same target each hold a SceneTarget of their own, so none depends on another having been made
 * first. A new class has to be declared here and also listed in MakeQueueEvents.
 */
#pragma once

#include "engine/effects/SceneServices.h"
#include "engine/system/FictionStateObject.h"
#include "flow/queue/PresentationTargets.h"
#include "flow/queue/QueueEvent.h"
#include "flow/queue/SceneTarget.h"

// The event classes of the presentation queue, one per event name that does something (the markers
// "AfterChangeBackground", "Wait" and "None" have none). Each finds what it drives in the scene when it
// is made, as the queue starts, and does nothing when the scene has no such thing.
namespace Quillmark {

// Shows a message as not the player's own: thisPlayer is forced to false, whatever the posted
// message says.
class AddSystemMessageQueueEvent final : public QueueEvent {
 public:
  AddSystemMessageQueueEvent();
  // Has to return the same name throughout, since QueueEvent::GetHash hashes it once and keeps the
  // result.
  std::string_view GetEventName() const override;

 protected:
  void ExecuteEvent(const QueueParameters& parameters) override;

 private:
  SceneTarget<IMessageDisplay> m_display;
};

// Follows the same path as AddSystemMessageQueueEvent, with thisPlayer forced to true.
class AddPlayerMessageQueueEvent final : public QueueEvent {
 public:
  AddPlayerMessageQueueEvent();
  std::string_view GetEventName() const override;

 protected:
  void ExecuteEvent(const QueueParameters& parameters) override;

 private:
  SceneTarget<IMessageDisplay> m_display;
};

// Hands its message to the display unchanged, with the thisPlayer flag as it was posted.
class AddPictureQueueEvent final : public QueueEvent {
 public:
  AddPictureQueueEvent();
  std::string_view GetEventName() const override;

 protected:
  void ExecuteEvent(const QueueParameters& parameters) override;

 private:
  SceneTarget<IMessageDisplay> m_display;
};

// Works through the conversation display, not through IChoiceButtons, which
// AutoSelectionQueueEvent uses to tap a line.
class ShowButtonsQueueEvent final : public QueueEvent {
 public:
  ShowButtonsQueueEvent();
  std::string_view GetEventName() const override;

 protected:
  void ExecuteEvent(const QueueParameters& parameters) override;

 private:
  SceneTarget<IMessageDisplay> m_display;
};

class ChangeBackgroundQueueEvent final : public QueueEvent {
 public:
  ChangeBackgroundQueueEvent();
  std::string_view GetEventName() const override;

 protected:
  void ExecuteEvent(const QueueParameters& parameters) override;

 private:
  SceneTarget<ISceneryItem> m_background;
};

class ChangeCharacterQueueEvent final : public QueueEvent {
 public:
  ChangeCharacterQueueEvent();
  std::string_view GetEventName() const override;

 protected:
  void ExecuteEvent(const QueueParameters& parameters) override;

 private:
  SceneTarget<ISceneryItem> m_character;
};

class ChangeMusicQueueEvent final : public QueueEvent {
 public:
  ChangeMusicQueueEvent();
  std::string_view GetEventName() const override;

 protected:
  void ExecuteEvent(const QueueParameters& parameters) override;

 private:
  SceneTarget<IMusicManager> m_music;
};

class PlaySoundQueueEvent final : public QueueEvent {
 public:
  PlaySoundQueueEvent();
  std::string_view GetEventName() const override;

 protected:
  void ExecuteEvent(const QueueParameters& parameters) override;

 private:
  SceneTarget<ISoundManager> m_sounds;
};

class PlayKinematicQueueEvent final : public QueueEvent {
 public:
  PlayKinematicQueueEvent();
  std::string_view GetEventName() const override;

 protected:
  void ExecuteEvent(const QueueParameters& parameters) override;

 private:
  SceneTarget<ICutsceneLoader> m_cutscenes;
};

// Keeps no target, unlike the events above: it searches for the panels at each execution.
class EnableBackgroundPanelQueueEvent final : public QueueEvent {
 public:
  std::string_view GetEventName() const override;

 protected:
  void ExecuteEvent(const QueueParameters& parameters) override;
};

// Needs no scene lookup, as the object to switch on comes with the event. It does not switch the
// object off again.
class ShowFeedbackEvent final : public QueueEvent {
 public:
  std::string_view GetEventName() const override;

 protected:
  void ExecuteEvent(const QueueParameters& parameters) override;
};

// Rewinds an animation that arrives as the event's parameter, which is why it has no target field.
class FlowAnimationEvent final : public QueueEvent {
 public:
  std::string_view GetEventName() const override;

 protected:
  void ExecuteEvent(const QueueParameters& parameters) override;
};

// Defers an ending's listeners to the event's turn in the queue, so that they run after the events
// ahead of it.
class LaunchEndingEvent final : public QueueEvent {
 public:
  std::string_view GetEventName() const override;

 protected:
  void ExecuteEvent(const QueueParameters& parameters) override;
};

class MapSetActiveEvent final : public QueueEvent {
 public:
  MapSetActiveEvent();
  std::string_view GetEventName() const override;

 protected:
  void ExecuteEvent(const QueueParameters& parameters) override;

 private:
  SceneTarget<Effects::IStoryMap> m_map;
};

class MapSetLayerEvent final : public QueueEvent {
 public:
  MapSetLayerEvent();
  std::string_view GetEventName() const override;

 protected:
  void ExecuteEvent(const QueueParameters& parameters) override;

 private:
  SceneTarget<Effects::IStoryMap> m_map;
};

// Covers both directions in one class: the record's id selects the zoom and its active flag says
// on or off.
class MapSetZoomActiveEvent final : public QueueEvent {
 public:
  MapSetZoomActiveEvent();
  std::string_view GetEventName() const override;

 protected:
  void ExecuteEvent(const QueueParameters& parameters) override;

 private:
  SceneTarget<Effects::IStoryMap> m_map;
};

// Taps the line of the story the queue's game plays.
class AutoSelectionQueueEvent final : public QueueEvent {
 public:
  explicit AutoSelectionQueueEvent(const FictionStateObject& game);
  std::string_view GetEventName() const override;

 protected:
  void ExecuteEvent(const QueueParameters& parameters) override;

 private:
  SceneTarget<IChoiceButtons> m_buttons;
  // Refers to the queue itself, which passes itself to MakeQueueEvents and owns this event, so the
  // reference stays valid for the event's whole life.
  const FictionStateObject& m_game;
};

}  // namespace Quillmark
