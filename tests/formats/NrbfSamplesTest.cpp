// The reader and the writer against streams of the .NET binary formatter.

#include "NrbfTestSupport.h"

#include "formats/nrbf/Collections.h"

#include <gtest/gtest.h>

namespace Quillmark::Nrbf {
namespace {

using Testing::LoadSample;

// Each entry is the stem of a .bin file that LoadSample opens, and it is handed to the tests as
// their parameter. A name without a file makes its tests fail with an exception.
const char* const kSamples[] = {
    "ArrayBackReference",
    "ArrayList",
    "CallbackStructArray",
    "DateTime",
    "Decimal",
    "Hashtable",
    "Int32",
    "Int32Array",
    "ListInt32",
    "NodeWithNodeStruct",
    "NullableSerializablePayloadNull",
    "RegisteredPayload",
    "RegisteredPayloadArray",
    "RegisteredPayloadCycle",
    "RegisteredPayloadMatrix",
    "SerializableCycle",
    "SharedReferencePayload",
    "StringArray",
    "TimeSpan",
};

class NrbfSample : public testing::TestWithParam<const char*> {};

// Our writer numbers, orders and reuses records exactly as the .NET writer does, so a stream read and
// written again is the very stream the .NET writer produced.
TEST_P(NrbfSample, RewritesByteForByte) {
  // The comparison covers every byte, so a change in id numbering or in record choice shows up
  // even if the graph would still read correctly.
  const auto original = LoadSample(GetParam());
  EXPECT_EQ(Write(Read(original)), original);
}

// Every proper prefix is a truncated stream: rejected with an error, never a crash.
TEST_P(NrbfSample, RejectsEveryTruncation) {
  const auto original = LoadSample(GetParam());
  // Starts with the empty stream and stops before the full length, because the whole stream is
  // valid.
  for (std::size_t n = 0; n < original.size(); ++n) {
    // The span only views the start of original, so no prefix is copied and original must outlive
    // it.
    std::span<const std::uint8_t> prefix(original.data(), n);
    EXPECT_THROW(Read(prefix), FormatError) << "prefix of " << n << " bytes";
  }
}

// Flipping any bit either still decodes (a changed value) or fails with FormatError; whatever decodes can
// be written again.
TEST_P(NrbfSample, SurvivesEveryBitFlip) {
  // The damage is systematic and not random, so a failure can be repeated.
  const auto original = LoadSample(GetParam());
  for (std::size_t bit = 0; bit < original.size() * 8; ++bit) {
    // Each round starts from a fresh copy, so exactly one bit differs from the sample.
    auto damaged = original;
    // Bit 10, for example, is in byte 10 / 8 = 1 with the mask 1 << 2 = 4.
    damaged[bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
    try {
      const Value root = Read(damaged);
      // The inner try separates the two steps: the writer may refuse with Error, while the reader
      // may fail only with FormatError. An exception of another kind escapes both handlers and
      // fails the test.
      try {
        Write(root);
      } catch (const Error&) {
        // A graph the format can hold but not every writer would produce, e.g. a struct in itself.
      }
    } catch (const FormatError&) {
    }
  }
}

// Runs each of the three tests above once for each of the 19 samples.
INSTANTIATE_TEST_SUITE_P(DotNetStreams, NrbfSample, testing::ValuesIn(kSamples));

// Finds the root object by its full type name. The reference points into the graph held by root,
// so callers keep the result of Read in a named variable; with a temporary it would dangle. It
// throws because the fatal gtest assertions work only in functions that return void.
const ClassObject& RootClass(const Value& root, const std::string& type) {
  const ClassObject* c = root.FindClass(type);
  if (c == nullptr) {
    throw std::runtime_error("root is " + root.Describe());
  }
  return *c;
}

TEST(NrbfSampleValues, BoxedPrimitivesAndSystemStructs) {
  const Value boxed = Read(LoadSample("Int32"));
  // A primitive as root is stored as an object of its system struct, so the number is a member of
  // System.Int32 and not the root itself.
  EXPECT_EQ(RootClass(boxed, "System.Int32").Get("m_value").As<std::int32_t>(), 42);

  const Value spanRoot = Read(LoadSample("TimeSpan"));
  const auto& span = RootClass(spanRoot, "System.TimeSpan");
  // The hexadecimal value is 54,000,000,000 ticks of 100 ns, which is 5400 seconds or one and a
  // half hours.
  EXPECT_EQ(span.Get("_ticks").As<std::int64_t>(), 0x0C92A69C00LL);

  const Value dateRoot = Read(LoadSample("DateTime"));
  const auto& date = RootClass(dateRoot, "System.DateTime");
  EXPECT_EQ(date.type().members[0].type, TypeRef::Primitive(PrimitiveType::Int64));
  EXPECT_EQ(date.type().members[1].type, TypeRef::Primitive(PrimitiveType::UInt64));
  // The sample stores the time twice: as plain ticks and as dateData, which packs the kind into
  // the top two bits above 62 bits of ticks. Decoding the second must give the first, and kind 1
  // means UTC.
  const auto ticks = date.Get("ticks").As<std::int64_t>();
  const DateTime data{date.Get("dateData").As<std::uint64_t>()};
  EXPECT_EQ(data.ticks(), ticks);
  EXPECT_EQ(data.kind(), 1u);

  const Value decRoot = Read(LoadSample("Decimal"));
  const auto& dec = RootClass(decRoot, "System.Decimal");
  // Bits 16 to 23 of flags hold the scale, here 4, and the sign bit is clear. With zero in the
  // higher words, lo = 123456789 stands for 12345.6789.
  EXPECT_EQ(dec.Get("flags").As<std::int32_t>(), 0x00040000);
  EXPECT_EQ(dec.Get("lo").As<std::int32_t>(), 123456789);
}

// A .NET list stores its whole backing array, including the unused slots. Here five items sit in a
// capacity of eight, so slot 7 holds a zero that is not part of the list.
TEST(NrbfSampleValues, ListOfInt32KeepsCapacityPadding) {
  const Value list = Read(LoadSample("ListInt32"));
  // The name of a generic type includes the full assembly name of its argument, and the lookup has
  // to be given all of it.
  const auto& c = RootClass(list,
                            "System.Collections.Generic.List`1[[System.Int32, mscorlib, Version=4.0.0.0, "
                            "Culture=neutral, PublicKeyToken=b77a5c561934e089]]");
  EXPECT_EQ(c.Get("_size").As<std::int32_t>(), 5);
  EXPECT_EQ(c.Get("_version").As<std::int32_t>(), 5);
  const ArrayObject& items = c.Get("_items").AsArray();
  EXPECT_EQ(items.items.size(), 8u);
  EXPECT_EQ(items.items[7].As<std::int32_t>(), 0);

  std::vector<std::int32_t> values;
  // ListItems must stop at _size; going through _items directly would add three zeros.
  for (const Value& v : ListItems(list)) {
    values.push_back(v.As<std::int32_t>());
  }
  EXPECT_EQ(values, (std::vector<std::int32_t>{1, 2, 3, 5, 8}));
}

TEST(NrbfSampleValues, ArrayListWithNullRun) {
  const Value cRoot = Read(LoadSample("ArrayList"));
  const auto& c = RootClass(cRoot, "System.Collections.ArrayList");
  EXPECT_EQ(c.Get("_size").As<std::int32_t>(), 3);
  const ArrayObject& items = c.Get("_items").AsArray();
  ASSERT_EQ(items.items.size(), 4u);
  EXPECT_EQ(items.items[0].As<std::int32_t>(), 1);
  EXPECT_EQ(items.items[1].AsString(), "two");
  // Slot 2 is a null that belongs to the list, while slot 3 is spare capacity. They look alike,
  // and only _size = 3 tells them apart.
  EXPECT_TRUE(items.items[2].IsNull());
  EXPECT_TRUE(items.items[3].IsNull());
}

TEST(NrbfSampleValues, Hashtable) {
  // The root Value is a temporary that ends with this statement, so the table must itself hold
  // what the checks below use.
  const Hashtable table = Hashtable::FromValue(Read(LoadSample("Hashtable")));
  // .NET multiplies the requested load factor by 0.72, so this is the stored form of the default
  // 1.0.
  EXPECT_FLOAT_EQ(table.loadFactor, 0.72f);
  EXPECT_EQ(table.version, 2);
  EXPECT_EQ(table.hashSize, 3);
  EXPECT_TRUE(table.comparer.IsNull());
  EXPECT_TRUE(table.hashCodeProvider.IsNull());
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table.Find("one")->As<std::int32_t>(), 1);
  EXPECT_EQ(table.Find("two")->As<std::int32_t>(), 2);
  // A missing key gives a null pointer, not an error.
  EXPECT_EQ(table.Find("three"), nullptr);
}

TEST(NrbfSampleValues, PrimitiveAndStringArrays) {
  const Value intsRoot = Read(LoadSample("Int32Array"));
  const ArrayObject& ints = intsRoot.AsArray();
  ASSERT_EQ(ints.items.size(), 4u);
  EXPECT_EQ(ints.items[3].As<std::int32_t>(), 7);

  const Value strings = Read(LoadSample("StringArray"));
  const ArrayObject& s = strings.AsArray();
  EXPECT_EQ(s.elementType, TypeRef::String());
  ASSERT_EQ(s.items.size(), 3u);
  EXPECT_EQ(s.items[0].AsString(), "first");
  // The null in the middle must take up a slot, or the third string would land at index 1.
  EXPECT_TRUE(s.items[1].IsNull());
  EXPECT_EQ(s.items[2].AsString(), "third");
}

TEST(NrbfSampleValues, UserClassWithLibrary) {
  const Value cRoot = Read(LoadSample("RegisteredPayload"));
  const auto& c = RootClass(cRoot, "Touki.Resources.RegisteredPayload");
  EXPECT_EQ(c.type().library, "FixtureGenerator, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null");
  EXPECT_EQ(c.Get("Name").AsString(), "root");
  EXPECT_EQ(c.Get("Number").As<std::int32_t>(), 42);
  EXPECT_TRUE(c.Get("Next").IsNull());
  // The declared kind comes from the class metadata and not from a value, so it is known even in
  // an object whose reference is null.
  EXPECT_EQ(c.type().members[2].type.kind, BinaryType::Class);
}

// An object that refers to itself must come back with a weak reference, and that reference must
// already point at the root when Read returns.
TEST(NrbfSampleValues, SelfCyclesAreWeakAndResolved) {
  for (const char* name : {"RegisteredPayloadCycle", "SerializableCycle"}) {
    const Value root = Read(LoadSample(name));
    const ClassObject& c = root.AsClass();
    const Value& next = c.Get("Next");
    EXPECT_TRUE(next.IsWeak()) << name;
    EXPECT_EQ(next.get(), root.get()) << name;
  }
  // Watches the object without owning it. When the inner scope ends, root gives up its ownership;
  // a strong self reference would keep the count above zero and expired would be false.
  std::weak_ptr<Object> watch;
  {
    const Value root = Read(LoadSample("SerializableCycle"));
    watch = root.object();
    EXPECT_EQ(root.AsClass().Get("Value").As<std::int32_t>(), 42);
  }
  EXPECT_TRUE(watch.expired()) << "a cycle read from a stream must not keep itself alive";
}

TEST(NrbfSampleValues, MetadataReuseAcrossArrayElements) {
  const Value root = Read(LoadSample("RegisteredPayloadArray"));
  const ArrayObject& array = root.AsArray();
  EXPECT_EQ(array.elementType.kind, BinaryType::Class);
  ASSERT_EQ(array.items.size(), 2u);
  const ClassObject& first = array.items[0].AsClass();
  const ClassObject& second = array.items[1].AsClass();
  // Compares pointers, not contents: the second element names the first one's metadata, and the
  // reader must reuse that ClassType.
  EXPECT_EQ(first.sharedType(), second.sharedType());
  EXPECT_EQ(first.Get("Name").AsString(), "first");
  EXPECT_EQ(second.Get("Name").AsString(), "second");
  EXPECT_EQ(second.Get("Number").As<std::int32_t>(), 2);
}

TEST(NrbfSampleValues, RectangularArray) {
  const Value root = Read(LoadSample("RegisteredPayloadMatrix"));
  const ArrayObject& matrix = root.AsArray();
  EXPECT_EQ(matrix.shape, ArrayShape::Rectangular);
  // One row of two columns, kept flat in items, so left is item 0 and its neighbour item 1.
  EXPECT_EQ(matrix.lengths, (std::vector<std::int32_t>{1, 2}));
  ASSERT_EQ(matrix.items.size(), 2u);
  EXPECT_EQ(matrix.items[0].AsClass().Get("Name").AsString(), "left");
  EXPECT_EQ(matrix.items[1].AsClass().Get("Number").As<std::int32_t>(), 2);
}

TEST(NrbfSampleValues, SharedReferenceIsOneObject) {
  const Value root = Read(LoadSample("SharedReferencePayload"));
  const ClassObject& c = root.AsClass();
  EXPECT_EQ(c.Get("First").get(), c.Get("Second").get());
  // Sharing is not a cycle: neither member leads back to its owner, so both references can own the
  // object.
  EXPECT_FALSE(c.Get("Second").IsWeak());
  EXPECT_EQ(c.Get("First").AsClass().Get("Name").AsString(), "shared");
  EXPECT_EQ(c.Get("First").AsClass().Get("Number").As<std::int32_t>(), 17);
}

TEST(NrbfSampleValues, InlineStructsAreValueTypes) {
  const Value root = Read(LoadSample("NodeWithNodeStruct"));
  const ClassObject& node = root.AsClass();
  EXPECT_EQ(node.Get("Value").AsString(), "root");
  const ClassObject& inner = node.Get("NodeStruct").AsClass();
  EXPECT_TRUE(inner.type().valueType);
  EXPECT_FALSE(node.type().valueType);
  // The struct sits inside the node and refers back to it, so the reference must be resolved to
  // the node that encloses it.
  EXPECT_EQ(inner.Get("Node").get(), root.get());

  const Value structsRoot = Read(LoadSample("CallbackStructArray"));
  const ArrayObject& structs = structsRoot.AsArray();
  ASSERT_EQ(structs.items.size(), 2u);
  EXPECT_EQ(structs.items[0].AsClass().Get("Value").As<std::int32_t>(), 42);
  EXPECT_EQ(structs.items[1].AsClass().Get("Value").As<std::int32_t>(), 43);
  EXPECT_EQ(structs.items[0].AsClass().sharedType(), structs.items[1].AsClass().sharedType());
}

// The second element holds the array that contains it. The reference must resolve to the root
// object itself, not to a copy.
TEST(NrbfSampleValues, ArrayElementReferringToItsArray) {
  const Value root = Read(LoadSample("ArrayBackReference"));
  const ArrayObject& array = root.AsArray();
  ASSERT_EQ(array.items.size(), 2u);
  EXPECT_EQ(array.items[0].AsClass().Get("Value").As<std::int32_t>(), 11);
  EXPECT_EQ(array.items[1].AsClass().Get("Value").As<std::int32_t>(), 22);
  EXPECT_EQ(array.items[1].AsClass().Get("Array").get(), root.get());
}

TEST(NrbfSampleValues, NullableMemberHoldingNull) {
  const Value root = Read(LoadSample("NullableSerializablePayloadNull"));
  const ClassObject& c = root.AsClass();
  EXPECT_TRUE(c.Get("Value").IsNull());
  // A null value leaves the declaration in place: the member is still typed as a system class.
  EXPECT_EQ(c.type().members[0].type.kind, BinaryType::SystemClass);
}

}  // namespace
}  // namespace Quillmark::Nrbf
