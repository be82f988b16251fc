#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Quillmark::Nrbf {

/// Library of the .NET system classes (Hashtable, List`1, Int32, ...). In class records it is implicit;
/// it appears written out only inside assembly-qualified generic arguments.
inline constexpr std::string_view kSystemLibrary =
    "mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";
/// Library of the game's own record classes.
inline constexpr std::string_view kGameLibrary = "Quillmark, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";

/// Primitive types, numbered as on the wire.
enum class PrimitiveType : std::uint8_t {
  Boolean = 1,
  Byte = 2,
  Char = 3,
  Decimal = 5,
  Double = 6,
  Int16 = 7,
  Int32 = 8,
  Int64 = 9,
  SByte = 10,
  Single = 11,
  TimeSpan = 12,
  DateTime = 13,
  UInt16 = 14,
  UInt32 = 15,
  UInt64 = 16,
  Null = 17,
  String = 18,
};

/// How a class member or an array element is declared, numbered as on the wire.
enum class BinaryType : std::uint8_t {
  Primitive = 0,
  String = 1,
  Object = 2,
  SystemClass = 3,
  Class = 4,
  ObjectArray = 5,
  StringArray = 6,
  PrimitiveArray = 7,
};

/// Array shapes of the BinaryArray record, numbered as on the wire.
enum class ArrayShape : std::uint8_t {
  Single = 0,
  Jagged = 1,
  Rectangular = 2,
  SingleOffset = 3,
  JaggedOffset = 4,
  RectangularOffset = 5,
};

std::string_view PrimitiveTypeName(PrimitiveType type);
std::string_view BinaryTypeName(BinaryType type);
/// True for the wire codes of primitive values (1..16 except the unused 4).
bool IsValuePrimitive(std::uint8_t code);

/// A declared type: what the stream says a member or an array element is.
struct TypeRef {
  BinaryType kind = BinaryType::Object;
  /// For Primitive and PrimitiveArray.
  PrimitiveType primitive = PrimitiveType::Null;
  /// For SystemClass and Class: the full type name, e.g. "Quillmark.MessageData" or "Quillmark.MessageData[]".
  std::string className;
  /// For Class: the library name (the writer turns it into a library id).
  std::string library;

  static TypeRef Primitive(PrimitiveType type) { return {BinaryType::Primitive, type, {}, {}}; }
  static TypeRef String() { return {BinaryType::String, PrimitiveType::Null, {}, {}}; }
  static TypeRef Object() { return {BinaryType::Object, PrimitiveType::Null, {}, {}}; }
  static TypeRef SystemClass(std::string name) {
    return {BinaryType::SystemClass, PrimitiveType::Null, std::move(name), {}};
  }
  static TypeRef Class(std::string name, std::string library) {
    return {BinaryType::Class, PrimitiveType::Null, std::move(name), std::move(library)};
  }
  static TypeRef ObjectArray() { return {BinaryType::ObjectArray, PrimitiveType::Null, {}, {}}; }
  static TypeRef StringArray() { return {BinaryType::StringArray, PrimitiveType::Null, {}, {}}; }
  static TypeRef PrimitiveArray(PrimitiveType type) { return {BinaryType::PrimitiveArray, type, {}, {}}; }

  bool operator==(const TypeRef&) const = default;
  /// Readable form for error messages: "Int32", "String", "Class Quillmark.StoryData".
  std::string Describe() const;
};

struct Member {
  std::string name;
  TypeRef type;
  bool operator==(const Member&) const = default;
};

/// The metadata of a class record, shared by every instance of the class.
struct ClassType {
  /// Full type name, e.g. "System.Collections.Hashtable" or "Quillmark.StoryData".
  std::string name;
  /// Library name; empty for the system library (written as a System... class record).
  std::string library;
  std::vector<Member> members;
  /// False for classes read from records without member types (ClassWithMembers, SystemClassWithMembers):
  /// their member values are then self-describing records and are written back the same way.
  bool memberTypes = true;
  /// A .NET value type (struct): written inline, under a negative id, where a member or an array element
  /// declares its class; a slot declared Object holds it by reference like any other object.
  bool valueType = false;

  bool isSystem() const { return library.empty(); }
  std::optional<std::size_t> IndexOf(std::string_view member) const;
  bool operator==(const ClassType&) const = default;
};

}  // namespace Quillmark::Nrbf
