#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Quillmark {

// Who a message's skin stands for, as written inside a sentence ("the old cop"), in the language
// now chosen; nothing for a skin that stands for nobody (narration, subtitles, pictures' frames).
// Used wherever a speaker is named: the terminal above messages, the window on bubbles and the
// typing cue.
std::optional<std::string> SpeakerName(std::string_view skin);

// Where the names are read: the interface texts, by message key ("Speaker Cop"); an empty text
// names nobody. The layer that holds the interface texts installs it when they start following the
// language; until then nobody is named.
using SpeakerTextLookup = std::optional<std::string> (*)(std::string_view key);
void SetSpeakerTextLookup(SpeakerTextLookup lookup);

}  // namespace Quillmark
