#pragma once

#include "flow/queue/QueueEvent.h"

// The event classes that drive no subsystem of their own: they act on what their parameters carry.
namespace Quillmark {

// "ShowFeedback": activates the scene object p0.
class ShowFeedbackEvent : public QueueEvent {
 public:
  std::string_view GetEventName() const override;

 protected:
  void ExecuteEvent(const QueueParameters& parameters) override;
};

// "LaunchEnding": runs the ending's listeners, p0.
class LaunchEndingEvent : public QueueEvent {
 public:
  std::string_view GetEventName() const override;

 protected:
  void ExecuteEvent(const QueueParameters& parameters) override;
};

}  // namespace Quillmark
