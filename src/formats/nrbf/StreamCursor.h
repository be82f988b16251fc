#pragma once

// Little-endian reads over a byte span that fail with FormatError instead of reading past the end.

#include "formats/nrbf/Error.h"
#include "formats/nrbf/Value.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace Quillmark::Nrbf {

class StreamCursor {
 public:
  explicit StreamCursor(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

  std::size_t offset() const { return m_pos; }
  std::size_t remaining() const { return m_bytes.size() - m_pos; }
  bool atEnd() const { return m_pos == m_bytes.size(); }

  /// The record kind named in errors; the returned value is the previous one, to restore.
  std::string_view SetRecord(std::string_view record) {
    std::string_view previous = m_record;
    m_record = record;
    return previous;
  }
  [[noreturn]] void Fail(const std::string& problem) const;
  [[noreturn]] void FailAt(std::size_t offset, const std::string& problem) const;
  /// Fails unless `count` more bytes are there.
  void Need(std::size_t count) const;

  std::uint8_t U8();
  std::int32_t I32();
  std::uint16_t U16();
  std::uint32_t U32();
  std::uint64_t U64();
  std::int64_t I64() { return static_cast<std::int64_t>(U64()); }
  /// A length-prefixed UTF-8 string (7-bit length groups, at most five bytes).
  std::string String();
  /// A count or length that must not be negative.
  std::int32_t Count(std::string_view what);
  /// One untyped primitive value of the given type.
  Primitive ReadPrimitive(PrimitiveType type);
  /// Copies `count` raw bytes.
  std::span<const std::uint8_t> Take(std::size_t count);

 private:
  Char ReadChar();

  std::span<const std::uint8_t> m_bytes;
  std::size_t m_pos = 0;
  std::string_view m_record;
};

}  // namespace Quillmark::Nrbf
