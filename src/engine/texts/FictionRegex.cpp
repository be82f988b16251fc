#include "engine/texts/FictionRegex.h"

namespace Quillmark {

// Texts stay as written until the placeholder resolvers are registered here.
std::string FictionRegex::Substitute(const std::string& text) { return text; }

}  // namespace Quillmark
