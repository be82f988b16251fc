/*
 * Works out from the waiting event alone how long the wait lasts and whose typing to show, keeping
 * no state between calls.
 */
#include "app/TerminalPacing.h"

#include <algorithm>

#include "app/TerminalText.h"
#include "engine/presentation/EventNames.h"

namespace Quillmark::App {

namespace {

constexpr double kTypingStart = 0.8;
constexpr double kTypingPerCharacter = 0.035;
constexpr double kShortestTyping = 1.2;
constexpr double kLongestTyping = 4.0;

}  // namespace

TapWait WaitBefore(const QueueObject& next) {
  const std::string name = EventNameOf(next.hash);
  const MessageData* message = next.parameters.empty() ? nullptr : next.parameters.front().Get<MessageData>();
  // Without message data such an event falls through to the general 1.2 seconds at the end.
  if ((name == EventName::AddSystemMessage || name == EventName::AddPlayerMessage) && message) {
    // Forty characters give 0.8 + 40 * 0.035 = 2.2 seconds; up to 11 stay at the shortest, 1.2,
    // and 92 or more at the longest, 4.0.
    const double typing =
        kTypingStart + kTypingPerCharacter * static_cast<double>(DisplayLength(StripMarkup(message->data.text)));
    // Only someone else's message is seen being typed.
    return {std::clamp(typing, kShortestTyping, kLongestTyping),
            name == EventName::AddSystemMessage ? message->skin : std::string()};
  }
  if (name == EventName::ShowButtons) return {0.6, {}};
  if (name == EventName::AddPicture || name == EventName::LaunchEnding) return {1.8, {}};
  return {1.2, {}};
}

}  // namespace Quillmark::App
