// Malformed and hostile streams: each is rejected with a FormatError that says where and why.

#include "NrbfTestSupport.h"

#include <gtest/gtest.h>

#include <random>

namespace Quillmark::Nrbf {
namespace {

using Testing::Bytes;
using Testing::LoadSample;

// The message is a fragment that must occur somewhere in the error text, so a case fails if the
// stream is refused for a different reason than intended.
struct HostileCase {
  const char* name;
  std::vector<std::uint8_t> stream;
  const char* message;
};

// Builds one small stream per rule of the reader. Apart from the empty stream and those that test
// the header itself, each begins with a valid header so that reading gets as far as the faulty
// record. Several omit MessageEnd because the error comes before it would be read.
std::vector<HostileCase> Cases() {
  // Used twice with the same id in the last case, so the repeated id alone is the fault, not a
  // differing name.
  const std::string lib = "L, Version=1.0.0.0";
  // Lengths are read in groups of seven bits, lowest first: 0xFF 0x7F gives 127 + 127 * 128 =
  // 16383. Five such groups carry 35 bits and pass the 32-bit limit. In the overflow case, 0x10000
  // * 0x10000 is 2^32 elements, which a 32-bit product would turn into 0. The huge counts must be
  // refused by comparing them with the bytes that remain, before memory is reserved. 0xC0 0x80 is
  // an overlong form of the zero character, which UTF-8 forbids.
  return {
      {"empty", {}, "truncated"},
      {"no header", Bytes().U8(6).I32(1).Str("x").End().data, "does not start with a serialization header"},
      {"version 2.0", Bytes().U8(0).I32(1).I32(-1).I32(2).I32(0).End().data, "format version 2.0"},
      {"method call", Bytes().Header().U8(21).I32(0).data, "remote method calls are not supported"},
      {"unknown record", Bytes().Header().U8(0x30).data, "unknown record type 48"},
      {"member record at top", Bytes().Header().U8(10).End().data, "unexpected ObjectNull record at the top level"},
      {"no MessageEnd", Bytes().Header().U8(6).I32(1).Str("x").data, "without a MessageEnd"},
      {"bytes after MessageEnd", Bytes().Header().U8(6).I32(1).Str("x").End().U8(0).data, "1 bytes after"},
      {"root never defined", Bytes().Header(7).U8(6).I32(1).Str("x").End().data, "root object id 7"},
      {"duplicate id", Bytes().Header().U8(6).I32(1).Str("x").U8(6).I32(1).Str("y").End().data,
       "object id 1 defined twice"},
      {"undefined reference", Bytes().Header().U8(16).I32(1).I32(1).U8(9).I32(5).End().data,
       "MemberReference to object id 5"},
      {"non-positive reference", Bytes().Header().U8(16).I32(1).I32(1).U8(9).I32(-3).End().data,
       "referenced object id -3 is not positive"},
      {"undefined metadata", Bytes().Header().U8(1).I32(1).I32(9).End().data, "metadata id 9 names no earlier"},
      {"undefined library", Bytes().Header().U8(5).I32(1).Str("C").I32(0).I32(4).End().data,
       "library id 4 is not defined"},
      {"huge member count", Bytes().Header().U8(4).I32(1).Str("C").I32(0x7FFFFFFF).End().data, "truncated"},
      {"negative member count", Bytes().Header().U8(4).I32(1).Str("C").I32(-1).data, "member count is negative"},
      {"string length beyond stream", Bytes().Header().U8(6).I32(1).U8(0xFF).U8(0x7F).data, "string of 16383 bytes"},
      {"string length over five groups",
       Bytes().Header().U8(6).I32(1).U8(0xFF).U8(0xFF).U8(0xFF).U8(0xFF).U8(0x7F).data, "exceeds 2147483647"},
      {"array length beyond stream", Bytes().Header().U8(16).I32(1).I32(0x7FFFFFFF).U8(14).I32(0x7FFFFFFF).End().data,
       "cannot fit"},
      {"primitive array beyond stream", Bytes().Header().U8(15).I32(1).I32(1000).U8(8).I32(1).End().data,
       "1000 Int32 elements cannot fit"},
      {"null run overruns array", Bytes().Header().U8(16).I32(1).I32(2).U8(13).U8(3).End().data,
       "run of 3 nulls overruns"},
      {"null run in a class member",
       Bytes().Header().U8(4).I32(1).Str("C").I32(1).Str("m").U8(2).U8(13).U8(1).End().data, "as a class member"},
      {"string primitive type", Bytes().Header().U8(15).I32(1).I32(1).U8(18).data, "primitive type code 18"},
      {"boolean 2", Bytes().Header().U8(4).I32(1).Str("C").I32(1).Str("b").U8(0).U8(1).U8(2).End().data,
       "Boolean value 2"},
      {"bad binary type", Bytes().Header().U8(4).I32(1).Str("C").I32(1).Str("b").U8(9).data, "binary type code 9"},
      {"bad array shape", Bytes().Header().U8(7).I32(1).U8(6).data, "array shape code 6"},
      {"rank 2 single array", Bytes().Header().U8(7).I32(1).U8(0).I32(2).data, "rank 2 for this array shape"},
      {"element count overflow", Bytes().Header().U8(7).I32(1).U8(2).I32(2).I32(0x10000).I32(0x10000).U8(2).End().data,
       "more than 2147483647 elements"},
      {"bad decimal", Bytes().Header().U8(16).I32(1).I32(1).U8(8).U8(5).Str("1e5").End().data, "Decimal text \"1e5\""},
      {"bad UTF-8 char", Bytes().Header().U8(16).I32(1).I32(1).U8(8).U8(3).U8(0xC0).U8(0x80).End().data,
       "malformed UTF-8"},
      {"library id twice", Bytes().Header().U8(12).I32(2).Str(lib).U8(12).I32(2).Str(lib).data,
       "library id 2 defined twice"},
  };
}

TEST(NrbfHostile, MalformedStreamsAreRejectedWithTheirReason) {
  for (const HostileCase& c : Cases()) {
    try {
      Read(c.stream);
      // A failure is only recorded, so the remaining cases still run. An exception of another type
      // is not caught here and fails the test.
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const FormatError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
    }
  }
}

// Legal forms that the .NET writer does not produce but other writers may.
TEST(NrbfReaderAccepts, LibraryBeforeAnInlineMemberRecord) {
  // Outer has one member of type object. Its value is preceded by a library record with id 2,
  // followed by the class record Inner, which refers to that library and holds the Int32 x = 5.
  // The reader has to take in the library and go on waiting for the member's value.
  const auto stream = Bytes()
                          .Header()
                          .U8(4)
                          .I32(1)
                          .Str("Outer")
                          .I32(1)
                          .Str("inner")
                          .U8(2)
                          .U8(12)
                          .I32(2)
                          .Str("Lib")
                          .U8(5)
                          .I32(-3)
                          .Str("Inner")
                          .I32(1)
                          .Str("x")
                          .U8(0)
                          .U8(8)
                          .I32(2)
                          .I32(5)
                          .End()
                          .data;
  const Value root = Read(stream);
  const ClassObject& inner = root.AsClass().Get("inner").AsClass();
  EXPECT_EQ(inner.type().library, "Lib");
  EXPECT_EQ(inner.Get("x").As<std::int32_t>(), 5);
  // Only the content is compared after rewriting, since the writer may place the library record
  // elsewhere.
  EXPECT_EQ(Read(Write(root)).AsClass().Get("inner").AsClass().Get("x").As<std::int32_t>(), 5);
}

TEST(NrbfReaderAccepts, JaggedOffsetArrayAndForwardReference) {
  // An array of Int32 arrays with shape code 4, rank 1, length 2 and lower bound 3. Its elements
  // are a reference to object 2 and a null. Object 2 is defined only afterwards, so the reference
  // has to be resolved late.
  const auto stream = Bytes()
                          .Header()
                          .U8(7)
                          .I32(1)
                          .U8(4)
                          .I32(1)
                          .I32(2)
                          .I32(3)
                          .U8(7)
                          .U8(8)
                          .U8(9)
                          .I32(2)
                          .U8(10)
                          .U8(15)
                          .I32(2)
                          .I32(1)
                          .U8(8)
                          .I32(42)
                          .End()
                          .data;
  const Value root = Read(stream);
  const ArrayObject& jagged = root.AsArray();
  EXPECT_EQ(jagged.shape, ArrayShape::JaggedOffset);
  EXPECT_EQ(jagged.lowerBounds, (std::vector<std::int32_t>{3}));
  // Items are indexed from 0 in memory; the lower bound 3 is only kept alongside them.
  EXPECT_EQ(jagged.items[0].AsArray().items[0].As<std::int32_t>(), 42);
  EXPECT_TRUE(jagged.items[1].IsNull());
  // Here the bytes must match exactly, so the writer keeps the shape and bound and also places the
  // inner array after its reference.
  EXPECT_EQ(Write(root), stream);
}

TEST(NrbfHostile, ErrorNamesOffsetAndRecord) {
  const auto stream = Bytes().Header().U8(1).I32(1).I32(9).End().data;
  try {
    Read(stream);
    FAIL();
  } catch (const FormatError& e) {
    // The header takes 17 bytes, the record code 1 and the object id 4, so the metadata id begins
    // at 17 + 1 + 4 = 22. The offset names the faulty field, not the start of its record.
    EXPECT_EQ(e.offset(), 22u);
    EXPECT_EQ(e.record(), "ClassWithId");
    EXPECT_NE(std::string(e.what()).find("offset 22 (0x16)"), std::string::npos) << e.what();
  }
}

// Each inline struct is one level deeper; past the limit the reader stops instead of recursing on.
TEST(NrbfHostile, NestingIsBounded) {
  Bytes b;
  // Defines class S with a single member s of type object, so the value of s can itself be another
  // S.
  b.Header().U8(4).I32(1).Str("S").I32(1).Str("s").U8(2);
  constexpr int kDepth = 200;
  for (int i = 0; i < kDepth; ++i) {
    // Each round reuses the layout of object 1 and opens one more S as the value of the last s.
    // The ids run from -2 down to -201, so none repeats.
    b.U8(1).I32(-2 - i).I32(1);
  }
  try {
    // The innermost s never gets a value, but the limit of 64 is met long before the 200th level.
    Read(b.End().data);
    FAIL();
  } catch (const FormatError& e) {
    EXPECT_NE(std::string(e.what()).find("nested deeper than 64"), std::string::npos) << e.what();
  }
}

// Null runs cost five bytes for any number of elements; their total is capped.
TEST(NrbfHostile, NullRunsCannotInflateWithoutLimit) {
  constexpr int kArrays = 8;
  constexpr std::int32_t kLength = 1 << 18;
  Bytes b;
  // The outer array holds only references, so the null slots counted are those of the eight inner
  // arrays.
  b.Header().U8(16).I32(1).I32(kArrays);
  for (int i = 0; i < kArrays; ++i) {
    b.U8(9).I32(2 + i);
  }
  for (int i = 0; i < kArrays; ++i) {
    // Each inner array takes 14 bytes, 9 for its start and 5 for the run, yet claims 262144 slots.
    // All eight ask for 2097152 slots from a stream of under 200 bytes.
    b.U8(16).I32(2 + i).I32(kLength).U8(14).I32(kLength);
  }
  try {
    Read(b.End().data);
    FAIL();
  } catch (const FormatError& e) {
    const std::string message = e.what();
    // Either limit may stop the stream first: the total of null slots or the check of a length
    // against the remaining bytes.
    EXPECT_TRUE(message.find("null runs expand") != std::string::npos ||
                message.find("cannot fit") != std::string::npos)
        << message;
  }
  ReadLimits generous;
  // Exactly the number needed, 8 * 262144, so reaching the allowance is still accepted.
  generous.nullSlotAllowance = kArrays * kLength;
  // The call above already appended the end record to b, so a second End here would leave a stray
  // byte after it.
  EXPECT_EQ(Read(b.data, generous).AsArray().items.size(), static_cast<std::size_t>(kArrays));
}

// Random bytes after a valid header, and random splices of real streams: never a crash.
TEST(NrbfHostile, RandomStreams) {
  // The fixed seed makes a failing round repeatable.
  std::mt19937 random(12345);
  const auto sample = LoadSample("SharedReferencePayload");
  for (int round = 0; round < 20000; ++round) {
    std::vector<std::uint8_t> stream = Bytes().Header().data;
    const std::size_t length = random() % 64;
    if (round % 2 == 0) {
      for (std::size_t i = 0; i < length; ++i) {
        // Values below 20 lie mostly among the valid record codes, so reading gets further than
        // with arbitrary bytes.
        stream.push_back(static_cast<std::uint8_t>(random() % 20));
      }
    } else {
      stream = sample;
      // Overwrites one to four bytes of a real stream: a length of 7 gives 1 + 7 % 4 = 4. The same
      // position may be hit twice.
      for (std::size_t i = 0; i < 1 + length % 4; ++i) {
        stream[random() % stream.size()] = static_cast<std::uint8_t>(random());
      }
    }
    try {
      const Value root = Read(stream);
      // A stream that survives the damage is also written, so odd but accepted values reach the
      // writer too. Success and Error both count as passing; only a crash or another exception
      // fails.
      Write(root);
    } catch (const Error&) {
    }
  }
}

}  // namespace
}  // namespace Quillmark::Nrbf
