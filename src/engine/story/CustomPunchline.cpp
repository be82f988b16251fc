/*
 * Shifts the recipient down by one at each Initialize, so bind an object once.
 */
#include "engine/story/CustomPunchline.h"

namespace Quillmark {

void CustomPunchline::Initialize(IStory* story, int32_t language) {
  Punchline::Initialize(story, language);
  recipient = static_cast<int8_t>(recipient - 1);
}

}  // namespace Quillmark
