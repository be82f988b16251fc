#pragma once

#include "formats/nrbf/Value.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace Quillmark::Nrbf {

/// Bounds that keep a hostile stream from exhausting the stack or memory.
struct ReadLimits {
  /// Records nested inside records (inline structs); deeper streams are rejected.
  int maxDepth = 64;
  /// Array slots that null-run records (ObjectNullMultiple) may fill in total, beyond one per byte
  /// of the stream; an array of nulls costs memory the stream itself does not pay for.
  std::size_t nullSlotAllowance = 1u << 20;
};

/// Decodes one whole stream (header to MessageEnd, nothing after it) and returns its root object.
/// Throws FormatError (offset, record kind, problem) for anything malformed, truncated or unsupported
/// (remote method calls). Every length and count is checked against the bytes that remain before
/// anything is allocated.
Value Read(std::span<const std::uint8_t> stream, const ReadLimits& limits = {});

}  // namespace Quillmark::Nrbf
