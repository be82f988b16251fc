#pragma once

#include <string>

#include "display/Feedbacks.h"
#include "platform/core/Ref.h"

namespace Platform {
template <class T>
class FieldList;
class Text;
}  // namespace Platform

namespace Quillmark {

// "<speaker> is typing…": a mark of the conversation's column, so it stands under the last line
// and the column makes room for it, as a messaging app shows it. Hidden until a line is given.
class TypingCue final : public GraphicFeedback {
 public:
  static void Fields(Platform::FieldList<TypingCue>& fields);  // authored fields of templates

  Platform::Ref<Platform::Text> text;

  // Shows the line, or hides the cue for an empty one.
  void Show(const std::string& line);

 protected:
  void Awake() override;
};

}  // namespace Quillmark
