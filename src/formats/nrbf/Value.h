#pragma once

// The object-graph model of a binary object stream: values (null, primitives, references to objects)
// and the three kinds of object (strings, class instances, arrays).
//
// Ownership: objects are shared (`std::shared_ptr<Object>`); a value refers to an object either strongly
// or weakly. Graphs built by hand are normally trees or DAGs of strong references. A graph that contains
// a cycle must close it with a weak reference (`Value::Weak`), or it is never freed; the reader does this
// itself: every reference that closes a cycle (a back edge from the root) is weak, all others strong, so
// the whole graph lives exactly as long as the root value. Identity matters: the writer writes one record
// per object and a MemberReference for every further appearance of the same object, strings included.
//
// Threading: none; a graph may be moved to another thread and used there alone.

#include "formats/nrbf/Error.h"
#include "formats/nrbf/Types.h"

#include <compare>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace Quillmark::Nrbf {

/// A UTF-16 code unit of .NET (`System.Char`); on the wire it is UTF-8.
struct Char {
  char32_t value = 0;
  auto operator<=>(const Char&) const = default;
};

/// `System.Decimal` as its invariant-culture text ("-12.50"), which is its wire form; kept as text so the
/// scale (trailing zeros) survives a round trip. Immutable and cheap to copy.
class Decimal {
 public:
  Decimal();
  /// Throws Error when `text` is not [-]digits[.digits].
  explicit Decimal(std::string_view text);
  const std::string& text() const { return *m_text; }
  bool operator==(const Decimal& other) const { return text() == other.text(); }

 private:
  std::shared_ptr<const std::string> m_text;
};

/// `System.TimeSpan`: 100-nanosecond ticks.
struct TimeSpan {
  std::int64_t ticks = 0;
  auto operator<=>(const TimeSpan&) const = default;
};

/// `System.DateTime` in its 64-bit wire form: ticks since 0001-01-01 in the low 62 bits, the kind
/// (0 unspecified, 1 UTC, 2 local) in the top two.
struct DateTime {
  std::uint64_t data = 0;

  static DateTime FromTicks(std::int64_t ticks, unsigned kind = 0);
  std::int64_t ticks() const { return static_cast<std::int64_t>(data & 0x3FFF'FFFF'FFFF'FFFFull); }
  unsigned kind() const { return static_cast<unsigned>(data >> 62); }
  auto operator<=>(const DateTime&) const = default;
};

/// One primitive value; the alternative fixes its wire type (see `TypeOf`).
using Primitive = std::variant<bool, std::uint8_t, Char, Decimal, double, std::int16_t, std::int32_t, std::int64_t,
                               std::int8_t, float, TimeSpan, DateTime, std::uint16_t, std::uint32_t, std::uint64_t>;

PrimitiveType TypeOf(const Primitive& value);

template <class T>
concept PrimitiveValue = std::is_same_v<T, bool> || std::is_same_v<T, std::uint8_t> || std::is_same_v<T, Char> ||
    std::is_same_v<T, Decimal> || std::is_same_v<T, double> || std::is_same_v<T, std::int16_t> ||
    std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::int64_t> || std::is_same_v<T, std::int8_t> ||
    std::is_same_v<T, float> || std::is_same_v<T, TimeSpan> || std::is_same_v<T, DateTime> ||
    std::is_same_v<T, std::uint16_t> || std::is_same_v<T, std::uint32_t> || std::is_same_v<T, std::uint64_t>;

class Object;
class StringObject;
class ClassObject;
class ArrayObject;

enum class ObjectKind : std::uint8_t { String, Class, Array };

/// A member value or array element: null, a primitive, or a reference to an object.
class Value {
 public:
  Value() = default;
  Value(std::nullptr_t) {}
  template <PrimitiveValue T>
  Value(T primitive) : m_storage(Primitive(primitive)) {}
  Value(Primitive primitive) : m_storage(std::move(primitive)) {}
  /// A strong reference; a null pointer gives a null value.
  Value(std::shared_ptr<Object> object);
  template <class T>
  requires std::is_base_of_v<Object, T> Value(std::shared_ptr<T> object)
      : Value(std::shared_ptr<Object>(std::move(object))) {}

  /// A new string object holding `text` (a distinct object, written as its own record).
  static Value String(std::string text);
  /// A weak reference, for closing a cycle.
  static Value Weak(const std::shared_ptr<Object>& object);

  bool IsNull() const;
  bool IsPrimitive() const { return std::holds_alternative<Primitive>(m_storage); }
  bool IsObject() const { return !IsNull() && !IsPrimitive(); }
  bool IsWeak() const { return std::holds_alternative<std::weak_ptr<Object>>(m_storage); }
  bool IsString() const;
  bool IsClass() const;
  bool IsArray() const;

  /// The primitive, or nullptr.
  const Primitive* primitive() const { return std::get_if<Primitive>(&m_storage); }
  /// The primitive of type T, or nullptr when the value is not exactly a T.
  template <PrimitiveValue T>
  const T* Get() const {
    const Primitive* p = primitive();
    return p != nullptr ? std::get_if<T>(p) : nullptr;
  }
  /// The primitive of type T; throws Error naming both types otherwise.
  template <PrimitiveValue T>
  T As() const {
    if (const T* v = Get<T>()) {
      return *v;
    }
    ThrowWrongType(PrimitiveTypeName(TypeOf(Primitive(T{}))));
  }

  /// The referenced object (nullptr for null, a primitive, or an expired weak reference).
  std::shared_ptr<Object> object() const;
  /// Raw pointer to the referenced object, valid while the graph lives; nullptr as for `object()`.
  Object* get() const;

  /// The string's text, the class or the array; each throws Error when the value is something else.
  const std::string& AsString() const;
  ClassObject& AsClass() const;
  ArrayObject& AsArray() const;
  /// The class instance when the value is one of class `typeName`, else nullptr.
  ClassObject* FindClass(std::string_view typeName) const;

  /// Short description for error messages: "null", "Int32", "String", "Class Quillmark.StoryData", "Array".
  std::string Describe() const;

 private:
  friend class ClassObject;
  friend class ArrayObject;
  [[noreturn]] void ThrowWrongType(std::string_view expected) const;
  /// Frees the objects that `values` alone own, and the objects that those alone own, without
  /// recursion: a long chain freed recursively would overflow the stack.
  static void ReleaseOwned(std::vector<Value>& values);

  std::variant<std::monostate, Primitive, std::shared_ptr<Object>, std::weak_ptr<Object>> m_storage;
};

class Object {
 public:
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  ObjectKind kind() const { return m_kind; }

 protected:
  explicit Object(ObjectKind kind) : m_kind(kind) {}

 private:
  ObjectKind m_kind;
};

/// A `System.String` object.
class StringObject final : public Object {
 public:
  explicit StringObject(std::string text) : Object(ObjectKind::String), value(std::move(text)) {}
  std::string value;
};

/// An instance of a class: its shared metadata and one value per member, in the metadata's order.
class ClassObject final : public Object {
 public:
  /// All members null.
  explicit ClassObject(std::shared_ptr<const ClassType> type);
  /// Throws Error when the count differs from the metadata's.
  ClassObject(std::shared_ptr<const ClassType> type, std::vector<Value> memberValues);
  ~ClassObject() override;

  const ClassType& type() const { return *m_type; }
  const std::shared_ptr<const ClassType>& sharedType() const { return m_type; }
  const std::string& typeName() const { return m_type->name; }

  /// One value per member of `type()`, same order; the count is fixed.
  std::span<Value> members() { return m_members; }
  std::span<const Value> members() const { return m_members; }

  /// The member's value, or nullptr when the class has no such member.
  Value* Find(std::string_view member);
  const Value* Find(std::string_view member) const;
  /// The member's value; throws Error naming class and member when it does not exist.
  Value& Get(std::string_view member);
  const Value& Get(std::string_view member) const;

 private:
  friend class Value;
  std::shared_ptr<const ClassType> m_type;
  std::vector<Value> m_members;
};

/// An array. Elements are in row-major order; an array of element type Byte keeps them in `bytes`
/// (compactly, for the save file's payload) and leaves `items` empty.
class ArrayObject final : public Object {
 public:
  ArrayObject() : Object(ObjectKind::Array) {}
  ~ArrayObject() override;

  /// A zero-based single-dimension array.
  static std::shared_ptr<ArrayObject> Single(TypeRef elementType, std::vector<Value> items);
  static std::shared_ptr<ArrayObject> Bytes(std::vector<std::uint8_t> bytes);

  ArrayShape shape = ArrayShape::Single;
  TypeRef elementType;
  /// One length per dimension; their product is the element count.
  std::vector<std::int32_t> lengths;
  /// One lower bound per dimension for the Offset shapes, else empty.
  std::vector<std::int32_t> lowerBounds;
  std::vector<Value> items;
  std::vector<std::uint8_t> bytes;

  bool holdsBytes() const {
    return elementType.kind == BinaryType::Primitive && elementType.primitive == PrimitiveType::Byte;
  }
  std::size_t size() const { return holdsBytes() ? bytes.size() : items.size(); }
};

}  // namespace Quillmark::Nrbf
