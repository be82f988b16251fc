#pragma once

// Wire constants shared by the reader and the writer (not part of the public model).

#include "formats/nrbf/Types.h"

#include <cstdint>
#include <string_view>

namespace Quillmark::Nrbf {

enum class RecordType : std::uint8_t {
  SerializedStreamHeader = 0,
  ClassWithId = 1,
  SystemClassWithMembers = 2,
  ClassWithMembers = 3,
  SystemClassWithMembersAndTypes = 4,
  ClassWithMembersAndTypes = 5,
  BinaryObjectString = 6,
  BinaryArray = 7,
  MemberPrimitiveTyped = 8,
  MemberReference = 9,
  ObjectNull = 10,
  MessageEnd = 11,
  BinaryLibrary = 12,
  ObjectNullMultiple256 = 13,
  ObjectNullMultiple = 14,
  ArraySinglePrimitive = 15,
  ArraySingleObject = 16,
  ArraySingleString = 17,
  MethodCall = 21,
  MethodReturn = 22,
};

/// The record's name, or an empty view for a code that is no record.
std::string_view RecordName(std::uint8_t code);

/// Fewest bytes one untyped value of the type takes (a Decimal is a length byte and a digit).
std::size_t MinimumSize(PrimitiveType type);

inline constexpr std::int32_t kMajorVersion = 1;
inline constexpr std::int32_t kMinorVersion = 0;

}  // namespace Quillmark::Nrbf
