#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Quillmark {

// Who a message's skin stands for, as written inside a sentence ("the old cop"), in the current
// language: the story's own speaker when its cast names one, else the interface text "Speaker
// <skin>"; nothing for a skin that stands for nobody (subtitles, pictures' frames).
std::optional<std::string> SpeakerName(std::string_view skin);

// The interface texts live above the engine: the layer that holds them gives their lookup here.
using SpeakerNameLookup = std::optional<std::string> (*)(std::string_view skin);
void SetInterfaceSpeakerNames(SpeakerNameLookup lookup);

}  // namespace Quillmark
