/*
 * Supplies the text and lookups behind the type model: names for wire enums, readable type
 * descriptions, the message of a FormatError, and member lookup by name. The name functions accept
 * values outside their enums and return a placeholder, so they can be used while reporting bad
 * input. TypeRef::Describe builds on them.
 */
#include "formats/nrbf/Types.h"
#include "formats/nrbf/Error.h"

#include <sstream>

namespace Quillmark::Nrbf {

namespace {

std::string FormatLocation(std::size_t offset, const std::string& record, const std::string& problem) {
  std::ostringstream out;
  // The offset appears in decimal and hex, e.g. "offset 26 (0x1a)"; std::dec then restores the
  // stream's number base.
  out << "binary object stream, offset " << offset << " (0x" << std::hex << offset << std::dec << ")";
  if (!record.empty()) {
    out << ", " << record << " record";
  }
  out << ": " << problem;
  return out.str();
}

}  // namespace

// The base class is initialized before the members, so the message has been built from record by
// the time record is moved into m_record.
FormatError::FormatError(std::size_t offset, std::string record, const std::string& problem)
    : Error(FormatLocation(offset, record, problem)), m_offset(offset), m_record(std::move(record)) {}

std::string_view PrimitiveTypeName(PrimitiveType type) {
  switch (type) {
    case PrimitiveType::Boolean:
      return "Boolean";
    case PrimitiveType::Byte:
      return "Byte";
    case PrimitiveType::Char:
      return "Char";
    case PrimitiveType::Decimal:
      return "Decimal";
    case PrimitiveType::Double:
      return "Double";
    case PrimitiveType::Int16:
      return "Int16";
    case PrimitiveType::Int32:
      return "Int32";
    case PrimitiveType::Int64:
      return "Int64";
    case PrimitiveType::SByte:
      return "SByte";
    case PrimitiveType::Single:
      return "Single";
    case PrimitiveType::TimeSpan:
      return "TimeSpan";
    case PrimitiveType::DateTime:
      return "DateTime";
    case PrimitiveType::UInt16:
      return "UInt16";
    case PrimitiveType::UInt32:
      return "UInt32";
    case PrimitiveType::UInt64:
      return "UInt64";
    case PrimitiveType::Null:
      return "Null";
    case PrimitiveType::String:
      return "String";
  }
  return "unknown primitive type";
}

std::string_view BinaryTypeName(BinaryType type) {
  switch (type) {
    case BinaryType::Primitive:
      return "Primitive";
    case BinaryType::String:
      return "String";
    case BinaryType::Object:
      return "Object";
    case BinaryType::SystemClass:
      return "SystemClass";
    case BinaryType::Class:
      return "Class";
    case BinaryType::ObjectArray:
      return "ObjectArray";
    case BinaryType::StringArray:
      return "StringArray";
    case BinaryType::PrimitiveArray:
      return "PrimitiveArray";
  }
  return "unknown binary type";
}

// Codes 17 (Null) and 18 (String) are enumerators too, but they are refused here because
// ReadPrimitive has no untyped form for them.
bool IsValuePrimitive(std::uint8_t code) { return code >= 1 && code <= 16 && code != 4; }

// The library is left out, so two Class types that differ just in library compare unequal yet read
// the same.
std::string TypeRef::Describe() const {
  switch (kind) {
    case BinaryType::Primitive:
      return std::string(PrimitiveTypeName(primitive));
    case BinaryType::PrimitiveArray:
      return std::string(PrimitiveTypeName(primitive)) + "[]";
    case BinaryType::SystemClass:
    case BinaryType::Class:
      return std::string(BinaryTypeName(kind)) + " " + className;
    default:
      return std::string(BinaryTypeName(kind));
  }
}

// A linear, case-sensitive search; if a name occurs twice, the first position wins. The index also
// applies to ClassObject's values, which are kept in the same order.
std::optional<std::size_t> ClassType::IndexOf(std::string_view member) const {
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (members[i].name == member) {
      return i;
    }
  }
  return std::nullopt;
}

}  // namespace Quillmark::Nrbf
