/*
 * Serializes a protobuf message through reflection so that fields numbered from SubtypeFieldStart
 * come before the lower ones. Serialize has libprotobuf compute and cache the sizes, then
 * WriteMessage, WriteField and WriteValue walk the tree recursively into one exactly sized buffer.
 * The cached sizes supply the length prefixes of sub-messages, so the message must not change
 * between the size call and the end of writing. Where NeedsContractOrder finds nothing to reorder,
 * the library's own serializer takes over for that subtree.
 */
#include "formats/proto/ContractWriter.h"

#include <limits>
#include <stdexcept>
#include <vector>

#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/unknown_field_set.h>
#include <google/protobuf/wire_format_lite.h>

namespace Formats {

namespace {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using google::protobuf::Reflection;
using google::protobuf::internal::WireFormatLite;

// Being noreturn, it can end the default case of WriteValue without a return after it.
[[noreturn]] void Unsupported(const FieldDescriptor& field, const char* what) {
  throw std::logic_error("Field " + field.full_name() + " is " + what + ", which story files do not use");
}

}  // namespace

std::string ContractWriter::Serialize(const Message& message) {
  const size_t size = message.ByteSizeLong();  // also caches every sub-message's size
  // The array stream takes its size as an int, so a larger message is refused before the buffer is
  // allocated.
  if (size > static_cast<size_t>(std::numeric_limits<int>::max()))
    throw std::length_error("A story-file message of " + std::to_string(size) + " bytes is too large to write");
  std::string bytes(size, '\0');
  google::protobuf::io::ArrayOutputStream stream(bytes.data(), static_cast<int>(size));
  {
    google::protobuf::io::CodedOutputStream out(&stream);
    WriteMessage(message, out);
    // Reordering fields leaves their total length unchanged, so any difference from the computed
    // size means that something was dropped, repeated or encoded differently.
    if (out.HadError() || static_cast<size_t>(out.ByteCount()) != size)
      throw std::logic_error("Story-file message " + message.GetTypeName() + " was written with a wrong size");
  }
  return bytes;
}

void ContractWriter::WriteMessage(const Message& message, google::protobuf::io::CodedOutputStream& out) {
  if (!NeedsContractOrder(message.GetDescriptor())) {
    message.SerializeWithCachedSizes(&out);
    return;
  }
  // Two passes over the same list keep number order within each group: fields 1, 2 and 101 come
  // out as 101, 1, 2.
  const Reflection& reflection = *message.GetReflection();
  std::vector<const FieldDescriptor*> fields;
  reflection.ListFields(message, &fields);  // in field-number order
  for (const FieldDescriptor* field : fields)
    if (field->number() >= SubtypeFieldStart) WriteField(message, *field, out);
  for (const FieldDescriptor* field : fields)
    if (field->number() < SubtypeFieldStart) WriteField(message, *field, out);
  // Fields the schema does not know are kept and written last. ByteSizeLong counted them, so
  // leaving them out would fail the size check in Serialize.
  reflection.GetUnknownFields(message).SerializeToCodedStream(&out);
}

void ContractWriter::WriteField(const Message& message, const FieldDescriptor& field,
                                google::protobuf::io::CodedOutputStream& out) {
  if (!field.is_repeated()) {
    WriteValue(message, field, -1, out);
    return;
  }
  // Packed elements share one tag and one length, while the loop below writes a tag for each
  // element, so the output would not match the computed size.
  if (field.is_packed()) Unsupported(field, "packed");
  const int count = message.GetReflection()->FieldSize(message, &field);
  for (int i = 0; i < count; ++i) WriteValue(message, field, i, out);
}

// Writes one tag and value. An index of -1 selects the singular getters, and 0 or more selects
// that element of a repeated field.
void ContractWriter::WriteValue(const Message& message, const FieldDescriptor& field, int index,
                                google::protobuf::io::CodedOutputStream& out) {
  const Reflection& r = *message.GetReflection();
  const bool repeated = index >= 0;
  const int number = field.number();
  switch (field.type()) {
    case FieldDescriptor::TYPE_INT32:
      WireFormatLite::WriteInt32(
          number, repeated ? r.GetRepeatedInt32(message, &field, index) : r.GetInt32(message, &field), &out);
      return;
    case FieldDescriptor::TYPE_UINT32:
      WireFormatLite::WriteUInt32(
          number, repeated ? r.GetRepeatedUInt32(message, &field, index) : r.GetUInt32(message, &field), &out);
      return;
    case FieldDescriptor::TYPE_BOOL:
      WireFormatLite::WriteBool(
          number, repeated ? r.GetRepeatedBool(message, &field, index) : r.GetBool(message, &field), &out);
      return;
    case FieldDescriptor::TYPE_FLOAT:
      WireFormatLite::WriteFloat(
          number, repeated ? r.GetRepeatedFloat(message, &field, index) : r.GetFloat(message, &field), &out);
      return;
    case FieldDescriptor::TYPE_ENUM:
      // The enum is read as a plain number, so a value without a named enumerator can be written
      // too.
      WireFormatLite::WriteEnum(
          number, repeated ? r.GetRepeatedEnumValue(message, &field, index) : r.GetEnumValue(message, &field), &out);
      return;
    case FieldDescriptor::TYPE_STRING:
    case FieldDescriptor::TYPE_BYTES: {
      // Reflection may return a reference to the stored string or fill scratch and return that, so
      // scratch has to outlive value.
      std::string scratch;
      const std::string& value = repeated ? r.GetRepeatedStringReference(message, &field, index, &scratch)
                                          : r.GetStringReference(message, &field, &scratch);
      WireFormatLite::WriteString(number, value, &out);
      return;
    }
    case FieldDescriptor::TYPE_MESSAGE: {
      const Message& sub = repeated ? r.GetRepeatedMessage(message, &field, index) : r.GetMessage(message, &field);
      WireFormatLite::WriteTag(number, WireFormatLite::WIRETYPE_LENGTH_DELIMITED, &out);
      // The length comes before the body, so it has to be known in advance. It is the size cached
      // by ByteSizeLong on the outermost message, which spares measuring each subtree again at
      // every level.
      out.WriteVarint32(static_cast<uint32_t>(sub.GetCachedSize()));
      WriteMessage(sub, out);
      return;
    }
    default:
      Unsupported(field, field.type_name());
  }
}

// The answer depends on the type and not on the message, so it is kept per descriptor and reused
// across calls to Serialize.
bool ContractWriter::NeedsContractOrder(const Descriptor* type) {
  if (const auto known = m_needsOrder.find(type); known != m_needsOrder.end()) return known->second;
  m_needsOrder[type] = false;  // a type that contains itself adds nothing by doing so
  bool needs = false;
  for (int i = 0; i < type->field_count() && !needs; ++i) {
    const FieldDescriptor* field = type->field(i);
    // The number is tested first, so a field that is itself a subtype field settles the question
    // without descending into its message type.
    needs = field->number() >= SubtypeFieldStart ||
            (field->type() == FieldDescriptor::TYPE_MESSAGE && NeedsContractOrder(field->message_type()));
  }
  m_needsOrder[type] = needs;
  return needs;
}

}  // namespace Formats
