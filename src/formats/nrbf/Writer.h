#pragma once

#include "formats/nrbf/Value.h"

#include <cstdint>
#include <vector>

namespace Quillmark::Nrbf {

/// Encodes the graph under `root` (a class, array or string object) as the .NET binary formatter
/// would: class records with member types, ClassWithId for a class written before, libraries before
/// their first use, one record per object with MemberReference for every further appearance, objects
/// queued breadth-first, null runs as ObjectNullMultiple256/ObjectNullMultiple, ids from one counter.
/// Reading the result back and writing it again gives the same bytes.
/// Throws Error for a value that does not fit its declared type or an inconsistent array or class.
std::vector<std::uint8_t> Write(const Value& root);

}  // namespace Quillmark::Nrbf
