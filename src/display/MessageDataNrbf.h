#pragma once

#include <vector>

#include "engine/story/MessageData.h"
#include "formats/nrbf/Value.h"

namespace Quillmark {

// The saved form of the displayed messages, the game data's "Messages" entry:
//   List`1[Quillmark.MessageData]
//   Quillmark.MessageData    data (Quillmark.PunchlineText), skin (String), thisPlayer (Boolean)
//   Quillmark.PunchlineText  text, file (String), id (Int32), type, additionnalData (String)
// An empty text or skin is written as null and read back empty.
namespace MessageDataNrbf {

inline constexpr const char* MessageDataType = "Quillmark.MessageData";
inline constexpr const char* PunchlineTextType = "Quillmark.PunchlineText";

Nrbf::Value FromMessages(const std::vector<MessageData>& messages);
// The list of the given items, each a MessageData record as FromMessages makes them.
Nrbf::Value MakeMessageList(std::vector<Nrbf::Value> items);
// Throws Nrbf::Error naming the record and member that do not fit.
std::vector<MessageData> ToMessages(const Nrbf::Value& list);

}  // namespace MessageDataNrbf
}  // namespace Quillmark
