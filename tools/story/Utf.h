#pragma once

#include <string>

namespace Quillmark::StoryTool {

// Story files keep characters as UTF-16 code units; sources are UTF-8.
std::u16string Utf8ToUtf16(const std::string& text);
std::string Utf16ToUtf8(const std::u16string& text);

}  // namespace Quillmark::StoryTool
