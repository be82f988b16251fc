// The .NET collection layouts: built here, written, read back.

#include "NrbfTestSupport.h"

#include "formats/nrbf/Collections.h"

#include <gtest/gtest.h>

namespace Quillmark::Nrbf {
namespace {

// Comparing whole streams also pins what a round trip would miss, such as member order, version
// and bucket count.
TEST(NrbfHashtable, BuiltLikeTheSampleWritesTheSampleBytes) {
  Hashtable table;
  table.Set("one", 1);
  table.Set("two", 2);
  EXPECT_EQ(Write(table.ToValue()), Testing::LoadSample("Hashtable"));
}

TEST(NrbfHashtable, SetOrAddKeepsOrderAndCountsLikeDotNet) {
  Hashtable table;
  table.Set("a", 1);
  table.Set("b", 2);
  // Replacing a value keeps the key in its first place and still raises the version: three calls
  // give version 3 but only two entries.
  table.Set("a", 3);
  EXPECT_EQ(table.size(), 2u);
  EXPECT_EQ(table.Find("a")->As<std::int32_t>(), 3);
  EXPECT_EQ(table.entries()[0].key.AsString(), "a");
  EXPECT_EQ(table.version, 3);
  EXPECT_EQ(table.hashSize, 3);
  table.Set("c", 4);
  EXPECT_EQ(table.hashSize, 7) << "the third key grows 3 buckets to 7";
  // The third key adds two to the version, one for growing and one for the entry: 3 becomes 5.
  EXPECT_EQ(table.version, 5) << "growing counts as a change";
  EXPECT_TRUE(table.Remove("b"));
  EXPECT_FALSE(table.Remove("b"));
  EXPECT_FALSE(table.Contains("b"));

  // After b is removed, c moves up to index 1. The bucket count stays at 7 and is stored in the
  // stream, so it must survive reading rather than be worked out again from two entries.
  const Hashtable back = Hashtable::FromValue(Read(Write(table.ToValue())));
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back.entries()[1].key.AsString(), "c");
  EXPECT_EQ(back.version, table.version);
  EXPECT_EQ(back.hashSize, 7);
}

TEST(NrbfHashtable, RejectsOtherShapes) {
  EXPECT_THROW(Hashtable::FromValue(Value::String("x")), Error);
  auto bad = Hashtable().ToValue();
  // One key is put into an otherwise empty table, so keys and values no longer pair up.
  bad.AsClass().Get("Keys") = ArrayObject::Single(TypeRef::Object(), {Value::String("k")});
  EXPECT_THROW(Hashtable::FromValue(bad), Error);
}

TEST(NrbfList, MakeListWritesTheDotNetLayout) {
  // Five items also exercise the spare slots: the backing array has a capacity of 8.
  const Value list = MakeList(ElementType::Primitive(PrimitiveType::Int32), {1, 2, 3, 5, 8});
  EXPECT_EQ(Write(list), Testing::LoadSample("ListInt32"));
}

TEST(NrbfList, ElementKindsAndCapacity) {
  struct Case {
    ElementType element;
    BinaryType itemsKind;
    Value sample;
  };
  // Each element type must select its own kind of backing array, since the stream describes
  // strings, objects, primitives and game classes differently.
  const Case cases[] = {
      {ElementType::String(), BinaryType::StringArray, Value::String("s")},
      {ElementType::Object(), BinaryType::ObjectArray, Value(true)},
      {ElementType::Primitive(PrimitiveType::Byte), BinaryType::PrimitiveArray, Value(std::uint8_t{9})},
      {ElementType::GameClass("Quillmark.MessageData"), BinaryType::Class,
       std::make_shared<ClassObject>(std::make_shared<const ClassType>(
           ClassType{"Quillmark.MessageData", std::string(kGameLibrary), {}, true, false}))},
  };
  for (const Case& c : cases) {
    // The sizes sit at the edges of the growth steps: empty, first allocation, exactly full, and
    // one past full.
    for (std::size_t n : {0u, 1u, 4u, 5u}) {
      const Value list = MakeList(c.element, std::vector<Value>(n, c.sample));
      const ClassObject& cls = list.AsClass();
      EXPECT_EQ(cls.type().members[0].type.kind, c.itemsKind);
      // Capacity goes 0, 4, 8 as in a .NET list that grows by doubling; this formula holds only up
      // to 8 items.
      const std::size_t capacity = n == 0 ? 0 : n <= 4 ? 4 : 8;
      EXPECT_EQ(cls.Get("_items").AsArray().size(), capacity) << c.element.qualifiedName;
      // The version equals the number of items, as if each had been added singly.
      EXPECT_EQ(cls.Get("_version").As<std::int32_t>(), static_cast<std::int32_t>(n));
      const Value back = Read(Write(list));
      // The unused slots at the end must not come back as items: for n = 5 the array has 8 slots
      // and 5 are returned.
      EXPECT_EQ(ListItems(back).size(), n);
    }
  }
  // With no items to look at, the class name can only come from the declared element type.
  const Value messages = MakeList(ElementType::GameClass("Quillmark.MessageData"), {});
  EXPECT_EQ(messages.AsClass().type().members[0].type.className, "Quillmark.MessageData[]");
  EXPECT_EQ(messages.AsClass().typeName(),
            "System.Collections.Generic.List`1[[Quillmark.MessageData, Quillmark, Version=1.0.0.0, "
            "Culture=neutral, PublicKeyToken=null]]");
  EXPECT_THROW(ListItems(Value::String("x")), Error);
}

TEST(NrbfDictionary, RoundTripWithDefaultComparer) {
  Dictionary settings(ElementType::String(), ElementType::Object());
  settings.Set(Value::String("Music Volume"), 0.5f);
  settings.Set(Value::String("Language"), 2);
  settings.Set(Value::String("FX Volume"), 1.0f);
  // Language is set a second time, so five calls leave four entries.
  settings.Set(Value::String("Language"), 3);
  settings.Set(Value::String("Extra"), Value::String("x"));
  // Each call counts once, the replacement included. Unlike in the hashtable, growing adds
  // nothing, or this would be above 5.
  EXPECT_EQ(settings.version, 5);
  EXPECT_EQ(settings.hashSize, 7);

  const auto bytes = Write(settings.ToValue());
  const Value read = Read(bytes);
  const ClassObject& c = read.AsClass();
  EXPECT_EQ(c.Get("Comparer").AsClass().typeName(),
            "System.Collections.Generic.GenericEqualityComparer`1[[System.String, mscorlib, Version=4.0.0.0, "
            "Culture=neutral, PublicKeyToken=b77a5c561934e089]]");
  const ArrayObject& pairs = c.Get("KeyValuePairs").AsArray();
  // The pairs are stored as an array of a system class, and each pair is a value type.
  EXPECT_EQ(pairs.elementType.kind, BinaryType::SystemClass);
  EXPECT_TRUE(pairs.items[0].AsClass().type().valueType);

  const Dictionary back = Dictionary::FromValue(read);
  ASSERT_EQ(back.entries().size(), 4u);
  EXPECT_EQ(back.Find("Language")->As<std::int32_t>(), 3);
  EXPECT_EQ(back.Find("Music Volume")->As<float>(), 0.5f);
  EXPECT_EQ(back.keyType().declared, TypeRef::String());
  EXPECT_EQ(back.valueType().declared, TypeRef::Object());
  // Writing the dictionary again must give the same bytes, which shows that types, order, version
  // and hash size were all taken from the stream.
  EXPECT_EQ(Write(back.ToValue()), bytes);
}

TEST(NrbfDictionary, PrimitiveKeysCompareByValue) {
  Dictionary tags(ElementType::Primitive(PrimitiveType::Int32), ElementType::Primitive(PrimitiveType::Int32));
  tags.Set(7, 1);
  // The same number replaces the value, so entry 0 ends as 7 with 2.
  tags.Set(7, 2);
  tags.Set(8, 3);
  ASSERT_EQ(tags.entries().size(), 2u);
  EXPECT_EQ(tags.entries()[0].value.As<std::int32_t>(), 2);
  // A null key is refused, as in .NET.
  EXPECT_THROW(tags.Set(Value(), 1), Error);
  const Dictionary back = Dictionary::FromValue(Read(Write(tags.ToValue())));
  // The key type comes back from the stream as Int32, not as a general object.
  EXPECT_EQ(back.keyType().declared, TypeRef::Primitive(PrimitiveType::Int32));
  EXPECT_EQ(back.entries()[1].key.As<std::int32_t>(), 8);
}

TEST(NrbfDictionary, EmptyDictionaryHasNoPairs) {
  const Dictionary empty(ElementType::String(), ElementType::Primitive(PrimitiveType::Int32));
  const Value read = Read(Write(empty.ToValue()));
  // An empty dictionary leaves the member out altogether, so reading must accept its absence as no
  // entries.
  EXPECT_EQ(read.AsClass().Find("KeyValuePairs"), nullptr);
  EXPECT_TRUE(Dictionary::FromValue(read).entries().empty());
}

}  // namespace
}  // namespace Quillmark::Nrbf
