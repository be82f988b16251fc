/*
 * Converts displayed messages to NRBF records and back. Writing builds a nested text record inside
 * each message record and wraps them all in a list; reading walks the same shape by member name,
 * filling in defaults for absent or null members and throwing on a wrong type. The two record
 * layouts are built once and shared by the records written here.
 */
#include "display/MessageDataNrbf.h"

#include <memory>
#include <string>

#include "formats/nrbf/Collections.h"
#include "formats/nrbf/Error.h"

namespace Quillmark::MessageDataNrbf {

namespace {

using Nrbf::ClassObject;
using Nrbf::ClassType;
using Nrbf::PrimitiveType;
using Nrbf::TypeRef;
using Nrbf::Value;

std::shared_ptr<const ClassType> GameType(std::string name, std::vector<Nrbf::Member> members) {
  return std::make_shared<const ClassType>(
      ClassType{std::move(name), std::string(Nrbf::kGameLibrary), std::move(members), true, false});
}

// Built on the first call and then reused, so the records share one type object. The member order
// here fixes the order of the values in FromMessages.
const std::shared_ptr<const ClassType>& TextType() {
  static const auto s_type = GameType(PunchlineTextType, {{"text", TypeRef::String()},
                                                          {"file", TypeRef::String()},
                                                          {"id", TypeRef::Primitive(PrimitiveType::Int32)},
                                                          {"type", TypeRef::String()},
                                                          {"additionnalData", TypeRef::String()}});
  return s_type;
}

const std::shared_ptr<const ClassType>& MessageType() {
  static const auto s_type =
      GameType(MessageDataType, {{"data", TypeRef::Class(PunchlineTextType, std::string(Nrbf::kGameLibrary))},
                                 {"skin", TypeRef::String()},
                                 {"thisPlayer", TypeRef::Primitive(PrimitiveType::Boolean)}});
  return s_type;
}

Value Text(const std::string& text) { return text.empty() ? Value() : Value::String(text); }

const ClassObject& Expect(const Value& value, const char* type) {
  if (const ClassObject* object = value.FindClass(type)) return *object;
  throw Nrbf::Error(std::string("expected ") + type + ", found " + value.Describe());
}

// A missing member and a null one both read as empty, which undoes the null that Text writes for
// an empty string.
std::string ReadText(const ClassObject& object, const char* member) {
  const Value* value = object.Find(member);
  if (!value || value->IsNull()) return {};
  if (!value->IsString())
    throw Nrbf::Error(object.typeName() + "." + member + ": expected String, found " + value->Describe());
  return value->AsString();
}

template <class T>
T ReadPrimitive(const ClassObject& object, const char* member, T fallback) {
  const Value* value = object.Find(member);
  if (!value || value->IsNull()) return fallback;
  try {
    return value->As<T>();
  } catch (const Nrbf::Error& error) {
    // Catches the conversion error to add the record and member names, which As<T> is not given.
    throw Nrbf::Error(object.typeName() + "." + member + ": " + error.what());
  }
}

}  // namespace

Value FromMessages(const std::vector<MessageData>& messages) {
  std::vector<Value> items;
  items.reserve(messages.size());
  for (const MessageData& message : messages) {
    const PunchlineText& data = message.data;
    // Values are matched to TextType's members by position, so a member added or moved there must
    // be added or moved here too. additionnalData is null only when it is not set; a set but empty
    // string is written as a string, so reading can tell the two apart.
    Value text = std::make_shared<ClassObject>(
        TextType(), std::vector<Value>{Text(data.text), Text(data.file), data.id, Text(data.type),
                                       data.additionnalData ? Value::String(*data.additionnalData) : Value()});
    items.push_back(std::make_shared<ClassObject>(
        MessageType(), std::vector<Value>{std::move(text), Text(message.skin), message.thisPlayer}));
  }
  return MakeMessageList(std::move(items));
}

Value MakeMessageList(std::vector<Value> items) {
  return Nrbf::MakeList(Nrbf::ElementType::GameClass(MessageDataType), std::move(items));
}

std::vector<MessageData> ToMessages(const Value& list) {
  std::vector<MessageData> messages;
  for (const Value& item : Nrbf::ListItems(list)) {
    // Null items are dropped, so the result can be shorter than the list.
    if (item.IsNull()) continue;
    const ClassObject& record = Expect(item, MessageDataType);
    MessageData message;
    // A message without data is kept, with its text part left at its defaults.
    if (const Value* data = record.Find("data"); data && !data->IsNull()) {
      const ClassObject& text = Expect(*data, PunchlineTextType);
      message.data.text = ReadText(text, "text");
      message.data.file = ReadText(text, "file");
      message.data.id = ReadPrimitive<int32_t>(text, "id", 0);
      message.data.type = ReadText(text, "type");
      // Tested before reading because ReadText would turn null into an empty string, and the
      // optional would then be set.
      if (const Value* extra = text.Find("additionnalData"); extra && !extra->IsNull())
        message.data.additionnalData = ReadText(text, "additionnalData");
    }
    message.skin = ReadText(record, "skin");
    message.thisPlayer = ReadPrimitive<bool>(record, "thisPlayer", false);
    messages.push_back(std::move(message));
  }
  return messages;
}

}  // namespace Quillmark::MessageDataNrbf
