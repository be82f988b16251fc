#pragma once

#include <string>
#include <unordered_map>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/message.h>

namespace Formats {

// Serializes story-file messages in the writer order of the story-file contract: in every
// message, the subtype field (numbers from SubtypeFieldStart, which carry the data of a derived
// class) comes before the message's own fields, which follow in field-number order.
// libprotobuf's own serializer writes all fields in number order, so it is used only for messages
// without subtype fields anywhere below them. Repeated fields are written unpacked.
class ContractWriter {
 public:
  static constexpr int SubtypeFieldStart = 100;

  // The whole message; its size equals message.ByteSizeLong(), since only the order changes.
  // Throws std::logic_error for a field kind the contract does not use (packed, 64-bit, groups).
  std::string Serialize(const google::protobuf::Message& message);

 private:
  void WriteMessage(const google::protobuf::Message& message, google::protobuf::io::CodedOutputStream& out);
  void WriteField(const google::protobuf::Message& message, const google::protobuf::FieldDescriptor& field,
                  google::protobuf::io::CodedOutputStream& out);
  void WriteValue(const google::protobuf::Message& message, const google::protobuf::FieldDescriptor& field, int index,
                  google::protobuf::io::CodedOutputStream& out);
  // True when the type or any message type below it has a subtype field.
  bool NeedsContractOrder(const google::protobuf::Descriptor* type);

  std::unordered_map<const google::protobuf::Descriptor*, bool> m_needsOrder;
};

}  // namespace Formats
