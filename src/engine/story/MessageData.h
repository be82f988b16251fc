#pragma once

#include <string>

#include "engine/story/PunchlineText.h"

namespace Quillmark {

// One line of the conversation as the display shows it and the save keeps it: where its text comes
// from, the skin it is drawn with and whether the local player said it.
struct MessageData {
  MessageData() = default;
  MessageData(PunchlineText data_, std::string skin_, bool thisPlayer_ = false)
      : data(std::move(data_)), skin(std::move(skin_)), thisPlayer(thisPlayer_) {}

  MessageData Clone() const { return *this; }

  PunchlineText data;
  std::string skin;
  bool thisPlayer = false;

  friend bool operator==(const MessageData&, const MessageData&) = default;
};

}  // namespace Quillmark
