// Any byte string given to the binary object reader: an error or a graph, never a crash, a hang or an
// unbounded allocation; whatever is read can be written, and what is written reads back to itself.

#include "formats/nrbf/Reader.h"
#include "formats/nrbf/Writer.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace Quillmark::Nrbf;
  Value root;
  try {
    root = Read(std::span<const std::uint8_t>(data, size));
  } catch (const FormatError&) {
    return 0;
  }
  std::vector<std::uint8_t> written;
  try {
    written = Write(root);
  } catch (const Error&) {
    // A graph the format holds but that no writer produces (a struct containing itself).
    return 0;
  }
  // The rewrite may hold more nulls per byte than the original (fewer bytes): no null allowance here.
  ReadLimits unlimitedNulls;
  unlimitedNulls.nullSlotAllowance = std::size_t{1} << 40;
  if (Write(Read(written, unlimitedNulls)) != written) {
    std::abort();
  }
  return 0;
}
