/*
 * Turns raw bytes into integers, strings and primitives while moving a single position, m_pos,
 * forward through the span. Each fixed-width read first calls Need, so a failed one leaves the
 * position where it was. ReadPrimitive picks the read for a declared type and builds on the
 * others. Errors carry an offset and the current record name; reads that have already moved on
 * save the starting offset and report that through FailAt.
 */
#include "formats/nrbf/StreamCursor.h"

#include <bit>

namespace Quillmark::Nrbf {

void StreamCursor::Fail(const std::string& problem) const { FailAt(m_pos, problem); }

void StreamCursor::FailAt(std::size_t offset, const std::string& problem) const {
  throw FormatError(offset, std::string(m_record), problem);
}

void StreamCursor::Need(std::size_t count) const {
  // Comparing with the remaining bytes, rather than adding count to m_pos, cannot overflow however
  // large the count is.
  if (count > remaining()) {
    Fail("truncated: " + std::to_string(count) + " bytes needed, " + std::to_string(remaining()) + " left");
  }
}

std::span<const std::uint8_t> StreamCursor::Take(std::size_t count) {
  Need(count);
  auto part = m_bytes.subspan(m_pos, count);
  m_pos += count;
  return part;
}

std::uint8_t StreamCursor::U8() {
  Need(1);
  return m_bytes[m_pos++];
}

std::uint16_t StreamCursor::U16() {
  Need(2);
  const std::uint16_t v = static_cast<std::uint16_t>(m_bytes[m_pos] | (m_bytes[m_pos + 1] << 8));
  m_pos += 2;
  return v;
}

std::uint32_t StreamCursor::U32() {
  Need(4);
  std::uint32_t v = 0;
  // Going from the highest byte down makes the first byte the least significant: 01 02 00 00 gives
  // 0x0201, which is 513, on a host of either endianness.
  for (int i = 3; i >= 0; --i) {
    v = (v << 8) | m_bytes[m_pos + static_cast<std::size_t>(i)];
  }
  m_pos += 4;
  return v;
}

std::uint64_t StreamCursor::U64() {
  Need(8);
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) {
    v = (v << 8) | m_bytes[m_pos + static_cast<std::size_t>(i)];
  }
  m_pos += 8;
  return v;
}

std::int32_t StreamCursor::I32() { return static_cast<std::int32_t>(U32()); }

std::int32_t StreamCursor::Count(std::string_view what) {
  // Saved because I32 moves past the field, and the error should point at its first byte.
  const std::size_t at = m_pos;
  const std::int32_t n = I32();
  if (n < 0) {
    FailAt(at, std::string(what) + " is negative (" + std::to_string(n) + ")");
  }
  return n;
}

std::string StreamCursor::String() {
  const std::size_t at = m_pos;
  std::uint32_t length = 0;
  for (int group = 0;; ++group) {
    const std::uint8_t b = U8();
    // The fifth group supplies bits 28 to 30, so just its low three bits may be set. The mask also
    // covers the continuation bit 0x80, which ends the loop after five bytes at the latest and
    // keeps the shift below 32.
    if (group == 4 && (b & 0xF8) != 0) {
      FailAt(at, "string length prefix exceeds 2147483647");
    }
    // Low group first: the bytes AC 02 give 0x2C + (2 << 7) = 44 + 256 = 300.
    length |= static_cast<std::uint32_t>(b & 0x7F) << (7 * group);
    if ((b & 0x80) == 0) {
      break;
    }
  }
  // Checked before the string is built, so a huge declared length cannot trigger a huge
  // allocation.
  if (length > remaining()) {
    FailAt(at, "truncated: string of " + std::to_string(length) + " bytes, " + std::to_string(remaining()) + " left");
  }
  std::string text(reinterpret_cast<const char*>(m_bytes.data() + m_pos), length);
  m_pos += length;
  return text;
}

Char StreamCursor::ReadChar() {
  const std::size_t at = m_pos;
  const std::uint8_t lead = U8();
  int extra = 0;
  char32_t code = 0;
  if (lead < 0x80) {
    return Char{lead};
  }
  // Leads C0 and C1 could begin nothing but overlong two-byte forms, which is why the range starts
  // at C2 and the overlong test below skips the two-byte case. Leads above F4 would exceed
  // 0x10FFFF.
  if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3;
    code = lead & 0x07;
  } else {
    FailAt(at, "malformed UTF-8 in a Char");
  }
  for (int i = 0; i < extra; ++i) {
    const std::uint8_t b = U8();
    if ((b & 0xC0) != 0x80) {
      FailAt(at, "malformed UTF-8 in a Char");
    }
    // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
    code = (code << 6) | (b & 0x3F);
  }
  // Rejects values that fit a shorter form, e.g. E0 80 80, which decodes to 0, and surrogates,
  // which UTF-8 does not allow.
  const bool overlong = (extra == 2 && code < 0x800) || (extra == 3 && code < 0x10000);
  if (overlong || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    FailAt(at, "malformed UTF-8 in a Char");
  }
  return Char{code};
}

Primitive StreamCursor::ReadPrimitive(PrimitiveType type) {
  const std::size_t at = m_pos;
  switch (type) {
    case PrimitiveType::Boolean: {
      const std::uint8_t b = U8();
      if (b > 1) {
        FailAt(at, "Boolean value " + std::to_string(b) + " (must be 0 or 1)");
      }
      return b == 1;
    }
    case PrimitiveType::Byte:
      return U8();
    case PrimitiveType::Char:
      return ReadChar();
    case PrimitiveType::Decimal: {
      const std::string text = String();
      try {
        return Decimal(text);
      } catch (const Error&) {
        // Rethrown as a FormatError so that the offset and record are kept; the quoted text is cut
        // to 40 characters to bound the message.
        FailAt(at, "Decimal text \"" + text.substr(0, 40) + "\" is not a number");
      }
    }
    case PrimitiveType::Double:
      return std::bit_cast<double>(U64());
    case PrimitiveType::Int16:
      return static_cast<std::int16_t>(U16());
    case PrimitiveType::Int32:
      return I32();
    case PrimitiveType::Int64:
      return I64();
    case PrimitiveType::SByte:
      return static_cast<std::int8_t>(U8());
    case PrimitiveType::Single:
      return std::bit_cast<float>(U32());
    case PrimitiveType::TimeSpan:
      return TimeSpan{I64()};
    case PrimitiveType::DateTime:
      return DateTime{U64()};
    case PrimitiveType::UInt16:
      return U16();
    case PrimitiveType::UInt32:
      return U32();
    case PrimitiveType::UInt64:
      return U64();
    case PrimitiveType::Null:
    case PrimitiveType::String:
      break;
  }
  FailAt(at, "primitive type " + std::to_string(static_cast<int>(type)) + " has no untyped value");
}

}  // namespace Quillmark::Nrbf
