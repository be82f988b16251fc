#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "engine/presentation/EventNames.h"
#include "engine/presentation/QueueObject.h"
#include "engine/story/MessageData.h"
#include "platform/Hash.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

// The presentation events as records: one struct per event, its fields in the order of the
// positional parameters the queue stores (and saves, and prints in transcripts). Who posts an event
// builds its record; who executes or shows one reads the record back, so writer and readers cannot
// disagree on the order. `Fields` lists the fields in that order; it is the only place that does.
namespace Quillmark::Events {

// A message of the story (AddSystemMessage), of this player (AddPlayerMessage) or a picture.
struct AddSystemMessage {
  static constexpr std::string_view name = EventName::AddSystemMessage;
  MessageData message;
  static auto Fields(auto& e) { return std::tie(e.message); }
};
struct AddPlayerMessage {
  static constexpr std::string_view name = EventName::AddPlayerMessage;
  MessageData message;
  static auto Fields(auto& e) { return std::tie(e.message); }
};
struct AddPicture {
  static constexpr std::string_view name = EventName::AddPicture;
  MessageData message;
  static auto Fields(auto& e) { return std::tie(e.message); }
};
struct ShowButtons {
  static constexpr std::string_view name = EventName::ShowButtons;
  static auto Fields(auto&) { return std::tie(); }
};
// Paths are resource paths with the folder of their kind ("Backgrounds/street_night").
struct ChangeBackground {
  static constexpr std::string_view name = EventName::ChangeBackground;
  std::string path;
  static auto Fields(auto& e) { return std::tie(e.path); }
};
struct AfterChangeBackground {
  static constexpr std::string_view name = EventName::AfterChangeBackground;
  static auto Fields(auto&) { return std::tie(); }
};
struct ChangeCharacter {
  static constexpr std::string_view name = EventName::ChangeCharacter;
  std::string path;
  static auto Fields(auto& e) { return std::tie(e.path); }
};
// The mode is the music mode's value and name ("Loop", "Interlude").
struct ChangeMusic {
  static constexpr std::string_view name = EventName::ChangeMusic;
  std::string path;
  QueueEnum mode;
  static auto Fields(auto& e) { return std::tie(e.path, e.mode); }
};
struct PlaySound {
  static constexpr std::string_view name = EventName::PlaySound;
  std::string sound;
  static auto Fields(auto& e) { return std::tie(e.sound); }
};
struct PlayKinematic {
  static constexpr std::string_view name = EventName::PlayKinematic;
  std::string path;
  static auto Fields(auto& e) { return std::tie(e.path); }
};
struct EnableBackgroundPanel {
  static constexpr std::string_view name = EventName::EnableBackgroundPanel;
  int32_t id = 0;
  static auto Fields(auto& e) { return std::tie(e.id); }
};
// The feedback object to show; it may be gone by the time the event runs.
struct ShowFeedback {
  static constexpr std::string_view name = EventName::ShowFeedback;
  Platform::Ref<Platform::GameObject> target;
  static auto Fields(auto& e) { return std::tie(e.target); }
};
// The animation to rewind (an IRewindable of the queue).
struct FlowAnimation {
  static constexpr std::string_view name = EventName::FlowAnimation;
  std::shared_ptr<QueueParameterObject> animation;
  static auto Fields(auto& e) { return std::tie(e.animation); }
};
// What to call when the ending is reached (a QueueCallback of the queue).
struct LaunchEnding {
  static constexpr std::string_view name = EventName::LaunchEnding;
  std::shared_ptr<QueueParameterObject> callback;
  static auto Fields(auto& e) { return std::tie(e.callback); }
};
struct MapSetActive {
  static constexpr std::string_view name = EventName::MapSetActive;
  bool active = false;
  static auto Fields(auto& e) { return std::tie(e.active); }
};
struct MapSetLayer {
  static constexpr std::string_view name = EventName::MapSetLayer;
  int32_t layer = 0;
  static auto Fields(auto& e) { return std::tie(e.layer); }
};
struct MapSetZoomActive {
  static constexpr std::string_view name = EventName::MapSetZoomActive;
  std::string id;
  bool active = false;
  static auto Fields(auto& e) { return std::tie(e.id, e.active); }
};
// The index, among the story's objects, of the line a replay taps.
struct AutoSelection {
  static constexpr std::string_view name = EventName::AutoSelection;
  int32_t index = 0;
  static auto Fields(auto& e) { return std::tie(e.index); }
};
// The player's line is being validated: the queue waits.
struct Wait {
  static constexpr std::string_view name = EventName::Wait;
  static auto Fields(auto&) { return std::tie(); }
};
// A turn that shows nothing (a line that does not appear) still takes its place in the queue.
struct None {
  static constexpr std::string_view name = EventName::None;
  static auto Fields(auto&) { return std::tie(); }
};

// The name hash the queue stores an event under.
template <class Event>
int32_t HashOf() {
  static const int32_t s_hash = Platform::StringToHash(Event::name);
  return s_hash;
}

// The positional parameters of an event, in the order of its fields.
template <class Event>
QueueParameters ToParameters(const Event& event) {
  QueueParameters parameters;
  std::apply([&](const auto&... field) { (parameters.emplace_back(field), ...); }, Event::Fields(event));
  return parameters;
}

template <class Event>
QueueObject ToQueueObject(const Event& event) {
  return {HashOf<Event>(), ToParameters(event)};
}

// The event read back from its positional parameters; nullopt when their number or the kind of one
// of them is not the event's.
template <class Event>
std::optional<Event> FromParameters(const QueueParameters& parameters) {
  Event event;
  auto fields = Event::Fields(event);
  if (parameters.size() != std::tuple_size_v<decltype(fields)>) return std::nullopt;
  bool matches = true;
  size_t index = 0;
  std::apply(
      [&](auto&... field) {
        [[maybe_unused]] const auto read = [&](auto& target) {
          using Field = std::remove_reference_t<decltype(target)>;
          const Field* value = parameters[index++].Get<Field>();
          if (value)
            target = *value;
          else
            matches = false;
        };
        (read(field), ...);
      },
      fields);
  return matches ? std::optional<Event>(std::move(event)) : std::nullopt;
}

// The event read back from a queued object; nullopt when the object is another event or malformed.
template <class Event>
std::optional<Event> FromQueueObject(const QueueObject& object) {
  return object.hash == HashOf<Event>() ? FromParameters<Event>(object.parameters) : std::nullopt;
}

// Logs, once for the post, that an event came with parameters it does not take.
void LogMalformedPost(std::string_view event, const QueueParameters& parameters);

// FromParameters for the one who executes the event: a malformed post is logged with the event's
// name (and then does nothing).
template <class Event>
std::optional<Event> Read(const QueueParameters& parameters) {
  auto event = FromParameters<Event>(parameters);
  if (!event) LogMalformedPost(Event::name, parameters);
  return event;
}

}  // namespace Quillmark::Events
