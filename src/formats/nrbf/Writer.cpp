/*
 * Turns an object graph into a byte stream of .NET binary formatter records. Write hands the root
 * to a fresh GraphWriter, whose Run emits the header, then works through a first-in first-out
 * queue of objects until none are left, and closes with the end record. While a record is written,
 * strings and inline structs go straight into Output, and other objects met for the first time are
 * queued and leave a reference behind. Objects, libraries and inline structs draw their ids from
 * one counter, so the order of lookups shapes the output bytes. Library records must be emitted
 * before the class or array record that names them is begun.
 */
#include "formats/nrbf/Writer.h"

#include "formats/nrbf/Reader.h"
#include "formats/nrbf/Records.h"

#include <bit>
#include <deque>
#include <map>
#include <unordered_map>

namespace Quillmark::Nrbf {

namespace {

// One level below what the reader accepts by default, which also counts the string inside the deepest struct.
constexpr int kMaxInlineDepth = ReadLimits{}.maxDepth - 1;

// Append-only byte buffer with the encodings the records are built from. Multi-byte numbers are
// little-endian whatever the host's byte order, because Little shifts the bytes out one at a time.
class Output {
 public:
  void U8(std::uint8_t v) { m_bytes.push_back(v); }
  void Record(RecordType type) { U8(static_cast<std::uint8_t>(type)); }
  void U16(std::uint16_t v) { Little(v, 2); }
  void U32(std::uint32_t v) { Little(v, 4); }
  void I32(std::int32_t v) { Little(static_cast<std::uint32_t>(v), 4); }
  void U64(std::uint64_t v) { Little(v, 8); }
  void String(std::string_view text) {
    // The length prefix is a signed 32-bit count in the format, and the check also makes the
    // narrowing cast below lossless.
    if (text.size() > 0x7FFF'FFFFu) {
      throw Error("string of " + std::to_string(text.size()) + " bytes is too long for the format");
    }
    auto length = static_cast<std::uint32_t>(text.size());
    // The length goes out in 7-bit groups, lowest first, with the high bit set while more follow:
    // 300 gives 44 | 0x80 = 0xAC, then 300 >> 7 = 2, so AC 02. Testing at the end of the loop
    // makes an empty string still write its single 0 byte.
    do {
      const auto group = static_cast<std::uint8_t>(length & 0x7F);
      length >>= 7;
      U8(length != 0 ? static_cast<std::uint8_t>(group | 0x80) : group);
    } while (length != 0);
    m_bytes.insert(m_bytes.end(), text.begin(), text.end());
  }
  void Bytes(const std::vector<std::uint8_t>& bytes) { m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end()); }
  void Char(char32_t code) {
    // Surrogate halves and values past U+10FFFF have no UTF-8 form, so they are refused before
    // anything is appended.
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
      throw Error("Char value U+" + std::to_string(static_cast<std::uint32_t>(code)) + " is no Unicode scalar");
    }
    if (code < 0x80) {
      U8(static_cast<std::uint8_t>(code));
    } else if (code < 0x800) {
      U8(static_cast<std::uint8_t>(0xC0 | (code >> 6)));
      U8(static_cast<std::uint8_t>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
      // Three-byte form, for example U+20AC: 0xE0 | 2, 0x80 | 0x02, 0x80 | 0x2C, which gives E2 82
      // AC.
      U8(static_cast<std::uint8_t>(0xE0 | (code >> 12)));
      U8(static_cast<std::uint8_t>(0x80 | ((code >> 6) & 0x3F)));
      U8(static_cast<std::uint8_t>(0x80 | (code & 0x3F)));
    } else {
      U8(static_cast<std::uint8_t>(0xF0 | (code >> 18)));
      U8(static_cast<std::uint8_t>(0x80 | ((code >> 12) & 0x3F)));
      U8(static_cast<std::uint8_t>(0x80 | ((code >> 6) & 0x3F)));
      U8(static_cast<std::uint8_t>(0x80 | (code & 0x3F)));
    }
  }
  // Writes the bare value without a type code. The reader must learn the type from elsewhere: from
  // the declared type in a class or array record, or from the code WriteValueRecord puts in front.
  void Primitive(const Nrbf::Primitive& value) {
    std::visit(
        [this](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, bool>) {
            U8(v ? 1 : 0);
          } else if constexpr (std::is_same_v<T, std::uint8_t> || std::is_same_v<T, std::int8_t>) {
            U8(static_cast<std::uint8_t>(v));
          } else if constexpr (std::is_same_v<T, Nrbf::Char>) {
            Char(v.value);
          } else if constexpr (std::is_same_v<T, Decimal>) {
            // A Decimal travels as length-prefixed text, not as a binary number.
            String(v.text());
          } else if constexpr (std::is_same_v<T, double>) {
            // The bit pattern is copied as it is, so negative zero and NaN payloads survive.
            U64(std::bit_cast<std::uint64_t>(v));
          } else if constexpr (std::is_same_v<T, float>) {
            U32(std::bit_cast<std::uint32_t>(v));
          } else if constexpr (std::is_same_v<T, std::int16_t> || std::is_same_v<T, std::uint16_t>) {
            U16(static_cast<std::uint16_t>(v));
          } else if constexpr (std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::uint32_t>) {
            U32(static_cast<std::uint32_t>(v));
          } else if constexpr (std::is_same_v<T, std::int64_t> || std::is_same_v<T, std::uint64_t>) {
            U64(static_cast<std::uint64_t>(v));
          } else if constexpr (std::is_same_v<T, TimeSpan>) {
            U64(static_cast<std::uint64_t>(v.ticks));
          } else {
            // The last branch is pinned to DateTime, so a new alternative in the variant fails to
            // compile here instead of being written as a date.
            static_assert(std::is_same_v<T, DateTime>);
            U64(v.data);
          }
        },
        value);
  }

  std::vector<std::uint8_t> Take() { return std::move(m_bytes); }

 private:
  void Little(std::uint64_t v, int count) {
    for (int i = 0; i < count; ++i) {
      // Lowest byte first: Little(0x1234, 2) appends 34 12.
      m_bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
  }

  std::vector<std::uint8_t> m_bytes;
};

const std::string& LibraryOf(const TypeRef& type) {
  // The result is a reference, so the "no library" case needs a string with static lifetime.
  // EnsureLibrary treats that empty string as nothing to do.
  static const std::string kNone;
  return type.kind == BinaryType::Class ? type.library : kNone;
}

/// The library of the object a non-null value refers to, as the .NET writer looks it up for a member.
const std::string& RuntimeLibraryOf(const Value& value) {
  static const std::string kNone;
  const Object* o = value.get();
  if (o == nullptr) {
    return kNone;
  }
  if (o->kind() == ObjectKind::Class) {
    return static_cast<const ClassObject*>(o)->type().library;
  }
  if (o->kind() == ObjectKind::Array) {
    return LibraryOf(static_cast<const ArrayObject*>(o)->elementType);
  }
  return kNone;
}

bool IsOffsetShape(ArrayShape shape) {
  return shape == ArrayShape::SingleOffset || shape == ArrayShape::JaggedOffset ||
         shape == ArrayShape::RectangularOffset;
}

// Holds the state of one stream: the id counter, the ids given out, the libraries and class
// layouts already written, and the queue of objects still to write. The maps and the queue store
// raw pointers, so the graph must stay alive and unchanged during Run.
class GraphWriter {
 public:
  std::vector<std::uint8_t> Run(const Value& root) {
    const Object* top = root.get();
    if (top == nullptr) {
      throw Error("the root of a stream must be an object (class, array or string), not " + root.Describe());
    }
    bool isNew = false;
    // The root is looked up first and so gets id 1, which the header has to name before the root's
    // own record appears. Having an id also means that a reference back to the root from inside
    // the graph does not queue it again.
    const std::int32_t topId = Id(top, isNew);
    m_out.Record(RecordType::SerializedStreamHeader);
    m_out.I32(topId);
    m_out.I32(-1);
    m_out.I32(kMajorVersion);
    m_out.I32(kMinorVersion);
    m_queue.push_back(top);
    while (!m_queue.empty()) {
      const Object* next = m_queue.front();
      m_queue.pop_front();
      // An object is queued right after Id registered it, so at() finds its id. Depth restarts at
      // 0 because a queued object gets a record of its own and is not nested in the one that
      // refers to it.
      WriteObject(*next, m_ids.at(next), 0);
    }
    m_out.Record(RecordType::MessageEnd);
    return m_out.Take();
  }

 private:
  /// The id of a referenceable object, counted as the .NET writer counts: every lookup of an object
  /// other than the one looked up last takes a number from the counter, even when the object already
  /// has one.
  std::int32_t Id(const void* key, bool& isNew) {
    if (key == m_previousKey) {
      isNew = false;
      return m_previousId;
    }
    // The number is taken before the map is consulted, so a repeated lookup leaves a gap. Looking
    // up A, B, A, C gives 1, 2, 1, 4: the second A uses up 3 but keeps its id 1. Reusing the
    // number would shift the later ids away from those of the .NET writer.
    const std::int32_t candidate = m_nextId++;
    auto [it, inserted] = m_ids.try_emplace(key, candidate);
    isNew = inserted;
    m_previousKey = key;
    m_previousId = it->second;
    return it->second;
  }

  // Emits the library record on first use and remembers its id. As it writes to the stream at
  // once, it must not be called between the start of a class or array record and the end of that
  // record's type information.
  void EnsureLibrary(const std::string& library) {
    if (library.empty() || m_libraries.contains(library)) {
      return;
    }
    auto it = m_libraries.emplace(library, 0).first;
    bool isNew = false;
    // The key is the address of the name inside the map node. std::map never moves its nodes, so
    // the address stays valid and unique among the keys in m_ids as more libraries are added. The
    // lookup also replaces the previous key, which affects the numbering of the next object.
    it->second = Id(&it->first, isNew);
    m_out.Record(RecordType::BinaryLibrary);
    m_out.I32(it->second);
    m_out.String(library);
  }

  // Requires an earlier EnsureLibrary for the same name; at() throws std::out_of_range otherwise.
  std::int32_t LibraryId(const std::string& library) const { return m_libraries.at(library); }

  void WriteObject(const Object& object, std::int32_t id, int depth) {
    switch (object.kind()) {
      case ObjectKind::String:
        m_out.Record(RecordType::BinaryObjectString);
        m_out.I32(id);
        m_out.String(static_cast<const StringObject&>(object).value);
        return;
      case ObjectKind::Class:
        WriteClass(static_cast<const ClassObject&>(object), id, depth);
        return;
      case ObjectKind::Array:
        WriteArray(static_cast<const ArrayObject&>(object), id, depth);
        return;
    }
  }

  // Writes the extra data that follows a type kind: a primitive code, a class name, or a class
  // name with its library id. The remaining kinds say everything in the kind byte and add nothing.
  void WriteTypeInfo(const TypeRef& type) {
    switch (type.kind) {
      case BinaryType::Primitive:
      case BinaryType::PrimitiveArray:
        if (!IsValuePrimitive(static_cast<std::uint8_t>(type.primitive))) {
          throw Error("declared type " + type.Describe() + " is no value type");
        }
        m_out.U8(static_cast<std::uint8_t>(type.primitive));
        return;
      case BinaryType::SystemClass:
        m_out.String(type.className);
        return;
      case BinaryType::Class:
        if (type.library.empty()) {
          throw Error("declared type " + type.Describe() + " has no library");
        }
        m_out.String(type.className);
        m_out.I32(LibraryId(type.library));
        return;
      default:
        return;
    }
  }

  void WriteClassRecord(const ClassType& type, std::int32_t id) {
    auto known = m_metadata.find(type.name);
    // A layout is written in full once, and later objects of an equal type just point to the id of
    // the object that carried it. The pointer test spares the member-by-member comparison in the
    // common case. A different layout under the same name is written in full again and replaces
    // the entry.
    if (known != m_metadata.end() && (known->second.type == &type || *known->second.type == type)) {
      m_out.Record(RecordType::ClassWithId);
      m_out.I32(id);
      m_out.I32(known->second.id);
      return;
    }
    if (type.isSystem()) {
      m_out.Record(type.memberTypes ? RecordType::SystemClassWithMembersAndTypes : RecordType::SystemClassWithMembers);
    } else {
      m_out.Record(type.memberTypes ? RecordType::ClassWithMembersAndTypes : RecordType::ClassWithMembers);
    }
    m_out.I32(id);
    m_out.String(type.name);
    m_out.I32(static_cast<std::int32_t>(type.members.size()));
    for (const Member& m : type.members) {
      m_out.String(m.name);
    }
    if (type.memberTypes) {
      // All the kind bytes come first and all the extra data after them, so these two loops cannot
      // be merged.
      for (const Member& m : type.members) {
        m_out.U8(static_cast<std::uint8_t>(m.type.kind));
      }
      for (const Member& m : type.members) {
        WriteTypeInfo(m.type);
      }
    }
    if (!type.isSystem()) {
      m_out.I32(LibraryId(type.library));
    }
    m_metadata[type.name] = {id, &type};
  }

  void WriteClass(const ClassObject& object, std::int32_t id, int depth) {
    const ClassType& type = object.type();
    const auto values = object.members();
    // Libraries for the class and its members are written ahead of the class record, since library
    // records cannot sit within its header. For a member, the library of the object it holds comes
    // before that of its declared type, and this order decides their ids.
    EnsureLibrary(type.library);
    for (std::size_t i = 0; i < values.size(); ++i) {
      const TypeRef& declared = type.memberTypes ? type.members[i].type : kUntyped;
      // These two kinds name no library, neither in the declaration nor through the value they
      // hold.
      if (declared.kind == BinaryType::Primitive || declared.kind == BinaryType::String) {
        continue;
      }
      EnsureLibrary(values[i].IsNull() ? LibraryOf(declared) : RuntimeLibraryOf(values[i]));
      EnsureLibrary(LibraryOf(declared));
    }
    WriteClassRecord(type, id);
    for (std::size_t i = 0; i < values.size(); ++i) {
      const TypeRef& declared = type.memberTypes ? type.members[i].type : kUntyped;
      try {
        if (declared.kind == BinaryType::Primitive) {
          // The declared type already stands in the class record, so the value follows without a
          // record of its own.
          WriteUntyped(declared.primitive, values[i]);
        } else if (values[i].IsNull()) {
          m_out.Record(RecordType::ObjectNull);
        } else {
          WriteValueRecord(values[i], declared.kind == BinaryType::Object, depth);
        }
      } catch (const Error& e) {
        // Each level adds its own prefix as the exception passes through nested structs, so the
        // final message reads as a path from the outer member to the bad value.
        throw Error("member " + type.name + "." + type.members[i].name + ": " + e.what());
      }
    }
  }

  void WriteUntyped(PrimitiveType declared, const Value& value) {
    const Primitive* p = value.primitive();
    // The type must match exactly, with no conversion: an Int32 in a member declared Int64 would
    // write 4 bytes where the reader takes 8, and everything after it would be misread.
    if (p == nullptr || TypeOf(*p) != declared) {
      throw Error("declared " + std::string(PrimitiveTypeName(declared)) + ", holds " + value.Describe());
    }
    m_out.Primitive(*p);
  }

  /// A non-null value that is written as a record of its own (typed primitive, string, inline struct,
  /// or a reference to a queued object).
  void WriteValueRecord(const Value& value, bool objectSlot, int depth) {
    if (const Primitive* p = value.primitive()) {
      m_out.Record(RecordType::MemberPrimitiveTyped);
      m_out.U8(static_cast<std::uint8_t>(TypeOf(*p)));
      m_out.Primitive(*p);
      return;
    }
    const Object* object = value.get();
    // A struct is written in place only if its slot is declared with a more specific type. In a
    // slot declared Object it is boxed, so it is treated like a class instance, with an id and a
    // place in the queue.
    if (object->kind() == ObjectKind::Class && !objectSlot &&
        static_cast<const ClassObject*>(object)->type().valueType) {
      // An inline struct is written by recursion, not through the queue, so a struct that reaches
      // itself would never end without this limit.
      if (depth + 1 > kMaxInlineDepth) {
        throw Error("structs nested deeper than " + std::to_string(kMaxInlineDepth) +
                    " (a struct that contains itself?)");
      }
      // Inline structs get a negative id that still uses up a number: with the counter at 5 the
      // struct becomes -5 and the next id is 6. It is not entered in m_ids because nothing refers
      // to it as an object, though a later record may name -5 as the source of its class layout.
      WriteClass(static_cast<const ClassObject&>(*object), -(m_nextId++), depth + 1);
      return;
    }
    bool isNew = false;
    const std::int32_t id = Id(object, isNew);
    if (object->kind() == ObjectKind::String) {
      // A string's first appearance carries its text in place; later ones fall through to a
      // reference. Other objects leave a reference even the first time, and their record follows
      // when the queue reaches them.
      if (isNew) {
        m_out.Record(RecordType::BinaryObjectString);
        m_out.I32(id);
        m_out.String(static_cast<const StringObject*>(object)->value);
        return;
      }
    } else if (isNew) {
      m_queue.push_back(object);
    }
    m_out.Record(RecordType::MemberReference);
    m_out.I32(id);
  }

  // Runs before any byte of the array is written. It guarantees that the rank fits the shape, that
  // the lengths multiply to the number of elements held, and that this number fits the signed
  // 32-bit count WriteArray casts it to.
  static void CheckShape(const ArrayObject& array) {
    const bool single = array.shape == ArrayShape::Single || array.shape == ArrayShape::SingleOffset ||
                        array.shape == ArrayShape::Jagged || array.shape == ArrayShape::JaggedOffset;
    if (array.lengths.empty() || (single && array.lengths.size() != 1)) {
      throw Error("array of rank " + std::to_string(array.lengths.size()) + " for its shape");
    }
    // Offset shapes need one lower bound per dimension, the others none at all.
    if (array.lowerBounds.size() != (IsOffsetShape(array.shape) ? array.lengths.size() : 0)) {
      throw Error("array has " + std::to_string(array.lowerBounds.size()) + " lower bounds for rank " +
                  std::to_string(array.lengths.size()));
    }
    std::uint64_t count = 1;
    for (std::int32_t n : array.lengths) {
      if (n < 0) {
        throw Error("array length " + std::to_string(n));
      }
      count *= static_cast<std::uint64_t>(n);
      // Checking after each factor keeps the product below 2^62, so the 64-bit count cannot wrap:
      // 65536 by 65536 gives 4294967296 and is refused.
      if (count > 0x7FFF'FFFFu) {
        throw Error("array of more than 2147483647 elements");
      }
    }
    if (count != array.size()) {
      throw Error("array lengths give " + std::to_string(count) + " elements, it holds " +
                  std::to_string(array.size()));
    }
    if (array.holdsBytes() && !array.items.empty()) {
      throw Error("a Byte array keeps its elements in `bytes`, not `items`");
    }
  }

  void WriteArray(const ArrayObject& array, std::int32_t id, int depth) {
    CheckShape(array);
    const TypeRef& element = array.elementType;
    EnsureLibrary(LibraryOf(element));
    const auto length = static_cast<std::int32_t>(array.size());
    // One-dimensional, zero-based arrays of primitives, strings or objects have compact records of
    // their own. Everything else, including a plain array of a class type, takes the general
    // BinaryArray record with shape, rank and lengths.
    if (array.shape == ArrayShape::Single && element.kind == BinaryType::Primitive) {
      m_out.Record(RecordType::ArraySinglePrimitive);
      m_out.I32(id);
      m_out.I32(length);
      WriteTypeInfo(element);
    } else if (array.shape == ArrayShape::Single && element.kind == BinaryType::String) {
      m_out.Record(RecordType::ArraySingleString);
      m_out.I32(id);
      m_out.I32(length);
    } else if (array.shape == ArrayShape::Single && element.kind == BinaryType::Object) {
      m_out.Record(RecordType::ArraySingleObject);
      m_out.I32(id);
      m_out.I32(length);
    } else {
      m_out.Record(RecordType::BinaryArray);
      m_out.I32(id);
      m_out.U8(static_cast<std::uint8_t>(array.shape));
      m_out.I32(static_cast<std::int32_t>(array.lengths.size()));
      for (std::int32_t n : array.lengths) {
        m_out.I32(n);
      }
      for (std::int32_t b : array.lowerBounds) {
        m_out.I32(b);
      }
      m_out.U8(static_cast<std::uint8_t>(element.kind));
      WriteTypeInfo(element);
    }
    if (array.holdsBytes()) {
      m_out.Bytes(array.bytes);
      return;
    }
    std::size_t nulls = 0;
    for (std::size_t i = 0; i < array.items.size(); ++i) {
      const Value& item = array.items[i];
      try {
        if (element.kind == BinaryType::Primitive) {
          WriteUntyped(element.primitive, item);
        } else if (item.IsNull()) {
          ++nulls;
        } else {
          // Pending nulls must go out before the next real element, or that element would be read
          // at too low an index.
          FlushNulls(nulls);
          WriteValueRecord(item, element.kind == BinaryType::Object, depth);
        }
      } catch (const Error& e) {
        throw Error("array element " + std::to_string(i) + ": " + e.what());
      }
    }
    // Nulls at the end of the array have no later element to trigger the flush.
    FlushNulls(nulls);
  }

  // Writes a run of nulls in its shortest record: 1 gives ObjectNull, 2 to 255 a one-byte count,
  // 256 or more a 32-bit count. It resets the caller's counter, and a count of 0 writes nothing.
  void FlushNulls(std::size_t& nulls) {
    if (nulls == 1) {
      m_out.Record(RecordType::ObjectNull);
    } else if (nulls > 1 && nulls < 256) {
      m_out.Record(RecordType::ObjectNullMultiple256);
      m_out.U8(static_cast<std::uint8_t>(nulls));
    } else if (nulls >= 256) {
      m_out.Record(RecordType::ObjectNullMultiple);
      m_out.I32(static_cast<std::int32_t>(nulls));
    }
    nulls = 0;
  }

  // The id of the object whose record spelled out the class layout, and the layout it had.
  struct WrittenClass {
    std::int32_t id;
    const ClassType* type;
  };

  // Stands in for the member type when a class carries none. As its kind is Object, primitives get
  // a type code and structs are queued.
  static inline const TypeRef kUntyped = TypeRef::Object();

  Output m_out;
  std::int32_t m_nextId = 1;
  const void* m_previousKey = nullptr;
  std::int32_t m_previousId = 0;
  // Keyed by address, both of graph objects and of the library names held in m_libraries.
  std::unordered_map<const void*, std::int32_t> m_ids;
  std::map<std::string, std::int32_t> m_libraries;
  std::unordered_map<std::string, WrittenClass> m_metadata;
  std::deque<const Object*> m_queue;
};

}  // namespace

std::vector<std::uint8_t> Write(const Value& root) {
  // Keeps objects reached only through weak references alive while they are written.
  const std::shared_ptr<Object> keep = root.object();
  return GraphWriter().Run(root);
}

}  // namespace Quillmark::Nrbf
