#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Quillmark::App {

// The terminal's own words, from the interface texts by message key, so that they follow the
// language of the game. Texts with {0}, {1} take values in those places.
namespace TerminalKey {
inline constexpr std::string_view Enter = "Terminal Enter";
inline constexpr std::string_view Resumed = "Terminal resumed";
inline constexpr std::string_view TheEnd = "Terminal the end";
inline constexpr std::string_view StoryStops = "Terminal story stops";
inline constexpr std::string_view Choose = "Terminal choose";
inline constexpr std::string_view ChooseOne = "Terminal choose one";
inline constexpr std::string_view NotOffered = "Terminal not offered";
inline constexpr std::string_view ChooseOnly = "Terminal choose only";
inline constexpr std::string_view NotOfferedOnly = "Terminal not offered only";
inline constexpr std::string_view Turn = "Terminal turn";
inline constexpr std::string_view YouAre = "Terminal you are";
inline constexpr std::string_view EverySide = "Terminal every side";
inline constexpr std::string_view Typing = "Terminal typing";
inline constexpr std::string_view Picture = "Terminal picture";
inline constexpr std::string_view YesNo = "Terminal yes no";
inline constexpr std::string_view Yes = "Terminal yes";
inline constexpr std::string_view No = "Terminal no";
inline constexpr std::string_view PlayAgain = "Terminal play again";
inline constexpr std::string_view EndChoice = "Terminal end choice";
inline constexpr std::string_view StoryChanged = "Terminal story changed";
inline constexpr std::string_view SaveDamaged = "Terminal save damaged";
inline constexpr std::string_view ResumeCheckpoint = "Terminal resume checkpoint";
inline constexpr std::string_view StartAgainOrStop = "Terminal start again or stop";
inline constexpr std::string_view OtherStory = "Terminal other story";
inline constexpr std::string_view GoingOn = "Terminal going on";
inline constexpr std::string_view Music = "Terminal music";
inline constexpr std::string_view Sound = "Terminal sound";
inline constexpr std::string_view Cutscene = "Terminal cutscene";
inline constexpr std::string_view MapShown = "Terminal map shown";
inline constexpr std::string_view MapHidden = "Terminal map hidden";
inline constexpr std::string_view MapZone = "Terminal map zone";
// What an online game waits on.
inline constexpr std::string_view PartnerChoosing = "Partner choosing";
inline constexpr std::string_view ConnectionLost = "Connection lost";
inline constexpr std::string_view MoveSending = "Move sending";
inline constexpr std::string_view MoveSent = "Move sent";
inline constexpr std::string_view MoveRefused = "Move refused";

inline constexpr std::array All = {Enter,
                                   Resumed,
                                   TheEnd,
                                   StoryStops,
                                   Choose,
                                   ChooseOne,
                                   NotOffered,
                                   ChooseOnly,
                                   NotOfferedOnly,
                                   Turn,
                                   YouAre,
                                   EverySide,
                                   Typing,
                                   Picture,
                                   YesNo,
                                   Yes,
                                   No,
                                   PlayAgain,
                                   StoryChanged,
                                   SaveDamaged,
                                   ResumeCheckpoint,
                                   StartAgainOrStop,
                                   OtherStory,
                                   GoingOn,
                                   Music,
                                   Sound,
                                   Cutscene,
                                   MapShown,
                                   MapHidden,
                                   MapZone,
                                   PartnerChoosing,
                                   ConnectionLost,
                                   MoveSending,
                                   MoveSent,
                                   MoveRefused,
                                   EndChoice};
}  // namespace TerminalKey

namespace TerminalTexts {

// The text of one of the terminal's keys in the current language, {0}, {1}... replaced by the
// values. A resource root without the key shows the key itself, never nothing.
std::string Say(std::string_view key, const std::vector<std::string>& values = {});

// Texts that belong to the content, looked up by kind and name ("Speaker Cop", "Sound thunder",
// "Music sting", "Character informant", "Cutscene Rooftop"); nothing when the texts have none.
std::optional<std::string> Find(std::string_view kind, std::string_view name);

// Who a message's skin stands for, as written inside a sentence ("the old cop"); nothing for a
// skin that stands for nobody (subtitles, pictures' frames).
std::optional<std::string> Speaker(std::string_view skin);
// The interface text "Speaker <skin>" alone, which SpeakerName falls back to.
std::optional<std::string> InterfaceSpeaker(std::string_view skin);
// The display name of a player ("the keeper"): the story's cast's, else who the skin of the
// player's lines stands for.
std::optional<std::string> PlayerName(int32_t player, std::optional<std::string> skin);

// The name at the start of a line: its first letter capitalised ("The old cop").
std::string AsLabel(std::string name);

// The prompts for a number among `count` choices: to choose one, and after a number that is none
// of them. One choice is named as such ("choose 1", not "choose 1-1").
std::string ChoosePrompt(size_t count);
std::string NotOfferedPrompt(size_t count);

// Whether an answer typed to a yes-or-no question means yes, no, or neither: "y" and "n", the
// language's words and their first letters.
std::optional<bool> YesOrNo(const std::string& answer);

}  // namespace TerminalTexts

}  // namespace Quillmark::App
