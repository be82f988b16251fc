/*
 * Implements the object graph: values that hold null, a primitive, or a strong or weak reference,
 * and the class and array objects they point to. Type checks go through get(), which resolves both
 * kinds of reference, and the As... accessors throw through ThrowWrongType when a check fails.
 * Destroying a class instance or an array hands its values to ReleaseOwned, which takes long
 * chains apart in a loop. That function relies on reference counts, so a graph must not be shared
 * between threads while parts of it are freed.
 */
#include "formats/nrbf/Value.h"

namespace Quillmark::Nrbf {

namespace {

// Scans once from left to right and demands digits on both sides of a point. For "-12.50" the
// integral digits end at index 3, the fraction starts at 4 and the scan ends at 6, the full
// length. "5." and ".5" are both rejected, as are "+5", exponents and spaces.
bool IsDecimalText(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && text[i] == '-') {
    ++i;
  }
  const std::size_t integralStart = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    ++i;
  }
  if (i == integralStart) {
    return false;
  }
  if (i == text.size()) {
    return true;
  }
  if (text[i] != '.') {
    return false;
  }
  const std::size_t fractionStart = ++i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    ++i;
  }
  return i == text.size() && i > fractionStart;
}

}  // namespace

Decimal::Decimal() : m_text(std::make_shared<const std::string>("0")) {}

Decimal::Decimal(std::string_view text) {
  if (!IsDecimalText(text)) {
    throw Error("not a decimal number: \"" + std::string(text) + "\"");
  }
  m_text = std::make_shared<const std::string>(text);
}

DateTime DateTime::FromTicks(std::int64_t ticks, unsigned kind) {
  // The mask keeps the ticks out of the two kind bits, which a negative count would otherwise set.
  // Kind 1 becomes 0x4000000000000000, and kinds above 3 lose their higher bits.
  return DateTime{(static_cast<std::uint64_t>(ticks) & 0x3FFF'FFFF'FFFF'FFFFull) |
                  (static_cast<std::uint64_t>(kind & 3u) << 62)};
}

PrimitiveType TypeOf(const Primitive& value) {
  // Indexed by the variant's alternative, so the order must match the declaration of Primitive
  // exactly. The assertion below catches a differing count but not two swapped entries.
  static constexpr PrimitiveType kByIndex[] = {
      PrimitiveType::Boolean, PrimitiveType::Byte,   PrimitiveType::Char,     PrimitiveType::Decimal,
      PrimitiveType::Double,  PrimitiveType::Int16,  PrimitiveType::Int32,    PrimitiveType::Int64,
      PrimitiveType::SByte,   PrimitiveType::Single, PrimitiveType::TimeSpan, PrimitiveType::DateTime,
      PrimitiveType::UInt16,  PrimitiveType::UInt32, PrimitiveType::UInt64,
  };
  static_assert(std::size(kByIndex) == std::variant_size_v<Primitive>);
  return kByIndex[value.index()];
}

Value::Value(std::shared_ptr<Object> object) {
  // A null pointer leaves the storage empty, because IsNull does not look inside a strong
  // reference.
  if (object) {
    m_storage = std::move(object);
  }
}

Value Value::String(std::string text) { return Value(std::make_shared<StringObject>(std::move(text))); }

Value Value::Weak(const std::shared_ptr<Object>& object) {
  Value v;
  if (object) {
    v.m_storage = std::weak_ptr<Object>(object);
  }
  return v;
}

bool Value::IsNull() const {
  if (std::holds_alternative<std::monostate>(m_storage)) {
    return true;
  }
  if (const auto* weak = std::get_if<std::weak_ptr<Object>>(&m_storage)) {
    // A weak reference turns into null once its object is gone, so the answer can change while the
    // value itself stays untouched.
    return weak->expired();
  }
  return false;
}

Object* Value::get() const {
  if (const auto* strong = std::get_if<std::shared_ptr<Object>>(&m_storage)) {
    return strong->get();
  }
  if (const auto* weak = std::get_if<std::weak_ptr<Object>>(&m_storage)) {
    // The graph that holds the weak reference also holds the object strongly elsewhere, so the
    // pointer stays valid as long as that graph does.
    return weak->lock().get();
  }
  return nullptr;
}

std::shared_ptr<Object> Value::object() const {
  if (const auto* strong = std::get_if<std::shared_ptr<Object>>(&m_storage)) {
    return *strong;
  }
  if (const auto* weak = std::get_if<std::weak_ptr<Object>>(&m_storage)) {
    return weak->lock();
  }
  return nullptr;
}

bool Value::IsString() const {
  const Object* o = get();
  return o != nullptr && o->kind() == ObjectKind::String;
}

bool Value::IsClass() const {
  const Object* o = get();
  return o != nullptr && o->kind() == ObjectKind::Class;
}

bool Value::IsArray() const {
  const Object* o = get();
  return o != nullptr && o->kind() == ObjectKind::Array;
}

const std::string& Value::AsString() const {
  if (!IsString()) {
    ThrowWrongType("String");
  }
  return static_cast<const StringObject*>(get())->value;
}

ClassObject& Value::AsClass() const {
  if (!IsClass()) {
    ThrowWrongType("a class instance");
  }
  return *static_cast<ClassObject*>(get());
}

ArrayObject& Value::AsArray() const {
  if (!IsArray()) {
    ThrowWrongType("an array");
  }
  return *static_cast<ArrayObject*>(get());
}

ClassObject* Value::FindClass(std::string_view typeName) const {
  if (!IsClass()) {
    return nullptr;
  }
  auto* c = static_cast<ClassObject*>(get());
  // The name must match in full; the library is not compared.
  return c->typeName() == typeName ? c : nullptr;
}

std::string Value::Describe() const {
  if (IsNull()) {
    return "null";
  }
  if (const Primitive* p = primitive()) {
    return std::string(PrimitiveTypeName(TypeOf(*p)));
  }
  // Null and primitives have returned by now, so the value refers to an object and the pointer can
  // be dereferenced.
  const Object* o = get();
  switch (o->kind()) {
    case ObjectKind::String:
      return "String";
    case ObjectKind::Class:
      return "Class " + static_cast<const ClassObject*>(o)->typeName();
    case ObjectKind::Array:
      return "Array";
  }
  return "object";
}

void Value::ThrowWrongType(std::string_view expected) const {
  throw Error("expected " + std::string(expected) + ", found " + Describe());
}

// Works through an explicit list instead of nested destructors. For a chain A to B to C, A is
// moved to pending, then popped; B is moved out of A's members before A is destroyed, and so on.
// Each destructor calls this function again, but finds its slots already emptied, so the nesting
// stays shallow.
void Value::ReleaseOwned(std::vector<Value>& values) {
  std::vector<std::shared_ptr<Object>> pending;
  auto takeSoleOwned = [&pending](std::vector<Value>& from) {
    for (Value& v : from) {
      auto* strong = std::get_if<std::shared_ptr<Object>>(&v.m_storage);
      // A count of 1 means this slot is the last strong owner. An object with other owners stays
      // in place and is dropped normally with its slot; whichever owner goes last frees it.
      // Emptied slots have count 0 and are skipped before the dereference. Strings hold no
      // references, so they need no queueing.
      if (strong != nullptr && strong->use_count() == 1 && (*strong)->kind() != ObjectKind::String) {
        pending.push_back(std::move(*strong));
      }
    }
  };
  takeSoleOwned(values);
  while (!pending.empty()) {
    std::shared_ptr<Object> object = std::move(pending.back());
    pending.pop_back();
    if (object->kind() == ObjectKind::Class) {
      takeSoleOwned(static_cast<ClassObject&>(*object).m_members);
    } else if (object->kind() == ObjectKind::Array) {
      takeSoleOwned(static_cast<ArrayObject&>(*object).items);
    }
    // `object` now owns no further chain; it is freed here without recursing deeper.
  }
}

Object::~Object() = default;

// m_type is declared before m_members and so is initialized first, which lets the member count be
// read from it; the type pointer must not be null.
ClassObject::ClassObject(std::shared_ptr<const ClassType> type)
    : Object(ObjectKind::Class), m_type(std::move(type)), m_members(m_type->members.size()) {}

ClassObject::ClassObject(std::shared_ptr<const ClassType> type, std::vector<Value> memberValues)
    : Object(ObjectKind::Class), m_type(std::move(type)), m_members(std::move(memberValues)) {
  // Find uses an index from the metadata directly on m_members, so unequal counts would let it run
  // past the end.
  if (m_members.size() != m_type->members.size()) {
    throw Error("class " + m_type->name + " has " + std::to_string(m_type->members.size()) + " members, " +
                std::to_string(m_members.size()) + " values given");
  }
}

ClassObject::~ClassObject() { Value::ReleaseOwned(m_members); }

// The pointer refers to a slot inside this object, so it stays usable while the object lives, as
// the number of slots is fixed.
Value* ClassObject::Find(std::string_view member) {
  const auto index = m_type->IndexOf(member);
  return index ? &m_members[*index] : nullptr;
}

const Value* ClassObject::Find(std::string_view member) const {
  const auto index = m_type->IndexOf(member);
  return index ? &m_members[*index] : nullptr;
}

Value& ClassObject::Get(std::string_view member) {
  if (Value* v = Find(member)) {
    return *v;
  }
  throw Error("class " + m_type->name + " has no member \"" + std::string(member) + "\"");
}

// Casting const away is harmless here: the non-const overload modifies nothing, and the result is
// const again.
const Value& ClassObject::Get(std::string_view member) const { return const_cast<ClassObject*>(this)->Get(member); }

ArrayObject::~ArrayObject() { Value::ReleaseOwned(items); }

std::shared_ptr<ArrayObject> ArrayObject::Single(TypeRef elementType, std::vector<Value> items) {
  auto array = std::make_shared<ArrayObject>();
  array->elementType = std::move(elementType);
  array->lengths = {static_cast<std::int32_t>(items.size())};
  // holdsBytes looks at elementType, so that must be assigned first. For Byte elements, As throws
  // if an item is null or of another type, even an Int32 that would fit.
  if (array->holdsBytes()) {
    array->bytes.reserve(items.size());
    for (const Value& v : items) {
      array->bytes.push_back(v.As<std::uint8_t>());
    }
  } else {
    array->items = std::move(items);
  }
  return array;
}

std::shared_ptr<ArrayObject> ArrayObject::Bytes(std::vector<std::uint8_t> bytes) {
  auto array = std::make_shared<ArrayObject>();
  array->elementType = TypeRef::Primitive(PrimitiveType::Byte);
  // The length is taken before the vector is moved away; afterwards it would no longer be
  // reliable.
  array->lengths = {static_cast<std::int32_t>(bytes.size())};
  array->bytes = std::move(bytes);
  return array;
}

}  // namespace Quillmark::Nrbf
