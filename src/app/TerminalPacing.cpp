#include "app/TerminalPacing.h"

#include <algorithm>

#include "app/TerminalText.h"
#include "engine/presentation/EventNames.h"

namespace Quillmark::App {

namespace {

constexpr double s_typingStart = 0.8;
constexpr double s_typingPerCharacter = 0.035;
constexpr double s_shortestTyping = 1.2;
constexpr double s_longestTyping = 4.0;

}  // namespace

TapWait WaitBefore(const QueueObject& next) {
  const std::string name = EventNameOf(next.hash);
  const MessageData* message = next.parameters.empty() ? nullptr : next.parameters.front().Get<MessageData>();
  if ((name == EventName::AddSystemMessage || name == EventName::AddPlayerMessage) && message) {
    const double typing =
        s_typingStart + s_typingPerCharacter * static_cast<double>(DisplayLength(StripMarkup(message->data.text)));
    // Only someone else's message is seen being typed.
    return {std::clamp(typing, s_shortestTyping, s_longestTyping),
            name == EventName::AddSystemMessage ? message->skin : std::string()};
  }
  if (name == EventName::ShowButtons) return {0.6, {}};
  if (name == EventName::AddPicture || name == EventName::LaunchEnding) return {1.8, {}};
  return {1.2, {}};
}

}  // namespace Quillmark::App
