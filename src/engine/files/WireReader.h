#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>

// Reading protocol-buffers wire bytes field by field, for the story-file decoders that read
// straight from the wire. Anything outside the forms they read throws Declined, which they turn
// into "not decoded here" (the caller then reads the bytes through the generated messages).
namespace Quillmark::Wire {

// Thrown when the bytes are not in the forms read here; never leaves the decoders.
struct Declined {};

enum WireType : uint32_t { Varint = 0, Fixed64 = 1, Length = 2, Fixed32 = 5 };

class Reader {
 public:
  explicit Reader(std::span<const uint8_t> bytes) : m_p(bytes.data()), m_end(bytes.data() + bytes.size()) {}

  bool AtEnd() const { return m_p == m_end; }

  // At most ten bytes, as the format allows; bits beyond 64 are dropped, as the parser drops them.
  uint64_t ReadVarint() {
    if (m_p != m_end && *m_p < 0x80) return *m_p++;
    uint64_t value = 0;
    for (int shift = 0; shift < 70; shift += 7) {
      if (m_p == m_end) throw Declined{};
      const uint8_t byte = *m_p++;
      value |= static_cast<uint64_t>(byte & 0x7F) << shift;
      if (byte < 0x80) return value;
    }
    throw Declined{};
  }
  // 32-bit fields take the low 32 bits of the varint (negative int32 values travel as ten bytes).
  int32_t ReadInt32() { return static_cast<int32_t>(static_cast<uint32_t>(ReadVarint())); }
  uint32_t ReadUInt32() { return static_cast<uint32_t>(ReadVarint()); }
  bool ReadBool() { return ReadVarint() != 0; }

  // A field's key: its number (never 0) and wire type, in at most five bytes.
  uint32_t ReadTag() {
    const uint32_t tag = ReadVarint32();
    if ((tag >> 3) == 0) throw Declined{};
    return tag;
  }

  std::span<const uint8_t> ReadLengthDelimited() {
    const uint32_t size = ReadVarint32();
    if (size > static_cast<size_t>(m_end - m_p)) throw Declined{};
    const std::span<const uint8_t> payload(m_p, size);
    m_p += size;
    return payload;
  }
  uint32_t ReadFixed32() {
    if (m_end - m_p < 4) throw Declined{};
    const uint32_t value = static_cast<uint32_t>(m_p[0]) | static_cast<uint32_t>(m_p[1]) << 8 |
                           static_cast<uint32_t>(m_p[2]) << 16 | static_cast<uint32_t>(m_p[3]) << 24;
    m_p += 4;
    return value;
  }
  std::string_view ReadText() {
    const auto payload = ReadLengthDelimited();
    return {reinterpret_cast<const char*>(payload.data()), payload.size()};
  }

  // An unknown field; groups and the reserved wire types are declined.
  void Skip(uint32_t wireType) {
    switch (wireType) {
      case Varint:
        ReadVarint();
        return;
      case Fixed64:
        Advance(8);
        return;
      case Length:
        ReadLengthDelimited();
        return;
      case Fixed32:
        Advance(4);
        return;
      default:
        throw Declined{};
    }
  }

 private:
  void Advance(size_t bytes) {
    if (bytes > static_cast<size_t>(m_end - m_p)) throw Declined{};
    m_p += bytes;
  }

  // Keys and lengths: five bytes at most, the value within 32 bits (the parser refuses longer
  // forms of them, though not of values).
  uint32_t ReadVarint32() {
    if (m_p != m_end && *m_p < 0x80) return *m_p++;
    uint64_t value = 0;
    for (int shift = 0; shift < 35; shift += 7) {
      if (m_p == m_end) throw Declined{};
      const uint8_t byte = *m_p++;
      value |= static_cast<uint64_t>(byte & 0x7F) << shift;
      if (byte < 0x80) {
        if (value > std::numeric_limits<uint32_t>::max()) throw Declined{};
        return static_cast<uint32_t>(value);
      }
    }
    throw Declined{};
  }

  const uint8_t* m_p;
  const uint8_t* m_end;
};

// The fields of one field number: read when the wire type is the field's own, declined when it is
// another, skipped when the number is not the message's.
inline void Expect(uint32_t wireType, uint32_t expected) {
  if (wireType != expected) throw Declined{};
}

}  // namespace Quillmark::Wire
