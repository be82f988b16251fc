#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// The names of the presentation events. Producers post them and executors answer to them by their
// name hash (Platform::StringToHash), which is why they are spelt in one place.
namespace Quillmark::EventName {

inline constexpr std::string_view AddSystemMessage = "AddSystemMessage";
inline constexpr std::string_view AddPlayerMessage = "AddPlayerMessage";
inline constexpr std::string_view AddPicture = "AddPicture";
inline constexpr std::string_view ShowButtons = "ShowButtons";
inline constexpr std::string_view ChangeBackground = "ChangeBackground";
inline constexpr std::string_view AfterChangeBackground = "AfterChangeBackground";
inline constexpr std::string_view ChangeCharacter = "ChangeCharacter";
inline constexpr std::string_view ChangeMusic = "ChangeMusic";
inline constexpr std::string_view PlaySound = "PlaySound";
inline constexpr std::string_view PlayKinematic = "PlayKinematic";
inline constexpr std::string_view EnableBackgroundPanel = "EnableBackgroundPanel";
inline constexpr std::string_view ShowFeedback = "ShowFeedback";
inline constexpr std::string_view FlowAnimation = "FlowAnimation";
inline constexpr std::string_view LaunchEnding = "LaunchEnding";
inline constexpr std::string_view MapSetActive = "MapSetActive";
inline constexpr std::string_view MapSetLayer = "MapSetLayer";
inline constexpr std::string_view MapSetZoomActive = "MapSetZoomActive";
inline constexpr std::string_view AutoSelection = "AutoSelection";
inline constexpr std::string_view Wait = "Wait";
inline constexpr std::string_view None = "None";

// Every event name above, for what reads events back by their hash (logs, transcripts).
inline constexpr std::array All = {
    AddSystemMessage,      AddPlayerMessage, AddPicture,    ShowButtons,  ChangeBackground,
    AfterChangeBackground, ChangeCharacter,  ChangeMusic,   PlaySound,    PlayKinematic,
    EnableBackgroundPanel, ShowFeedback,     FlowAnimation, LaunchEnding, MapSetActive,
    MapSetLayer,           MapSetZoomActive, AutoSelection, Wait,         None};

}  // namespace Quillmark::EventName

namespace Quillmark {

// The name of a presentation event from its hash; an unknown hash as its decimal number.
std::string EventNameOf(int32_t hash);

}  // namespace Quillmark
