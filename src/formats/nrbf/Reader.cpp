/*
 * Decodes a binary object stream into a graph of shared objects in one forward pass, followed by a
 * linking pass. Records are read recursively: an object is registered under its id, then its slots
 * are filled, and a slot may hold a whole nested record. References to ids not met yet are queued
 * and wired once the end record has been read. Linking then weakens the references that close
 * cycles, so that the returned root owns what it reaches. Counts taken from the stream are checked
 * against the bytes left before they size an allocation.
 */
#include "formats/nrbf/Reader.h"

#include "formats/nrbf/Records.h"
#include "formats/nrbf/StreamCursor.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

namespace Quillmark::Nrbf {

namespace {

/// Sets the record kind named in errors for one scope.
class RecordScope {
 public:
  // Scopes nest: when a string inside a class has been read, errors name the class record again.
  // Only a view is kept, so the name must outlive the scope.
  RecordScope(StreamCursor& in, std::string_view record) : m_in(in), m_previous(in.SetRecord(record)) {}
  ~RecordScope() { m_in.SetRecord(m_previous); }
  RecordScope(const RecordScope&) = delete;
  RecordScope& operator=(const RecordScope&) = delete;

 private:
  StreamCursor& m_in;
  std::string_view m_previous;
};

/// A MemberReference whose target had not been read yet.
struct ForwardReference {
  Object* owner;
  std::size_t slot;
  std::int32_t id;
  std::size_t offset;
};

// The slots of an object that can hold references; strings have none, and an array kept as raw
// bytes yields an empty span. An array's span is invalidated when its items grow, so it is taken
// only once reading has stopped.
std::span<Value> SlotsOf(Object& object) {
  if (object.kind() == ObjectKind::Class) {
    return static_cast<ClassObject&>(object).members();
  }
  if (object.kind() == ObjectKind::Array) {
    return static_cast<ArrayObject&>(object).items;
  }
  return {};
}

// Serves one stream: the id tables, the depth and the null budget are never reset, so each call of
// Read builds a new reader.
class GraphReader {
 public:
  // The budget for null runs grows with the stream: 100 bytes and an allowance of 1000 permit 1100
  // null slots over all arrays together.
  GraphReader(std::span<const std::uint8_t> stream, const ReadLimits& limits)
      : m_in(stream), m_limits(limits), m_nullSlotsLeft(limits.nullSlotAllowance + stream.size()) {}

  Value Run() {
    try {
      return ReadStream();
    } catch (...) {
      // References already wired may form cycles; cut them so that the partial graph is freed.
      for (auto& [id, object] : m_objects) {
        for (Value& slot : SlotsOf(*object)) {
          slot = Value();
        }
      }
      throw;
    }
  }

 private:
  // Top-level objects need no handling here beyond being read: ReadObjectRecord registers them,
  // and Link finds the root and the targets of forward references by id.
  Value ReadStream() {
    const std::int32_t rootId = ReadHeader();
    for (;;) {
      if (m_in.atEnd()) {
        m_in.SetRecord({});
        m_in.Fail("stream ends without a MessageEnd record");
      }
      const std::size_t start = m_in.offset();
      const std::uint8_t code = m_in.U8();
      if (code == static_cast<std::uint8_t>(RecordType::MessageEnd)) {
        break;
      }
      if (code == static_cast<std::uint8_t>(RecordType::BinaryLibrary)) {
        ReadLibrary();
        continue;
      }
      if (!IsObjectRecord(code)) {
        FailUnexpected(start, code, "at the top level");
      }
      ReadObjectRecord(start, code);
    }
    // The end record must be the last byte, so data appended to a valid stream is rejected, not
    // ignored.
    if (!m_in.atEnd()) {
      m_in.SetRecord({});
      m_in.Fail(std::to_string(m_in.remaining()) + " bytes after the MessageEnd record");
    }
    return Link(rootId);
  }

  std::int32_t ReadHeader() {
    RecordScope scope(m_in, "SerializationHeader");
    if (m_in.U8() != static_cast<std::uint8_t>(RecordType::SerializedStreamHeader)) {
      m_in.FailAt(0, "the stream does not start with a serialization header");
    }
    const std::int32_t rootId = m_in.I32();
    m_in.I32();  // header id: ignored on read
    const std::size_t versionAt = m_in.offset();
    const std::int32_t major = m_in.I32();
    const std::int32_t minor = m_in.I32();
    if (major != kMajorVersion || minor != kMinorVersion) {
      m_in.FailAt(versionAt,
                  "format version " + std::to_string(major) + "." + std::to_string(minor) + " (only 1.0 exists)");
    }
    // Offset 1 is where the root id starts, right after the header's record code.
    if (rootId <= 0) {
      m_in.FailAt(1, "root id " + std::to_string(rootId) + " (remote method calls are not supported)");
    }
    return rootId;
  }

  // True for the records that define an object with an id. References, nulls, libraries and
  // unknown codes fall to the default, so callers must deal with those they accept beforehand.
  static bool IsObjectRecord(std::uint8_t code) {
    switch (static_cast<RecordType>(code)) {
      case RecordType::ClassWithId:
      case RecordType::SystemClassWithMembers:
      case RecordType::ClassWithMembers:
      case RecordType::SystemClassWithMembersAndTypes:
      case RecordType::ClassWithMembersAndTypes:
      case RecordType::BinaryObjectString:
      case RecordType::BinaryArray:
      case RecordType::ArraySinglePrimitive:
      case RecordType::ArraySingleObject:
      case RecordType::ArraySingleString:
        return true;
      default:
        return false;
    }
  }

  [[noreturn]] void FailUnexpected(std::size_t at, std::uint8_t code, std::string_view where) {
    // The offending record was never entered, so the enclosing record's name is cleared to keep it
    // out of the error.
    m_in.SetRecord({});
    const std::string_view name = RecordName(code);
    if (code == static_cast<std::uint8_t>(RecordType::MethodCall) ||
        code == static_cast<std::uint8_t>(RecordType::MethodReturn)) {
      m_in.FailAt(at, std::string(name) + " record: remote method calls are not supported");
    }
    if (name.empty()) {
      m_in.FailAt(at, "unknown record type " + std::to_string(code));
    }
    m_in.FailAt(at, "unexpected " + std::string(name) + " record " + std::string(where));
  }

  void ReadLibrary() {
    RecordScope scope(m_in, "BinaryLibrary");
    const std::size_t at = m_in.offset();
    const std::int32_t id = m_in.I32();
    std::string name = m_in.String();
    if (id <= 0) {
      m_in.FailAt(at, "library id " + std::to_string(id) + " is not positive");
    }
    if (!m_libraries.emplace(id, std::move(name)).second) {
      m_in.FailAt(at, "library id " + std::to_string(id) + " defined twice");
    }
  }

  // Libraries must come before their use, which is why library records are accepted both at the
  // top level and in front of a slot's record. `at` is the offset of the id, for the error.
  const std::string& Library(std::int32_t id, std::size_t at) {
    auto it = m_libraries.find(id);
    if (it == m_libraries.end()) {
      m_in.FailAt(at, "library id " + std::to_string(id) + " is not defined before its use");
    }
    return it->second;
  }

  // Makes the object available to references. Negative ids pass, since class records may carry
  // them; strings and arrays have already gone through PositiveId.
  void Register(std::int32_t id, std::size_t at, const std::shared_ptr<Object>& object) {
    if (id == 0) {
      m_in.FailAt(at, "object id 0");
    }
    if (!m_objects.emplace(id, object).second) {
      m_in.FailAt(at, "object id " + std::to_string(id) + " defined twice");
    }
  }

  std::int32_t PositiveId(std::string_view what) {
    const std::size_t at = m_in.offset();
    const std::int32_t id = m_in.I32();
    if (id <= 0) {
      m_in.FailAt(at, std::string(what) + " id " + std::to_string(id) + " is not positive");
    }
    return id;
  }

  /// Reads the object record whose code was just read at `start`; returns the object, registered.
  std::shared_ptr<Object> ReadObjectRecord(std::size_t start, std::uint8_t code) {
    RecordScope scope(m_in, RecordName(code));
    switch (static_cast<RecordType>(code)) {
      // A string has no slots that could refer back to it, so it can be registered after its
      // content is read.
      case RecordType::BinaryObjectString: {
        const std::int32_t id = PositiveId("object");
        auto object = std::make_shared<StringObject>(m_in.String());
        Register(id, start, object);
        return object;
      }
      case RecordType::ArraySinglePrimitive:
      case RecordType::ArraySingleObject:
      case RecordType::ArraySingleString:
        return ReadSingleArray(start, static_cast<RecordType>(code));
      case RecordType::BinaryArray:
        return ReadBinaryArray(start);
      // Both callers have checked IsObjectRecord, so only the five class records get here.
      default:
        return ReadClass(start, static_cast<RecordType>(code));
    }
  }

  // Reads what follows a type's kind: a primitive code, a class name, or a class name and library
  // id. The other kinds have no further bytes.
  TypeRef ReadTypeInfo(BinaryType kind) {
    switch (kind) {
      case BinaryType::Primitive:
      case BinaryType::PrimitiveArray: {
        const std::size_t at = m_in.offset();
        const std::uint8_t p = m_in.U8();
        if (!IsValuePrimitive(p)) {
          m_in.FailAt(at, "primitive type code " + std::to_string(p) + " is not a value type");
        }
        TypeRef t;
        t.kind = kind;
        t.primitive = static_cast<PrimitiveType>(p);
        return t;
      }
      case BinaryType::SystemClass:
        return TypeRef::SystemClass(m_in.String());
      case BinaryType::Class: {
        std::string name = m_in.String();
        const std::size_t at = m_in.offset();
        return TypeRef::Class(std::move(name), Library(m_in.I32(), at));
      }
      default: {
        TypeRef t;
        t.kind = kind;
        return t;
      }
    }
  }

  // The range check comes before the cast, so ReadTypeInfo only sees codes up to PrimitiveArray.
  BinaryType ReadBinaryType() {
    const std::size_t at = m_in.offset();
    const std::uint8_t b = m_in.U8();
    if (b > static_cast<std::uint8_t>(BinaryType::PrimitiveArray)) {
      m_in.FailAt(at, "binary type code " + std::to_string(b));
    }
    return static_cast<BinaryType>(b);
  }

  std::shared_ptr<Object> ReadClass(std::size_t start, RecordType record) {
    const std::size_t idAt = m_in.offset();
    // Read without PositiveId because a class record's id may be negative.
    const std::int32_t id = m_in.I32();
    std::shared_ptr<ClassType> type;
    if (record == RecordType::ClassWithId) {
      const std::size_t metaAt = m_in.offset();
      const std::int32_t metadataId = m_in.I32();
      auto it = m_metadata.find(metadataId);
      if (it == m_metadata.end()) {
        m_in.FailAt(metaAt, "metadata id " + std::to_string(metadataId) + " names no earlier class record");
      }
      // The layout is shared, not copied: all objects naming this metadata id point to the same
      // ClassType.
      type = it->second;
    } else {
      type = std::make_shared<ClassType>();
      type->name = m_in.String();
      const std::int32_t count = m_in.Count("member count");
      // Every member name takes at least its length byte.
      m_in.Need(static_cast<std::size_t>(count));
      type->members.resize(static_cast<std::size_t>(count));
      for (Member& m : type->members) {
        m.name = m_in.String();
      }
      type->memberTypes =
          record == RecordType::ClassWithMembersAndTypes || record == RecordType::SystemClassWithMembersAndTypes;
      if (type->memberTypes) {
        m_in.Need(static_cast<std::size_t>(count));
        // The stream lists the kinds of all members first and their details afterwards, so two
        // passes are needed. For an Int32 member followed by a String member, two kind bytes come
        // first, then one byte for the Int32's primitive type and nothing for the String.
        for (Member& m : type->members) {
          m.type.kind = ReadBinaryType();
        }
        for (Member& m : type->members) {
          m.type = ReadTypeInfo(m.type.kind);
        }
      }
      if (record == RecordType::ClassWithMembers || record == RecordType::ClassWithMembersAndTypes) {
        const std::size_t at = m_in.offset();
        type->library = Library(m_in.I32(), at);
      }
      // The layout is stored before any member value is read, so a nested object of the same
      // class, such as the next node of a list, can already name it by id.
      if (!m_metadata.emplace(id, type).second) {
        m_in.FailAt(idAt, "class record id " + std::to_string(id) + " defined twice");
      }
    }
    // The flag sits on the shared ClassType, so it holds for every object using this layout.
    if (id < 0) {
      type->valueType = true;
    }
    // Every member value takes at least one byte.
    m_in.Need(type->members.size());
    auto object = std::make_shared<ClassObject>(type);
    // Registered before its members are read, so a member that refers back to this object resolves
    // at once.
    Register(id, start, object);
    auto values = object->members();
    for (std::size_t i = 0; i < values.size(); ++i) {
      // Without recorded member types each value must describe itself, so it is read as a record,
      // and primitives arrive as MemberPrimitiveTyped.
      const TypeRef& declared = type->memberTypes ? type->members[i].type : kUntyped;
      ReadSlot(declared, values[i], *object, i, false);
    }
    return object;
  }

  std::shared_ptr<ArrayObject> ReadSingleArray(std::size_t start, RecordType record) {
    const std::int32_t id = PositiveId("array");
    const std::int32_t length = m_in.Count("array length");
    auto array = std::make_shared<ArrayObject>();
    array->lengths = {length};
    if (record == RecordType::ArraySinglePrimitive) {
      array->elementType = ReadTypeInfo(BinaryType::Primitive);
    } else if (record == RecordType::ArraySingleString) {
      array->elementType = TypeRef::String();
    } else {
      array->elementType = TypeRef::Object();
    }
    Register(id, start, array);
    ReadItems(*array, static_cast<std::size_t>(length));
    return array;
  }

  // Handles arrays of any shape. Elements are read as one flat run whose length is the product of
  // the dimensions: lengths 2 and 3 give 6 items.
  std::shared_ptr<ArrayObject> ReadBinaryArray(std::size_t start) {
    const std::int32_t id = PositiveId("array");
    const std::size_t shapeAt = m_in.offset();
    const std::uint8_t shape = m_in.U8();
    if (shape > static_cast<std::uint8_t>(ArrayShape::RectangularOffset)) {
      m_in.FailAt(shapeAt, "array shape code " + std::to_string(shape));
    }
    auto array = std::make_shared<ArrayObject>();
    array->shape = static_cast<ArrayShape>(shape);
    const std::size_t rankAt = m_in.offset();
    const std::int32_t rank = m_in.Count("rank");
    const bool single = array->shape == ArrayShape::Single || array->shape == ArrayShape::SingleOffset ||
                        array->shape == ArrayShape::Jagged || array->shape == ArrayShape::JaggedOffset;
    if (rank == 0 || (single && rank != 1)) {
      m_in.FailAt(rankAt, "rank " + std::to_string(rank) + " for this array shape");
    }
    // Four bytes per dimension must be present before the lengths are collected, so a huge rank
    // fails here and not in the loop.
    m_in.Need(static_cast<std::size_t>(rank) * 4);
    std::int64_t count = 1;
    for (std::int32_t i = 0; i < rank; ++i) {
      const std::int32_t n = m_in.Count("array length");
      array->lengths.push_back(n);
      count *= n;
      // Checked after each factor: the running product stays within 32 bits before the next
      // multiplication, so the 64-bit count cannot overflow. Lengths 65536 and 32768 give
      // 2147483648, one too many.
      if (count > std::numeric_limits<std::int32_t>::max()) {
        m_in.FailAt(rankAt, "array of more than 2147483647 elements");
      }
    }
    const bool offset = array->shape == ArrayShape::SingleOffset || array->shape == ArrayShape::JaggedOffset ||
                        array->shape == ArrayShape::RectangularOffset;
    if (offset) {
      m_in.Need(static_cast<std::size_t>(rank) * 4);
      for (std::int32_t i = 0; i < rank; ++i) {
        array->lowerBounds.push_back(m_in.I32());
      }
    }
    array->elementType = ReadTypeInfo(ReadBinaryType());
    Register(id, start, array);
    ReadItems(*array, static_cast<std::size_t>(count));
    return array;
  }

  void ReadItems(ArrayObject& array, std::size_t count) {
    const TypeRef& element = array.elementType;
    if (element.kind == BinaryType::Primitive) {
      const std::size_t at = m_in.offset();
      // Dividing the bytes left avoids an overflow in count times size. With 20 bytes left and
      // 8-byte elements, 20 / 8 is 2, so a count of 3 is refused before anything is reserved.
      if (count > m_in.remaining() / MinimumSize(element.primitive)) {
        m_in.FailAt(at, "truncated: " + std::to_string(count) + " " +
                            std::string(PrimitiveTypeName(element.primitive)) + " elements cannot fit in the " +
                            std::to_string(m_in.remaining()) + " bytes left");
      }
      // Bytes are copied in one block into `bytes`, and `items` stays empty.
      if (array.holdsBytes()) {
        auto raw = m_in.Take(count);
        array.bytes.assign(raw.begin(), raw.end());
        return;
      }
      array.items.reserve(count);
      for (std::size_t i = 0; i < count; ++i) {
        array.items.emplace_back(m_in.ReadPrimitive(element.primitive));
      }
      return;
    }
    // An element either takes at least one byte or belongs to a null run, which is charged to the
    // budget. A count above both together can never be filled.
    if (count > m_in.remaining() + m_nullSlotsLeft) {
      m_in.Fail("array of " + std::to_string(count) + " elements cannot fit in the " +
                std::to_string(m_in.remaining()) + " bytes left");
    }
    // Reserves no more than the bytes left could fill one by one; null runs may grow the vector
    // past that.
    array.items.reserve(std::min(count, m_in.remaining()));
    while (array.items.size() < count) {
      const std::size_t at = m_in.offset();
      const std::uint8_t code = m_in.U8();
      if (code == static_cast<std::uint8_t>(RecordType::ObjectNullMultiple256) ||
          code == static_cast<std::uint8_t>(RecordType::ObjectNullMultiple)) {
        RecordScope scope(m_in, RecordName(code));
        const std::size_t nulls = code == static_cast<std::uint8_t>(RecordType::ObjectNullMultiple256)
                                      ? m_in.U8()
                                      : static_cast<std::size_t>(m_in.Count("null count"));
        if (nulls == 0) {
          m_in.FailAt(at, "a run of zero nulls");
        }
        // The loop condition keeps this subtraction from wrapping. With 3 of 5 elements read, a
        // run of 3 is refused because only 2 remain.
        if (nulls > count - array.items.size()) {
          m_in.FailAt(at, "a run of " + std::to_string(nulls) + " nulls overruns the array's " +
                              std::to_string(count - array.items.size()) + " remaining elements");
        }
        if (nulls > m_nullSlotsLeft) {
          m_in.FailAt(at, "null runs expand to more elements than the stream can justify");
        }
        // The budget is shared by the whole stream, so many small records cannot each expand into
        // a large array of nulls.
        m_nullSlotsLeft -= nulls;
        array.items.resize(array.items.size() + nulls);
        continue;
      }
      // The reference stays valid during the nested read, because only this loop appends to the
      // array.
      Value& slot = array.items.emplace_back();
      ReadSlotRecord(at, code, slot, array, array.items.size() - 1, true);
    }
  }

  /// Reads `slot`, slot `index` of `owner`, declared as `declared`.
  void ReadSlot(const TypeRef& declared, Value& slot, Object& owner, std::size_t index, bool inArray) {
    if (declared.kind == BinaryType::Primitive) {
      slot = m_in.ReadPrimitive(declared.primitive);
      return;
    }
    const std::size_t at = m_in.offset();
    ReadSlotRecord(at, m_in.U8(), slot, owner, index, inArray);
  }

  void ReadSlotRecord(std::size_t at, std::uint8_t code, Value& slot, Object& owner, std::size_t index, bool inArray) {
    // Any number of library records may stand before the value. `at` moves along with them, so
    // errors and the registered object point to the value's own record.
    while (code == static_cast<std::uint8_t>(RecordType::BinaryLibrary)) {
      ReadLibrary();
      at = m_in.offset();
      code = m_in.U8();
    }
    switch (static_cast<RecordType>(code)) {
      case RecordType::ObjectNull:
        slot = Value();
        return;
      case RecordType::MemberReference: {
        RecordScope scope(m_in, "MemberReference");
        const std::int32_t id = PositiveId("referenced object");
        auto it = m_objects.find(id);
        if (it != m_objects.end()) {
          slot = Value(it->second);
        } else {
          // The slot stays null until Link fills it, so no code may depend on its content during
          // reading.
          m_forward.push_back({&owner, index, id, at});
        }
        return;
      }
      case RecordType::MemberPrimitiveTyped: {
        RecordScope scope(m_in, "MemberPrimitiveTyped");
        const std::size_t typeAt = m_in.offset();
        const std::uint8_t p = m_in.U8();
        if (!IsValuePrimitive(p)) {
          m_in.FailAt(typeAt, "primitive type code " + std::to_string(p) + " is not a value type");
        }
        slot = m_in.ReadPrimitive(static_cast<PrimitiveType>(p));
        return;
      }
      case RecordType::ObjectNullMultiple256:
      case RecordType::ObjectNullMultiple:
        // ReadItems consumes null runs itself, so an array gets here only when a library record
        // stood before the run.
        FailUnexpected(at, code, inArray ? "here" : "as a class member (null runs belong in arrays)");
      default:
        break;
    }
    if (!IsObjectRecord(code)) {
      FailUnexpected(at, code, "as a member value");
    }
    // Nested records recurse through ReadObjectRecord, so this bounds the use of the call stack.
    // Top-level records count as depth 0: a limit of 2 allows two levels below them and refuses
    // the third.
    if (++m_depth > m_limits.maxDepth) {
      m_in.FailAt(at, "records nested deeper than " + std::to_string(m_limits.maxDepth));
    }
    auto object = ReadObjectRecord(at, code);
    // Lowered again after each record, so siblings do not add up; only nesting counts.
    --m_depth;
    slot = Value(std::move(object));
  }

  /// Wires the forward references, makes every reference that closes a cycle weak, and drops what
  /// the root does not reach.
  Value Link(std::int32_t rootId) {
    m_in.SetRecord({});
    // All targets are checked before any is wired, so the lookups with at() below cannot fail.
    for (const ForwardReference& ref : m_forward) {
      if (!m_objects.contains(ref.id)) {
        m_in.FailAt(ref.offset,
                    "MemberReference to object id " + std::to_string(ref.id) + ", which the stream never defines");
      }
    }
    auto root = m_objects.find(rootId);
    if (root == m_objects.end()) {
      m_in.FailAt(1, "root object id " + std::to_string(rootId) + " is not defined");
    }
    for (const ForwardReference& ref : m_forward) {
      SlotsOf(*ref.owner)[ref.slot] = Value(m_objects.at(ref.id));
    }

    // Depth-first walk from the root with an explicit path, so long chains of references do not
    // use up the call stack. Open objects are on the current path, Done ones have had all their
    // slots visited, and unmarked ones have not been reached.
    enum class Mark : std::uint8_t { Open, Done };
    std::unordered_map<const Object*, Mark> marks;
    struct Frame {
      Object* object;
      std::size_t next;
    };
    std::vector<Frame> path{{root->second.get(), 0}};
    marks.emplace(root->second.get(), Mark::Open);
    while (!path.empty()) {
      Frame& frame = path.back();
      auto slots = SlotsOf(*frame.object);
      if (frame.next == slots.size()) {
        marks[frame.object] = Mark::Done;
        path.pop_back();
        continue;
      }
      // The index advances before push_back below, which may reallocate `path` and invalidate
      // `frame`.
      Value& slot = slots[frame.next++];
      Object* target = slot.get();
      if (target == nullptr) {
        continue;
      }
      // The first reference to reach an object stays strong, so each reached object is held by a
      // chain of strong references from the root. A later reference to a Done object closes no
      // cycle and stays strong too.
      auto [it, fresh] = marks.emplace(target, Mark::Open);
      if (fresh) {
        path.push_back({target, 0});
      } else if (it->second == Mark::Open) {
        slot = Value::Weak(slot.object());
      }
    }
    // Takes ownership of the root before m_objects is cleared; weak references back to it would
    // not keep it alive.
    Value result(root->second);
    for (auto& [id, object] : m_objects) {
      // Unreached objects were not walked and may still hold strong cycles among themselves, so
      // their slots are emptied to let clear() free them.
      if (!marks.contains(object.get())) {
        for (Value& slot : SlotsOf(*object)) {
          slot = Value();
        }
      }
    }
    m_objects.clear();
    return result;
  }

  static inline const TypeRef kUntyped = TypeRef::Object();

  StreamCursor m_in;
  ReadLimits m_limits;
  std::size_t m_nullSlotsLeft;
  int m_depth = 0;
  std::unordered_map<std::int32_t, std::string> m_libraries;
  std::unordered_map<std::int32_t, std::shared_ptr<ClassType>> m_metadata;
  std::unordered_map<std::int32_t, std::shared_ptr<Object>> m_objects;
  std::vector<ForwardReference> m_forward;
};

}  // namespace

Value Read(std::span<const std::uint8_t> stream, const ReadLimits& limits) { return GraphReader(stream, limits).Run(); }

}  // namespace Quillmark::Nrbf
