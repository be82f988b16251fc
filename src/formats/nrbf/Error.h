#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

namespace Quillmark::Nrbf {

/// Raised for a graph that cannot be written (a value that does not fit its declared type, a missing
/// member) and for a helper asked to read a value of the wrong shape.
class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message) : std::runtime_error(message) {}
};

/// Raised by the reader for a stream that is not a well-formed binary object stream. `what()` names the
/// byte offset and the record being read, so a corrupt file can be located with a hex dump.
class FormatError : public Error {
 public:
  FormatError(std::size_t offset, std::string record, const std::string& problem);

  std::size_t offset() const { return m_offset; }
  const std::string& record() const { return m_record; }

 private:
  std::size_t m_offset;
  std::string m_record;
};

}  // namespace Quillmark::Nrbf
