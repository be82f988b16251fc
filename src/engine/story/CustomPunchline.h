#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/story/Punchline.h"

namespace Quillmark {

// A line with display data (recipient picture, skin, whether it shows as a message) and the
// weight the offline partner gives it.
class CustomPunchline : public Punchline {
 public:
  static constexpr uint8_t DefaultBotPriority = 128;

  CustomPunchline() = default;

  // 1-based in story files (0 = none); after Initialize, 0-based with -1 = none.
  int8_t recipient = 0;
  bool appears = true;
  uint8_t botPriority = DefaultBotPriority;
  // Last, so that the small fields share one word.
  std::optional<std::string> skin;

  // Binds as every object does, then turns the stored 1-based recipient into a 0-based index.
  void Initialize(IStory* story, int32_t language) override;

  std::string_view TypeName() const override { return "CustomPunchline"; }
};

}  // namespace Quillmark
