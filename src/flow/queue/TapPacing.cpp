/*
 * Picks the pause before a queued event by comparing its hash with those of known event names;
 * messages are timed by their visible text, other events get fixed times, and the caller's scale
 * multiplies each result.
 */
#include "flow/queue/TapPacing.h"

#include <algorithm>

#include "engine/presentation/EventNames.h"
#include "platform/Hash.h"
#include "platform/ui/RichText.h"

namespace Quillmark {

namespace {

constexpr double kTypingStart = 0.8;
constexpr double kTypingPerCharacter = 0.035;
// These limits apply before scaling: up to 11 characters stay at 1.2 s, 40 give 0.8 + 1.4 = 2.2 s,
// and 92 or more reach 4.0 s.
constexpr double kShortestTyping = 1.2;
constexpr double kLongestTyping = 4.0;

// Characters as a reader counts them: markup left out, one per UTF-8 character.
size_t VisibleLength(const std::string& text) {
  size_t length = 0;
  // UTF-8 continuation bytes have the top bits 10 and add nothing, so a two-byte "é" counts once.
  for (const unsigned char c : Platform::RichText::Parse(text).plain) length += (c & 0xC0) != 0x80 ? 1 : 0;
  return length;
}

}  // namespace

TapWait WaitBefore(const QueueObject& next, double scale) {
  static const int32_t s_system = Platform::StringToHash(EventName::AddSystemMessage);
  static const int32_t s_player = Platform::StringToHash(EventName::AddPlayerMessage);
  static const int32_t s_buttons = Platform::StringToHash(EventName::ShowButtons);
  static const int32_t s_picture = Platform::StringToHash(EventName::AddPicture);
  static const int32_t s_ending = Platform::StringToHash(EventName::LaunchEnding);
  const MessageData* message = next.parameters.empty() ? nullptr : next.parameters.front().Get<MessageData>();
  // A message event without its data falls through to the default wait below.
  if ((next.hash == s_system || next.hash == s_player) && message) {
    const double typing = kTypingStart + kTypingPerCharacter * static_cast<double>(VisibleLength(message->data.text));
    // Only someone else's message is seen being typed.
    return {scale * std::clamp(typing, kShortestTyping, kLongestTyping),
            next.hash == s_system ? message->skin : std::string()};
  }
  if (next.hash == s_buttons) return {scale * 0.6, {}};
  if (next.hash == s_picture || next.hash == s_ending) return {scale * 1.8, {}};
  return {scale * 1.2, {}};
}

}  // namespace Quillmark
