/*
 * Translates the .NET collections Hashtable, List`1 and Dictionary`2 between their serialized
 * object form and forms that C++ code can edit. FromValue checks the type name and copies the
 * entries into a plain vector in stored order; Find and Set work on that vector, and ToValue
 * builds a new class object from it. ElementType carries a declared type together with its
 * assembly-qualified name, which generic type names are put together from. The version and
 * hashSize numbers are written out as they stand, so Set moves them the way a .NET insert would.
 */
#include "formats/nrbf/Collections.h"

#include <algorithm>
#include <array>
#include <utility>

namespace Quillmark::Nrbf {

namespace {

constexpr std::string_view kHashtable = "System.Collections.Hashtable";
// Ends after the opening brackets, so one prefix test recognises the list whatever its element
// type, and MakeList only has to append the rest.
constexpr std::string_view kListPrefix = "System.Collections.Generic.List`1[[";
constexpr std::string_view kDictionaryPrefix = "System.Collections.Generic.Dictionary`2[[";

// The sizes .NET hash tables grow through (HashHelpers.primes), and its search beyond them.
constexpr std::array<std::int32_t, 72> kPrimes = {
    3,      7,       11,      17,      23,      29,      37,      47,      59,      71,      89,      107,
    131,    163,     197,     239,     293,     353,     431,     521,     631,     761,     919,     1103,
    1327,   1597,    1931,    2333,    2801,    3371,    4049,    4861,    5839,    7013,    8419,    10103,
    12143,  14591,   17519,   21023,   25229,   30293,   36353,   43627,   52361,   62851,   75431,   90523,
    108631, 130363,  156437,  187751,  225307,  270371,  324449,  389357,  467237,  560689,  672827,  807403,
    968897, 1162687, 1395263, 1674319, 2009191, 2411033, 2893249, 3471899, 4166287, 4999559, 5999471, 7199369,
};

// Trial division by odd numbers up to the square root. It would call 1 a prime, which does not
// matter here, as GetPrime asks only about numbers above its table.
bool IsPrime(std::int64_t n) {
  if ((n & 1) == 0) {
    return n == 2;
  }
  for (std::int64_t d = 3; d * d <= n; d += 2) {
    if (n % d == 0) {
      return false;
    }
  }
  return true;
}

// Gives the first table entry that is not below min: 0 gives 3, 23 gives 23 and 24 gives 29. Above
// the last entry, 7199369, it tries the odd numbers one by one.
std::int32_t GetPrime(std::int64_t min) {
  for (std::int32_t p : kPrimes) {
    if (p >= min) {
      return p;
    }
  }
  for (std::int64_t i = min | 1; i < 0x7FFF'FFFF; i += 2) {
    // A prime that is one above a multiple of 101 is passed over, as in .NET's own search, so that
    // both arrive at the same size.
    if (IsPrime(i) && (i - 1) % 101 != 0) {
      return static_cast<std::int32_t>(i);
    }
  }
  return static_cast<std::int32_t>(min);
}

std::int32_t ExpandPrime(std::int32_t oldSize) {
  constexpr std::int32_t kMaxPrimeArrayLength = 0x7FEF'FFFD;
  // Doubled in 64 bits, because twice a large 32-bit size would overflow. A size of 3 asks for 6
  // and becomes 7; 7 asks for 14 and becomes 17.
  const std::int64_t doubled = 2 * static_cast<std::int64_t>(oldSize);
  // A doubled size beyond the array limit is cut to that limit as long as the table still grows by
  // it.
  if (doubled > kMaxPrimeArrayLength && kMaxPrimeArrayLength > oldSize) {
    return kMaxPrimeArrayLength;
  }
  return GetPrime(doubled);
}

std::string SystemQualified(std::string_view name) { return std::string(name) + ", " + std::string(kSystemLibrary); }

/// The assembly-qualified names between the outer brackets of a generic type name: "A`2[[X, a],[Y, b]]"
/// gives "X, a" and "Y, b".
std::vector<std::string> GenericArguments(std::string_view typeName) {
  std::vector<std::string> args;
  const std::size_t open = typeName.find("[[");
  if (open == std::string_view::npos) {
    return args;
  }
  int depth = 0;
  std::size_t start = 0;
  // Starts at the second bracket, so depth 1 means inside one argument and deeper brackets belong
  // to a nested generic: "A`1[[B`1[[X, a]], b]]" gives the single argument "B`1[[X, a]], b".
  for (std::size_t i = open + 1; i < typeName.size(); ++i) {
    const char c = typeName[i];
    if (c == '[') {
      if (++depth == 1) {
        start = i + 1;
      }
    } else if (c == ']') {
      // A closing bracket at depth 0 ends the argument list, so whatever follows it in the name is
      // ignored.
      if (depth == 0) {
        break;
      }
      if (--depth == 0) {
        args.emplace_back(typeName.substr(start, i - start));
      }
    }
  }
  return args;
}

// Compares against PrimitiveTypeName for each valid code, so that no second table of names has to
// be kept in step. Nothing is returned for other system types, which FromQualifiedName then treats
// as classes.
std::optional<PrimitiveType> PrimitiveNamed(std::string_view systemName) {
  for (std::uint8_t code = 1; code <= 16; ++code) {
    if (!IsValuePrimitive(code)) {
      continue;
    }
    const auto type = static_cast<PrimitiveType>(code);
    if (systemName == "System." + std::string(PrimitiveTypeName(type))) {
      return type;
    }
  }
  return std::nullopt;
}

ElementType FromQualifiedName(const std::string& qualified) {
  // Splits at the first comma only: "System.Int32, mscorlib, X" gives the name "System.Int32" and
  // the library "mscorlib, X".
  const std::size_t comma = qualified.find(", ");
  const std::string name = qualified.substr(0, comma);
  const std::string library = comma == std::string::npos ? std::string() : qualified.substr(comma + 2);
  // A name without a library is taken as a system type.
  if (library.empty() || library.starts_with("mscorlib")) {
    if (name == "System.String") {
      return ElementType::String();
    }
    if (name == "System.Object") {
      return ElementType::Object();
    }
    if (auto p = PrimitiveNamed(name)) {
      return ElementType::Primitive(*p);
    }
    // The qualified text is kept as it was read, whereas the branches above build it anew with
    // kSystemLibrary.
    return {TypeRef::SystemClass(name), qualified};
  }
  return ElementType::Class(name, library);
}

// Gives the value for an unused array slot. Each result has the exact C++ type of the declared
// primitive, as a plain 0 would be an int whatever the declaration says; types that are not
// primitive get an empty Value.
Value DefaultOf(const TypeRef& type) {
  if (type.kind != BinaryType::Primitive) {
    return {};
  }
  switch (type.primitive) {
    case PrimitiveType::Boolean:
      return false;
    case PrimitiveType::Byte:
      return std::uint8_t{0};
    case PrimitiveType::Char:
      return Char{};
    case PrimitiveType::Decimal:
      return Decimal();
    case PrimitiveType::Double:
      return 0.0;
    case PrimitiveType::Int16:
      return std::int16_t{0};
    case PrimitiveType::Int32:
      return std::int32_t{0};
    case PrimitiveType::Int64:
      return std::int64_t{0};
    case PrimitiveType::SByte:
      return std::int8_t{0};
    case PrimitiveType::Single:
      return 0.0f;
    case PrimitiveType::TimeSpan:
      return TimeSpan{};
    case PrimitiveType::DateTime:
      return DateTime{};
    case PrimitiveType::UInt16:
      return std::uint16_t{0};
    case PrimitiveType::UInt32:
      return std::uint32_t{0};
    case PrimitiveType::UInt64:
      return std::uint64_t{0};
    default:
      return {};
  }
}

/// The elements of an array as values (bytes included).
std::vector<Value> ElementsOf(const ArrayObject& array) {
  // Byte arrays keep their content in `bytes` instead of `items`. Giving each byte its own Value
  // spares the callers from telling the two forms apart.
  if (!array.holdsBytes()) {
    return array.items;
  }
  std::vector<Value> values;
  values.reserve(array.bytes.size());
  for (std::uint8_t b : array.bytes) {
    values.emplace_back(b);
  }
  return values;
}

// Walks the entries in order and returns the first match, passing over keys that are not strings.
// The pointer leads into the entry vector, so adding or removing an entry can invalidate it.
const Value* FindStringKey(const auto& entries, std::string_view key) {
  for (const auto& e : entries) {
    if (e.key.IsString() && e.key.AsString() == key) {
      return &e.value;
    }
  }
  return nullptr;
}

/// Keys are equal as .NET's default comparers see them: primitives and strings by value, objects by identity.
bool SameKey(const Value& a, const Value& b) {
  if (a.IsString() && b.IsString()) {
    return a.AsString() == b.AsString();
  }
  if (a.IsPrimitive() && b.IsPrimitive()) {
    return *a.primitive() == *b.primitive();
  }
  // The null test keeps two values that hold no object from counting as the same key.
  return a.get() != nullptr && a.get() == b.get();
}

// Built once and shared by the tables written, since nothing in it varies. Members and values are
// matched by position, so a change of order here needs the same change in Hashtable::ToValue.
std::shared_ptr<const ClassType> HashtableType() {
  static const auto type = std::make_shared<const ClassType>(ClassType{
      std::string(kHashtable),
      {},
      {
          {"LoadFactor", TypeRef::Primitive(PrimitiveType::Single)},
          {"Version", TypeRef::Primitive(PrimitiveType::Int32)},
          {"Comparer", TypeRef::SystemClass("System.Collections.IComparer")},
          {"HashCodeProvider", TypeRef::SystemClass("System.Collections.IHashCodeProvider")},
          {"HashSize", TypeRef::Primitive(PrimitiveType::Int32)},
          {"Keys", TypeRef::ObjectArray()},
          {"Values", TypeRef::ObjectArray()},
      },
      true,
      false,
  });
  return type;
}

}  // namespace

ElementType ElementType::String() { return {TypeRef::String(), SystemQualified("System.String")}; }

ElementType ElementType::Object() { return {TypeRef::Object(), SystemQualified("System.Object")}; }

ElementType ElementType::Primitive(PrimitiveType type) {
  return {TypeRef::Primitive(type), SystemQualified("System." + std::string(PrimitiveTypeName(type)))};
}

ElementType ElementType::GameClass(std::string name) { return Class(std::move(name), std::string(kGameLibrary)); }

ElementType ElementType::Class(std::string name, std::string library) {
  // Joined before the moves below, which may leave both strings empty.
  std::string qualified = name + ", " + library;
  return {TypeRef::Class(std::move(name), std::move(library)), std::move(qualified)};
}

// Derives the type of an array member from its element type: a class "Foo" becomes "Foo[]" in the
// same library, while strings and primitives have array kinds of their own. Other kinds, Object
// among them, become an object array.
TypeRef ElementType::ArrayType() const {
  switch (declared.kind) {
    case BinaryType::String:
      return TypeRef::StringArray();
    case BinaryType::Primitive:
      return TypeRef::PrimitiveArray(declared.primitive);
    case BinaryType::SystemClass:
      return TypeRef::SystemClass(declared.className + "[]");
    case BinaryType::Class:
      return TypeRef::Class(declared.className + "[]", declared.library);
    default:
      return TypeRef::ObjectArray();
  }
}

Hashtable::Hashtable() = default;

Hashtable Hashtable::FromValue(const Value& value) {
  const ClassObject* c = value.FindClass(kHashtable);
  if (c == nullptr) {
    throw Error("expected a System.Collections.Hashtable, found " + value.Describe());
  }
  Hashtable table;
  table.loadFactor = c->Get("LoadFactor").As<float>();
  table.version = c->Get("Version").As<std::int32_t>();
  table.comparer = c->Get("Comparer");
  table.hashCodeProvider = c->Get("HashCodeProvider");
  table.hashSize = c->Get("HashSize").As<std::int32_t>();
  // Keys and values are stored as two parallel arrays and joined by index, so unequal lengths
  // would leave an entry without its partner.
  const auto keys = ElementsOf(c->Get("Keys").AsArray());
  const auto values = ElementsOf(c->Get("Values").AsArray());
  if (keys.size() != values.size()) {
    throw Error("Hashtable has " + std::to_string(keys.size()) + " keys but " + std::to_string(values.size()) +
                " values");
  }
  table.m_entries.reserve(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    // A .NET Hashtable does not accept null keys, so one in the data is reported with its
    // position.
    if (keys[i].IsNull()) {
      throw Error("Hashtable key " + std::to_string(i) + " is null");
    }
    table.m_entries.push_back({keys[i], values[i]});
  }
  return table;
}

Value Hashtable::ToValue() const {
  std::vector<Value> keys;
  std::vector<Value> values;
  keys.reserve(m_entries.size());
  values.reserve(m_entries.size());
  for (const Entry& e : m_entries) {
    keys.push_back(e.key);
    values.push_back(e.value);
  }
  return std::make_shared<ClassObject>(HashtableType(),
                                       std::vector<Value>{loadFactor, version, comparer, hashCodeProvider, hashSize,
                                                          ArrayObject::Single(TypeRef::Object(), std::move(keys)),
                                                          ArrayObject::Single(TypeRef::Object(), std::move(values))});
}

const Value* Hashtable::Find(std::string_view key) const { return FindStringKey(m_entries, key); }

// The const overload does the search. Casting the result back is allowed because this overload
// runs only on a table that is not const.
Value* Hashtable::Find(std::string_view key) { return const_cast<Value*>(std::as_const(*this).Find(key)); }

void Hashtable::Set(std::string_view key, Value value) {
  if (Value* existing = Find(key)) {
    *existing = std::move(value);
    // Overwriting a value counts as one change and leaves hashSize alone, as the number of entries
    // stays the same.
    ++version;
    return;
  }
  // As Hashtable.Insert: grow (a rehash, which counts as a change) when the load limit is reached.
  if (static_cast<std::int32_t>(m_entries.size()) >=
      static_cast<std::int32_t>(loadFactor * static_cast<float>(hashSize))) {
    // With a load factor of 0.72 and a hash size of 3 the limit is 2.16, cut to 2. The third new
    // key therefore raises the size to 7, and the version goes up by two, once here and once for
    // the insert.
    hashSize = ExpandPrime(hashSize);
    ++version;
  }
  m_entries.push_back({Value::String(std::string(key)), std::move(value)});
  ++version;
}

bool Hashtable::Remove(std::string_view key) {
  auto it = std::find_if(m_entries.begin(), m_entries.end(),
                         [key](const Entry& e) { return e.key.IsString() && e.key.AsString() == key; });
  if (it == m_entries.end()) {
    return false;
  }
  // Later entries move up and keep their order. hashSize stays, as a .NET Hashtable does not
  // shrink on removal.
  m_entries.erase(it);
  ++version;
  return true;
}

Value MakeList(const ElementType& element, std::vector<Value> items) {
  // Taken before the padding below, since `_size` has to count the real items and not the slots.
  const auto size = static_cast<std::int32_t>(items.size());
  std::size_t capacity = 0;
  if (!items.empty()) {
    // Follows the growth of a .NET list, from 4 by doubling: 5 items get 8 slots, three of them
    // filled with defaults. An empty list gets an empty array.
    capacity = 4;
    while (capacity < items.size()) {
      capacity *= 2;
    }
  }
  items.resize(capacity, DefaultOf(element.declared));
  auto type = std::make_shared<const ClassType>(ClassType{
      std::string(kListPrefix) + element.qualifiedName + "]]",
      {},
      {
          {"_items", element.ArrayType()},
          {"_size", TypeRef::Primitive(PrimitiveType::Int32)},
          {"_version", TypeRef::Primitive(PrimitiveType::Int32)},
      },
      true,
      false,
  });
  // `size` is passed twice, for `_size` and for `_version`, as if each item had been added by one
  // call on a new list.
  return std::make_shared<ClassObject>(
      std::move(type), std::vector<Value>{ArrayObject::Single(element.declared, std::move(items)), size, size});
}

std::vector<Value> ListItems(const Value& list) {
  const ClassObject* c = list.IsClass() ? &list.AsClass() : nullptr;
  if (c == nullptr || !c->typeName().starts_with(kListPrefix)) {
    throw Error("expected a System.Collections.Generic.List`1, found " + list.Describe());
  }
  const std::int32_t size = c->Get("_size").As<std::int32_t>();
  auto items = ElementsOf(c->Get("_items").AsArray());
  // Checked before the resize, as a negative size would turn into a huge unsigned one and a size
  // beyond the array would invent items.
  if (size < 0 || static_cast<std::size_t>(size) > items.size()) {
    throw Error("List`1 of size " + std::to_string(size) + " has room for " + std::to_string(items.size()));
  }
  // Cuts off the spare slots: a size of 5 in an array of 8 drops the last three.
  items.resize(static_cast<std::size_t>(size));
  return items;
}

Dictionary::Dictionary(ElementType key, ElementType value) : m_key(std::move(key)), m_value(std::move(value)) {}

Dictionary Dictionary::FromValue(const Value& value) {
  const ClassObject* c = value.IsClass() ? &value.AsClass() : nullptr;
  if (c == nullptr || !c->typeName().starts_with(kDictionaryPrefix)) {
    throw Error("expected a System.Collections.Generic.Dictionary`2, found " + value.Describe());
  }
  const auto args = GenericArguments(c->typeName());
  if (args.size() != 2) {
    throw Error("Dictionary`2 type name without two type arguments: " + c->typeName());
  }
  // The type arguments in the name are the first source of the key and value types, and the only
  // one when no pairs are stored.
  Dictionary dictionary(FromQualifiedName(args[0]), FromQualifiedName(args[1]));
  dictionary.version = c->Get("Version").As<std::int32_t>();
  dictionary.comparer = c->Get("Comparer");
  dictionary.hashSize = c->Get("HashSize").As<std::int32_t>();
  // The member may be absent or null, and both give a dictionary without entries.
  if (const Value* pairs = c->Find("KeyValuePairs"); pairs != nullptr && !pairs->IsNull()) {
    for (const Value& item : ElementsOf(pairs->AsArray())) {
      const ClassObject& pair = item.AsClass();
      const auto& members = pair.type().members;
      // The types declared by a stored pair take precedence over those worked out from the name,
      // so that ToValue declares them the same way again. The qualified names are left as they
      // are.
      if (pair.type().memberTypes && members.size() == 2) {
        dictionary.m_key.declared = members[0].type;
        dictionary.m_value.declared = members[1].type;
      }
      dictionary.m_entries.push_back({pair.Get("key"), pair.Get("value")});
    }
  }
  return dictionary;
}

Value Dictionary::ToValue() const {
  const std::string args = "[[" + m_key.qualifiedName + "],[" + m_value.qualifiedName + "]]";
  const std::string pairName = "System.Collections.Generic.KeyValuePair`2" + args;
  // These three members are written every time. Members and values are matched by position, so
  // whatever is added to one list below has to be added to the other.
  std::vector<Member> members{
      {"Version", TypeRef::Primitive(PrimitiveType::Int32)},
      {"Comparer",
       TypeRef::SystemClass("System.Collections.Generic.IEqualityComparer`1[[" + m_key.qualifiedName + "]]")},
      {"HashSize", TypeRef::Primitive(PrimitiveType::Int32)},
  };
  std::vector<Value> values{version, comparer, hashSize};
  // A comparer read from data is written back as it is. Without one, a comparer object with no
  // members is made, its name chosen by whether the keys are declared as Object.
  if (values[1].IsNull()) {
    const std::string comparerName = m_key.declared.kind == BinaryType::Object
                                         ? "System.Collections.Generic.ObjectEqualityComparer`1"
                                         : "System.Collections.Generic.GenericEqualityComparer`1";
    values[1] = std::make_shared<ClassObject>(std::make_shared<const ClassType>(
        ClassType{comparerName + "[[" + m_key.qualifiedName + "]]", {}, {}, true, false}));
  }
  // A dictionary that never held an entry has no buckets and writes no KeyValuePairs member.
  if (hashSize != 0 || !m_entries.empty()) {
    // Created once outside the loop, so that the pairs all refer to the same type description.
    auto pairType = std::make_shared<const ClassType>(
        ClassType{pairName, {}, {{"key", m_key.declared}, {"value", m_value.declared}}, true, true});
    std::vector<Value> pairs;
    pairs.reserve(m_entries.size());
    for (const Entry& e : m_entries) {
      pairs.push_back(std::make_shared<ClassObject>(pairType, std::vector<Value>{e.key, e.value}));
    }
    auto array = std::make_shared<ArrayObject>();
    array->elementType = TypeRef::SystemClass(pairName);
    // Read before the next line moves `pairs` away, after which its size could no longer be relied
    // on.
    array->lengths = {static_cast<std::int32_t>(pairs.size())};
    array->items = std::move(pairs);
    members.push_back({"KeyValuePairs", TypeRef::SystemClass(pairName + "[]")});
    values.push_back(std::move(array));
  }
  // kDictionaryPrefix already ends in the opening brackets, so `args`, which has its own, cannot
  // be appended here.
  auto type = std::make_shared<const ClassType>(
      ClassType{std::string(kDictionaryPrefix) + m_key.qualifiedName + "],[" + m_value.qualifiedName + "]]",
                {},
                std::move(members),
                true,
                false});
  return std::make_shared<ClassObject>(std::move(type), std::move(values));
}

const Value* Dictionary::Find(std::string_view key) const { return FindStringKey(m_entries, key); }

Value* Dictionary::Find(std::string_view key) { return const_cast<Value*>(std::as_const(*this).Find(key)); }

void Dictionary::Set(Value key, Value value) {
  // Rejected before anything is changed, so a failed call leaves the dictionary as it was.
  if (key.IsNull()) {
    throw Error("a Dictionary`2 key must not be null");
  }
  for (Entry& e : m_entries) {
    if (SameKey(e.key, key)) {
      e.value = std::move(value);
      // A replaced value counts as a change too, but the entry keeps its key and its place in the
      // order.
      ++version;
      return;
    }
  }
  // As Dictionary.Insert: buckets on first use, grown when the entry array is full.
  if (hashSize == 0) {
    // GetPrime(0) gives 3. The fourth entry then finds the table full and raises the size to 7,
    // and the eighth raises it to 17. Unlike in Hashtable::Set, growing does not add to the
    // version.
    hashSize = GetPrime(0);
  } else if (static_cast<std::int32_t>(m_entries.size()) == hashSize) {
    hashSize = ExpandPrime(static_cast<std::int32_t>(m_entries.size()));
  }
  m_entries.push_back({std::move(key), std::move(value)});
  ++version;
}

}  // namespace Quillmark::Nrbf
