// Graphs built in memory, written, read back and written again: every record kind the writer emits.

#include "NrbfTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace Quillmark::Nrbf {
namespace {

// Writes root, reads the bytes into readBack and writes that graph again. Matching bytes show that
// the reader kept what the writer depends on, including object identity and record order. The
// first stream is returned so that callers can look at its record bytes. The comparison is an
// EXPECT, so a mismatch is reported and the caller still runs its own checks on readBack.
std::vector<std::uint8_t> RoundTrip(const Value& root, Value& readBack) {
  const auto bytes = Write(root);
  readBack = Read(bytes);
  EXPECT_EQ(Write(readBack), bytes) << "a stream read back must write to the same bytes";
  return bytes;
}

// The two flags at the end say that member types are declared and that the class is not a struct.
// The result is one shared ClassType: objects meant to share metadata must be given the same
// pointer, as RepeatedClassReusesMetadata does with point.
std::shared_ptr<const ClassType> GameClass(std::string name, std::vector<Member> members) {
  return std::make_shared<const ClassType>(
      ClassType{std::move(name), std::string(kGameLibrary), std::move(members), true, false});
}

/// One value of every primitive type, with awkward contents (extremes, multi-byte Char, scaled Decimal).
std::vector<Primitive> EveryPrimitive() {
  // The types are spelled out because they choose the alternative that Primitive holds; a bare
  // 0xFF would be an int. Char 0x20AC takes three bytes in UTF-8, and the TimeSpan of
  // -864000000000 ticks of 100 ns is minus one day.
  return {
      true,
      std::uint8_t{0xFF},
      Char{0x20AC},
      Decimal("-79228162514264337593543950335.5"),
      -0.125,
      std::numeric_limits<std::int16_t>::min(),
      std::numeric_limits<std::int32_t>::min(),
      std::numeric_limits<std::int64_t>::max(),
      std::int8_t{-128},
      3.5f,
      TimeSpan{-864000000000LL},
      DateTime::FromTicks(637'000'000'000'000'000LL, 1),
      std::uint16_t{0xFFFF},
      std::uint32_t{0xFFFF'FFFFu},
      std::uint64_t{0xFFFF'FFFF'FFFF'FFFFull},
  };
}

// Puts all the primitives into one object, so a value read with the wrong width would also shift
// the members behind it.
TEST(NrbfRoundTrip, EveryPrimitiveAsTypedMember) {
  std::vector<Member> members;
  std::vector<Value> values;
  for (const Primitive& p : EveryPrimitive()) {
    // The declared type is taken from the value itself, so declaration and content agree and the
    // writer has no reason to reject the member.
    members.push_back({std::string(PrimitiveTypeName(TypeOf(p))), TypeRef::Primitive(TypeOf(p))});
    values.emplace_back(p);
  }
  auto object = std::make_shared<ClassObject>(GameClass("Quillmark.AllTypes", members), values);
  Value back;
  RoundTrip(object, back);
  const ClassObject& c = back.AsClass();
  // This is an ASSERT because the loop below uses indexes of values on the members that were read.
  ASSERT_EQ(c.members().size(), values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    EXPECT_EQ(*c.members()[i].primitive(), *values[i].primitive()) << members[i].name;
  }
}

// Object elements declare no primitive type, so each value has to carry its own type in the
// stream, unlike the typed members above.
TEST(NrbfRoundTrip, EveryPrimitiveBoxedInObjectArray) {
  std::vector<Value> items;
  for (const Primitive& p : EveryPrimitive()) {
    items.emplace_back(p);
  }
  Value back;
  const auto bytes = RoundTrip(ArrayObject::Single(TypeRef::Object(), items), back);
  // The stream header is one record byte and four 32-bit numbers, 17 bytes in all, so index 17 is
  // the type byte of the first record after it.
  EXPECT_EQ(bytes[17], 16) << "object[] is an ArraySingleObject record";
  // The array record takes 9 bytes, a type byte, a 32-bit id and a 32-bit length, so the first
  // element starts at 17 + 9 = 26.
  EXPECT_EQ(bytes[26], 8) << "a boxed primitive is a MemberPrimitiveTyped record";
  for (std::size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(*back.AsArray().items[i].primitive(), *items[i].primitive());
  }
}

TEST(NrbfRoundTrip, EveryPrimitiveArray) {
  for (const Primitive& p : EveryPrimitive()) {
    const TypeRef element = TypeRef::Primitive(TypeOf(p));
    Value back;
    // Two equal elements are enough to show that the second is found at the right offset, which is
    // why the checks below look at index 1.
    const auto bytes = RoundTrip(ArrayObject::Single(element, {Value(p), Value(p)}), back);
    EXPECT_EQ(bytes[17], 15) << "ArraySinglePrimitive for " << element.Describe();
    const ArrayObject& a = back.AsArray();
    ASSERT_EQ(a.size(), 2u);
    // Byte arrays keep their elements in bytes and not as Values in items, so they need a
    // comparison of their own.
    if (a.holdsBytes()) {
      EXPECT_EQ(a.bytes[1], std::get<std::uint8_t>(p));
    } else {
      EXPECT_EQ(*a.items[1].primitive(), p);
    }
  }
}

// The expected record depends on the length of the null run: 10 stands for a single null, 13 has a
// one-byte count and 14 a four-byte count. The cases sit on the borders: 255 still fits in one
// byte, 256 does not.
TEST(NrbfRoundTrip, NullRunsUseTheShortestRecord) {
  struct Case {
    std::size_t nulls;
    std::uint8_t record;
  };
  for (const Case c : {Case{1, 10}, Case{2, 13}, Case{255, 13}, Case{256, 14}, Case{70000, 14}}) {
    // Default-constructed Values are null, so this is the whole run. The string after it ends the
    // run and shows that the reader expanded the count to exactly that many slots.
    std::vector<Value> items(c.nulls);
    items.push_back(Value::String("end"));
    Value back;
    const auto bytes = RoundTrip(ArrayObject::Single(TypeRef::Object(), items), back);
    // Index 26 is the first element's record, after the 17-byte header and the 9-byte array
    // record.
    EXPECT_EQ(bytes[26], c.record) << c.nulls << " nulls";
    const ArrayObject& a = back.AsArray();
    ASSERT_EQ(a.items.size(), c.nulls + 1);
    EXPECT_TRUE(a.items[c.nulls - 1].IsNull());
    EXPECT_EQ(a.items[c.nulls].AsString(), "end");
  }
}

// Object identity has to survive, not just text. Slots 0 and 2 hold the same object, while slot 3
// has equal text in a separate object; a writer that merged strings by content would fail the
// EXPECT_NE.
TEST(NrbfRoundTrip, StringArraysAndSharedStrings) {
  const Value shared = Value::String("same object");
  auto array = ArrayObject::Single(TypeRef::String(),
                                   {shared, Value(), shared, Value::String("same object"), Value::String("")});
  Value back;
  const auto bytes = RoundTrip(array, back);
  EXPECT_EQ(bytes[17], 17) << "string[] is an ArraySingleString record";
  const ArrayObject& a = back.AsArray();
  EXPECT_EQ(a.items[0].get(), a.items[2].get()) << "one object appears once and is referenced after";
  EXPECT_NE(a.items[0].get(), a.items[3].get()) << "equal text in another object stays another object";
  EXPECT_EQ(a.items[3].AsString(), "same object");
  EXPECT_EQ(a.items[4].AsString(), "");
}

// Nests five arrays in one object array, so their records are also reached through references from
// the root. The indexes in the checks follow the order of the list that builds root.
TEST(NrbfRoundTrip, BinaryArrayShapes) {
  auto rectangular = std::make_shared<ArrayObject>();
  rectangular->shape = ArrayShape::Rectangular;
  rectangular->elementType = TypeRef::Primitive(PrimitiveType::Int32);
  // The elements of all dimensions lie in one flat list, so lengths 2 and 3 need 2 * 3 = 6 items.
  rectangular->lengths = {2, 3};
  for (std::int32_t i = 0; i < 6; ++i) {
    rectangular->items.emplace_back(i);
  }

  auto offset = std::make_shared<ArrayObject>();
  offset->shape = ArrayShape::RectangularOffset;
  offset->elementType = TypeRef::String();
  offset->lengths = {1, 2};
  // There is one lower bound for each dimension, and it may be negative. The bounds do not change
  // the element count, which is still 1 * 2 = 2.
  offset->lowerBounds = {5, -1};
  offset->items = {Value::String("a"), Value()};

  auto singleOffset = std::make_shared<ArrayObject>();
  singleOffset->shape = ArrayShape::SingleOffset;
  singleOffset->elementType = TypeRef::Object();
  singleOffset->lengths = {1};
  singleOffset->lowerBounds = {1};
  singleOffset->items = {Value(std::int16_t{7})};

  auto jagged = std::make_shared<ArrayObject>();
  jagged->shape = ArrayShape::Jagged;
  jagged->elementType = TypeRef::PrimitiveArray(PrimitiveType::Int32);
  jagged->lengths = {3};
  // An array with content, a null and an empty array side by side: the last two must stay
  // different after reading.
  jagged->items = {ArrayObject::Single(TypeRef::Primitive(PrimitiveType::Int32), {1, 2}), Value(),
                   ArrayObject::Single(TypeRef::Primitive(PrimitiveType::Int32), {})};

  // The shape is Single, but a class element type needs the general array record, since the short
  // single-array records cover only objects, primitives and strings.
  auto userClassArray = ArrayObject::Single(TypeRef::Class("Quillmark.Item", std::string(kGameLibrary)),
                                            {std::make_shared<ClassObject>(GameClass("Quillmark.Item", {}))});

  auto root = ArrayObject::Single(TypeRef::Object(), {rectangular, offset, singleOffset, jagged, userClassArray});
  Value back;
  RoundTrip(root, back);
  const auto& items = back.AsArray().items;
  const ArrayObject& r = items[0].AsArray();
  EXPECT_EQ(r.shape, ArrayShape::Rectangular);
  EXPECT_EQ(r.lengths, (std::vector<std::int32_t>{2, 3}));
  EXPECT_EQ(r.items[5].As<std::int32_t>(), 5);
  const ArrayObject& o = items[1].AsArray();
  EXPECT_EQ(o.lowerBounds, (std::vector<std::int32_t>{5, -1}));
  EXPECT_EQ(o.items[0].AsString(), "a");
  EXPECT_EQ(items[2].AsArray().lowerBounds, (std::vector<std::int32_t>{1}));
  const ArrayObject& j = items[3].AsArray();
  EXPECT_EQ(j.shape, ArrayShape::Jagged);
  EXPECT_EQ(j.items[0].AsArray().items[1].As<std::int32_t>(), 2);
  EXPECT_TRUE(j.items[1].IsNull());
  EXPECT_EQ(j.items[2].AsArray().size(), 0u);
  EXPECT_EQ(items[4].AsArray().items[0].AsClass().typeName(), "Quillmark.Item");
}

// Without declared member types the stream must give each value's type beside the value, or the
// reader could not tell that 7 is an Int32 and 2.5 a Double.
TEST(NrbfRoundTrip, ClassRecordsWithoutMemberTypes) {
  auto untyped = std::make_shared<const ClassType>(
      ClassType{"Quillmark.Loose", std::string(kGameLibrary), {{"a", {}}, {"b", {}}, {"c", {}}}, false, false});
  // The empty library marks a system class, which refers to no library record; the class above
  // names one.
  auto systemUntyped = std::make_shared<const ClassType>(ClassType{"System.Loose", {}, {{"x", {}}}, false, false});
  auto root = ArrayObject::Single(
      TypeRef::Object(), {std::make_shared<ClassObject>(untyped, std::vector<Value>{7, Value::String("s"), Value()}),
                          std::make_shared<ClassObject>(systemUntyped, std::vector<Value>{2.5})});
  Value back;
  const auto bytes = RoundTrip(root, back);
  const ClassObject& first = back.AsArray().items[0].AsClass();
  EXPECT_FALSE(first.type().memberTypes);
  EXPECT_EQ(first.Get("a").As<std::int32_t>(), 7);
  EXPECT_EQ(first.Get("b").AsString(), "s");
  EXPECT_EQ(back.AsArray().items[1].AsClass().Get("x").As<double>(), 2.5);
}

// Two objects share a layout and a third has the same class name with another member. Metadata may
// be reused for the second only: matching by name alone would read y of the third object as x.
TEST(NrbfRoundTrip, RepeatedClassReusesMetadata) {
  auto point = GameClass("Quillmark.Point", {{"x", TypeRef::Primitive(PrimitiveType::Int32)}});
  auto otherPoint = GameClass("Quillmark.Point", {{"y", TypeRef::Primitive(PrimitiveType::Int32)}});
  auto root =
      ArrayObject::Single(TypeRef::Object(), {std::make_shared<ClassObject>(point, std::vector<Value>{1}),
                                              std::make_shared<ClassObject>(point, std::vector<Value>{2}),
                                              std::make_shared<ClassObject>(otherPoint, std::vector<Value>{3})});
  Value back;
  const auto bytes = RoundTrip(root, back);
  // Ids: the root array 1, its elements 2, 3, 4 (referenced in order), then the library 5.
  auto contains = [&bytes](std::vector<std::uint8_t> pattern) {
    return std::search(bytes.begin(), bytes.end(), pattern.begin(), pattern.end()) != bytes.end();
  };
  // The pattern is record type 5, object id 2 as four little-endian bytes, then 15, the length of
  // Quillmark.Point, and its first letter.
  EXPECT_TRUE(contains({5, 2, 0, 0, 0, 15, 'Q'})) << "first instance: ClassWithMembersAndTypes";
  // The pattern is record type 1, object id 3, then id 2 of the object whose metadata is reused.
  // No name or member list follows.
  EXPECT_TRUE(contains({1, 3, 0, 0, 0, 2, 0, 0, 0})) << "second instance: ClassWithId naming the first";
  EXPECT_TRUE(contains({5, 4, 0, 0, 0, 15, 'Q'})) << "another layout under the same name: a full record";
  const auto& items = back.AsArray().items;
  // The reader must hand both objects the same ClassType pointer, since the writer is given that
  // pointer when the graph is written again.
  EXPECT_EQ(items[0].AsClass().sharedType(), items[1].AsClass().sharedType());
  EXPECT_EQ(items[2].AsClass().Get("y").As<std::int32_t>(), 3);
}

TEST(NrbfRoundTrip, StructsInlineAndCyclesThroughWeakReferences) {
  auto nodeType = GameClass("Quillmark.Node", {{"Name", TypeRef::String()},
                                               {"Self", TypeRef::Class("Quillmark.Node", std::string(kGameLibrary))},
                                               {"Pair", TypeRef::Class("Quillmark.Pair", std::string(kGameLibrary))}});
  auto pairType = std::make_shared<const ClassType>(ClassType{
      "Quillmark.Pair", std::string(kGameLibrary), {{"A", TypeRef::Primitive(PrimitiveType::Int32)}}, true, true});
  // Created without values, the members start out null and are filled in below. Self can only be
  // set afterwards because it needs the finished node.
  auto node = std::make_shared<ClassObject>(nodeType);
  node->Get("Name") = Value::String("n");
  // A strong pointer here would make the node own itself, and it would never be freed.
  node->Get("Self") = Value::Weak(node);
  node->Get("Pair") = std::make_shared<ClassObject>(pairType, std::vector<Value>{9});

  Value back;
  const auto bytes = RoundTrip(node, back);
  const ClassObject& c = back.AsClass();
  // The self reference must lead to the very object that was read as root, and it must come back
  // weak.
  EXPECT_EQ(c.Get("Self").get(), back.get());
  EXPECT_TRUE(c.Get("Self").IsWeak());
  EXPECT_TRUE(c.Get("Pair").AsClass().type().valueType);
  EXPECT_EQ(c.Get("Pair").AsClass().Get("A").As<std::int32_t>(), 9);
}

// Writing, reading and destroying must not recurse once per link, since 200000 nested calls could
// exhaust the stack.
TEST(NrbfRoundTrip, LongReferenceChainsNeedNoDeepStack) {
  auto linkType = GameClass("Quillmark.Link", {{"Next", TypeRef::Class("Quillmark.Link", std::string(kGameLibrary))}});
  auto head = std::make_shared<ClassObject>(linkType);
  ClassObject* tail = head.get();
  constexpr int kLength = 200000;
  for (int i = 1; i < kLength; ++i) {
    auto next = std::make_shared<ClassObject>(linkType);
    // The plain pointer is taken before next is moved into its predecessor; after the move next is
    // empty. The chain keeps the object alive.
    ClassObject* raw = next.get();
    tail->Get("Next") = std::move(next);
    tail = raw;
  }
  // Moving head leaves root as the only owner, so clearing root below really destroys the chain.
  Value root(std::move(head));
  const auto bytes = Write(root);
  Value back = Read(bytes);
  int count = 0;
  // Walks the chain with a loop for the same reason. The count includes the head, which is why the
  // building loop starts at 1.
  for (const ClassObject* link = &back.AsClass(); link != nullptr;) {
    ++count;
    const Value& next = link->Get("Next");
    link = next.IsNull() ? nullptr : &next.AsClass();
  }
  EXPECT_EQ(count, kLength);
  // Destroys both chains inside the test, so that an overflow while freeing them is caught here.
  root = Value();
  back = Value();
}

// Each row pairs a graph the writer must refuse with a part of the expected message. The message
// has to name the place and both types, so that a user can find the offending member.
TEST(NrbfWriterErrors, NameWhatDoesNotFit) {
  auto typed = GameClass("Quillmark.Typed", {{"count", TypeRef::Primitive(PrimitiveType::Int32)}});
  struct Case {
    const char* name;
    Value root;
    const char* message;
  };
  auto badLengths = ArrayObject::Single(TypeRef::Object(), {1, 2});
  // The array was made with two elements; changing only lengths leaves the two in disagreement.
  badLengths->lengths = {3};
  auto byteItems = ArrayObject::Bytes({1});
  // The array now has one element in bytes and another in items, and a byte array may use only the
  // first.
  byteItems->items.emplace_back(std::uint8_t{2});
  const Case cases[] = {
      {"null root", Value(), "root of a stream must be an object"},
      {"primitive root", Value(5), "root of a stream must be an object"},
      {"wrong primitive", std::make_shared<ClassObject>(typed, std::vector<Value>{Value(std::int64_t{5})}),
       "member Quillmark.Typed.count: declared Int32, holds Int64"},
      {"null in a primitive member", std::make_shared<ClassObject>(typed), "declared Int32, holds null"},
      {"lengths and elements disagree", badLengths, "lengths give 3 elements, it holds 2"},
      {"byte elements in items", byteItems, "keeps its elements in `bytes`"},
      {"primitive array with a string",
       ArrayObject::Single(TypeRef::Primitive(PrimitiveType::Int32), {1, Value::String("x")}),
       "array element 1: declared Int32, holds String"},
  };
  for (const Case& c : cases) {
    try {
      Write(c.root);
      // Reached only when Write did not throw; naming the row tells which graph was accepted.
      ADD_FAILURE() << c.name << ": no error";
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
    }
  }
}

}  // namespace
}  // namespace Quillmark::Nrbf
