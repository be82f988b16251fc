#pragma once

// The standard .NET collections in their serialized member layouts, as plain C++ objects that convert
// to and from graph values. Each keeps the bookkeeping members it was read with (version, hash size,
// comparer), so reading a collection and converting it back gives the same records; a collection built
// here computes them as the .NET collection filled by the same calls would.

#include "formats/nrbf/Value.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Quillmark::Nrbf {

/// An element type of a generic collection: how its arrays declare the elements and how the generic
/// type name spells it.
struct ElementType {
  /// Declared type of one element (String, Object, Primitive, SystemClass or Class).
  TypeRef declared;
  /// Assembly-qualified name inside generic type names: "System.String, mscorlib, Version=4.0.0.0, ...".
  std::string qualifiedName;

  static ElementType String();
  static ElementType Object();
  static ElementType Primitive(PrimitiveType type);
  /// A class of the game library (kGameLibrary), e.g. "Quillmark.MessageData".
  static ElementType GameClass(std::string name);
  static ElementType Class(std::string name, std::string library);

  /// The declared type of an array of these elements (StringArray, ObjectArray, PrimitiveArray, or the
  /// class "Name[]").
  TypeRef ArrayType() const;
};

/// `System.Collections.Hashtable`. Entries keep their order (the order of the Keys array).
class Hashtable {
 public:
  struct Entry {
    Value key;
    Value value;
  };

  /// Empty, as `new Hashtable()`.
  Hashtable();
  /// Throws Error when the value is not a Hashtable in the standard layout.
  static Hashtable FromValue(const Value& value);
  /// A new class object in the standard layout (LoadFactor, Version, Comparer, HashCodeProvider,
  /// HashSize, Keys, Values).
  Value ToValue() const;

  /// The value under a string key, or nullptr.
  const Value* Find(std::string_view key) const;
  Value* Find(std::string_view key);
  bool Contains(std::string_view key) const { return Find(key) != nullptr; }
  /// Set or add: an existing key keeps its place, a new one goes last.
  void Set(std::string_view key, Value value);
  /// False when the key was absent.
  bool Remove(std::string_view key);

  const std::vector<Entry>& entries() const& { return m_entries; }
  /// By value from a temporary, so `for (auto& e : Hashtable::FromValue(v).entries())` is safe.
  std::vector<Entry> entries() && { return std::move(m_entries); }
  std::size_t size() const { return m_entries.size(); }

  float loadFactor = 0.72f;
  std::int32_t version = 0;
  std::int32_t hashSize = 3;
  Value comparer;
  Value hashCodeProvider;

 private:
  std::vector<Entry> m_entries;
};

/// `System.Collections.Generic.List`1[[T]]` holding `items`, its backing array sized as a list filled
/// by Add (capacity 4, doubling) and its version counting those Adds.
Value MakeList(const ElementType& element, std::vector<Value> items);
/// The first `_size` elements of a List`1 (of any element type); throws Error for anything else.
std::vector<Value> ListItems(const Value& list);

/// `System.Collections.Generic.Dictionary`2[[K],[V]]` in its serialized layout (Version, Comparer,
/// HashSize, KeyValuePairs of KeyValuePair`2 structs with members key and value).
class Dictionary {
 public:
  struct Entry {
    Value key;
    Value value;
  };

  Dictionary(ElementType key, ElementType value);
  /// Throws Error when the value is not a Dictionary`2 in the standard layout.
  static Dictionary FromValue(const Value& value);
  Value ToValue() const;

  const Value* Find(std::string_view key) const;
  Value* Find(std::string_view key);
  /// Set or add, as the indexer does: primitive and string keys compare by value, others by identity.
  /// Throws Error for a null key.
  void Set(Value key, Value value);

  const std::vector<Entry>& entries() const& { return m_entries; }
  /// By value from a temporary, so `for (auto& e : Dictionary::FromValue(v).entries())` is safe.
  std::vector<Entry> entries() && { return std::move(m_entries); }
  const ElementType& keyType() const { return m_key; }
  const ElementType& valueType() const { return m_value; }

  std::int32_t version = 0;
  std::int32_t hashSize = 0;
  /// Null: the default equality comparer of the key type is written.
  Value comparer;

 private:
  ElementType m_key;
  ElementType m_value;
  std::vector<Entry> m_entries;
};

}  // namespace Quillmark::Nrbf
